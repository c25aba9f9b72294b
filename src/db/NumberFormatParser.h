#pragma once
// Reads the number a source text shows, whatever way it is written: with a
// decimal comma or point, with thousands separators (".", ",", blanks), in
// brackets or with a trailing minus (negative), with a currency sign before
// or after it (any of Unicode's currency symbols, "US$" and the like, and
// the running settings' own currency text), as a percentage (its fraction:
// "7.5%" is 0.075), wrapped in NumberInt(...)/NumberLong(...), or as a
// yes/no word (true/false, yes/no, y/n, t/f, on/off in any case: 1 and 0);
// and writes it as a plain decimal with a point, the one notation
// parameters and SQL text take.
// Each text is read on its own: data values are decimal, and a text that
// shows no number is refused, never read as another number.
#include <string>
#include <string_view>

#include "app/DecimalMarks.h"
#include "engine/NumberTextReader.h"

enum TNumberFormat { nfUndefined, nfNethedland, nfBoolean, nfHex, nfDollar, nfNumberInt, nfNumberLong, nfNormal };

// "nfUndefined", "nfNethedland", ...
std::string NumberFormatName(TNumberFormat format);

class TNumberFormatParser {
public:
  // The running settings' decimal and thousands separators and currency,
  // and the import setting "DecimalSeparator".
  TNumberFormatParser();
  // The thousands separator is the other of "." and ","; no currency text
  // of a locale (currency symbols are read all the same).
  TNumberFormatParser(char systemSeparator, char importSeparator);
  TNumberFormatParser(char systemSeparator, char importSeparator, char groupSeparator,
                      std::string currencyText = std::string());

  // The way a text writes its number (never nfUndefined): what the log tells.
  TNumberFormat GetNumberFormat(std::string_view text) const;
  // The number the text shows as [-]digits[.digits][e[+-]digits] in out;
  // false (out empty) when it shows none. Yes/no words give 1 and 0. One
  // "." or "," alone is a thousands separator only where exactly three
  // digits follow it, after one to three digits other than a lone 0 and
  // without an exponent ("1.234", "-1,250 €"): such a text reads two
  // ways, and decimalMark decides it (by default the import setting, else
  // the running settings' separator); any other is a decimal mark.
  // Thousands groups after the first hold three digits (two between
  // others, as some locales group). An amount in (US) dollars groups with
  // "," and marks its cents with ".".
  bool ReadNumber(std::string_view text, std::string& out) const;
  bool ReadNumber(std::string_view text, std::string& out, char decimalMark) const;
  // What a number text shows of its decimal mark, whatever mark reads it:
  // "2,5", "1.234,56", "12,50 €", "0.075" and "1.000.000" show it; "1.234"
  // reads two ways; "12", a dollar amount that groups ("$1,234") and a text
  // that is no number show nothing.
  TDecimalMarkShown ShownDecimalMark(std::string_view text) const;
  // The whole number a plain decimal (ReadNumber's text) stands for, as
  // [-]digits ("-1200" for "-1.2e3", "3" for "3.00"); false when it has a
  // fraction or more than 40 digits.
  static bool WholeNumberText(std::string_view number, std::string& out);
  // ReadNumber's text; EConvertError "'text' is not a valid number" for none.
  std::string ToNumberText(std::string_view text) const;
  // Whether the text is [-]digits[.digits] that ReadNumber gives back as it
  // is (a point that the decimal mark reads as a thousands separator is not
  // plain).
  bool IsPlainNumber(std::string_view text) const;
  // true/false, yes/no, y/n, t/f, on/off in any case, and numbers (0 is
  // false, any other true); false for any other text.
  bool ReadBoolean(std::string_view text, bool& value) const;

  char GetSystemSeparator() const { return FSystemSeparator; }
  char GetImportSeparator() const { return FImportSeparator; }
  // The mark a load reads a column's texts of two ways by where the
  // column's values show none: the session's separator (0: none), else the
  // import setting (config.ini's, else the running settings').
  char TwoWayMark(char sessionSeparator) const { return sessionSeparator ? sessionSeparator : FImportSeparator; }
  char GetGroupSeparator() const { return FGroupSeparator; }

private:
  // ReadNumber into number, ShownDecimalMark into shown, each when given.
  bool Read(std::string_view text, char decimalMark, std::string* number, TDecimalMarkShown* shown) const;
  // The length of the currency sign at s[i] (0: none); dollar: it is the
  // American dollar's ("$", "US$"), whose notation is known.
  size_t CurrencyAt(std::string_view s, size_t i, bool& dollar) const;

  char FSystemSeparator;
  char FImportSeparator;
  char FGroupSeparator;
  std::string FCurrencyText;  // the running settings' currency, where it is no symbol
};

// The load's reading of number texts for those that must read as it does
// (the proposal of a new table's column types): the running settings'
// parser, with the decimal separator of the session (0: none).
class TLoadNumberTextReader : public TNumberTextReader {
public:
  explicit TLoadNumberTextReader(char sessionSeparator) : FSessionSeparator(sessionSeparator) {}
  bool ReadNumber(std::string_view text, std::string& number, char decimalMark) const override {
    return FParser.ReadNumber(text, number, decimalMark);
  }
  TDecimalMarkShown ShownDecimalMark(std::string_view text) const override { return FParser.ShownDecimalMark(text); }
  char TwoWayMark() const override { return FParser.TwoWayMark(FSessionSeparator); }

private:
  TNumberFormatParser FParser;
  char FSessionSeparator;
};

#pragma once
// Classifies a numeric source text (decimal comma, yes/no word, hexadecimal,
// dollar amount, NumberInt(...)/NumberLong(...), plain) and rewrites it into a
// plain number text, either for binding as a parameter ("DB": the system's
// notation) or for writing into SQL text (any other target: a point).
#include <string>
#include <string_view>

enum TNumberFormat { nfUndefined, nfNethedland, nfBoolean, nfHex, nfDollar, nfNumberInt, nfNumberLong, nfNormal };

// "nfUndefined", "nfNethedland", ...
std::string NumberFormatName(TNumberFormat format);

class TNumberFormatParser {
public:
  // The system's decimal separator and the import setting "DecimalSeparator".
  TNumberFormatParser();
  TNumberFormatParser(char systemSeparator, char importSeparator);

  // Never nfUndefined.
  TNumberFormat GetNumberFormat(std::string_view text) const;
  // Raises EConvertError for a hexadecimal text wider than 64 bits.
  std::string ToNumberText(std::string_view text, TNumberFormat format, std::string_view target) const;

  char GetSystemSeparator() const { return FSystemSeparator; }
  char GetImportSeparator() const { return FImportSeparator; }

private:
  char FSystemSeparator;
  char FImportSeparator;
};

#pragma once
// The scanner of number-format strings (Excel dialect): splits a format into
// sections of elements, then classifies every section. A bad format never
// raises: Status tells what went wrong.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/NumFormat.h"

// Status values of a parse.
enum : int {
  psOK = 0,
  psErrNoValidColorIndex = 1,     // 'Color' bracket whose rest is no integer
  psErrBracket = 3,               // malformed bracket content
  psErrMixedDateTimeNumber = 7,   // date/time mixed with percent, exponent, currency or fraction
  psErrQuoteExpected = 8,         // quote not closed
  psErrMultipleCurrencySymbols = 9,
  psErrMultipleFracSymbols = 10,
  psErrMultipleExpChars = 11,
  psErrGeneralExpected = 12       // 'G' that does not begin "General"
};

// Whether every format string scans alike under both settings: the fields
// the scanner reads (keep in step with it) are equal.
bool SameFormatScanSettings(const TFormatSettings& a, const TFormatSettings& b);

class TsNumFormatParser {
public:
  // Copies the settings, scans the string and classifies every section.
  TsNumFormatParser(std::string_view formatString, const TFormatSettings& settings);
  virtual ~TsNumFormatParser() = default;
  TsNumFormatParser(const TsNumFormatParser&) = delete;
  TsNumFormatParser& operator=(const TsNumFormatParser&) = delete;

  int Status() const { return FStatus; }
  int SectionCount() const { return static_cast<int>(FSections.size()); }
  TsNumFormatSection SectionAt(int index) const { return FSections.at(static_cast<size_t>(index)); }
  const TsNumFormatSections& Sections() const { return FSections; }
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }

  // The composed format text (ComposeFormatString).
  std::string FormatString() const { return ComposeFormatString(); }
  // The kind of the whole format (currency formats agree on their symbol).
  TsNumberFormat DetectedKind() const;
  bool HasDateTimeSection() const;
  bool HasTimeSection() const;

  // The sections' texts joined by ';'.
  virtual std::string ComposeFormatString() const;

protected:
  // Scanner primitives over [FStart, FEnd); the byte at FEnd reads as 0.
  char NextChar();
  char PrevChar();
  int CountRun(char c);

  void Parse();
  void AddSection();
  void AddElement(TsNumFormatToken kind, int32_t intValue = 0, std::string text = {}, double floatValue = 0);
  void ScanFormat();
  void ScanQuotedText();
  void ScanGeneral();
  bool StartsGeneral() const;
  bool StartsEra() const;
  bool ScanAmPmWord();
  void ScanAmPm();
  void ScanDateTime();
  bool StartsMilliseconds() const;
  bool AfterSeconds() const;
  void ScanMilliseconds();
  void ScanNumber();
  void ScanBracket();
  void ScanColorWord(const std::string& word);
  std::string ReadUtf8Char();

  // Classification of the scanned sections.
  void ClassifySections();
  void ClassifySection(int index);
  void FixMonthMinuteToken(TsNumFormatSection& section);

  char FToken = 0;
  const char* FCurrent = nullptr;
  const char* FStart = nullptr;
  const char* FEnd = nullptr;
  int FCurrSection = -1;
  int FStatus = psOK;
  TFormatSettings FFormatSettings;
  TsNumFormatSections FSections;

private:
  std::string FText;  // the format text the pointers walk
};

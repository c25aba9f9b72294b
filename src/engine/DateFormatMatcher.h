#pragma once
// Binds a date-format parser to the date fields of a destination: the table
// and file destinations derive from it.
#include <string>

#include "app/StringList.h"
#include "engine/SampleRows.h"

class TDateFormatParser;

class TDateFormatMatcher {
public:
  TDateFormatMatcher() = default;
  virtual ~TDateFormatMatcher() = default;
  TDateFormatMatcher(const TDateFormatMatcher&) = delete;
  TDateFormatMatcher& operator=(const TDateFormatMatcher&) = delete;

  virtual TDateFormatParser* GetParser();  // the parser field (never set by the base)
  // The parser's DetectColumnDatabaseFormat on the samples.
  virtual std::string DetectFormat(int columnIndex, const TSampleRows& rows);
  virtual bool CanDetect();                              // false
  virtual bool IsDateField(const std::string& fieldName);  // false
  // Whether the date field holds a time alone; false in the base.
  virtual bool IsTimeField(const std::string& fieldName);

  // DetectFormat for a date field when detection is possible; otherwise "".
  // Also "" where the column's dates leave the order of day and month open
  // (the parser's ProposeColumnFormat): no format that reads none of them
  // is proposed; orderOpen, when given, tells that case.
  std::string MatchColumnFormat(const std::string& fieldName, int columnIndex, const TSampleRows& rows,
                                bool* orderOpen = nullptr);
  // The parser's offered formats; an empty list without a parser.
  TStringList GetDateFormats();

protected:
  TDateFormatParser* FParser = nullptr;  // borrowed
};

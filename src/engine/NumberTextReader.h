#pragma once
// How a load reads the number texts of a column (a CSV, HTML or wiki field,
// a workbook's text cell) into a numeric field: the reading the database
// side makes, handed to the parts of the engine that must read as it does
// (the proposal of a table's column types).
#include <string>
#include <string_view>

#include "app/DecimalMarks.h"

class TNumberTextReader {
public:
  virtual ~TNumberTextReader() = default;
  // The number the text shows, as [-]digits[.digits][e[+-]digits]; false
  // (number empty) when it shows none. decimalMark reads a text of two ways
  // ("1.234", "1,250"); any other text reads the same under either mark.
  virtual bool ReadNumber(std::string_view text, std::string& number, char decimalMark) const = 0;
  // What the text shows of its decimal mark (TNumberFormatParser::ShownDecimalMark).
  virtual TDecimalMarkShown ShownDecimalMark(std::string_view text) const = 0;
  // The mark that reads a column's texts of two ways where its values show
  // none (or both): the session's DecimalSeparator, else config.ini's, else
  // the running settings'.
  virtual char TwoWayMark() const = 0;
};

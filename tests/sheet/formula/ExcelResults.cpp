/*
 * Reads a tab-separated table of formula cases, loads each case's inputs into a worksheet, and
 * compares a calculated cell with the expected result. ReadExcelResults turns each non-comment
 * line into a TExcelCase. A test then writes that case's inputs with WriteExcelInputs, sets the
 * formula in its cell, and passes the cell to ExcelResultMismatch. An empty return from
 * ExcelResultMismatch means the cell matches, and Name supplies the text for a failure message.
 */
#include "ExcelResults.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/SheetUtils.h"
#include "sheet/Worksheet.h"

namespace {

// Splits at every occurrence of sep and keeps empty pieces. For example, "a\t\tb" gives "a", "",
// "b", and an empty string gives one empty piece, because the tail after the last separator is
// always pushed.
std::vector<std::string> SplitOn(const std::string& s, const std::string& sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t p = s.find(sep); p != std::string::npos; p = s.find(sep, start)) {
    parts.push_back(s.substr(start, p - start));
    start = p + sep.size();
  }
  parts.push_back(s.substr(start));
  return parts;
}

// Recognises a date by its shape alone: ten characters with dashes at positions 4 and 7, as in
// YYYY-MM-DD.
bool IsDateText(const std::string& v) { return v.size() == 10 && v[4] == '-' && v[7] == '-'; }

// Reads year, month and day from fixed positions, so it relies on IsDateText having checked the
// shape; std::stoi throws on a part that is not a number.
double DateOf(const std::string& v) {
  return EncodeDate(std::stoi(v.substr(0, 4)), std::stoi(v.substr(5, 2)), std::stoi(v.substr(8, 2)));
}

// Throws rather than returning false, so one bad cell reference stops the reading of the whole
// table.
void CellOf(const std::string& ref, uint32_t& row, uint32_t& col) {
  if (!TryParseCellText(ref, row, col)) throw std::runtime_error("no cell: " + ref);
}

}  // namespace

std::string TExcelCase::Name() const {
  std::string s = "line " + std::to_string(Line) + ": " + Formula;
  for (const TExcelInput& i : Inputs) s += " " + FormatCellAddress(i.Row, i.Col, rfAllRel) + "=" + i.Value;
  return s;
}

std::vector<TExcelCase> ReadExcelResults() {
  std::ifstream in(TALLOWIN_TEST_DATA "/formula/excel-results.txt");
  if (!in) throw std::runtime_error("excel-results.txt not found");
  std::vector<TExcelCase> cases;
  std::string line;
  // n counts every line, skipped ones included, so Line is the line number in the file.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitOn(line, "\t");
    if (fields.size() != 4) throw std::runtime_error("line " + std::to_string(n) + " has no four fields");
    TExcelCase c;
    c.Line = n;
    CellOf(fields[0], c.Row, c.Col);
    c.Formula = fields[1];
    // Inputs are separated by "; ". An empty third field gives a single empty item, which is
    // skipped, so a case may have no inputs.
    for (const std::string& item : SplitOn(fields[2], "; ")) {
      if (item.empty()) continue;
      // The value is everything after the first '=', so a value may itself contain '='.
      const size_t eq = item.find('=');
      TExcelInput input;
      CellOf(item.substr(0, eq), input.Row, input.Col);
      input.Value = item.substr(eq + 1);
      c.Inputs.push_back(input);
    }
    c.Result = fields[3];
    cases.push_back(std::move(c));
  }
  return cases;
}

TsErrorValue ErrorValueNamed(std::string_view text) {
  // Scans the error enum from its first to its last error and compares each printed text with the
  // given one.
  for (int e = errEmptyIntersection; e <= errArgError; ++e)
    if (ErrorValueText(static_cast<TsErrorValue>(e)) == text) return static_cast<TsErrorValue>(e);
  return errOK;
}

void WriteExcelInputs(TsWorksheet& sheet, const TExcelCase& c) {
  for (const TExcelInput& i : c.Inputs) {
    const std::string& v = i.Value;
    // The order of the checks matters: quoted text is tested first and loses its surrounding
    // quotes, TRUE and FALSE come before numbers, '#' marks an error, then the date shape is
    // tested, and anything else goes to std::stod.
    if (v.front() == '"') sheet.SetCellTextAt(i.Row, i.Col, v.substr(1, v.size() - 2));
    else if (v == "TRUE" || v == "FALSE") sheet.SetCellBooleanAt(i.Row, i.Col, v == "TRUE");
    else if (v.front() == '#') sheet.SetCellErrorAt(i.Row, i.Col, ErrorValueNamed(v));
    else if (IsDateText(v)) sheet.SetCellDateTimeAt(i.Row, i.Col, DateOf(v));
    else sheet.SetCellNumberAt(i.Row, i.Col, std::stod(v));
  }
}

std::string ExcelResultMismatch(const TExcelCase& c, const TCell* cell) {
  // The result is written as "k:value", so the kind letter is the first character and the value
  // starts at index 2.
  const char kind = c.Result[0];
  const std::string want = c.Result.substr(2);
  if (!cell) return "no cell";
  switch (cell->ContentKind) {
    case ckNumber:
    case ckDateTime: {
      // A date is the date-time of that day; any other number the value.
      const double expected = kind == 'd' ? DateOf(want) : kind == 'n' ? std::stod(want) : NAN;
      const double got = cell->NumberValue;
      // Uses a relative tolerance with a floor of 1.0. An expected 5 allows a difference of 1e-12,
      // and an expected 1e6 allows 1e-6.
      if (std::fabs(got - expected) <= 1e-12 * std::max(1.0, std::fabs(expected))) return {};
      return "number " + FloatToStr(got);
    }
    case ckText:
      if (kind == 's' && cell->Text() == want) return {};
      return "text \"" + std::string(cell->Text()) + "\"";
    case ckBoolean:
      if (kind == 'b' && (cell->BoolValue ? "TRUE" : "FALSE") == want) return {};
      return cell->BoolValue ? "TRUE" : "FALSE";
    case ckError:
      if (kind == 'e' && ErrorValueText(cell->ErrorValue) == want) return {};
      return "error " + ErrorValueText(cell->ErrorValue);
    default: return "nothing";
  }
}

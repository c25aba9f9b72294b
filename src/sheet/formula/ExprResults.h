#pragma once
// Writing and reading the values that travel through a formula: the result
// setters, and the conversions every operator and built-in function reads its
// operands with. A cell result is read from the workbook's cell at its
// position, which may not exist.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/formula/ExprIdentifiers.h"

struct TCell;
class TsWorkbook;

// Marks the start of a hyperlink's friendly name in its result text.
inline constexpr std::string_view HyperlinkNameMarker = "|#@#|";

void SetBooleanResult(TsExpressionResult& r, bool value);
void SetIntegerResult(TsExpressionResult& r, int64_t value);
// NaN gives errWrongType, an infinite value errOverflow.
void SetFloatResult(TsExpressionResult& r, double value);
void SetDateTimeResult(TsExpressionResult& r, double value);
// base^exponent as a spreadsheet gives it: 0^0 and a negative base to a
// fractional power are errOverflow, 0 to a negative power errDivideByZero.
void SetPowerResult(TsExpressionResult& r, double base, double exponent);
// The longest text a formula gives (the most a spreadsheet cell holds), in
// code points.
constexpr size_t MaxResultTextLength = 32767;
// A longer text gives errWrongType instead.
void SetStringResult(TsExpressionResult& r, std::string value);
void SetErrorResult(TsExpressionResult& r, TsErrorValue value);
void SetEmptyResult(TsExpressionResult& r);

// The cell of a cell result; none for other kinds or when absent.
TCell* ResultCell(const TsExpressionResult& r);
bool ResultIsEmpty(const TsExpressionResult& r);
bool ResultIsString(const TsExpressionResult& r);
bool ResultAsBoolean(const TsExpressionResult& r);
// The error value a result is, or holds as the cell it refers to; false
// when it is none.
bool ResultError(const TsExpressionResult& r, TsErrorValue& error);
// A value read as a condition, as a spreadsheet reads one: a number is TRUE
// unless it is 0, an empty cell is FALSE, a text is TRUE or FALSE only when
// it says so. Returns errOK with the value, else the error the condition
// gives (its own, or errWrongType).
TsErrorValue ResultAsCondition(const TsExpressionResult& r, bool& value);
// Values outside the 32-bit range are clamped to it; use TryResultAsInteger
// where such a value must give an error value.
int32_t ResultAsInteger(const TsExpressionResult& r);
// False when the value (a number truncated toward zero) lies outside the
// 32-bit range or is not a number.
bool TryResultAsInteger(const TsExpressionResult& r, int32_t& value);
// A text, given or in a cell, is read by TextAsNumber (NaN when it is no
// number); so is an error value. An empty cell is 0, a boolean 1 or 0.
double ResultAsFloat(const TsExpressionResult& r);
// As ResultAsFloat, as the date-time its serial stands for.
double ResultAsDateTime(const TsExpressionResult& r);
// A number, a date/time result included, keeps 15 significant digits; a date
// cell gives its serial, a boolean TRUE or FALSE.
std::string ResultAsString(const TsExpressionResult& r);
// The numbers of the arguments of an aggregate (SUM, AVERAGE, MIN ...) in
// order: a cell, alone or in a range, gives its number and is passed over
// when it holds a text, a boolean or nothing; a value given directly counts
// when it is a number, a boolean or a text that reads as a number (any
// other text is errWrongType). False with the first error met.
bool ResultsToFloatArray(const TsExprParameterArray& args, std::vector<double>& values, TsErrorValue& error);

// A text read as a number as a spreadsheet reads one where it takes a
// number: a number with "." as its decimal mark, a percentage ("50%"), a
// date or a time (year first, or as the workbook's dates are written), the
// dates as the serials of the workbook. Blanks around it do not count.
bool TextAsNumber(std::string_view text, double& value);
// Numbers equal to the 15 significant digits a spreadsheet keeps: 0.1+0.2
// equals 0.3.
bool NumbersEqual(double x, double y);
// Texts compared without regard to letter case: <0, 0, >0.
int CompareTextNoCase(std::string_view a, std::string_view b);
// A text matched against a pattern as a spreadsheet's criteria and lookups
// match it: "*" stands for any run of characters, "?" for any one, "~"
// makes the next character plain; letter case does not count.
bool WildcardMatch(std::string_view pattern, std::string_view text);

// The cell of the formula that is being calculated on this thread, for the
// functions that answer with it (ROW() and COLUMN() without argument); the
// cell before comes back after the scope.
class TsFormulaCellScope {
public:
  TsFormulaCellScope(uint32_t row, uint32_t col);
  ~TsFormulaCellScope();
  TsFormulaCellScope(const TsFormulaCellScope&) = delete;
  TsFormulaCellScope& operator=(const TsFormulaCellScope&) = delete;

private:
  bool FSavedSet;
  uint32_t FSavedRow, FSavedCol;
};
// False outside a formula's calculation.
bool FormulaCell(uint32_t& row, uint32_t& col);

// Numbers as the workbook being calculated counts days. Date cells and
// date/time results hold date-times of this program (day 0 = 1899-12-30);
// the workbook's numbers stand for dates as its serials do: the 1904 date
// system counts from 1904-01-01, and Excel's 1900 system holds a 1900-02-29
// that never was, so its serials 1 to 59 are the day after this program's
// day of that number (TsWorkbook::DateShift, Excel1900Serials). So a date
// becomes its serial where it is taken as a number, and a number the date
// its serial stands for where it is taken as a date: a formula gives the
// numbers and dates the program that wrote the workbook shows. Outside an
// evaluation, and in a workbook whose serials are this program's days, each
// conversion keeps the value.
class TsEngineDatesScope {
public:
  // The workbook's serials for the scope's life (an evaluation); the
  // workbook before comes back after.
  explicit TsEngineDatesScope(const TsWorkbook* workbook);
  ~TsEngineDatesScope();
  TsEngineDatesScope(const TsEngineDatesScope&) = delete;
  TsEngineDatesScope& operator=(const TsEngineDatesScope&) = delete;

private:
  const TsWorkbook* FSaved;
};
// The serial of a date-time of this program (a time of day, below 1, stays).
double EngineSerial(double dateTime);
// The date-time a serial stands for.
double EngineDateTime(double serial);
// The days a date section moves the serial to show its date.
double EngineDateShift(double serial);
// True for a date-time on the day Excel's 1900 date system numbers 0 (it
// shows it as 1900-01-00), in a workbook of that system.
bool EngineExcelDayZero(double dateTime);
// The number of a number or date cell: a date cell's serial under its own
// format (an elapsed time is its serial as it stands).
double CellNumber(const TCell& cell);

// x truncated toward zero as a 32-bit integer; false when it does not fit.
bool TruncToInt32(double x, int32_t& out);
// Number to text with at most 15 significant digits.
std::string NumberResultText(double value);

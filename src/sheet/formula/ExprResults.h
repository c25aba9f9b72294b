#pragma once
// Writing and reading the values that travel through a formula: the result
// setters, and the conversions every operator and built-in function reads its
// operands with. A cell result is read from the workbook's cell at its
// position, which may not exist.
#include <cstdint>
#include <string>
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
// Values outside the 32-bit range are clamped to it; use TryResultAsInteger
// where such a value must give an error value.
int32_t ResultAsInteger(const TsExpressionResult& r);
// False when the value (a number truncated toward zero) lies outside the
// 32-bit range or is not a number.
bool TryResultAsInteger(const TsExpressionResult& r, int32_t& value);
double ResultAsFloat(const TsExpressionResult& r);
double ResultAsDateTime(const TsExpressionResult& r);
// A number, a date/time result included, keeps 15 significant digits.
std::string ResultAsString(const TsExpressionResult& r);
// The numbers of the arguments in order; false with the first error met.
bool ResultsToFloatArray(const TsExprParameterArray& args, std::vector<double>& values, TsErrorValue& error);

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
// The number of a number or date cell: a date cell's serial under its own
// format (an elapsed time is its serial as it stands).
double CellNumber(const TCell& cell);

// x truncated toward zero as a 32-bit integer; false when it does not fit.
bool TruncToInt32(double x, int32_t& out);
// Number to text with at most 15 significant digits.
std::string NumberResultText(double value);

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

// x truncated toward zero as a 32-bit integer; false when it does not fit.
bool TruncToInt32(double x, int32_t& out);
// Number to text with at most 15 significant digits.
std::string NumberResultText(double value);

// The built-in function table: names, categories, result and parameter
// letters, Excel function numbers and the routines that compute them.
#include "sheet/formula/BuiltinFunctions.h"

#include "sheet/formula/BuiltinRoutines.h"

#include <iterator>

namespace {

// One function as registered: Result and Params letters are passed unchanged to AddFunction, which
// interprets them.
struct TBuiltinRow {
  TsBuiltInExprCategory Category;
  const char* Name;
  char Result;
  const char* Params;
  // Excel's number of the function; AVERAGEIF carries -1.
  int32_t ExcelCode;
  TsExprFunctionCallBack Routine;
  // It reads the error values among its arguments itself.
  bool TakesErrorValues = false;
};

// Grouped by category; registration follows this order.
constexpr TBuiltinRow BuiltinRows[] = {
    {bcMath, "ABS", 'F', "F", 24, fpAbs},
    {bcMath, "ACOS", 'F', "F", 99, fpAcos},
    {bcMath, "ACOSH", 'F', "F", 233, fpAcosh},
    {bcMath, "ASIN", 'F', "F", 98, fpAsin},
    {bcMath, "ASINH", 'F', "F", 232, fpAsinh},
    {bcMath, "ATAN", 'F', "F", 18, fpAtan},
    {bcMath, "ATANH", 'F', "F", 234, fpAtanh},
    {bcMath, "CEILING", 'F', "FF", 288, fpCeiling},
    {bcMath, "COS", 'F', "F", 16, fpCos},
    {bcMath, "COSH", 'F', "F", 230, fpCosh},
    {bcMath, "DEGREES", 'F', "F", 343, fpDegrees},
    {bcMath, "EVEN", 'I', "F", 279, fpEven},
    {bcMath, "EXP", 'F', "F", 21, fpExp},
    {bcMath, "FACT", 'F', "I", 184, fpFact},
    {bcMath, "FLOOR", 'F', "FF", 285, fpFloor},
    {bcMath, "INT", 'I', "F", 25, fpInt},
    {bcMath, "LN", 'F', "F", 22, fpLn},
    {bcMath, "LOG", 'F', "Ff", 109, fpLog},
    {bcMath, "LOG10", 'F', "F", 23, fpLog10},
    {bcMath, "MOD", 'I', "II", 39, fpMod},
    {bcMath, "ODD", 'I', "F", 298, fpOdd},
    {bcMath, "PI", 'F', "", 19, fpPi},
    {bcMath, "POWER", 'F', "FF", 337, fpPower},
    {bcMath, "RADIANS", 'F', "F", 342, fpRadians},
    {bcMath, "RAND", 'F', "", 63, fpRand},
    {bcMath, "ROUND", 'F', "FF", 27, fpRound},
    {bcMath, "SIGN", 'F', "F", 26, fpSign},
    {bcMath, "SIN", 'F', "F", 15, fpSin},
    {bcMath, "SINH", 'F', "F", 229, fpSinh},
    {bcMath, "SQRT", 'F', "F", 20, fpSqrt},
    {bcMath, "TAN", 'F', "F", 17, fpTan},
    {bcMath, "TANH", 'F', "F", 231, fpTanh},
    {bcDateTime, "DATE", 'D', "III", 65, fpDate},
    {bcDateTime, "DATEDIF", 'F', "DDS", 351, fpDatedif},
    {bcDateTime, "DATEVALUE", 'D', "S", 140, fpDatevalue},
    {bcDateTime, "DAY", 'I', "?", 67, fpDay},
    {bcDateTime, "HOUR", 'I', "?", 71, fpHour},
    {bcDateTime, "MINUTE", 'I', "?", 72, fpMinute},
    {bcDateTime, "MONTH", 'I', "?", 68, fpMonth},
    {bcDateTime, "NOW", 'D', "", 74, fpNow},
    {bcDateTime, "SECOND", 'I', "?", 73, fpSecond},
    {bcDateTime, "TIME", 'D', "III", 66, fpTime},
    {bcDateTime, "TIMEVALUE", 'D', "S", 141, fpTimevalue},
    {bcDateTime, "TODAY", 'D', "", 221, fpToday},
    {bcDateTime, "WEEKDAY", 'I', "?i", 70, fpWeekday},
    {bcDateTime, "YEAR", 'I', "?", 69, fpYear},
    {bcStrings, "CHAR", 'S', "I", 111, fpChar},
    {bcStrings, "CODE", 'I', "S", 121, fpCode},
    {bcStrings, "CONCATENATE", 'S', "S+", 336, fpConcatenate},
    {bcStrings, "EXACT", 'B', "SS", 117, fpExact},
    {bcStrings, "LEFT", 'S', "Si", 115, fpLeft},
    {bcStrings, "LEN", 'I', "S", 32, fpLen},
    {bcStrings, "LOWER", 'S', "S", 112, fpLower},
    {bcStrings, "MID", 'S', "SII", 31, fpMid},
    {bcStrings, "REPLACE", 'S', "SIIS", 119, fpReplace},
    {bcStrings, "REPT", 'S', "SI", 30, fpRept},
    {bcStrings, "RIGHT", 'S', "Si", 116, fpRight},
    {bcStrings, "SUBSTITUTE", 'S', "SSSi", 120, fpSubstitute},
    {bcStrings, "TEXT", 'S', "?S", 48, fpText},
    {bcStrings, "TRIM", 'S', "S", 118, fpTrim},
    {bcStrings, "UPPER", 'S', "S", 113, fpUpper},
    {bcStrings, "VALUE", 'F', "S", 33, fpValue},
    {bcLogical, "AND", 'B', "B+", 36, fpAnd},
    {bcLogical, "FALSE", 'B', "", 35, fpFalse},
    {bcLogical, "IF", 'B', "B?+", 1, fpIf, true},
    {bcLogical, "NOT", 'B', "B", 38, fpNot},
    {bcLogical, "OR", 'B', "B+", 37, fpOr},
    {bcLogical, "TRUE", 'B', "", 34, fpTrue},
    {bcStatistics, "AVEDEV", 'F', "F+", 269, fpAvedev},
    {bcStatistics, "AVERAGE", 'F', "F+", 5, fpAverage},
    {bcStatistics, "AVERAGEIF", 'F', "R?r", -1, fpAverageif, true},
    {bcStatistics, "COUNT", 'I', "?+", 0, fpCount, true},
    {bcStatistics, "COUNTA", 'I', "?+", 169, fpCounta, true},
    {bcStatistics, "COUNTBLANK", 'I', "R", 347, fpCountblank, true},
    {bcStatistics, "COUNTIF", 'I', "R?", 346, fpCountif, true},
    {bcStatistics, "MAX", 'F', "F+", 7, fpMax},
    {bcStatistics, "MIN", 'F', "F+", 6, fpMin},
    {bcStatistics, "PRODUCT", 'F', "F+", 183, fpProduct},
    {bcStatistics, "STDEV", 'F', "F+", 12, fpStdev},
    {bcStatistics, "STDEVP", 'F', "F+", 193, fpStdevp},
    {bcStatistics, "SUM", 'F', "F+", 4, fpSum},
    {bcStatistics, "SUMIF", 'F', "R?r", 345, fpSumif, true},
    {bcStatistics, "SUMSQ", 'F', "F+", 321, fpSumsq},
    {bcStatistics, "VAR", 'F', "F+", 46, fpVar},
    {bcStatistics, "VARP", 'F', "F+", 194, fpVarp},
    {bcInfo, "ERROR.TYPE", 'I', "?", 261, fpErrorType, true},
    {bcInfo, "ISBLANK", 'B', "?", 129, fpIsblank, true},
    {bcInfo, "ISERR", 'B', "?", 126, fpIserr, true},
    {bcInfo, "ISERROR", 'B', "?", 3, fpIserror, true},
    {bcInfo, "ISLOGICAL", 'B', "?", 198, fpIslogical, true},
    {bcInfo, "ISNA", 'B', "?", 2, fpIsna, true},
    {bcInfo, "ISNONTEXT", 'B', "?", 190, fpIsnontext, true},
    {bcInfo, "ISNUMBER", 'B', "?", 128, fpIsnumber, true},
    {bcInfo, "ISREF", 'B', "?", 105, fpIsref, true},
    {bcInfo, "ISTEXT", 'B', "?", 127, fpIstext, true},
    {bcLookup, "COLUMN", 'I', "r", 9, fpColumn, true},
    {bcLookup, "HYPERLINK", 'S', "Ss", 359, fpHyperlink},
    {bcLookup, "MATCH", 'I', "SRi", 64, fpMatch},
    {bcLookup, "ROW", 'I', "r", 8, fpRow, true},
};
// Adding or removing a row needs BuiltinFunctionCount changed too, or this fails to compile.
static_assert(std::size(BuiltinRows) == BuiltinFunctionCount);

}  // namespace

// Registers every row, then sets TakesErrorValues on the object AddFunction returns; rows without
// the field keep false.
void RegisterBuiltinFunctions(TsBuiltInExpressionManager& registry) {
  for (const TBuiltinRow& row : BuiltinRows)
    registry.AddFunction(row.Category, row.Name, row.Result, row.Params, row.ExcelCode, row.Routine)->TakesErrorValues =
        row.TakesErrorValues;
}

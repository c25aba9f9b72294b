// The built-in function table. The routines are bound when the formula
// calculation is built; until then an entry carries no routine and is used
// for its name, its argument count and its Excel function number.
#include "sheet/formula/BuiltinFunctions.h"

#include <iterator>

namespace {

struct TBuiltinRow {
  TsBuiltInExprCategory Category;
  const char* Name;
  char Result;
  const char* Params;
  int32_t ExcelCode;
};

constexpr TBuiltinRow BuiltinRows[] = {
    {bcMath, "ABS", 'F', "F", 24},
    {bcMath, "ACOS", 'F', "F", 99},
    {bcMath, "ACOSH", 'F', "F", 233},
    {bcMath, "ASIN", 'F', "F", 98},
    {bcMath, "ASINH", 'F', "F", 232},
    {bcMath, "ATAN", 'F', "F", 18},
    {bcMath, "ATANH", 'F', "F", 234},
    {bcMath, "CEILING", 'F', "FF", 288},
    {bcMath, "COS", 'F', "F", 16},
    {bcMath, "COSH", 'F', "F", 230},
    {bcMath, "DEGREES", 'F', "F", 343},
    {bcMath, "EVEN", 'I', "F", 279},
    {bcMath, "EXP", 'F', "F", 21},
    {bcMath, "FACT", 'F', "I", 184},
    {bcMath, "FLOOR", 'F', "FF", 285},
    {bcMath, "INT", 'I', "F", 25},
    {bcMath, "LN", 'F', "F", 22},
    {bcMath, "LOG", 'F', "Ff", 109},
    {bcMath, "LOG10", 'F', "F", 23},
    {bcMath, "MOD", 'I', "II", 39},
    {bcMath, "ODD", 'I', "F", 298},
    {bcMath, "PI", 'F', "", 19},
    {bcMath, "POWER", 'F', "FF", 337},
    {bcMath, "RADIANS", 'F', "F", 342},
    {bcMath, "RAND", 'F', "", 63},
    {bcMath, "ROUND", 'F', "FF", 27},
    {bcMath, "SIGN", 'F', "F", 26},
    {bcMath, "SIN", 'F', "F", 15},
    {bcMath, "SINH", 'F', "F", 229},
    {bcMath, "SQRT", 'F', "F", 20},
    {bcMath, "TAN", 'F', "F", 17},
    {bcMath, "TANH", 'F', "F", 231},
    {bcDateTime, "DATE", 'D', "III", 65},
    {bcDateTime, "DATEDIF", 'F', "DDS", 351},
    {bcDateTime, "DATEVALUE", 'D', "S", 140},
    {bcDateTime, "DAY", 'I', "?", 67},
    {bcDateTime, "HOUR", 'I', "?", 71},
    {bcDateTime, "MINUTE", 'I', "?", 72},
    {bcDateTime, "MONTH", 'I', "?", 68},
    {bcDateTime, "NOW", 'D', "", 74},
    {bcDateTime, "SECOND", 'I', "?", 73},
    {bcDateTime, "TIME", 'D', "III", 66},
    {bcDateTime, "TIMEVALUE", 'D', "S", 141},
    {bcDateTime, "TODAY", 'D', "", 221},
    {bcDateTime, "WEEKDAY", 'I', "?i", 70},
    {bcDateTime, "YEAR", 'I', "?", 69},
    {bcStrings, "CHAR", 'S', "I", 111},
    {bcStrings, "CODE", 'I', "S", 121},
    {bcStrings, "CONCATENATE", 'S', "S+", 336},
    {bcStrings, "EXACT", 'B', "SS", 117},
    {bcStrings, "LEFT", 'S', "Si", 115},
    {bcStrings, "LEN", 'I', "S", 32},
    {bcStrings, "LOWER", 'S', "S", 112},
    {bcStrings, "MID", 'S', "SII", 31},
    {bcStrings, "REPLACE", 'S', "SIIS", 119},
    {bcStrings, "REPT", 'S', "SI", 30},
    {bcStrings, "RIGHT", 'S', "Si", 116},
    {bcStrings, "SUBSTITUTE", 'S', "SSSi", 120},
    {bcStrings, "TEXT", 'S', "?S", 48},
    {bcStrings, "TRIM", 'S', "S", 118},
    {bcStrings, "UPPER", 'S', "S", 113},
    {bcStrings, "VALUE", 'F', "S", 33},
    {bcLogical, "AND", 'B', "B+", 36},
    {bcLogical, "FALSE", 'B', "", 35},
    {bcLogical, "IF", 'B', "B?+", 1},
    {bcLogical, "NOT", 'B', "B", 38},
    {bcLogical, "OR", 'B', "B+", 37},
    {bcLogical, "TRUE", 'B', "", 34},
    {bcStatistics, "AVEDEV", 'F', "F+", 269},
    {bcStatistics, "AVERAGE", 'F', "F+", 5},
    {bcStatistics, "AVERAGEIF", 'F', "R?r", -1},
    {bcStatistics, "COUNT", 'I', "?+", 0},
    {bcStatistics, "COUNTA", 'I', "?+", 169},
    {bcStatistics, "COUNTBLANK", 'I', "R", 347},
    {bcStatistics, "COUNTIF", 'I', "R?", 346},
    {bcStatistics, "MAX", 'F', "F+", 7},
    {bcStatistics, "MIN", 'F', "F+", 6},
    {bcStatistics, "PRODUCT", 'F', "F+", 183},
    {bcStatistics, "STDEV", 'F', "F+", 12},
    {bcStatistics, "STDEVP", 'F', "F+", 193},
    {bcStatistics, "SUM", 'F', "F+", 4},
    {bcStatistics, "SUMIF", 'F', "R?r", 345},
    {bcStatistics, "SUMSQ", 'F', "F+", 321},
    {bcStatistics, "VAR", 'F', "F+", 46},
    {bcStatistics, "VARP", 'F', "F+", 194},
    {bcInfo, "ERROR.TYPE", 'I', "?", 261},
    {bcInfo, "ISBLANK", 'B', "?", 129},
    {bcInfo, "ISERR", 'B', "?", 126},
    {bcInfo, "ISERROR", 'B', "?", 3},
    {bcInfo, "ISLOGICAL", 'B', "?", 198},
    {bcInfo, "ISNA", 'B', "?", 2},
    {bcInfo, "ISNONTEXT", 'B', "?", 190},
    {bcInfo, "ISNUMBER", 'B', "?", 128},
    {bcInfo, "ISREF", 'B', "?", 105},
    {bcInfo, "ISTEXT", 'B', "?", 127},
    {bcLookup, "COLUMN", 'I', "r", 9},
    {bcLookup, "HYPERLINK", 'S', "Ss", 359},
    {bcLookup, "MATCH", 'I', "SRi", 64},
    {bcLookup, "ROW", 'I', "r", 8},
};
static_assert(std::size(BuiltinRows) == BuiltinFunctionCount);

}  // namespace

void RegisterBuiltinFunctions(TsBuiltInExpressionManager& registry) {
  for (const TBuiltinRow& row : BuiltinRows)
    registry.AddFunction(row.Category, row.Name, row.Result, row.Params, row.ExcelCode, nullptr);
}

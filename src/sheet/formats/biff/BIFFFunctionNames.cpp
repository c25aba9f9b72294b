/*
 * Maps the number in a function token to the worksheet function's name by binary search over a
 * constant table sorted by number. The table has gaps wherever a number names no function here,
 * and a lookup that lands on a gap returns an empty view rather than the next entry's name. The
 * returned views point at string literals, so they stay valid for the whole program.
 */
#include "sheet/formats/biff/BIFFFunctionNames.h"

#include <algorithm>
#include <iterator>

namespace {

// One table row, pairing a token's function number with the name shown to the user.
struct TFunctionName {
  // The sort key: lower_bound depends on every row being strictly ascending by this field, so a
  // row placed out of order makes some lookups miss.
  uint16_t Number;
  // A view of a string literal with static storage, so callers may keep it.
  std::string_view Name;
};

// In the order of their numbers; the macro-sheet functions are left out.
constexpr TFunctionName Names[] = {
    {0, "COUNT"},        {1, "IF"},           {2, "ISNA"},         {3, "ISERROR"},      {4, "SUM"},
    {5, "AVERAGE"},      {6, "MIN"},          {7, "MAX"},          {8, "ROW"},          {9, "COLUMN"},
    {10, "NA"},          {11, "NPV"},         {12, "STDEV"},       {13, "DOLLAR"},      {14, "FIXED"},
    {15, "SIN"},         {16, "COS"},         {17, "TAN"},         {18, "ATAN"},        {19, "PI"},
    {20, "SQRT"},        {21, "EXP"},         {22, "LN"},          {23, "LOG10"},       {24, "ABS"},
    {25, "INT"},         {26, "SIGN"},        {27, "ROUND"},       {28, "LOOKUP"},      {29, "INDEX"},
    {30, "REPT"},        {31, "MID"},         {32, "LEN"},         {33, "VALUE"},       {34, "TRUE"},
    {35, "FALSE"},       {36, "AND"},         {37, "OR"},          {38, "NOT"},         {39, "MOD"},
    {40, "DCOUNT"},      {41, "DSUM"},        {42, "DAVERAGE"},    {43, "DMIN"},        {44, "DMAX"},
    {45, "DSTDEV"},      {46, "VAR"},         {47, "DVAR"},        {48, "TEXT"},        {49, "LINEST"},
    {50, "TREND"},       {51, "LOGEST"},      {52, "GROWTH"},      {56, "PV"},          {57, "FV"},
    {58, "NPER"},        {59, "PMT"},         {60, "RATE"},        {61, "MIRR"},        {62, "IRR"},
    {63, "RAND"},        {64, "MATCH"},       {65, "DATE"},        {66, "TIME"},        {67, "DAY"},
    {68, "MONTH"},       {69, "YEAR"},        {70, "WEEKDAY"},     {71, "HOUR"},        {72, "MINUTE"},
    {73, "SECOND"},      {74, "NOW"},         {75, "AREAS"},       {76, "ROWS"},        {77, "COLUMNS"},
    {78, "OFFSET"},      {82, "SEARCH"},      {83, "TRANSPOSE"},   {86, "TYPE"},        {97, "ATAN2"},
    {98, "ASIN"},        {99, "ACOS"},        {100, "CHOOSE"},     {101, "HLOOKUP"},    {102, "VLOOKUP"},
    {105, "ISREF"},      {109, "LOG"},        {111, "CHAR"},       {112, "LOWER"},      {113, "UPPER"},
    {114, "PROPER"},     {115, "LEFT"},       {116, "RIGHT"},      {117, "EXACT"},      {118, "TRIM"},
    {119, "REPLACE"},    {120, "SUBSTITUTE"}, {121, "CODE"},       {124, "FIND"},       {125, "CELL"},
    {126, "ISERR"},      {127, "ISTEXT"},     {128, "ISNUMBER"},   {129, "ISBLANK"},    {130, "T"},
    {131, "N"},          {140, "DATEVALUE"},  {141, "TIMEVALUE"},  {142, "SLN"},        {143, "SYD"},
    {144, "DDB"},        {148, "INDIRECT"},   {162, "CLEAN"},      {163, "MDETERM"},    {164, "MINVERSE"},
    {165, "MMULT"},      {167, "IPMT"},       {168, "PPMT"},       {169, "COUNTA"},     {183, "PRODUCT"},
    {184, "FACT"},       {189, "DPRODUCT"},   {190, "ISNONTEXT"},  {193, "STDEVP"},     {194, "VARP"},
    {195, "DSTDEVP"},    {196, "DVARP"},      {197, "TRUNC"},      {198, "ISLOGICAL"},  {199, "DCOUNTA"},
    {204, "USDOLLAR"},   {205, "FINDB"},      {206, "SEARCHB"},    {207, "REPLACEB"},   {208, "LEFTB"},
    {209, "RIGHTB"},     {210, "MIDB"},       {211, "LENB"},       {212, "ROUNDUP"},    {213, "ROUNDDOWN"},
    {214, "ASC"},        {215, "DBCS"},       {216, "RANK"},       {219, "ADDRESS"},    {220, "DAYS360"},
    {221, "TODAY"},      {222, "VDB"},        {227, "MEDIAN"},     {228, "SUMPRODUCT"}, {229, "SINH"},
    {230, "COSH"},       {231, "TANH"},       {232, "ASINH"},      {233, "ACOSH"},      {234, "ATANH"},
    {235, "DGET"},       {244, "INFO"},       {247, "DB"},         {252, "FREQUENCY"},  {261, "ERROR.TYPE"},
    {269, "AVEDEV"},     {270, "BETADIST"},   {271, "GAMMALN"},    {272, "BETAINV"},    {273, "BINOMDIST"},
    {274, "CHIDIST"},    {275, "CHIINV"},     {276, "COMBIN"},     {277, "CONFIDENCE"}, {278, "CRITBINOM"},
    {279, "EVEN"},       {280, "EXPONDIST"},  {281, "FDIST"},      {282, "FINV"},       {283, "FISHER"},
    {284, "FISHERINV"},  {285, "FLOOR"},      {286, "GAMMADIST"},  {287, "GAMMAINV"},   {288, "CEILING"},
    {289, "HYPGEOMDIST"}, {290, "LOGNORMDIST"}, {291, "LOGINV"},   {292, "NEGBINOMDIST"}, {293, "NORMDIST"},
    {294, "NORMSDIST"},  {295, "NORMINV"},    {296, "NORMSINV"},   {297, "STANDARDIZE"}, {298, "ODD"},
    {299, "PERMUT"},     {300, "POISSON"},    {301, "TDIST"},      {302, "WEIBULL"},    {303, "SUMXMY2"},
    {304, "SUMX2MY2"},   {305, "SUMX2PY2"},   {306, "CHITEST"},    {307, "CORREL"},     {308, "COVAR"},
    {309, "FORECAST"},   {310, "FTEST"},      {311, "INTERCEPT"},  {312, "PEARSON"},    {313, "RSQ"},
    {314, "STEYX"},      {315, "SLOPE"},      {316, "TTEST"},      {317, "PROB"},       {318, "DEVSQ"},
    {319, "GEOMEAN"},    {320, "HARMEAN"},    {321, "SUMSQ"},      {322, "KURT"},       {323, "SKEW"},
    {324, "ZTEST"},      {325, "LARGE"},      {326, "SMALL"},      {327, "QUARTILE"},   {328, "PERCENTILE"},
    {329, "PERCENTRANK"}, {330, "MODE"},      {331, "TRIMMEAN"},   {332, "TINV"},       {336, "CONCATENATE"},
    {337, "POWER"},      {342, "RADIANS"},    {343, "DEGREES"},    {344, "SUBTOTAL"},   {345, "SUMIF"},
    {346, "COUNTIF"},    {347, "COUNTBLANK"}, {350, "ISPMT"},      {351, "DATEDIF"},    {352, "DATESTRING"},
    {353, "NUMBERSTRING"}, {354, "ROMAN"},    {358, "GETPIVOTDATA"}, {359, "HYPERLINK"}, {360, "PHONETIC"},
    {361, "AVERAGEA"},   {362, "MAXA"},       {363, "MINA"},       {364, "STDEVPA"},    {365, "VARPA"},
    {366, "STDEVA"},     {367, "VARA"},
};

}  // namespace

// A binary search rather than direct indexing keeps the table free of placeholder rows for the
// unused numbers, such as 53 to 55 or 79 to 81.
std::string_view ExcelFunctionName(uint16_t number) {
  // Finds the first row whose number is not below the wanted one. For 53 that is the row {56,
  // "PV"}, and for any number above 367 it is the end of the table.
  const auto found = std::lower_bound(std::begin(Names), std::end(Names), number,
                                      [](const TFunctionName& f, uint16_t n) { return f.Number < n; });
  // Both checks are needed: past the end there is no row to read, and a row with a larger number,
  // such as 56 found for 53, is not a match. Either case gives an empty view.
  return found != std::end(Names) && found->Number == number ? found->Name : std::string_view();
}

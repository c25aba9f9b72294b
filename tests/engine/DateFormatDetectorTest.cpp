/*
 * Checks the date format detector's table of 88 rows: the order of its rows, the regular
 * expression behind each row name, and which row Detect answers for a value, trying rows in order
 * so the first match wins. Two faster matching paths are compared against the table's own
 * expressions. The first is the rewritten expressions that MatchRow uses for rows with blanks
 * around a month name or AM/PM. The second is the plain-shape reading of MatchPlainRow. Each must
 * match exactly the texts the table's expression matches, with the same captured groups. Rows
 * supplies one value per row and is used both for the order test and as extra samples for the
 * plain-shape test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Regex.h"
#include "engine/DateFormatDetector.h"
#include "engine/DateLayoutSamples.h"

namespace {
// One row of the detector's table as the tests expect it; number is 1-based, so number - 1 is the
// detector's index.
struct Row {
  int number;         // 1-based row of the table
  const char* name;   // its format name
  const char* value;  // a value this row is the first to match
};

// Every row of the table in order, with a value that reaches it: where a value
// fits several rows the earlier one wins, so the values below step past the
// rows in front (day above 12, year part above 31 and the like).
const Row Rows[] = {
    {1, "ISODate", "ISODate(\"2020-01-02T10:20:30.123+0800\")"},
    {2, "mm/dd/yyyy", "01/02/2020"},
    {3, "yyyy.mm.dd", "2020.01.02"},
    {4, "dd/mm/yyyy", "25/12/2020"},
    {5, "dd.mm.yyyy", "25.12.2020"},
    {6, "dd-mm-yyyy", "25-12-2020"},
    {7, "dd mon yyyy", "02 Jan 2020"},
    {8, "mon dd, yyyy", "Jan 02, 2020"},
    {9, "mm-dd-yyyy", "12-25-2020"},
    {10, "yyyy/mm/dd", "2020/01/02"},
    {11, "yyyymmdd", "20200131"},
    {12, "mm/dd/yy", "01/02/20"},
    {13, "yy.mm.dd", "20.01.02"},
    {14, "dd/mm/yy", "25/12/20"},
    {15, "dd.mm.yy", "25.12.45"},
    {16, "dd-mm-yy", "25-12-45"},
    {17, "dd mon yy", "02 JAN 20"},
    {18, "mon dd, yy", "jan 02, 20"},
    {19, "mm-dd-yy", "12-25-45"},
    {20, "yy/mm/dd", "45/12/25"},
    {21, "yymmdd", "200001"},
    {22, "yyyy-mm-dd", "2020-01-02"},
    {23, "dd-mon-yy", "02-JAN-20"},
    {24, "dy, dd mon yyyy", "Thu, 02 Jan 2020"},
    {25, "dd.mm.yyyy.", "02.01.2020."},
    {26, "yyyy:mm:dd", "2020:01:02"},
    {27, "yyyymm", "202001"},
    {28, "yyyy-mm", "2020-01"},
    {29, "hh24:mi:ss", "10:20:30"},
    {30, "yyyymmddhh24miss", "20200102102030"},
    {31, "yyyy-mm-dd hh24:mi:ss", "2020-01-02 10:20:30"},
    {32, "yyyy-mm-dd hh24:mi", "2020-01-02 10:20"},
    {33, "yyyymmdd hh24:mi:ss", "20200102 10:20:30"},
    {34, "yyyy mm dd hh24:mi:ss", "2020 01 02 10:20:30"},
    {35, "dd/mm/yyyy hh24:mi:ss", "01/02/2020 10:20:30"},
    {36, "mm.dd.yyyy hh24.mi.ss", "12.25.2020 10.20.30"},
    {37, "yyyy/mm/dd hh24:mi", "2020/01/02 10:20"},
    {38, "dd/mm/yyyy hh24:mi", "25/12/2020 10:20"},
    {39, "yyyy-mm-ddThh24:mi:ss", "2020-01-02T10:20:30"},
    {40, "dd.mm.yyyy. hh24:mi:ss", "02.01.2020. 10:20:30"},
    {41, "dd.mm.yyyy hh24:mi:ss", "02.01.2020 10:20:30"},
    {42, "yyyy/mm/dd hh24:mi:ss", "2020/01/02 10:20:30"},
    {43, "mm/dd/yy hh24:mi:ss", "01/02/20 10:20:30"},
    {44, "dd-mm-yy hh24:mi", "12-05-31 10:20"},
    {45, "dd/mm/yyyy hh24.mi", "25/12/2020 10.20"},
    {46, "yyyy_mm_dd_hh24:mi:ss", "2020_01_02_10:20:30"},
    {47, "yyyy_mm_dd hh24:mi:ss", "2020_01_02 10:20:30"},
    {48, "yyyy_mm_dd hh24_mi_ss", "2020_01_02 10_20_30"},
    {49, "yyyy:mm:dd hh24:mi:ss", "2020:01:02 10:20:30"},
    {50, "yyyy-mm-dd hh24:mi:ss.f", "2020-01-02 10:20:30.1"},
    {51, "yyyy-mm-dd hh24:mi:ss.ff", "2020-01-02 10:20:30.12"},
    {52, "dd mon yyyy hh24:mi:ss:fff", "02 Jan 2020 10:20:30:123"},
    {53, "hh24:mi:ss:fff", "10:20:30:123"},
    {54, "yyyy-mm-dd hh24:mi:ss.fff", "2020-01-02 10:20:30.123"},
    {55, "yyyy-mm-ddThh24:mi:ss.fff", "2020-01-02T10:20:30.123"},
    {56, "yyyy.mm.dd hh24:mi:ss.fff", "2020.01.02 10:20:30.123"},
    {57, "yyyy-mm-ddThh24:mi:ss.ffffff", "2020-01-02T10:20:30.123456"},
    {58, "yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-02-10.20.30.123456"},
    {59, "yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-02 10:20:30.123456"},
    {60, "yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-02 10:20:30.1234567"},
    {61, "yyyy-mm-dd hh24:mi:ss.fffffffff", "2020-01-02 10:20:30.123456789"},
    {62, "mm/dd/yy hh:mi:ss AM", "01/02/20 10:20:30 AM"},
    {63, "hh24:mi:ss AM", "10:20:30 pm"},
    {64, "mon dd yyyy hh:miAM", "Jan 02 2020 10:20AM"},
    {65, "mon dd yyyy hh:mi:ss:fffAM", "Jan 02 2020 10:20:30:123PM"},
    {66, "yyyy/mm/dd AM hh:mi:ss", "2020/01/02 PM 10:20:30"},
    {67, "yyyy-mm-dd AM hh:mi:ss", "2020-01-02 AM 10:20:30"},
    {68, "mm/dd/yyyy hh:mi:ss AM", "01/02/2020 10:20:30 AM"},
    {69, "dd/mm/yyyy hh:mi:ss AM", "25/12/2020 10:20:30 AM"},
    {70, "mm/dd/yy hh:mi AM", "01/02/20 10:20 AM"},
    {71, "yyyy-mm-dd hh24:mi:ssZ", "2020-01-02 10:20:30Z"},
    {72, "yyyy-mm-ddThh24:mi:ssZ", "2020-01-02T10:20:30Z"},
    {73, "yyyy-mm-ddThh24:mi:ss.fffZ", "2020-01-02T10:20:30.123Z"},
    {74, "yyyy-mm-ddThh24:mi:ss.ffffffZ", "2020-01-02T10:20:30.123456Z"},
    {75, "dd/mon/yyyy:hh24:mi:ss TZR", "02/Jan/2020:10:20:30 +0800"},
    {76, "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2020-01-02 10:20:30.1234567 +08:00"},
    {77, "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2020-01-02 10:20:30.123456+08:00"},
    {78, "dy, dd mon yyyy hh24:mi:ss TZR", "Thu, 02 Jan 2020 10:20:30 +0800"},
    {79, "dy mon dd yyyy hh24:mi:ss GMTTZR", "Thu Jan 02 2020 10:20:30 GMT+0800"},
    {80, "dy mon dd hh24:mi:ss TZR yyyy", "Thu Jan 02 10:20:30 +0800 2020"},
    {81, "yyyy-mm-dd hh24:mi:ssTZR", "2020-01-02 10:20:30+08:00"},
    {82, "yyyy-mm-ddThh24:mi:ssTZR", "2020-01-02T10:20:30-0530"},
    {83, "yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-02T10:20:30.123+08"},
    {84, "yyyy:mm:dd hh24:mi:ssTZR", "2020:01:02 10:20:30+08:00"},
    {85, "yyyy-mm-dd hh24:mi:ss UTC", "2020-01-02 10:20:30 UTC"},
    {86, "Excel Time", "0.5"},
    {87, "Excel Date", "43831"},
    {88, "Excel DateTime", "43831.5"},
};
}  // namespace

// Detect tries the rows in table order, so a value must step past every earlier row that could
// take it. "01/02/2020" fits both row 2 (mm/dd/yyyy) and row 4 (dd/mm/yyyy) and lands on row 2.
// Row 4's value therefore uses day 25, which row 2's month part (at most 12) refuses.
TEST(DateFormatDetector, EveryRowInOrder) {
  TDateFormatDetector detector;
  // Both the detector and Rows hold 88 rows, so no row is left untested.
  ASSERT_EQ(detector.Count(), 88);
  ASSERT_EQ(std::size(Rows), 88u);
  for (const Row& row : Rows) {
    EXPECT_EQ(detector.GetFormatName(row.number - 1), row.name) << "row " << row.number;
    // Detect answers with the row's format name.
    EXPECT_EQ(detector.Detect(row.value), row.name) << "row " << row.number << ": " << row.value;
  }
}

// The expected expressions are compared character for character. Most follow one rule per token.
// dd gives ([1|2][0-9]|3[0-1]|0?[0-9]), mm (1[0-2]|0?[0-9]), yyyy (\d{4}), yy (\d{2}), mon
// ([^\d\s\-\\]*) and dy \w{3}. hh24 and hh give (2[0-4]|1[0-9]|0?[0-9]), mi ([0-5]?[0-9]) and ss
// (0?[0-9]|[1-5][0-9]). A run of n f's gives (\d{n}), AM ([^\d\s]*), TZR [+|-]? plus an hour and
// an optional minute, a blank \s+ and a dot \. (T and Z stay literal). BuildExpression must return
// even the rows marked as not built by the rule.
TEST(DateFormatDetector, ExpressionsFollowTheTokenRule) {
  // Every row's expression, in table order.
  struct Case { const char* name; const char* expression; };
  // One case per row, in the same order as the detector's table.
  const Case cases[] = {
      // Not built by the rule: a prefix without end anchor.
      {"ISODate", R"(^ISODATE)"},
      {"mm/dd/yyyy", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)"},
      {"yyyy.mm.dd", R"(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      {"dd/mm/yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)"},
      {"dd.mm.yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)"},
      {"dd-mm-yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)"},
      {"dd mon yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
      {"mon dd, yyyy", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)"},
      {"mm-dd-yyyy", R"(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)"},
      {"yyyy/mm/dd", R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      // Not built by the rule: the century is spelled out.
      {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
      {"mm/dd/yy", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)"},
      {"yy.mm.dd", R"(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      {"dd/mm/yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)"},
      {"dd.mm.yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)"},
      {"dd-mm-yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)"},
      {"dd mon yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)"},
      {"mon dd, yy", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)"},
      {"mm-dd-yy", R"(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)"},
      {"yy/mm/dd", R"(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      // Compact digits: month and day need two digits.
      {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
      {"yyyy-mm-dd", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      {"dd-mon-yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)"},
      {"dy, dd mon yyyy", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
      {"dd.mm.yyyy.", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)"},
      {"yyyy:mm:dd", R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      // Not built by the rule.
      {"yyyymm", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])$)"},
      // Not built by the rule: the month needs two digits.
      {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
      {"hh24:mi:ss", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      // Compact date: two-digit month and day; the time parts as usual.
      {"yyyymmddhh24miss",
       R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy-mm-dd hh24:mi:ss",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy-mm-dd hh24:mi",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
      // Compact date part.
      {"yyyymmdd hh24:mi:ss",
       R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy mm dd hh24:mi:ss",
       R"(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"dd/mm/yyyy hh24:mi:ss",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"mm.dd.yyyy hh24.mi.ss",
       R"(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy/mm/dd hh24:mi",
       R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
      {"dd/mm/yyyy hh24:mi",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
      {"yyyy-mm-ddThh24:mi:ss",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"dd.mm.yyyy. hh24:mi:ss",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"dd.mm.yyyy hh24:mi:ss",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy/mm/dd hh24:mi:ss",
       R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"mm/dd/yy hh24:mi:ss",
       R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"dd-mm-yy hh24:mi",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
      {"dd/mm/yyyy hh24.mi",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)"},
      {"yyyy_mm_dd_hh24:mi:ss",
       R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy_mm_dd hh24:mi:ss",
       R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy_mm_dd hh24_mi_ss",
       R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy:mm:dd hh24:mi:ss",
       R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy-mm-dd hh24:mi:ss.f",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)"},
      {"yyyy-mm-dd hh24:mi:ss.ff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)"},
      {"dd mon yyyy hh24:mi:ss:fff",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)"},
      {"hh24:mi:ss:fff", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)"},
      {"yyyy-mm-dd hh24:mi:ss.fff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
      {"yyyy-mm-ddThh24:mi:ss.fff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
      // Not built by the rule: the date dots stay unescaped.
      {"yyyy.mm.dd hh24:mi:ss.fff",
       R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
      {"yyyy-mm-ddThh24:mi:ss.ffffff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},
      {"yyyy-mm-dd-hh24.mi.ss.ffffff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},
      {"yyyy-mm-dd hh24:mi:ss.ffffff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)"},
      {"yyyy-mm-dd hh24:mi:ss.fffffffff",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)"},
      {"mm/dd/yy hh:mi:ss AM",
       R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
      {"hh24:mi:ss AM", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
      {"mon dd yyyy hh:miAM",
       R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)"},
      {"mon dd yyyy hh:mi:ss:fffAM",
       R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)"},
      {"yyyy/mm/dd AM hh:mi:ss",
       R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"yyyy-mm-dd AM hh:mi:ss",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},
      {"mm/dd/yyyy hh:mi:ss AM",
       R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
      {"dd/mm/yyyy hh:mi:ss AM",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},
      {"mm/dd/yy hh:mi AM",
       R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)"},
      {"yyyy-mm-dd hh24:mi:ssZ",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)"},
      {"yyyy-mm-ddThh24:mi:ssZ",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)"},
      {"yyyy-mm-ddThh24:mi:ss.fffZ",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)"},
      {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)"},
      {"dd/mon/yyyy:hh24:mi:ss TZR",
       R"(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"dy, dd mon yyyy hh24:mi:ss TZR",
       R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"dy mon dd yyyy hh24:mi:ss GMTTZR",
       R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"dy mon dd hh24:mi:ss TZR yyyy",
       R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)"},
      {"yyyy-mm-dd hh24:mi:ssTZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy-mm-ddThh24:mi:ssTZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy-mm-ddThh24:mi:ss.fffTZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy:mm:dd hh24:mi:ssTZR",
       R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"yyyy-mm-dd hh24:mi:ss UTC",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)"},
      // Not built by the rule, nor are the two below.
      {"Excel Time", R"(^0\.(\d*)$)"},
      {"Excel Date", R"(^(\d{1,5})$)"},
      {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},
  };
  TDateFormatDetector detector;
  // The loop indexes cases by row up to detector.Count(), so cases must hold all 88 rows.
  ASSERT_EQ(std::size(cases), 88u);
  for (int row = 0; row < detector.Count(); ++row) {
    const Case& c = cases[row];
    // The name is checked first, so a row that moved shows up as a name mismatch rather than only
    // as a wrong expression.
    EXPECT_EQ(detector.GetFormatName(row), c.name) << "row " << row + 1;
    EXPECT_EQ(TDateFormatDetector::BuildExpression(c.name), c.expression) << c.name;
    // The detector's stored expression must equal what BuildExpression gives for the same name.
    EXPECT_EQ(detector.GetExpression(row), c.expression) << c.name;
  }
}

// Values that sit on the boundaries between rows. "200001" fits yymmdd (row 21: 20, month 00, day
// 01) before yyyymm (row 27). "202001" fails yymmdd because "20" is no month, so it falls to
// yyyymm. "987654" fails both and, with six digits, also fails Excel Date's at most five. Quotes
// and surrounding blanks are stripped before matching, and the ISODate prefix is matched in any
// letter case.
TEST(DateFormatDetector, ValuesThatFitSeveralRowsOrNone) {
  struct Case { const char* value; const char* format; };
  // "45-05-01 10:20" finds no row: dd-mm-yy hh24:mi refuses 45 as a day, and no later row with
  // dashes and a time takes it.
  const Case cases[] = {
      {"2020-01-02 10:20:30", "yyyy-mm-dd hh24:mi:ss"},
      {"01/02/2020", "mm/dd/yyyy"},  // row 2 before row 4
      {"25/12/2020", "dd/mm/yyyy"},
      {"12-05-31 10:20", "dd-mm-yy hh24:mi"},
      {"45-05-01 10:20", "Cannot Detect"},
      {"43831", "Excel Date"},
      {"43831.5", "Excel DateTime"},
      {"0.5", "Excel Time"},
      {"20200131", "yyyymmdd"},
      {"200001", "yymmdd"},
      {"202001", "yyyymm"},
      {"987654", "Cannot Detect"},
      {"123456.5", "Cannot Detect"},
      {"\"2020-01-02\"", "yyyy-mm-dd"},
      {"'2020-01-02'", "yyyy-mm-dd"},
      {"  2020-01-02\t", "yyyy-mm-dd"},
      {"isodate(\"2020-01-02\")", "ISODate"},
      {"ISODate anything", "ISODate"},
      {"2020-13-02", "Cannot Detect"},
      {"", "Cannot Detect"},
      {"abc", "Cannot Detect"},
      {"2020-01-02 10:20:30.12345", "Cannot Detect"},  // five fraction digits: no row
      {"2020011 10:20:30", "Cannot Detect"},  // a compact date needs a two-digit day after the month
      {"2020111 10:20:30", "Cannot Detect"},
  };
  TDateFormatDetector detector;
  // The answer is either a row's format name or "Cannot Detect".
  for (const Case& c : cases) EXPECT_EQ(detector.Detect(c.value), c.format) << c.value;
}

// Rows whose blanks around a month name or AM/PM are matched in a rewritten
// form: that form matches exactly what the table's expression matches, with
// the same groups, and answers a hostile text of many blanks.
TEST(DateFormatDetector, RewrittenRowsMatchLikeTheirExpressions) {
  // 32767 blanks make texts on which the table's plain expressions would be slow. Those texts are
  // skipped in the comparison loop and checked only through Detect further down.
  const std::string blanks(32767, ' ');
  // The short texts probe the empty month group. "02  2020" fits dd mon yyyy, because each \s+
  // takes one blank and the name between them is empty, while "02 2020" leaves only one blank for
  // two \s+ and fails. Other texts probe a missing blank after AM/PM, a hyphen or slash inside a
  // name, and tabs as blanks.
  const std::vector<std::string> texts = {
      "02 JAN 2020", "02  2020", "02 2020", "02 JAN  2020", "2 JAN 20", "02   20", "02 JAN-X 20", "02 J/N 2020",
      "THU JAN 02 2020 10:20:30 GMT+0800", "THU  02 2020 10:20:30 GMT+0800", "THU, 02 JAN 2020", "THU, 02  2020",
      "2020/01/02 AM 10:20:30", "2020/01/02  10:20:30", "2020/01/02 PM10:20:30", "2020-01-02 AM  10:20:30",
      "JAN 02 2020 10:20AM", "02 JAN 2020 10:20:30:123", "02  2020 10:20:30:123", "1" + blanks + "A",
      "1" + blanks + "2020", "02 JAN" + blanks + "A", "THU" + blanks + "X", "2020/01/02" + blanks + "X",
      "1 " + std::string(1000, 'J') + " 2020", "02\tJAN\t2020", "02\t\t2020"};
  TDateFormatDetector detector;
  int rewritten = 0;
  TRegexMatch plain, matched;
  for (int row = 0; row < detector.Count(); ++row) {
    // Rows matched by their table expression unchanged are skipped; only rewritten ones are
    // compared.
    if (detector.GetMatchedExpression(row) == detector.GetExpression(row)) continue;
    ++rewritten;
    // The table's own expression is compiled here as the reference for what a match should be.
    TRegex expression(detector.GetExpression(row), TRegexMode::Bytes);
    for (const std::string& text : texts) {
      if (text.size() > 100) continue;  // the plain form is slow there
      bool found = expression.Search(text, 0, plain);
      // MatchRow uses the rewritten form; it must agree with the reference on every text, whether
      // the result is match or no match.
      ASSERT_EQ(detector.MatchRow(row, text, matched), found) << detector.GetFormatName(row) << ": " << text;
      if (!found) continue;
      ASSERT_EQ(matched.GroupCount(), plain.GroupCount()) << detector.GetFormatName(row);
      // Group 0 is the whole match, so the loop runs to GroupCount inclusive and compares the full
      // span as well as every capture.
      for (int g = 0; g <= plain.GroupCount(); ++g)
        EXPECT_EQ(matched.GroupView(g), plain.GroupView(g)) << detector.GetFormatName(row) << ": " << text << " #" << g;
    }
  }
  // Without at least one rewritten row the loop above would pass without comparing anything.
  EXPECT_GT(rewritten, 0);
  // The long texts, answered at once.
  const std::pair<std::string, const char*> long_[] = {
      {"1" + blanks + "A", "Cannot Detect"},         {"1" + blanks + "2020", "dd mon yyyy"},
      {"02 JAN" + blanks + "A", "Cannot Detect"},    {"THU" + blanks + "X", "Cannot Detect"},
      {"2020/01/02" + blanks + "X", "Cannot Detect"}, {"1 " + std::string(1000, 'J') + " 2020", "dd mon yyyy"}};
  // "1"+blanks+"2020" still reads as dd mon yyyy (day 1, an empty name between the blanks), and a
  // 1000-letter name is still a month name. Printing only the first 12 characters keeps a failure
  // message short.
  for (const auto& [text, format] : long_) EXPECT_EQ(detector.Detect(text), format) << text.substr(0, 12);
}

// A text of a row's plain shape is read without the expression: whenever
// that reading answers, the expression matches the same text with the same
// groups. Every row against texts of every layout.
TEST(DateFormatDetector, PlainShapesReadAsTheirExpressions) {
  // A const detector, so every matching call used below works on a const object.
  const TDateFormatDetector detector;
  // The shared layout samples plus each row's own value, so every row meets at least one text it
  // should match.
  std::vector<std::string> samples = DateLayoutSamples();
  for (const Row& row : Rows) samples.push_back(row.value);
  int plainReadings = 0;
  std::set<int> plainRows;
  for (int row = 0; row < detector.Count(); ++row) {
    for (const std::string& text : samples) {
      // MatchPlainRow fills groups from index 0, one per capture, with no entry for the whole
      // match.
      std::string_view groups[TDateFormatDetector::MaxPlainGroups];
      // Starting at -1 means a count left unset cannot equal a real group count.
      int count = -1;
      if (!detector.MatchPlainRow(row, text, groups, &count)) {
        // The overload without groups must refuse the same texts.
        EXPECT_FALSE(detector.MatchPlainRow(row, text));
        continue;
      }
      EXPECT_TRUE(detector.MatchPlainRow(row, text));
      ++plainReadings;
      plainRows.insert(row);
      SCOPED_TRACE(detector.GetFormatName(row) + " / " + text);
      TRegexMatch match;
      // Whenever the plain reading answers, the row's expression must match too. groups[g] is
      // compared with GroupView(g + 1) because group 0 of the match is the whole text.
      ASSERT_TRUE(detector.MatchRow(row, text, match));
      ASSERT_EQ(count, match.GroupCount());
      for (int g = 0; g < count; ++g) EXPECT_EQ(groups[g], match.GroupView(g + 1)) << "group " << g + 1;
    }
  }
  // The common layouts are among them, and not only with their ordinary texts.
  for (const char* name : {"yyyy-mm-dd", "yyyy-mm-dd hh24:mi:ss", "dd/mm/yyyy", "yyyy-mm-ddThh24:mi:ss.fff",
                           "yyyy-mm-dd hh24:mi:ss.fffffffff", "dd.mm.yy"})
    EXPECT_TRUE(plainRows.count(detector.IndexOfFormat(name))) << name;
  // More than three readings per plain-read row on average shows that these rows are read on many
  // sample texts, not only on their single value from Rows.
  EXPECT_GT(plainReadings, 3 * static_cast<int>(plainRows.size()));
  // Layouts the reading leaves to the expression: names, AM/PM, zones, run-together digits.
  for (const char* name : {"dd mon yyyy", "mm/dd/yy hh:mi:ss AM", "yyyy-mm-dd hh24:mi:ssTZR", "yyyymmddhh24miss",
                           "yyyy.mm.dd hh24:mi:ss.fff", "Excel Date"})
    EXPECT_FALSE(plainRows.count(detector.IndexOfFormat(name))) << name;
}

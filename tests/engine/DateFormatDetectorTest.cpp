#include <gtest/gtest.h>

#include "engine/DateFormatDetector.h"

namespace {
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

TEST(DateFormatDetector, EveryRowInOrder) {
  TDateFormatDetector detector;
  ASSERT_EQ(detector.Count(), 88);
  ASSERT_EQ(std::size(Rows), 88u);
  for (const Row& row : Rows) {
    EXPECT_EQ(detector.GetFormatName(row.number - 1), row.name) << "row " << row.number;
    EXPECT_EQ(detector.Detect(row.value), row.name) << "row " << row.number << ": " << row.value;
  }
}

TEST(DateFormatDetector, ExpressionsFollowTheTokenRule) {
  struct Case { const char* name; const char* expression; };
  const Case cases[] = {
      {"yyyy-mm-dd", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)"},
      // Compact digits: month and day need two digits.
      {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
      {"yyyymmddhh24miss",
       R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)"},
      {"dy, dd mon yyyy", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      {"mon dd yyyy hh:miAM",
       R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)"},
      {"yyyy-mm-dd hh24:mi:ss UTC",
       R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)"},
      {"dy mon dd yyyy hh24:mi:ss GMTTZR",
       R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},
      // Rows written out by hand.
      {"ISODate", "^ISODATE"},
      {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
      {"yyyymm", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])$)"},
      {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
      {"yyyy.mm.dd hh24:mi:ss.fff",
       R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
      {"Excel Time", R"(^0\.(\d*)$)"},
      {"Excel Date", R"(^(\d{1,5})$)"},
      {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},
  };
  TDateFormatDetector detector;
  for (const Case& c : cases) {
    EXPECT_EQ(TDateFormatDetector::BuildExpression(c.name), c.expression) << c.name;
    int row = detector.IndexOfFormat(c.name);
    ASSERT_GE(row, 0) << c.name;
    EXPECT_EQ(detector.GetExpression(row), c.expression) << c.name;
  }
}

TEST(DateFormatDetector, ValuesThatFitSeveralRowsOrNone) {
  struct Case { const char* value; const char* format; };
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
  };
  TDateFormatDetector detector;
  for (const Case& c : cases) EXPECT_EQ(detector.Detect(c.value), c.format) << c.value;
}

#include <gtest/gtest.h>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/ExcelDateTime.h"

TEST(ExcelDateTimeTest, SerialsOfBothDateSystems) {
  const struct {
    double Serial;
    int Mode;
    double Expected;
  } cases[] = {
      {0.25, edm1900, 0.25},  // a time without a date
      {0.25, edm1904, 0.25},
      {0.0, edm1904, 0.0},
      {1.0, edm1904, 1463.0},  // 1904-01-02
      {1.5, edm1904, 1463.5},
      {60.0, edm1900, 60.0},
      // Serial 61 is 1900-03-01 in Excel, and day 61 is that day here too;
      // the producing program's own export shows it so (1900-system fixture).
      {61.0, edm1900, 61.0},
      {45292.75, edm1900, 45292.75},
      {-1.0, edm1904, 1461.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Serial << " mode " << c.Mode);
    EXPECT_DOUBLE_EQ(ConvertExcelDateTimeToDateTime(c.Serial, c.Mode), c.Expected);
  }
  int y, m, d;
  DecodeDate(ConvertExcelDateTimeToDateTime(1.0, edm1904), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19040102);
  DecodeDate(ConvertExcelDateTimeToDateTime(61.0, edm1900), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19000301);
}

TEST(ExcelDateTimeTest, UnknownDateModeFails) {
  try {
    ConvertExcelDateTimeToDateTime(2.0, 5);
    FAIL() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_EQ(e.Message(), "[ConvertExcelDateTimeToDateTime] Unknown datemode 5. Please correct the source code. ");
  }
}

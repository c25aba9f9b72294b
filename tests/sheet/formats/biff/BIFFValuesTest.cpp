#include <gtest/gtest.h>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "sheet/formats/biff/BIFFStream.h"
#include "sheet/formats/biff/BIFFValues.h"

TEST(BIFFValuesTest, DecodeRK) {
  const struct {
    uint32_t RK;
    double Value;
  } cases[] = {
      {0x3FF00000, 1.0},
      {0x3FF00001, 0.01},                                  // 1.0 / 100
      {0x000001EE, 123},                                   // 123 << 2, integer
      {0x00002A7B, 27.18},                                 // 2718 << 2, integer / 100
      {static_cast<uint32_t>(-5 * 4) | 2, -5},             // negative integer
      {static_cast<uint32_t>(-536870912 * 4) | 2, -536870912},  // smallest 30-bit integer
      {0xC0240000, -10.0},                                 // high bits of the double -10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RK);
    EXPECT_DOUBLE_EQ(DecodeRK(c.RK), c.Value);
  }
}

TEST(BIFFValuesTest, CodePageNames) {
  const struct {
    uint16_t Value;
    const char* Name;
  } cases[] = {{437, "cp437"},   {850, "cp850"},   {852, "cp852"},   {866, "cp866"},   {874, "cp874"},
               {1200, "ucs2le"}, {1250, "cp1250"}, {1252, "cp1252"}, {1258, "cp1258"}, {0x8001, "cp1252"},
               {10000, ""},      {1249, ""},       {1259, ""},       {65001, ""},      {0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(BIFFCodePageName(c.Value), c.Name);
  }
}

TEST(BIFFValuesTest, StreamReadsLittleEndianAndFailsPastTheEnd) {
  const std::string bytes = Record(0x0203, LE16(0x1234) + LE32(0xDEADBEEF) + LEDouble(-2.5)) + "\x01";
  TsBIFFStream stream(bytes);
  uint16_t id, length;
  stream.ReadRecordHeader(id, length);
  EXPECT_EQ(id, 0x0203);
  EXPECT_EQ(length, 14);
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_EQ(stream.ReadDWord(), 0xDEADBEEF);
  EXPECT_EQ(stream.ReadDouble(), -2.5);
  EXPECT_FALSE(stream.AtEnd());
  EXPECT_EQ(stream.Available(), 1u);
  // A record header cut by the end of the stream.
  try {
    stream.ReadRecordHeader(id, length);
    FAIL() << "no error";
  } catch (const ESpreadsheetReadError& e) {
    EXPECT_STREQ(e.what(), "File structure error at position 18: the workbook stream (19 bytes) ends inside a record header.");
  }
  // Positions past the end are allowed; reading there fails.
  stream.SetPosition(1000);
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_EQ(stream.Available(), 0u);
  EXPECT_THROW(stream.ReadByte(), ESpreadsheetReadError);
}

/*
 * Tests three low-level parts of the BIFF read path: how a 32-bit RK value becomes a double, which
 * converter name each code page number maps to and whether that converter accepts it, and how a
 * record stream reads little-endian words, double words and doubles and fails once its bytes run
 * out. The stream test builds its input with Record and the LE helpers, so its expected lengths
 * and positions follow from their sizes.
 */
#include <gtest/gtest.h>

#include "app/TextEncoding.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "sheet/formats/biff/BIFFStream.h"
#include "sheet/formats/biff/BIFFValues.h"

// The cases show the RK layout: with bit 1 set the upper 30 bits are a signed integer, bit 0 set
// divides by 100, and otherwise the 32 bits are the high half of a double. For example, 0x2A7B has
// both low bits set and 0x2A7B >> 2 is 2718, which gives 27.18.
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

// Every code page is named for the converter, by its number where iconv
// knows it so; whether iconv converts it is the reader's to find out.
TEST(BIFFValuesTest, CodePageNames) {
  const struct {
    uint16_t Value;
    const char* Name;
    bool Converts;
  } cases[] = {{437, "CP437", true},      {737, "CP737", true},          {850, "CP850", true},
               {869, "CP869", true},      {874, "CP874", true},          {932, "CP932", true},
               {936, "CP936", true},      {949, "CP949", true},          {950, "CP950", true},
               {1200, "ucs2le", true},    {21010, "ucs2le", true},       {1250, "CP1250", true},
               {1258, "CP1258", true},    {1361, "CP1361", true},        {0x8000, "MACINTOSH", true},
               {0x8001, "CP1252", true},  {10000, "MACINTOSH", true},    {10007, "MAC-CYRILLIC", true},
               {10029, "MAC-CENTRALEUROPE", true}, {10079, "MAC-IS", true}, {28595, "ISO-8859-5", true},
               {20866, "KOI8-R", true},   {65001, "UTF-8", true},        {10001, "CP10001", false},
               {0, "CP0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(BIFFCodePageName(c.Value), c.Name);
    // The two UTF-16 code pages and 65001 are checked by their name only and are left out of the
    // converter check.
    if (c.Value != 1200 && c.Value != 21010 && c.Value != 65001) {
      EXPECT_EQ(TEncodingConverter(BIFFCodePageName(c.Value)).Converts(), c.Converts);
    }
  }
}

TEST(BIFFValuesTest, StreamReadsLittleEndianAndFailsPastTheEnd) {
  // The payload is 2 + 4 + 8 = 14 bytes. With the 4-byte header the record ends at position 18,
  // and the extra byte makes a 19-byte stream with one byte left over.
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
    // Only one byte remains at position 18, which is too few for a header, so the error gives that
    // position and the stream size.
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

/*
 * Tests the BIFF8 string reader on records built byte by byte: LABEL-style strings with a u16
 * count, and shared string tables (SST). TFirstRecord reads the first record header and gives the
 * reader that record's length as Remaining, so each read starts inside a record. Any string that
 * runs past Remaining has to go on in CONTINUE records. The cases cover 8-bit and 16-bit
 * characters, rich-text runs, extended data, and splits inside characters and string headers. They
 * also check the exact error texts when a CONTINUE record is missing or the stream ends too early.
 */
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/biff/BIFF8Strings.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "support/ErrorOf.h"

namespace {

// These are the record ids the cases build. Other ids appear inline as foreign records: 0x000A as
// the EOF record that follows a string, and 0x0006 and 0x00FD in place of a CONTINUE record.
constexpr uint16_t SST = 0x00FC, CONTINUE = 0x003C, LABEL = 0x0204;

// A string reader positioned in the first record of the bytes, as the
// record loop leaves it.
struct TFirstRecord {
  // Members are initialized in declaration order: Bytes, then Stream over Bytes, then Reader over
  // Stream. Reordering the fields would hand Stream an unbuilt string. Id and Length are already
  // zeroed when the body fills them.
  explicit TFirstRecord(std::string bytes) : Bytes(std::move(bytes)), Stream(Bytes), Reader(Stream) {
    Stream.ReadRecordHeader(Id, Length);
    // Remaining marks where the record ends. The reader uses it to see that a string runs on and
    // must find a CONTINUE header next.
    Reader.Remaining = Length;
  }
  // The u16 character count of a LABEL-style string.
  uint16_t ReadCount() {
    // The count is read from the stream directly, not through the reader, so Remaining has to drop
    // by the same two bytes to stay in step with the stream position.
    Reader.Remaining -= 2;
    return Stream.ReadWord();
  }
  const std::string Bytes;
  TsBIFFStream Stream;
  TsBIFF8StringReader Reader;
  uint16_t Id = 0, Length = 0;
};

// EXPECT_EQ rather than ASSERT: a wrong first id is reported, and ReadSST still runs on the bytes.
std::vector<TsBIFFSharedString> ReadTable(const std::string& bytes) {
  TFirstRecord r(bytes);
  EXPECT_EQ(r.Id, SST);
  std::vector<TsBIFFSharedString> table;
  r.Reader.ReadSST(table);
  return table;
}

std::vector<std::string> Texts(const std::vector<TsBIFFSharedString>& table) {
  std::vector<std::string> texts;
  for (const auto& e : table) texts.push_back(e.Text);
  return texts;
}

// Reads a LABEL-style string (u16 count, full form) from the first record.
std::string ReadLabelString(const std::string& bytes, std::vector<TsBIFFRichTextRun>* runs = nullptr) {
  TFirstRecord r(bytes);
  std::u16string text;
  // The count is read first and then passed in, so the reader starts at the option byte. That byte
  // flags 16-bit characters (0x01), extended data (0x04) and runs (0x08).
  r.Reader.ReadWideString(r.ReadCount(), text, runs);
  return Utf16ToUtf8(text);
}

}  // namespace

TEST(BIFF8StringsTest, FullFormInOneRecord) {
  const struct {
    const char* Label;
    std::string Data;
    const char* Text;
  } cases[] = {
      {"8-bit characters, Latin-1 range", LE16(4) + std::string("\x00" "Gr\xFC\xDF", 5), "Grüß"},
      {"16-bit characters", LE16(2) + "\x01" + LE16(0x20AC) + LE16(0x4E2D), "€中"},
      {"extended data skipped", LE16(2) + "\x04" + LE32(3) + "ab" + "xyz", "ab"},
      {"empty", LE16(0) + std::string(1, '\0'), ""},
  };
  // Extended data case: count 2, option 0x04 and size 3, then "ab" and three bytes "xyz" that are
  // read past and dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(ReadLabelString(Record(LABEL, c.Data)), c.Text);
  }
}

TEST(BIFF8StringsTest, RichTextRunsStartAtOneBasedCharacters) {
  // Layout: count 6, option 0x08, run count 2, the characters, then runs (0, font 5) and (4, font
  // 6). The stored offsets 0 and 4 come back as FirstChar 1 and 5.
  const std::string data = LE16(6) + "\x08" + LE16(2) + "AbcdEf" + LE16(0) + LE16(5) + LE16(4) + LE16(6);
  std::vector<TsBIFFRichTextRun> runs;
  EXPECT_EQ(ReadLabelString(Record(LABEL, data), &runs), "AbcdEf");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].FirstChar, 1);
  EXPECT_EQ(runs[0].FontIndex, 5);
  EXPECT_EQ(runs[1].FirstChar, 5);
  EXPECT_EQ(runs[1].FontIndex, 6);
}

TEST(BIFF8StringsTest, StringsRunOnIntoContinueRecords) {
  const struct {
    const char* Label;
    std::string Bytes;
    const char* Text;
  } cases[] = {
      {"8-bit, then 16-bit after the split",
       Record(LABEL, LE16(5) + std::string(1, '\0') + "ab") + Record(CONTINUE, "\x01" + LE16('c') + LE16(0x20AC) + LE16('e')),
       "abc€e"},
      {"16-bit, then 8-bit after the split",
       Record(LABEL, LE16(3) + "\x01" + LE16(0x3B1)) + Record(CONTINUE, std::string("\x00" "bc", 3)), "αbc"},
      {"over two CONTINUE records",
       Record(LABEL, LE16(6) + std::string(1, '\0') + "ab") + Record(CONTINUE, std::string("\x00" "cd", 3)) +
           Record(CONTINUE, std::string("\x00" "ef", 3)),
       "abcdef"},
      {"runs in the next CONTINUE record",
       Record(LABEL, LE16(2) + "\x08" + LE16(1) + "xy") + Record(CONTINUE, LE16(1) + LE16(7)), "xy"},
      {"extended data over a record end",
       Record(LABEL, LE16(2) + "\x04" + LE32(6) + "ab" + "123") + Record(CONTINUE, "456"), "ab"},
      // Records cut by size alone (Gnumeric's STRING records): no option
      // byte, a character split between two records joined again.
      {"16-bit, a character split by the record end",
       Record(LABEL, LE16(3) + "\x01" + LE16(0xE9) + "\xE9") + Record(CONTINUE, std::string("\x00", 1) + LE16(0x4E2D)),
       "éé中"},
      {"16-bit, split in characters over two records",
       Record(LABEL, LE16(3) + "\x01" + "\xE9") + Record(CONTINUE, std::string("\x00\xE9", 2)) +
           Record(CONTINUE, std::string("\x00\xE9\x00", 3)),
       "ééé"},
      {"8-bit, running on without an option byte",
       Record(LABEL, LE16(4) + std::string(1, '\0') + "ab") + Record(CONTINUE, "ab"), "abab"},
  };
  // Each case ends with an EOF record. Reading its header right after the string shows that no
  // byte of the string or its runs was left behind or over-read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TFirstRecord r(c.Bytes + Record(0x000A, ""));
    std::u16string text;
    r.Reader.ReadWideString(r.ReadCount(), text, nullptr);
    EXPECT_EQ(Utf16ToUtf8(text), c.Text);
    // Remaining 0 means the last CONTINUE record was consumed exactly to its end.
    EXPECT_EQ(r.Reader.Remaining, 0);
    // Everything of the string is consumed: the EOF record comes next.
    uint16_t id, length;
    r.Stream.ReadRecordHeader(id, length);
    EXPECT_EQ(id, 0x000A);
  }
}

TEST(BIFF8StringsTest, MissingContinueRecordFailsWithTheFormsMessage) {
  // The LABEL record promises 5 characters but holds 2. The record that follows is 0x0006, not
  // CONTINUE. Position 9 is the 4-byte header plus 5 data bytes (count 2, option 1, "ab" 2), where
  // the next header starts.
  const std::string cut = Record(LABEL, LE16(5) + std::string(1, '\0') + "ab") + Record(0x0006, "abcdef");
  // The reason names the record found in place of the CONTINUE record, and
  // where.
  const std::string reason = "File structure error at position 9: a text runs on past its record, but the record "
                             "there is 0x0006, not CONTINUE (0x003C).";
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadLabelString(cut); }), reason);
  // ReadShortWideString fails with the same message as ReadWideString.
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] {
              TFirstRecord r(cut);
              r.Reader.ReadShortWideString(r.ReadCount());
            }),
            reason);
  // The stream ends inside the string.
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadLabelString(Record(LABEL, LE16(5) + std::string(1, '\0') + "ab")); }),
            "File structure error at position 9: the workbook stream (9 bytes) ends inside a record header.");
}

TEST(BIFF8StringsTest, SharedStringTablesSplitAnywhereReadTheSame) {
  std::vector<std::u16string> strings;
  // Every 7th string gains Latin-1 letters and every 11th gains 16-bit characters. Every 97th is
  // 300 to 349 'x' characters, and every 500th, including string 0, is empty. This mixes every
  // character form with long and empty strings.
  for (int i = 0; i < 3000; ++i) {
    std::u16string s = Utf8ToUtf16("String number " + std::to_string(i));
    if (i % 7 == 0) s += u"\u00E9t\u00E9";     // 8-bit Latin-1
    if (i % 11 == 0) s += u"\u0416\u20AC";     // needs 16-bit characters
    if (i % 97 == 0) s = std::u16string(300 + i % 50, u'x');  // longer than small records
    if (i % 500 == 0) s.clear();
    strings.push_back(s);
  }
  std::vector<std::string> expected;
  for (const auto& s : strings) expected.push_back(Utf16ToUtf8(s));
  // Record data limits from 8224 bytes down to 9 move the splits onto counts, option bytes and
  // characters. All of them must read the same texts.
  for (size_t maxData : {8224u, 1000u, 101u, 64u, 9u}) {
    SCOPED_TRACE(maxData);
    EXPECT_EQ(Texts(ReadTable(SSTRecords(strings, maxData))), expected);
  }
}

TEST(BIFF8StringsTest, SharedStringEndingExactlyAtTheRecordEnd) {
  // "abc" fills the SST record to its last byte; "de" starts the CONTINUE data.
  const std::string bytes = Record(SST, LE32(2) + LE32(2) + LE16(3) + std::string(1, '\0') + "abc") +
                            Record(CONTINUE, LE16(2) + std::string(1, '\0') + "de");
  EXPECT_EQ(Texts(ReadTable(bytes)), (std::vector<std::string>{"abc", "de"}));
  // The same without the CONTINUE record.
  const std::string cut = Record(SST, LE32(2) + LE32(2) + LE16(3) + std::string(1, '\0') + "abc") +
                          Record(0x00FD, LE16(2) + std::string(1, '\0') + "de");
  // SST data is total count 4 + unique count 4 + length 2 + option 1 + "abc" 3 = 14 bytes. With
  // the 4-byte header the foreign record starts at position 18. The reader still asks for a
  // CONTINUE because a second string is claimed.
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadTable(cut); }),
            "File structure error at position 18: the shared string table (SST) runs on past its record, but the "
            "record there is 0x00FD, not CONTINUE (0x003C).");
}

// Other writers than Excel cut a string's header (count, option byte, run
// count, size of phonetic data) by the end of a record too: its CONTINUE
// record goes on with the header's next byte, and only characters start a
// CONTINUE record with an option byte of their own.
TEST(BIFF8StringsTest, SharedStringHeadersCutByAContinueRecord) {
  // Total and unique counts, both 2. Each case then cuts the first string's header, or the second
  // string's count, at a different byte.
  const std::string head = LE32(2) + LE32(2);
  const std::string nul(1, '\0');
  const struct {
    const char* Label;
    std::string Bytes;
  } cases[] = {
      {"after the count", Record(SST, head + LE16(3)) + Record(CONTINUE, nul + "abc" + LE16(2) + nul + "de")},
      {"inside the count", Record(SST, head + "\x03") + Record(CONTINUE, nul + nul + "abc" + LE16(2) + nul + "de")},
      {"after the option byte",
       Record(SST, head + LE16(3) + nul) + Record(CONTINUE, nul + "abc" + LE16(2) + nul + "de")},
      {"after the option byte of a rich string",
       Record(SST, head + LE16(3) + "\x08") + Record(CONTINUE, LE16(1) + "abc" + LE16(0) + LE16(5) + LE16(2) + nul + "de")},
      {"inside the run count",
       Record(SST, head + LE16(3) + "\x08\x01") + Record(CONTINUE, nul + "abc" + LE16(0) + LE16(5) + LE16(2) + nul + "de")},
      {"inside the size of phonetic data",
       Record(SST, head + LE16(3) + std::string("\x04\x02\x00", 3)) + Record(CONTINUE, LE16(0) + "abc" + "xy" + LE16(2) + nul + "de")},
      {"the second string's count", Record(SST, head + LE16(3) + nul + "abc" + "\x02") + Record(CONTINUE, nul + nul + "de")},
  };
  // Wherever the header is cut, both strings must come back whole. An option byte is expected at a
  // CONTINUE start only when characters go on there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(Texts(ReadTable(c.Bytes + Record(0x000A, ""))), (std::vector<std::string>{"abc", "de"}));
  }
}

TEST(BIFF8StringsTest, SharedStringRunsAreKept) {
  const std::string bytes =
      Record(SST, LE32(1) + LE32(1) + LE16(4) + "\x08" + LE16(1) + "Bold" + LE16(0) + LE16(9));
  const auto table = ReadTable(bytes);
  ASSERT_EQ(table.size(), 1u);
  ASSERT_EQ(table[0].Runs.size(), 1u);
  EXPECT_EQ(table[0].Runs[0].FirstChar, 1);
  EXPECT_EQ(table[0].Runs[0].FontIndex, 9);
}

TEST(BIFF8StringsTest, HugeClaimedCountsFailAtTheEndOfTheStream) {
  const struct {
    const char* Label;
    std::string Bytes;
    size_t End;  // where the stream ends, inside the header of a CONTINUE record it wants
  } cases[] = {
      {"four billion strings", Record(SST, LE32(0xFFFFFFFF) + LE32(0xFFFFFFFF) + LE16(1) + std::string("\x00" "a", 2)), 16},
      {"string longer than the stream", Record(SST, LE32(1) + LE32(1) + LE16(0xFFFF) + std::string("\x00" "abc", 4)), 18},
      {"extended data beyond the stream",
       Record(SST, LE32(1) + LE32(1) + LE16(1) + "\x04" + LE32(0xFFFFFFF0) + "a"), 20},
      {"sixty thousand runs", Record(SST, LE32(1) + LE32(1) + LE16(1) + "\x08" + LE16(60000) + "a"), 18},
  };
  // Each claimed size reaches past the one record. The reader therefore wants a CONTINUE header
  // exactly where the stream ends, and that position equals the stream length. For example, four
  // billion strings: 4-byte header + 4 + 4 + 2 + 2 data bytes = 16.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadTable(c.Bytes); }),
              Format("File structure error at position %d: the workbook stream (%d bytes) ends inside a record header.",
                     c.End, c.End));
  }
}

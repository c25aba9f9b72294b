// The file writers: the ".bak" of an earlier file, byte-order marks and
// encodings, delimited rows, and the date placeholders of a file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/TableStruct.h"
#include "files/TxtWriter.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each case gives an encoding name, UTF-8 input and the exact bytes expected: "ANSI" passes the
// bytes through unchanged, "Unicode" is UTF-16 with FF FE and units low byte first, and "Unicode
// Big Endian" uses FE FF and high byte first.
TEST(FlatFileWriter, EncodingsWriteTheirMarkAndUnits) {
  TempDir dir;
  struct TCase {
    std::string Encoding, Text, Bytes;
  } cases[] = {
      {"ANSI", "A\xC3\xA9", "A\xC3\xA9"},
      {"UTF-8", "A\xC3\xA9", "A\xC3\xA9"},
      {"UTF-8 + BOM", "A", "\xEF\xBB\xBF" "A"},
      {"Unicode", "A", std::string("\xFF\xFE" "A\0", 4)},
      {"Unicode Big Endian", "A", std::string("\xFE\xFF\0A", 4)},
      {"Unicode", "\xC3\xA9", std::string("\xFF\xFE\xE9\0", 4)},
      // A code point beyond 16 bits is a surrogate pair.
      {"Unicode Big Endian", "\xF0\x9F\x98\x80", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
  };
  for (const auto& c : cases) {
    // A new writer per case writes to the same file name, so each case overwrites the previous
    // output.
    TFlatFileWriter writer;
    writer.SetEncoding(c.Encoding);
    writer.SetFileName(dir.File("out.txt"));
    writer.OpenFile();
    writer.WriteText(c.Text);
    writer.AfterWork();
    // Both sides are compared as hex so a mismatch shows readable bytes.
    EXPECT_EQ(TextToHex(ReadFileText(dir.File("out.txt"))), TextToHex(c.Bytes)) << c.Encoding;
  }
}

// The earlier out.csv replaces the older ".bak", so there is only one level of backup.
TEST(FlatFileWriter, AnEarlierFileBecomesTheOnlyBackup) {
  TempDir dir;
  std::string out = dir.File("out.csv");
  WriteFileText(out, "previous");
  WriteFileText(out + ".bak", "older");
  TFlatFileWriter writer;
  writer.SetEncoding("UTF-8 + BOM");
  writer.SetFileName(out);
  writer.OpenFile();
  writer.WriteText("new");
  writer.AfterWork();
  EXPECT_EQ(ReadFileText(out), "\xEF\xBB\xBF" "new");
  EXPECT_EQ(ReadFileText(out + ".bak"), "previous");
  // Without an earlier file no backup appears.
  TempDir fresh;
  // The same writer is reused with a name in an empty folder, where no earlier file exists to back
  // up.
  writer.SetFileName(fresh.File("a.sql"));
  writer.OpenFile();
  writer.AfterWork();
  EXPECT_FALSE(fs::exists(fresh.File("a.sql.bak")));
}

TEST(FlatFileWriter, DatePlaceholdersAndMissingFoldersInTheName) {
  TempDir dir;
  TFlatFileWriter writer;
  writer.SetFileName(dir.File("exp/sub/data_#yyyy##mm##dd#.sql"));
  // GetFileName has the #yyyy#, #mm# and #dd# placeholders replaced by the current date, while
  // GetFileNameTemplate keeps the placeholders.
  EXPECT_TRUE(std::regex_match(writer.GetFileName(), std::regex(".*/exp/sub/data_20[0-9]{6}\\.sql")))
      << writer.GetFileName();
  EXPECT_EQ(writer.GetFileNameTemplate(), dir.File("exp/sub/data_#yyyy##mm##dd#.sql"));
  // The folders exp and sub do not exist yet; OpenFile has to create them for the write and
  // read-back below to work.
  writer.OpenFile();
  writer.WriteText("x");
  writer.AfterWork();
  EXPECT_EQ(ReadFileText(writer.GetFileName()), "x");
  EXPECT_EQ(writer.GetDesc(), "To File: " + writer.GetFileName());
}

TEST(FlatFileWriter, FailuresRaiseAndWriteNothing) {
  TempDir dir;
  // A file where the output folder should be.
  WriteFileText(dir.File("blocked"), "a file");
  TFlatFileWriter writer;
  writer.SetFileName(dir.File("blocked/out.sql"));
  // A file in place of the output folder makes OpenFile raise, and that file is left unchanged.
  EXPECT_NE(ErrorOf([&] { writer.OpenFile(); }), "(no error)");
  EXPECT_EQ(ReadFileText(dir.File("blocked")), "a file");
  // A folder where the file should be is neither renamed nor replaced.
  fs::create_directory(dir.File("folder.sql"));
  writer.SetFileName(dir.File("folder.sql"));
  EXPECT_NE(ErrorOf([&] { writer.OpenFile(); }), "(no error)");
  EXPECT_TRUE(fs::is_directory(dir.File("folder.sql")));
  EXPECT_FALSE(fs::exists(dir.File("folder.sql.bak")));
  // Writing before opening is refused.
  EXPECT_NE(ErrorOf([&] { writer.WriteText("x"); }), "(no error)");
}

TEST(FlatFileWriter, LargeOutputArrivesWhole) {
  TempDir dir;
  TFlatFileWriter writer;
  writer.SetEncoding("Unicode");
  writer.SetFileName(dir.File("big.txt"));
  writer.OpenFile();
  std::string line = "0123456789\xC3\xA9\r\n";
  for (int i = 0; i < 20000; ++i) writer.WriteText(line);
  writer.AfterWork();
  // Each line is 13 UTF-16 units (10 digits, é, CR and LF) of 2 bytes, so 20000 lines are 520000
  // bytes, plus the 2-byte byte-order mark.
  EXPECT_EQ(fs::file_size(dir.File("big.txt")), 2u + 20000u * 13u * 2u);
}

TEST(TxtWriter, DelimitedRowsQuoteEveryValue) {
  TempDir dir;
  TTxtWriter writer;
  writer.SetEncoding("UTF-8");
  writer.SetFileName(dir.File("rows.csv"));
  writer.SetDelimiter(",");
  writer.SetQuoteChar('"');
  writer.SetWriteHeader(true);
  writer.SetFieldNames(TStringList{"a", "b", "c"});
  // BeforeWork writes the header line, quoted like the values, before any row.
  writer.BeforeWork();
  struct TCase {
    std::vector<std::string> Values;
    std::string Line;
  } cases[] = {
      {{"1", "2", "3"}, "\"1\",\"2\",\"3\"\r\n"},
      {{"say \"hi\"", "", "x"}, "\"say \"\"hi\"\"\",\"\",\"x\"\r\n"},
      {{"two\r\nwords", "a\nb", "c\rd"}, "\"two words\",\"ab\",\"c d\"\r\n"},
  };
  std::string expected = "\"a\",\"b\",\"c\"\r\n";
  for (const auto& c : cases) {
    writer.BeginRow();
    for (size_t i = 0; i < c.Values.size(); ++i) writer.SetValue(static_cast<int>(i), c.Values[i]);
    writer.Write();
    expected += c.Line;
  }
  writer.AfterWork();
  EXPECT_EQ(ReadFileText(dir.File("rows.csv")), expected);
}

TEST(TxtWriter, HeaderNamesAreQuotedAsValuesAndLineBreaksMayBeKept) {
  // A name with the delimiter and quotes reads back as itself; with line
  // breaks kept, values keep CR and LF inside their quotes.
  TempDir dir;
  TTxtWriter writer;
  writer.SetFileName(dir.File("rows.csv"));
  writer.SetDelimiter(",");
  writer.SetQuoteChar('"');
  writer.SetWriteHeader(true);
  writer.SetKeepLineBreaks(true);
  // The first name holds the delimiter and quotes, so it must be quoted and its quotes doubled to
  // read back as one field.
  writer.SetFieldNames(TStringList{"note, \"x\"", "b"});
  writer.BeforeWork();
  writer.BeginRow();
  writer.SetValue(0, "two\r\nwords");
  writer.SetValue(1, "a\nb \"c\"");
  writer.Write();
  writer.AfterWork();
  EXPECT_EQ(ReadFileText(dir.File("rows.csv")),
            "\"note, \"\"x\"\"\",\"b\"\r\n\"two\r\nwords\",\"a\nb \"\"c\"\"\"\r\n");
}

TEST(TxtWriter, OtherQuoteCharacterLeavesDoubleQuotes) {
  TempDir dir;
  TTxtWriter writer;
  writer.SetFileName(dir.File("rows.txt"));
  writer.SetDelimiter(";");
  // With ' as quote character a double quote in a value is left single; with no header and no
  // encoding set, the file starts directly with the first row.
  writer.SetQuoteChar('\'');
  writer.SetFieldNames(TStringList{"a", "b"});
  writer.BeforeWork();
  writer.BeginRow();
  writer.SetValue(0, "x\"y");
  writer.SetValue(1, "z");
  writer.Write();
  writer.AfterWork();
  EXPECT_EQ(ReadFileText(dir.File("rows.txt")), "'x\"y';'z'\r\n");
}

TEST(FileWriter, TakesNamesAndTypesFromTheTableStructure) {
  TTableStruct table;
  table.TableName = "sales";
  table.SetFieldNames(TStringList{"id", "name"});
  table.FieldTypes["id"] = ftInteger;
  table.FieldTypes["name"] = ftString;
  // The entry under an empty name is not among the field names and is not taken, so the writer
  // ends up with two types.
  table.FieldTypes[""] = ftString;
  TTxtWriter writer;
  writer.InitBySourceTableStruct(&table);
  EXPECT_EQ(writer.GetTableName(), "sales");
  EXPECT_EQ(writer.GetFieldNames(), (TStringList{"id", "name"}));
  EXPECT_EQ(writer.GetFieldTypeNames(), (TStringList{"id", "name"}));
  EXPECT_EQ(writer.GetFieldTypes().size(), 2u);
  EXPECT_EQ(writer.GetFieldTypes().at("id"), ftInteger);
  // Names already set stay; the type names follow the structure.
  TTableStruct other;
  other.SetFieldNames(TStringList{"x"});
  // The names set by the first call stay, while the type names are taken from the new structure.
  writer.InitBySourceTableStruct(&other);
  EXPECT_EQ(writer.GetFieldNames(), (TStringList{"id", "name"}));
  EXPECT_EQ(writer.GetFieldTypeNames(), (TStringList{"x"}));
  // AssignTableStruct, unlike InitBySourceTableStruct, replaces the names already set.
  writer.AssignTableStruct(&other);
  EXPECT_EQ(writer.GetFieldNames(), (TStringList{"x"}));
}

}  // namespace

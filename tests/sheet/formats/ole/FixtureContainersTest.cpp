// The containers that LibreOffice (Excel 97-2003) and Gnumeric (Excel 95)
// write, read through the compound-file reader and the record helpers.
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "sheet/formats/biff/BIFF8Strings.h"
#include "sheet/formats/ole/OLEStorage.h"
#include "sheet/formats/ole/VirtualLayerOLE.h"
#include "support/TempDir.h"

namespace {

// Fixture folder from the build's TALLOWIN_TEST_DATA macro; the trailing slash lets each case
// append a bare file name.
const std::string Dir = TALLOWIN_TEST_DATA "/xls/";

}  // namespace

TEST(FixtureContainersTest, WorkbookStreamsStartWithTheirVersionsBOF) {
  const struct {
    const char* File;
    const char* Stream;
    uint16_t BOFId, Version;
  } cases[] = {
      {"cells.xls", "Workbook", 0x0809, 0x0600},    {"date1904.xls", "Workbook", 0x0809, 0x0600},
      {"sst.xls", "Workbook", 0x0809, 0x0600},      {"cells-95.xls", "Book", 0x0809, 0x0500},
      {"date1904-95.xls", "Book", 0x0809, 0x0500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = ReadFileText(Dir + c.File);
    ASSERT_FALSE(file.empty());
    TVirtualLayer_OLE layer(file);
    ASSERT_TRUE(layer.Initialize());
    EXPECT_TRUE(layer.FileExists(std::string("/") + c.Stream));
    // Each fixture holds exactly one of the two workbook stream names, the -95 files "Book" and
    // the others "Workbook", so the two probes must disagree.
    EXPECT_NE(layer.FileExists("/Workbook"), layer.FileExists("/Book"));
    std::string stream;
    TOLEStorage::ReadNamedStream(file, stream, c.Stream);
    TsBIFFStream records(stream);
    uint16_t id, length;
    // The first record of each stream is its BOF; the word after the header is the version that
    // the case table pairs with the file, 0x0600 or 0x0500.
    records.ReadRecordHeader(id, length);
    EXPECT_EQ(id, c.BOFId);
    EXPECT_EQ(records.ReadWord(), c.Version);
  }
}

TEST(FixtureContainersTest, SharedStringTableOverContinueRecordsMatchesTheSheet) {
  const std::string file = ReadFileText(Dir + "sst.xls");
  std::string stream;
  TOLEStorage::ReadNamedStream(file, stream, "Workbook");
  TsBIFFStream records(stream);
  TsBIFF8StringReader reader(records);
  std::vector<TsBIFFSharedString> table;
  int continues = 0;
  while (!records.AtEnd()) {
    uint16_t id, length;
    records.ReadRecordHeader(id, length);
    // The end of the record is fixed before ReadSST runs, so each record is skipped by its own
    // declared length however far the string reader moved.
    const size_t next = records.Position() + length;
    reader.Remaining = length;
    // Only the first 0x00FC record fills the table; once it is filled, each 0x003C record is
    // counted, and at least three show that the table runs across several records.
    if (id == 0x00FC && table.empty()) reader.ReadSST(table);
    if (id == 0x003C && !table.empty()) ++continues;
    records.SetPosition(next);
  }
  EXPECT_GE(continues, 3);
  // Every cell of the sheet holds a distinct text, in table order.
  std::vector<std::string> expected = SplitString(ReadFileText(Dir + "sst-Strings.csv"), "\n");
  // A trailing newline in the CSV leaves an empty last piece after splitting; it is dropped so
  // that the counts compare.
  if (!expected.empty() && expected.back().empty()) expected.pop_back();
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].Text, expected[i]) << i;
}

// The rejected-rows file written from a real spreadsheet reader into the
// per-user folder of the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Utils.h"
#include "engine/CustomBadFileCreator.h"
#include "files/BadFileCreator.h"
#include "files/ExcelReader.h"
#include "files/GridFormat.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string Bom = "\xEF\xBB\xBF";

class BadFileCreatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartRejectedRowsRun();  // each test is a run of its own
    fs::create_directories(GetConfigFolder());
    FSource = FDir.File("sales.xlsx");
    WriteGrid(FSource, "## S\nID|Name\n1|Ann \"A\"\n2|Bob\n3|Cid\n");
    FUserFile = GetConfigFolder() + "sales_bad.csv";
    fs::remove(FUserFile);
    fs::remove(FUserFile + ".bak");
  }
  void TearDown() override {
    for (const std::string& file : {FUserFile, FUserFile + ".bak", GetConfigFolder() + "sales_bad_2.csv"})
      fs::remove(file);
  }
  // Opens the reader and hands it to the creator; rows are then walked with Next.
  void Bind(TBadFileCreator& creator, bool header) {
    FReader.SetFileName(FSource);
    FReader.SetSheetName("S");
    FReader.SetHasHeader(header);
    FReader.Open();
    FReader.GotoIndex(0);
    creator.StartCreate();
    creator.SetDataReader(&FReader);
  }

  TGridFormat FFormat;
  TempDir FDir;
  std::string FSource, FUserFile;
  TExcelReader FReader;
};

TEST_F(BadFileCreatorTest, RejectedRowsGoToTheUserFolderWithHeader) {
  WriteFileText(FUserFile, "from an earlier run");
  TBadFileCreator creator;
  Bind(creator, true);
  FReader.Next();
  creator.AddBadRow();
  FReader.Next();
  FReader.Next();
  creator.AddBadRow();
  creator.EndCreate();
  EXPECT_TRUE(creator.HasBadRows());
  EXPECT_EQ(creator.GetFileName(), FUserFile);
  EXPECT_EQ(ReadFileText(FUserFile), Bom + "\"ID\",\"Name\"\r\n\"1\",\"Ann \"\"A\"\"\"\r\n\"3\",\"Cid\"\r\n");
  EXPECT_EQ(ReadFileText(FUserFile + ".bak"), "from an earlier run");
  EXPECT_FALSE(fs::exists(FDir.File("sales_bad.csv")));
}

TEST_F(BadFileCreatorTest, WithoutHeaderThereIsNoHeaderLine) {
  TBadFileCreator creator;
  Bind(creator, false);
  FReader.Next();
  creator.AddBadRow();
  creator.EndCreate();
  EXPECT_EQ(ReadFileText(FUserFile), Bom + "\"ID\",\"Name\"\r\n");
}

TEST_F(BadFileCreatorTest, AnItemWithoutRejectedRowsLeavesNoFile) {
  WriteFileText(FUserFile, "from an earlier run");
  WriteFileText(FDir.File("sales_bad.csv"), "beside the source");
  TBadFileCreator creator;
  Bind(creator, true);
  creator.EndCreate();
  EXPECT_FALSE(creator.HasBadRows());
  EXPECT_FALSE(fs::exists(FUserFile));
  EXPECT_EQ(ReadFileText(FDir.File("sales_bad.csv")), "beside the source");
}

TEST_F(BadFileCreatorTest, RowsAfterAWritersTextFollowIt) {
  TBadFileCreator creator;
  Bind(creator, true);
  FReader.Next();
  creator.AddBadRow();
  creator.AppendBadText("\"2\",\"Bob\"\r\n");
  FReader.Next();
  FReader.Next();
  creator.AddBadRow();
  creator.EndCreate();
  EXPECT_EQ(ReadFileText(FUserFile),
            Bom + "\"ID\",\"Name\"\r\n\"1\",\"Ann \"\"A\"\"\"\r\n\"2\",\"Bob\"\r\n\"3\",\"Cid\"\r\n");
  // The file of this item is not its own backup.
  EXPECT_FALSE(fs::exists(FUserFile + ".bak"));
}

TEST_F(BadFileCreatorTest, EachItemStartsItsOwnFile) {
  TBadFileCreator creator;
  Bind(creator, true);
  FReader.Next();
  creator.AddBadRow();
  creator.EndCreate();
  const std::string written = Bom + "\"ID\",\"Name\"\r\n\"1\",\"Ann \"\"A\"\"\"\r\n";
  // The next item of the run of that name, without rejected rows, leaves
  // the run's file alone.
  Bind(creator, true);
  creator.EndCreate();
  EXPECT_FALSE(creator.HasBadRows());
  EXPECT_EQ(ReadFileText(FUserFile), written);
  // One with rejected rows writes a file of its own.
  Bind(creator, true);
  FReader.Next();
  FReader.Next();
  creator.AddBadRow();
  creator.EndCreate();
  EXPECT_EQ(creator.GetFileName(), GetConfigFolder() + "sales_bad_2.csv");
  EXPECT_EQ(ReadFileText(GetConfigFolder() + "sales_bad_2.csv"), Bom + "\"ID\",\"Name\"\r\n\"2\",\"Bob\"\r\n");
  EXPECT_EQ(ReadFileText(FUserFile), written);
  EXPECT_FALSE(fs::exists(FUserFile + ".bak"));
  // In a later run, an item without rejected rows removes the file left
  // by an earlier one.
  StartRejectedRowsRun();
  Bind(creator, true);
  creator.EndCreate();
  EXPECT_FALSE(fs::exists(FUserFile));
}

TEST_F(BadFileCreatorTest, RegisteredMakerGivesTheFileCreator) {
  RegisterBadFileCreator();
  auto creator = NewBadFileCreator();
  ASSERT_TRUE(creator);
  EXPECT_NE(dynamic_cast<TBadFileCreator*>(creator.get()), nullptr);
  RegisterBadFileCreatorMaker(nullptr);
}

}  // namespace

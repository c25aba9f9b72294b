// The file source options: the keys of a session file, the download of
// "SourceUrl" into "SourceFile" (from a server of the test on 127.0.0.1),
// and what they hand the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/IniFile.h"
#include "files/ExcelReader.h"
#include "files/FileSourceOptions.h"
#include "files/HttpTestServer.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Supplies a concrete reader so the options can be built and configured in tests; CreateDataReader
// is the factory the options use to make their reader.
class TTestFileSourceOptions : public TFileSourceOptions {
public:
  std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TExcelReader>(); }
};

class FileSourceOptionsTest : public ::testing::Test {
protected:
  // GUI mode is reset after every test, so a test that turns it on cannot change how later tests
  // download.
  void TearDown() override { TApp::SetGuiModeForTesting(false); }
  // A session file with the given keys in section "Source".
  std::string Session(const std::string& keys) {
    std::string path = FDir.File("s.xlf");
    WriteFileText(path, "[Source]\r\n" + keys);
    return path;
  }
  TempDir FDir;
  THttpTestServer FServer;
};

// The older "DataFile" key still sets the source file, and ItemName becomes the file name without
// folder or extension ("jan").
TEST_F(FileSourceOptionsTest, OlderDataFileKeyIsReadAndSourceFileWritten) {
  TTestFileSourceOptions options;
  options.LoadFromFile(Session("DataFile=/data/jan.xlsx\r\n"), "Source");
  EXPECT_EQ(options.GetSourceFile(), "/data/jan.xlsx");
  EXPECT_EQ(options.ItemName, "jan");
  std::string saved = FDir.File("saved.xlf");
  options.SaveToFile(saved, "Source");
  TMemIniFile ini(saved);
  EXPECT_EQ(ini.ReadString("Source", "SourceFile", ""), "/data/jan.xlsx");
  // The default "?" tells a missing key from an empty one: the empty result proves "SourceUrl" is
  // written even when unset.
  EXPECT_EQ(ini.ReadString("Source", "SourceUrl", "?"), "");
  // "SourceFile" wins over the older key.
  options.LoadFromFile(Session("SourceFile=/b.xls\r\nDataFile=/a.xls\r\n"), "Source");
  EXPECT_EQ(options.GetSourceFile(), "/b.xls");
}

// Outside GUI mode, loading a session with a "SourceUrl" downloads even though the target exists,
// so the old copy is overwritten during LoadFromFile.
TEST_F(FileSourceOptionsTest, CommandLineRunAlwaysDownloads) {
  FServer.File("/book.xlsx", "fresh copy");
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "old copy");
  TTestFileSourceOptions options;
  options.LoadFromFile(Session("SourceFile=" + target + "\r\nSourceUrl=" + FServer.Url("/book.xlsx") + "\r\n"),
                       "Source");
  EXPECT_EQ(ReadFileText(target), "fresh copy");
  // Once a URL is set, the source text and the "URL" property both show the URL rather than the
  // file.
  EXPECT_EQ(options.GetSourceText(), FServer.Url("/book.xlsx"));
  EXPECT_EQ(options.GetSourceProperty("URL"), FServer.Url("/book.xlsx"));
}

// In GUI mode an existing file is kept as it is and no GET is sent; only after the file is removed
// does the same session download it.
TEST_F(FileSourceOptionsTest, WindowedRunDownloadsOnlyAMissingFile) {
  TApp::SetGuiModeForTesting(true);
  FServer.File("/book.xlsx", "fresh copy");
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "old copy");
  std::string session = Session("SourceFile=" + target + "\r\nSourceUrl=" + FServer.Url("/book.xlsx") + "\r\n");
  TTestFileSourceOptions options;
  options.LoadFromFile(session, "Source");
  EXPECT_EQ(ReadFileText(target), "old copy");
  EXPECT_EQ(FServer.Requests("GET", "/book.xlsx"), 0);
  fs::remove(target);
  options.LoadFromFile(session, "Source");
  EXPECT_EQ(ReadFileText(target), "fresh copy");
}

TEST_F(FileSourceOptionsTest, FailedDownloadKeepsTheFileAndSaysWhy) {
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "old copy");
  TTestFileSourceOptions options;
  std::string session = Session("SourceFile=" + target + "\r\nSourceUrl=" + FServer.Url("/gone.xlsx") + "\r\n");
  // A failed download raises from LoadFromFile with the downloader's message after the prefix
  // "Download exception: ".
  EXPECT_EQ(ErrorOf([&] { options.LoadFromFile(session, "Source"); }),
            "Download exception: HTTP/1.1 404 Not Found");
  EXPECT_EQ(ReadFileText(target), "old copy");
  // The URL stays in the options after the failure, so a later save keeps it.
  EXPECT_EQ(options.SourceUrl, FServer.Url("/gone.xlsx"));
  // Only the target, "s.xlsf" and session files with the ".xlf" extension may remain; a temporary
  // file left by the download would fail this loop.
  for (const auto& e : fs::directory_iterator(FDir.Path()))
    EXPECT_TRUE(e.path().filename() == "book.xlsx" || e.path().filename() == "s.xlsf" ||
                e.path().extension() == ".xlf")
        << e.path();
}

TEST_F(FileSourceOptionsTest, TextsPropertiesAndComparison) {
  TTestFileSourceOptions a, b;
  a.SetSourceItem("/in/sales.xlsx");
  EXPECT_EQ(a.GetSourceText(), "/in/sales.xlsx");
  EXPECT_EQ(a.GetSourceShortName(), "sales.xlsx");
  // The "DataFile" property returns the path, and an unknown name gives an empty string.
  EXPECT_EQ(a.GetSourceProperty("DataFile"), "/in/sales.xlsx");
  EXPECT_EQ(a.GetSourceProperty("other"), "");
  // The property is set as "Url" here and read as "URL" elsewhere; an unknown name such as "other"
  // is ignored.
  a.SetSourceProperty("Url", "http://h/x.xlsx");
  a.SetSourceProperty("other", "ignored");
  EXPECT_EQ(a.SourceUrl, "http://h/x.xlsx");
  // One-to-one: the URL when set, else the file.
  b.SetSourceItem("/elsewhere/sales.xlsx");
  b.SourceUrl = "http://h/x.xlsx";
  // With URLs on both sides only the URLs are compared, so different files still count as equal.
  EXPECT_TRUE(a.IsEqual(b));
  b.SourceUrl = "http://h/y.xlsx";
  EXPECT_FALSE(a.IsEqual(b));
  a.SourceUrl.clear();
  b.SourceUrl.clear();
  // Without URLs the files are compared, and these two differ in folder.
  EXPECT_FALSE(a.IsEqual(b));
  b.SetSourceItem("/in/sales.xlsx");
  EXPECT_TRUE(a.IsEqual(b));
  // Inside a set the items differ by design.
  a.SetType = b.SetType = "SetTypeNTo1";
  b.SetSourceItem("/in/other.xlsx");
  // With SetType "SetTypeNTo1" two options compare equal even when their files differ.
  EXPECT_TRUE(a.IsEqual(b));
}

TEST_F(FileSourceOptionsTest, ReaderGetsTheFileNameColumnFlags) {
  TTestFileSourceOptions options;
  options.SetSourceFile("/in/feb.xlsx");
  options.FileNameColumn = true;
  options.WithoutExtension = true;
  // ConfigDataReader hands the file name and both flags to the reader it gets from
  // CreateDataReader.
  options.ConfigDataReader();
  // The plain reader must be a TFileReader for the flags to be checked; ItemName also becomes
  // "feb".
  auto* reader = dynamic_cast<TFileReader*>(options.GetPlainDataReader());
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(reader->GetFileNameColumn());
  EXPECT_TRUE(reader->GetWithoutExtension());
  EXPECT_EQ(options.ItemName, "feb");
}

}  // namespace

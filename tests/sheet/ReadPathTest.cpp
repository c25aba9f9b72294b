// The read path over small fake readers registered like the real ones: which
// readers a file reaches, in which order, and what the caller is told.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "sheet/MemoryStream.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadReader.h"
#include "sheet/Workbook.h"
#include "sheet/ZipTestSupport.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/wiki/WikiTableReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "support/TempDir.h"

namespace {

// What the fake readers did, and which of them succeed.
struct TFakeLog {
  std::vector<std::string> Tried;
  std::set<std::string> Succeeding;
  std::set<std::string> FindingNothing;  // succeed with an empty sheet
  std::set<std::string> LimitFailing;    // fail on a read limit (with FailureText)
  std::set<std::string> OutOfMemory;     // fail as memory runs out
  std::set<std::string> LibraryFailing;  // fail inside the C++ library
  std::string FailureText = "cannot read this";
  TsReadLimits LimitsSeen;
};
TFakeLog& Log() {
  static TFakeLog log;
  return log;
}

const std::string_view OleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool Contains(std::istream& s, std::string_view marker) {
  std::string storage;
  s.seekg(0);
  return StreamRemainder(s, storage).find(marker) != std::string_view::npos;
}

bool StartsWith(std::istream& s, std::string_view prefix) {
  std::string head(prefix.size(), '\0');
  s.seekg(0);
  s.read(head.data(), static_cast<std::streamsize>(head.size()));
  return static_cast<size_t>(s.gcount()) == prefix.size() && head == prefix;
}

// A fake of each registered reader; the OLE fakes look for the stream name
// as a marker "|Workbook|" or "|Book|" behind the compound-file signature.
template <int Kind>
class TFakeReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view Names[] = {"BIFF2", "BIFF5", "BIFF8", "ExcelXML", "OOXML", "ODS", "CSV",
                                               "HTML", "WIKITABLE_PIPES"};
  static constexpr std::string_view ClassName = Names[Kind];
  static constexpr bool ReadsText = Kind == sfExcelXML || Kind == sfCSV || Kind == sfHTML || Kind == sfWikiTable_Pipes;

  explicit TFakeReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {}

  static bool AcceptsStream(std::istream& s) {
    switch (Kind) {
      case sfExcel2: return StartsWith(s, std::string_view("\x09\x00\x04\x00", 4));
      case sfExcel5: return StartsWith(s, OleSignature) && Contains(s, "|Book|");
      case sfExcel8: return StartsWith(s, OleSignature) && Contains(s, "|Workbook|");
      case sfOOXML: case sfOpenDocument: return StartsWith(s, "PK\x03\x04");
      default: return TsCustomSpreadReader::AcceptsStream(s);
    }
  }

  void ReadFromStream(std::istream&, std::string_view, const TsStreamParams&) override {
    Log().Tried.emplace_back(ClassName);
    Log().LimitsSeen = ReadLimits;
    Workbook().LogErrorText(std::string("read by ") + std::string(ClassName));
    TsWorksheet* sheet = Workbook().AppendWorksheet("Sheet");
    if (Log().FindingNothing.contains(std::string(ClassName))) return;
    sheet->SetCellTextAt(0, 0, ClassName);
    if (Log().LimitFailing.contains(std::string(ClassName))) throw ESpreadsheetReadLimitError(Log().FailureText);
    if (Log().OutOfMemory.contains(std::string(ClassName))) throw std::bad_alloc();
    if (Log().LibraryFailing.contains(std::string(ClassName))) (void)std::vector<int>().at(5);
    if (!Log().Succeeding.contains(std::string(ClassName))) throw ESpreadsheetReadError(Log().FailureText);
  }
};

// A line reader that keeps the base stream handling.
class TLineReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TLineReader";
  static constexpr bool ReadsText = true;
  using TsCustomSpreadReader::TsCustomSpreadReader;
  static std::vector<std::string> Lines;
  void ReadStrings(const TStringList& lines, const TsStreamParams&) override {
    Lines.clear();
    for (int i = 0; i < lines.Count(); ++i) Lines.push_back(lines[i]);
    Workbook().AppendWorksheet("Lines");
  }
};
std::vector<std::string> TLineReader::Lines;

class TBaseOnlyReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TBaseOnlyReader";
  static constexpr bool ReadsText = true;
  using TsCustomSpreadReader::TsCustomSpreadReader;
};

class ReadPath : public ::testing::Test {
protected:
  void SetUp() override {
    FSaved = ExchangeSpreadFormatRegistry(nullptr);
    Log() = TFakeLog();
    RegisterSpreadFormat(sfExcel2, SpreadReaderClassOf<TFakeReader<0>>(), true, "Excel 2.1", "BIFF2", {".xls"});
    RegisterSpreadFormat(sfExcel5, SpreadReaderClassOf<TFakeReader<1>>(), true, "Excel 5", "BIFF5", {".xls"});
    RegisterSpreadFormat(sfExcel8, SpreadReaderClassOf<TFakeReader<2>>(), true, "Excel 97-2003", "BIFF8", {".xls"});
    RegisterSpreadFormat(sfOOXML, SpreadReaderClassOf<TFakeReader<4>>(), true, "Excel 2007+ XML", "OOXML",
                         {".xlsx", ".xlsm"});
    RegisterSpreadFormat(sfExcelXML, SpreadReaderClassOf<TFakeReader<3>>(), true, "Excel XP/2003 XML", "ExcelXML",
                         {".xml"});
    RegisterSpreadFormat(sfOpenDocument, SpreadReaderClassOf<TFakeReader<5>>(), true, "OpenDocument", "ODS", {".ods"});
    RegisterSpreadFormat(sfCSV, SpreadReaderClassOf<TFakeReader<6>>(), true, "CSV", "CSV", {".csv", ".txt"});
    RegisterSpreadFormat(sfHTML, SpreadReaderClassOf<TFakeReader<7>>(), true, "HTML", "HTML", {".html", ".htm"});
    RegisterSpreadFormat(sfWikiTable_Pipes, SpreadReaderClassOf<TFakeReader<8>>(), false, "WikiTable (Pipes)",
                         "WIKITABLE_PIPES", {".wikitable_pipes"});
    RegisterSpreadFormat(sfWikiTable_WikiMedia, nullptr, true, "WikiTable (WikiMedia)", "WIKITABLE_WIKIMEDIA",
                         {".wikitable_wikimedia"});
  }
  void TearDown() override { ExchangeSpreadFormatRegistry(std::move(FSaved)); }

  std::string MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = FDir.File(name);
    WriteFileText(path, bytes);
    return path;
  }
  // The readers a failing detection tried, in order, and its message.
  std::vector<std::string> TriedOrder(const std::string& path, std::string* message = nullptr) {
    Log().Tried.clear();
    TsWorkbook book;
    const std::string error = ErrorOf([&] { book.LoadFromFileAutoDetect(path); });
    if (message) *message = error;
    return Log().Tried;
  }

  TempDir FDir;
  std::unique_ptr<TsSpreadFormatRegistry> FSaved;
};

using TNames = std::vector<std::string>;

const std::string OleWorkbook = std::string(OleSignature) + std::string("\0\0|Workbook|", 12);
const std::string OleBook = std::string(OleSignature) + std::string("\0\0|Book|", 8);
const std::string OleBoth = std::string(OleSignature) + std::string("\0\0|Workbook|Book|", 17);
const std::string OleNeither = std::string(OleSignature) + std::string("\0\0|EncryptedPackage|", 20);
const std::string Biff2 = std::string("\x09\x00\x04\x00\x00\x00\x10\x00", 8);
const std::string Zip = std::string("PK\x03\x04\x14\x00", 6);
const std::string Text = "a,b\n1,2\n";

}  // namespace

TEST_F(ReadPath, RegistrationIdsAndFailures) {
  const TsSpreadFormatRegistry& reg = SpreadFormatRegistry();
  ASSERT_EQ(reg.Count(), 10);
  EXPECT_EQ(reg.At(3).FormatID, sfOOXML);
  EXPECT_EQ(reg.At(4).FormatID, sfExcelXML);
  EXPECT_EQ(DefaultExtensionOfFormat(sfOOXML), ".xlsx");
  EXPECT_EQ(DefaultExtensionOfFormat(42), "");
  EXPECT_EQ(ReaderClassOfFormat(sfWikiTable_WikiMedia), nullptr);
  EXPECT_EQ(ReaderClassOfFormat(sfCSV)->ClassName, "CSV");
  EXPECT_EQ(FormatEntryOfId(sfHTML)->TechnicalName, "HTML");
  EXPECT_EQ(FormatEntryOfId(sfHTML), FormatEntryOfId(sfHTML));  // served from the cache
  EXPECT_EQ(FormatEntryOfId(77), nullptr);

  const struct {
    TsSpreadsheetFormat kind;
    std::string name;
    std::vector<std::string> extensions;
    std::string error;
  } failures[] = {
      {sfCSV, "CSV again", {".csv"}, "[RegisterSpreadFormat] Spreadsheet format is already registered."},
      {sfUser, "Mine", {}, "[RegisterSpreadFormat] File extensions needed for registering a file format."},
      {sfUser, "", {".mine"}, "[RegisterSpreadFormat] File format name is not specified."},
  };
  for (const auto& f : failures) {
    EXPECT_EQ(ErrorOf([&] { RegisterSpreadFormat(f.kind, nullptr, false, f.name, "X", f.extensions); }), f.error)
        << f.name;
  }
  EXPECT_EQ(reg.Count(), 10);
  EXPECT_EQ(FormatEntryOfId(sfCSV)->FormatName, "CSV");
  // A user format's id is minus its list position raised by 11.
  EXPECT_EQ(RegisterSpreadFormat(sfUser, nullptr, true, "Mine", "MINE", {".MINE"}), -21);
  EXPECT_EQ(DefaultExtensionOfFormat(-21), ".mine");
}

TEST_F(ReadPath, PriorityMoveLastsAndExtensionListsSwapOnlyDuringTheCall) {
  const std::vector<TsSpreadFormatID> registration = {0, 1, 2, 4, 3, 5, 6, 7, 8};
  EXPECT_EQ(FormatsByAccess(faRead), registration);
  EXPECT_EQ(FormatsForFileName(faRead, "/data/REPORT.XLS"), (std::vector<TsSpreadFormatID>{0, 1, 2}));
  EXPECT_EQ(FormatsForFileName(faRead, "/data/REPORT.XLS", sfExcel8), (std::vector<TsSpreadFormatID>{2, 1, 0}));
  EXPECT_EQ(FormatsByAccess(faRead), registration);
  EXPECT_EQ(FormatsForFileName(faRead, "/data.xls/report"), std::vector<TsSpreadFormatID>{});
  EXPECT_EQ(FormatsForFileName(faRead, "x.wikitable_wikimedia"), std::vector<TsSpreadFormatID>{});
  EXPECT_EQ(FormatsForFileName(faWrite, "x.wikitable_wikimedia"), std::vector<TsSpreadFormatID>{9});

  // The read path lists with Excel 97-2003 first, and the registry keeps it.
  const std::vector<TsSpreadFormatID> afterRead = {2, 0, 1, 4, 3, 5, 6, 7, 8};
  TsWorkbook book;
  EXPECT_EQ(book.FormatsAcceptingFile(MakeFile("a.csv", Text)), (std::vector<TsSpreadFormatID>{3, 6, 7, 8}));
  EXPECT_EQ(FormatsByAccess(faRead), afterRead);
  EXPECT_EQ(FormatsByAccess(faWrite), (std::vector<TsSpreadFormatID>{2, 0, 1, 4, 3, 5, 6, 7, 9}));
  EXPECT_EQ(FormatsByAccess(faRead, {sfCSV, sfHTML}), (std::vector<TsSpreadFormatID>{6, 7, 2, 0, 1, 4, 3, 5, 8}));
  EXPECT_EQ(book.FormatsAcceptingStream(nullptr), std::vector<TsSpreadFormatID>{});
}

TEST_F(ReadPath, DetectionOrderByContentAndExtension) {
  const struct {
    std::string name;
    std::string bytes;
    TNames order;
  } cases[] = {
      // Binary content never reaches a text reader.
      {"a.xls", OleWorkbook, {"BIFF8"}},
      {"a.xls", OleBook, {"BIFF5"}},
      {"a.xls", OleBoth, {"BIFF8", "BIFF5"}},
      {"a.csv", OleWorkbook, {"BIFF8"}},
      {"a.xls", Biff2, {"BIFF2"}},
      {"a.xlsx", Zip, {"OOXML", "ODS"}},
      {"a.xlsm", Zip, {"OOXML", "ODS"}},
      {"a.ods", Zip, {"ODS", "OOXML"}},
      {"a.xlsb", Zip, {"OOXML", "ODS"}},
      // Text named by the extension of a text format: that reader alone.
      {"a.xml", Text, {"ExcelXML"}},
      {"a.csv", Text, {"CSV"}},
      {"a.html", Text, {"HTML"}},
      {"a.HTML", Text, {"HTML"}},
      {"a.txt", Text, {"CSV"}},
      {"a.htm", Text, {"HTML"}},
      {"a.wikitable_pipes", Text, {"WIKITABLE_PIPES"}},
      // Text under any other extension: every text reader in content order.
      {"a.xls", Text, {"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}},
      {"a.wikitable_wikimedia", Text, {"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}},
      {"empty.dat", "", {"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}},
      // No content check accepts: the formats of the extension, then all
      // formats, text readers left out for binary content.
      {"a.xls", OleNeither, {"BIFF8", "BIFF2", "BIFF5"}},
      {"a.dat", OleNeither, {"BIFF8", "BIFF2", "BIFF5", "OOXML", "ODS"}},
      {"a.csv", "a,b\n" + std::string(70000, 'x') + std::string("\0", 1), {"BIFF8", "BIFF2", "BIFF5", "OOXML", "ODS"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TriedOrder(MakeFile(c.name, c.bytes)), c.order) << c.name << " " << c.bytes.size();
  }
}

TEST_F(ReadPath, FailureMessagesNameTheReaderThatRecognisedTheContent) {
  Log().FailureText = "The file is encrypted";
  std::string message;
  const std::string xls = MakeFile("enc.xls", OleWorkbook);
  TriedOrder(xls, &message);
  EXPECT_EQ(message, "\"" + xls + "\" is not a valid spreadsheet file (Excel 97-2003: The file is encrypted)");

  // No content check recognised it: the first reader tried is named.
  const std::string dat = MakeFile("enc.dat", OleNeither);
  TriedOrder(dat, &message);
  EXPECT_EQ(message, "\"" + dat + "\" is not a valid spreadsheet file (Excel 97-2003: The file is encrypted)");

  const std::string missing = FDir.File("missing.xls");
  EXPECT_EQ(TriedOrder(missing, &message), TNames{});
  EXPECT_EQ(message, "File \"" + missing + "\" not found.");
  TsWorkbook book;
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAsFormat(missing, sfCSV); }), "File \"" + missing + "\" not found.");
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAsFormat(xls, sfWikiTable_WikiMedia); }),
            "Tried to read a spreadsheet using an unsupported format");
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAsFormat(xls, 55); }),
            "Tried to read a spreadsheet using an unsupported format");
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(FDir.Path()); }), "File \"" + FDir.Path() + "\" is a directory.");
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAsFormat("/dev/zero", sfCSV); }), "File \"/dev/zero\" is not a regular file (a device).");
  // A file that cannot be opened (one a user may not read; a socket, which
  // no one can, as the tests run as root) says why.
  const std::string socketPath = FDir.File("socket.xlsx");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socketPath;
  EXPECT_EQ(ErrorOf([&] { book.FormatsAcceptingFile(socketPath); }),
            "Cannot open file \"" + socketPath + "\": No such device or address");
  ::close(fd);

  // Without any reader of the file's kind nothing is tried.
  ExchangeSpreadFormatRegistry(nullptr);
  RegisterSpreadFormat(sfCSV, SpreadReaderClassOf<TFakeReader<6>>(), false, "CSV", "CSV", {".csv"});
  EXPECT_EQ(TriedOrder(xls, &message), TNames{});
  EXPECT_EQ(message, "Reader not found for file \"" + xls + "\"");
}

// A file that begins as a workbook container is one: cut inside its
// signature, or with the rest of an OLE signature damaged, it is refused as
// a damaged workbook of that kind, never read as a line of text.
TEST_F(ReadPath, AFileCutInsideAContainerSignatureIsRefusedAsADamagedWorkbook) {
  const std::string ole = "an OLE compound file: it is cut short.)";
  const std::string zip = "a ZIP package: it is cut short.)";
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Message;  // after the reader's name; empty: read as usual
  } cases[] = {
      {"cut.xlsx", "PK", "Excel 2007+ XML: The file ends after 2 bytes, inside the signature of " + zip},
      {"cut.csv", "PK\x03", "Excel 2007+ XML: The file ends after 3 bytes, inside the signature of " + zip},
      {"cut.ods", "PK", "OpenDocument: The file ends after 2 bytes, inside the signature of " + zip},
      {"cut.xls", "\xD0\xCF", "Excel 97-2003: The file ends after 2 bytes, inside the signature of " + ole},
      {"cut.csv", "\xD0\xCF\x11\xE0", "Excel 97-2003: The file ends after 4 bytes, inside the signature of " + ole},
      {"cut.dat", "\xD0\xCF\x11\xE0\xA1\xB1\x1A", "Excel 97-2003: The file ends after 7 bytes, inside the signature of " + ole},
      {"damaged.xls", "\xD0\xCF\x11\xE0" + std::string(600, 'x'),
       "Excel 97-2003: The file begins as an OLE compound file, but the rest of its signature is damaged.)"},
      {"text.csv", "PK,1\n", ""},
      {"one.csv", "P", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + std::string(" ") + c.Bytes.substr(0, 8));
    std::string message;
    const std::string path = MakeFile(c.Name, c.Bytes);
    const TNames tried = TriedOrder(path, &message);
    if (c.Message.empty()) {
      EXPECT_FALSE(tried.empty());
      continue;
    }
    EXPECT_EQ(tried, TNames{});
    EXPECT_EQ(message, "\"" + path + "\" is not a valid spreadsheet file (" + c.Message);
  }
}

TEST_F(ReadPath, ContentNamesTheReaderTriedFirstAndReported) {
  Log().FailureText = "the real reason";
  const std::string ods = MakeZipPackage({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                                          {"content.xml", "<a/>"}});
  const std::string odt = MakeZipPackage({{"mimetype", "application/vnd.oasis.opendocument.text", true}});
  const std::string xlsx = MakeZipPackage({{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", "<a/>"}});
  const std::string xmlBook = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
                              "<!-- made here -->\n<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Row>";
  const std::string html = "  <!DOCTYPE html>\n<html><body><table><tr><td>1";
  const struct {
    std::string name;
    std::string bytes;
    TNames order;
    std::string reported;
  } cases[] = {
      // A ZIP package: OOXML first unless its mimetype member says ODS,
      // whatever its name.
      {"a.xlsx", ods, {"ODS", "OOXML"}, "OpenDocument"},
      {"a.dat", ods, {"ODS", "OOXML"}, "OpenDocument"},
      {"a.ods", xlsx, {"OOXML", "ODS"}, "Excel 2007+ XML"},
      {"a.xlsx", xlsx, {"OOXML", "ODS"}, "Excel 2007+ XML"},
      {"a.ods", odt, {"OOXML", "ODS"}, "Excel 2007+ XML"},
      // Markup a text reader knows goes to that reader only, never to CSV.
      {"a.csv", xmlBook, {"ExcelXML"}, "Excel XP/2003 XML"},
      {"a.xml", xmlBook, {"ExcelXML"}, "Excel XP/2003 XML"},
      {"a.txt", html, {"HTML"}, "HTML"},
      {"a.xls", "<HTML><table>", {"HTML"}, "HTML"},
      // An XML declaration or Excel's processing instruction names the XML
      // reader whatever root follows: misspelt, cut off, or never reached.
      {"a.csv", "<?xml version=\"1.0\"?><data/>", {"ExcelXML"}, "Excel XP/2003 XML"},
      {"a.dat", "<?xml version=\"1.0\"?>\n<Wobrkook xmlns=\"urn:x\"><Worksheet/></Wobrkook>", {"ExcelXML"},
       "Excel XP/2003 XML"},
      {"a.txt", "<?xml version=\"1.0\"\n<Workbook>", {"ExcelXML"}, "Excel XP/2003 XML"},
      {"a.dat", "<?mso-application progid=\"Excel.Sheet\"?>\n<Wbook>", {"ExcelXML"}, "Excel XP/2003 XML"},
      {"a.dat", "<?xml version=\"1.0\"?><!-- " + std::string(9000, 'c') + " --><html>", {"ExcelXML"},
       "Excel XP/2003 XML"},
      // XHTML is HTML, also when its root lies beyond the head of a file
      // named as HTML.
      {"a.xml", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><table>", {"HTML"}, "HTML"},
      {"a.htm", "<?xml version=\"1.0\"?><!-- " + std::string(9000, 'c') + " --><html>", {"HTML"}, "HTML"},
      // A processing instruction of another name says nothing.
      {"a.dat", "<?php echo 1 ?><table><tr><td>1", {"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"},
       "Excel XP/2003 XML"},
      // Markup no reader owns: the extension of a text format names its
      // reader; any other extension leaves the content order.
      {"a.csv", "<table><tr><td>1", {"CSV"}, "CSV"},
      {"a.dat", "<table><tr><td>1", {"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}, "Excel XP/2003 XML"},
      {"a.wikitable_pipes", "<table><tr><td>1", {"WIKITABLE_PIPES"}, "WikiTable (Pipes)"},
  };
  for (const auto& c : cases) {
    const std::string path = MakeFile(c.name, c.bytes);
    std::string message;
    EXPECT_EQ(TriedOrder(path, &message), c.order) << c.name << " " << c.bytes.substr(0, 40);
    EXPECT_EQ(message, "\"" + path + "\" is not a valid spreadsheet file (" + c.reported + ": the real reason)")
        << c.name;
  }
}

// A text reader that finds nothing in a file another reader refused has not
// read it: the refusal is the outcome, never an empty sheet that loads.
TEST_F(ReadPath, AnEmptyReadAfterARefusalIsNoRead) {
  Log().FailureText = "a cell above the read limit";
  Log().FindingNothing = {"CSV", "HTML", "WIKITABLE_PIPES"};
  const std::string dat = MakeFile("a.dat", Text);
  std::string message;
  EXPECT_EQ(TriedOrder(dat, &message), (TNames{"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}));
  EXPECT_EQ(message, "\"" + dat + "\" is not a valid spreadsheet file (Excel XP/2003 XML: a cell above the read limit)");

  // A fallback that finds cells still reads the file, and an empty file
  // read by its first reader is an empty workbook.
  Log().Succeeding = {"WIKITABLE_PIPES"};
  Log().FindingNothing = {"CSV", "HTML"};
  EXPECT_EQ(TriedOrder(dat, &message), (TNames{"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}));
  EXPECT_EQ(message, "(no error)");
  Log().FindingNothing = {"ExcelXML"};
  EXPECT_EQ(TriedOrder(dat, &message), TNames{"ExcelXML"});
  EXPECT_EQ(message, "(no error)");
}

// A file beyond a read limit of the reader that matches it goes to no other
// reader; a limit of a reader that does not match it is a refusal like any
// other, and the readers after it still try.
TEST_F(ReadPath, AReadLimitOfTheMatchingReaderEndsTheRead) {
  Log().FailureText = "a line above the read limit";
  Log().Succeeding = {"WIKITABLE_PIPES"};
  Log().LimitFailing = {"CSV"};
  const std::string csv = MakeFile("a.csv", Text);
  std::string message;
  EXPECT_EQ(TriedOrder(csv, &message), TNames{"CSV"});
  EXPECT_EQ(message, "\"" + csv + "\" is not a valid spreadsheet file (CSV: a line above the read limit)");
  // Named by its extension, the wiki reader is the one that matches.
  const std::string wiki = MakeFile("a.wikitable_pipes", Text);
  Log().Succeeding = {"CSV"};
  Log().LimitFailing = {"WIKITABLE_PIPES"};
  EXPECT_EQ(TriedOrder(wiki, &message), TNames{"WIKITABLE_PIPES"});
  EXPECT_EQ(message, "\"" + wiki + "\" is not a valid spreadsheet file (WikiTable (Pipes): a line above the read limit)");

  const std::string dat = MakeFile("a.dat", Text);
  Log().Succeeding = {"WIKITABLE_PIPES"};
  Log().LimitFailing = {"CSV"};
  EXPECT_EQ(TriedOrder(dat, &message), (TNames{"ExcelXML", "CSV", "HTML", "WIKITABLE_PIPES"}));
  EXPECT_EQ(message, "(no error)");
}

// A reader that fails inside the C++ library is reported in plain words: as
// memory running out, which ends the read (another reader would only read
// the file as what it is not), or as an internal error of the program; never
// with the library's own text.
TEST_F(ReadPath, FailuresOfTheLibraryAreToldInPlainWords) {
  Log().Succeeding = {"CSV", "WIKITABLE_PIPES"};
  Log().OutOfMemory = {"HTML"};
  const std::string html = MakeFile("a.html", "<html><body><table></table></body></html>");
  std::string message;
  EXPECT_EQ(TriedOrder(html, &message), TNames{"HTML"});
  EXPECT_EQ(message, "\"" + html + "\" cannot be read: there is not enough memory to read it (HTML)");

  Log().OutOfMemory.clear();
  Log().Succeeding.clear();
  Log().LibraryFailing = {"ExcelXML"};
  const std::string xml = MakeFile("a.xml", "<?xml version=\"1.0\"?><Workbook/>");
  EXPECT_EQ(TriedOrder(xml, &message), TNames{"ExcelXML"});
  EXPECT_EQ(message, "\"" + xml + "\" is not a valid spreadsheet file (Excel XP/2003 XML: The program met an internal error.)");
}

// The real readers of files with many sheets: a read makes up to the limit
// of sheets, and a file with more fails the read naming the limit, with no
// other reader tried.
TEST(ReadPathReal, AFileOfMoreSheetsThanTheLimitFailsTheRead) {
  RegisterOOXMLFormat();
  RegisterExcelXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  const auto repeat = [](int n, const std::function<std::string(int)>& part) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += part(i);
    return s;
  };
  const auto html = [&](int n) {
    return "<!DOCTYPE html><html><body>" + repeat(n, [](int i) {
      return "<table><tr><td>" + std::to_string(i) + "</td></tr></table>";
    }) + "</body></html>";
  };
  const auto xml2003 = [&](int n) {
    return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">" +
           repeat(n, [](int i) {
             return "<Worksheet ss:Name=\"S" + std::to_string(i) +
                    "\"><Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row></Table></Worksheet>";
           }) +
           "</Workbook>";
  };
  const auto xlsx = [&](int n) {
    std::vector<TZipTestMember> members = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>" +
             repeat(n, [](int i) { return "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\"/>"; }) +
             "</sheets></workbook>"}};
    for (int i = 1; i <= n; ++i)
      members.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml",
                         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"});
    return MakeZipPackage(members);
  };
  const auto ods = [&](int n) {
    return MakeZipPackage(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
         {"content.xml",
          "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\"><office:body>"
          "<office:spreadsheet>" +
              repeat(n, [](int i) {
                return "<table:table table:name=\"T" + std::to_string(i) +
                       "\"><table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                       "</table:table-row></table:table>";
              }) +
              "</office:spreadsheet></office:body></office:document-content>"}});
  };
  const struct {
    const char* Name;
    std::function<std::string(int)> Make;
    const char* Reader;
  } cases[] = {
      {"tables.html", html, "HTML"},
      {"sheets.xml", xml2003, "Excel XP/2003 XML"},
      {"sheets.xlsx", xlsx, "Excel 2007+ XML"},
      {"tables.ods", ods, "OpenDocument"},
  };
  TempDir dir;
  TsReadLimits limits;
  limits.MaxSheetCount = 3;
  SetDefaultReadLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Make(3));
    TsWorkbook book;
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
    EXPECT_EQ(book.SheetCount(), 3);
    WriteFileText(path, c.Make(4));
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }),
              "\"" + path + "\" is not a valid spreadsheet file (" + c.Reader +
                  ": The file holds more than 3 sheets, the limit of a read.)");
  }
  SetDefaultReadLimits(TsReadLimits());
}

// The real readers: a text file beyond a read limit fails the read with its
// reader's reason, instead of loading as another text reader's rows (the
// HTML reader's empty sheet, a wiki table's lines as one-column CSV rows).
TEST(ReadPathReal, ATextFileBeyondAReadLimitFailsTheRead) {
  // The text readers, in the program's order.
  RegisterExcelXMLFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();
  const struct {
    const char* Name;
    std::string Text;
    std::string Reader;
    std::string Reason;
  } cases[] = {
      {"big.csv", "id;name\n1;" + std::string(100, 'x') + "\n", "CSV", "holds a cell of more than 50 bytes"},
      {"wide.csv", "id;name\n1;2;3;4;5\n", "CSV", "Line 2 of"},
      {"wide.wikitable_pipes", "|| id || name ||\n| 1 | 2 | 3 | 4 | 5\n", "WikiTable (Pipes)", "Line 2 of"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Text);
    TsReadLimits limits;
    limits.MaxTextCellSize = 50;
    limits.MaxTextLineFields = 4;
    SetDefaultReadLimits(limits);
    TsWorkbook book;
    const std::string error = ErrorOf([&] { book.LoadFromFileAutoDetect(path); });
    SetDefaultReadLimits(TsReadLimits());
    EXPECT_TRUE(error.starts_with("\"" + path + "\" is not a valid spreadsheet file (" + c.Reader + ": ")) << error;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
    EXPECT_NE(error.find("read limit"), std::string::npos) << error;
  }
}

// The real readers: the text a sheet's cells hold beyond what the file
// writes at each is held to the read's limit. A text that cells share or
// repeat (a shared string, a repeated cell or row, a repeated comment or
// link, a link over a range) counts at each cell beyond the first, as each
// reaches the database on its own; past the limit the read fails naming the
// cell, and no other reader is tried. A text the file writes at its own
// cell counts nothing: such a sheet loads whole however much text it holds.
TEST(ReadPathReal, TheTextOfASheetsCellsIsHeldToTheReadLimit) {
  RegisterOOXMLFormat();
  RegisterExcelXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();
  const std::string ten = "abcdefghij";  // 10 bytes; n cells of it
  const auto lines = [](int n, const std::function<std::string(int)>& line) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += line(i);
    return s;
  };
  const auto ods = [](const std::string& rows, const std::string& styles = "") {
    return MakeZipPackage(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
         {"content.xml", "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" "
                         "xmlns:xlink=\"l\">" + styles + "<office:body><office:spreadsheet><table:table table:name=\"S\">" +
                             rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}});
  };
  const auto xlsx = [](const std::string& rows, const std::string& sharedStrings, const std::string& rest = "") {
    std::vector<TZipTestMember> members = {
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                            "<sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData>" + rest + "</worksheet>"}};
    if (!sharedStrings.empty()) members.push_back({"xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>"});
    return MakeZipPackage(members);
  };
  const auto n = [](int count) { return std::to_string(count); };
  // Row i of column A: the cell's own markup.
  const auto columnA = [&](int k, const std::function<std::string(const std::string&)>& cell) {
    return lines(k, [&](int i) { return "<row r=\"" + n(i) + "\">" + cell("A" + n(i)) + "</row>"; });
  };
  const struct {
    const char* Name;
    std::function<std::string(int)> Make;  // the file with k cells of ten bytes
    const char* Reader;
    const char* Sheet;
    const char* Cell;  // the cell past the limit with 11 cells; none: 11 cells load
  } cases[] = {
      // Texts the file writes once for many cells.
      {"columns.ods",
       [&](int k) {
         return ods("<table:table-row><table:table-cell table:number-columns-repeated=\"" + n(k) +
                    "\" office:value-type=\"string\"><text:p>" + ten + "</text:p></table:table-cell></table:table-row>");
       },
       "OpenDocument", "S", "K1"},
      {"rows.ods",
       [&](int k) {
         return ods("<table:table-row table:number-rows-repeated=\"" + n(k) +
                    "\"><table:table-cell office:value-type=\"string\"><text:p>" + ten +
                    "</text:p></table:table-cell></table:table-row>");
       },
       "OpenDocument", "S", "A11"},
      {"comments.ods",
       [&](int k) {
         return ods("<table:table-row table:number-rows-repeated=\"" + n(k) +
                    "\"><table:table-cell office:value-type=\"float\" office:value=\"1\"><office:annotation><text:p>" +
                    ten + "</text:p></office:annotation></table:table-cell></table:table-row>");
       },
       "OpenDocument", "S", "A11"},
      {"links.ods",
       [&](int k) {
         return ods("<table:table-row><table:table-cell table:number-columns-repeated=\"" + n(k) +
                    "\" office:value-type=\"string\"><text:p><text:a xlink:href=\"abcde\">fghij</text:a></text:p>"
                    "</table:table-cell></table:table-row>");
       },
       "OpenDocument", "S", "K1"},
      {"shared.xlsx",
       [&](int k) {
         return xlsx(columnA(k, [](const std::string& ref) { return "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>"; }),
                     "<si><t>" + ten + "</t></si>");
       },
       "Excel 2007+ XML", "S", "A11"},
      // Text a space element or a number format's text section makes.
      {"spaces.ods",
       [&](int k) {
         return ods(lines(k, [&](int) {
           return "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"10\"/>"
                  "</text:p></table:table-cell></table:table-row>";
         }));
       },
       "OpenDocument", "S", "A11"},
      {"format.ods",
       [&](int k) {
         return ods(lines(k,
                          [&](int) {
                            return "<table:table-row><table:table-cell table:style-name=\"ce1\" "
                                   "office:value-type=\"string\"><text:p>abcdefghi</text:p></table:table-cell>"
                                   "</table:table-row>";
                          }),
                    "<office:automatic-styles xmlns:style=\"s\" xmlns:number=\"n\"><number:text-style "
                    "style:name=\"N1\"><number:text-content/><number:text-content/></number:text-style><style:style "
                    "style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
                    "</office:automatic-styles>");
       },
       "OpenDocument", "S", "A11"},
      {"format.xlsx",
       [&](int k) {
         return MakeZipPackage(
             {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"},
              {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"@@\"/></numFmts>"
                                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
                                "</cellXfs></styleSheet>"},
              {"xl/worksheets/sheet1.xml",
               "<worksheet><sheetData>" + columnA(k, [](const std::string& ref) {
                 return "<c r=\"" + ref + "\" s=\"1\" t=\"inlineStr\"><is><t>abcdefghi</t></is></c>";
               }) + "</sheetData></worksheet>"}});
       },
       "Excel 2007+ XML", "S", "A11"},
      {"link-range.xlsx",
       [&](int k) {
         // The cells hold numbers: a copy counts the link's target alone.
         return xlsx(columnA(k, [](const std::string& ref) { return "<c r=\"" + ref + "\"><v>1</v></c>"; }), "",
                     "<hyperlinks><hyperlink ref=\"A1:A" + n(k) + "\" location=\"abcdefghi\"/></hyperlinks>");
       },
       "Excel 2007+ XML", "S", "A11"},
      // Texts the file writes at their own cells.
      {"distinct.xlsx",
       [&](int k) {
         return xlsx(columnA(k, [](const std::string& ref) {
                       return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(std::stoi(ref.substr(1)) - 1) + "</v></c>";
                     }),
                     lines(k, [&](int i) { return "<si><t>" + ten.substr(0, 8) + (i < 10 ? "0" : "") + n(i) + "</t></si>"; }));
       },
       "Excel 2007+ XML", "S", nullptr},
      {"inline.xlsx",
       [&](int k) {
         return xlsx(columnA(k, [&](const std::string& ref) {
                       return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + ten + "</t></is></c>";
                     }),
                     "");
       },
       "Excel 2007+ XML", "S", nullptr},
      {"cells.ods",
       [&](int k) {
         return ods(lines(k, [&](int) {
           return "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + ten +
                  "</text:p><office:annotation><text:p>" + ten +
                  "</text:p></office:annotation></table:table-cell></table:table-row>";
         }));
       },
       "OpenDocument", "S", nullptr},
      {"cells.xml",
       [&](int k) {
         return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"S\"><Table>" +
                lines(k, [&](int) { return "<Row><Cell><Data ss:Type=\"String\">" + ten + "</Data></Cell></Row>"; }) +
                "</Table></Worksheet></Workbook>";
       },
       "Excel XP/2003 XML", "S", nullptr},
      // One text on every line: the CSV reader stores it once, but the file
      // writes it at each.
      {"cells.csv", [&](int k) { return lines(k, [&](int) { return ten + "\n"; }); }, "CSV", "cells", nullptr},
      {"cells.html",
       [&](int k) {
         return "<!DOCTYPE html><html><body><table>" +
                lines(k, [&](int) { return "<tr><td><a href=\"" + ten + "\">" + ten + "</a></td></tr>"; }) +
                "</table></body></html>";
       },
       "HTML", "Table #1", nullptr},
      {"cells.wikitable_pipes", [&](int k) { return lines(k, [&](int) { return "|" + ten + "\n"; }); }, "Wiki", "Table",
       nullptr},
  };
  TempDir dir;
  TsReadLimits limits;
  limits.MaxSheetTextBytes = 90;
  SetDefaultReadLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Make(10));
    TsWorkbook book;
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
    EXPECT_EQ(book.WorksheetAt(0)->CellTextBytes(), c.Cell ? 90u : 0u);
    WriteFileText(path, c.Make(11));
    if (c.Cell) {
      EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }),
                "\"" + path + "\" is not a valid spreadsheet file (" + c.Reader + ": The cells of sheet \"" + c.Sheet +
                    "\" hold more than 90 bytes of text, the read limit, once cell " + c.Cell + " is read.)");
      continue;
    }
    // Its cells' own text passes the limit, and the sheet loads whole.
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
    TsWorksheet* sheet = book.WorksheetAt(0);
    EXPECT_EQ(sheet->Name(), c.Sheet);
    EXPECT_EQ(sheet->CellTextBytes(), 0u);
    EXPECT_EQ(sheet->Cells().Count(), 11u);
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(10, 0)), std::string(c.Name) == "distinct.xlsx" ? "abcdefgh11" : ten);
  }
  // What a text section makes of a cell's text ("abcdefghi" twice) is held
  // to the limit of a cell, which names the cell.
  for (const auto& c : cases) {
    if (!std::string(c.Name).starts_with("format.")) continue;
    SCOPED_TRACE(std::string(c.Name) + " at the cell limit");
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Make(1));
    for (const uint64_t cellLimit : {18, 17}) {
      limits.MaxTextCellSize = cellLimit;
      SetDefaultReadLimits(limits);
      TsWorkbook book;
      if (cellLimit == 18) {
        EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
        TsWorksheet* sheet = book.WorksheetAt(0);
        EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "abcdefghiabcdefghi");
      } else {
        EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }),
                  "\"" + path + "\" is not a valid spreadsheet file (" + c.Reader +
                      ": The cell A1 of sheet \"S\" shows more than 17 bytes by its number format, the read limit.)");
      }
    }
  }
  SetDefaultReadLimits(TsReadLimits());
}

// The real readers: of that text, what each cell holds as a copy of its own
// (an .ods space element's spaces, a repeated comment or link, a link over a
// range) stays in memory for every sheet at once, whichever one loads, so
// the copies of all sheets together are held to a limit of their own, which
// names the cell past it. A text the copies share (a repeated cell's) counts
// toward its sheet's limit alone.
TEST(ReadPathReal, TheCopiesOfEverySheetsTextsAreHeldTogether) {
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  const auto sheets = [](int k, const std::function<std::string(int)>& sheet) {
    std::string s;
    for (int i = 1; i <= k; ++i) s += sheet(i);
    return s;
  };
  const auto ods = [&](int k, const std::string& table) {
    return MakeZipPackage(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
         {"content.xml", "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" "
                         "xmlns:xlink=\"l\"><office:body><office:spreadsheet>" +
                             sheets(k, [&](int i) {
                               return "<table:table table:name=\"S" + std::to_string(i) + "\">" + table +
                                      "</table:table>";
                             }) +
                             "</office:spreadsheet></office:body></office:document-content>"}});
  };
  const auto xlsx = [&](int k, const std::string& sheet) {
    std::vector<TZipTestMember> members = {
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>" +
                                sheets(k, [](int i) {
                                  return "<sheet name=\"S" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) +
                                         "\"/>";
                                }) +
                                "</sheets></workbook>"}};
    for (int i = 1; i <= k; ++i) members.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml", sheet});
    return MakeZipPackage(members);
  };
  // Each sheet of a file makes 30 bytes of copies, or shares 30 bytes.
  const struct {
    const char* Name;
    std::string Sheet;  // the markup of each of its sheets
    const char* Cell;   // the cell of the fourth sheet past the limit; none: copies share the text
  } cases[] = {
      {"spaces.ods",
       "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"31\"/></text:p>"
       "</table:table-cell></table:table-row>",
       "A1"},
      {"comments.ods",
       "<table:table-row table:number-rows-repeated=\"4\"><table:table-cell office:value-type=\"float\" "
       "office:value=\"1\"><office:annotation><text:p>abcdefghij</text:p></office:annotation></table:table-cell>"
       "</table:table-row>",
       "A2"},
      {"links.ods",
       "<table:table-row><table:table-cell table:number-columns-repeated=\"4\" office:value-type=\"string\"><text:p>"
       "<text:a xlink:href=\"abcdefghij\">x</text:a></text:p></table:table-cell></table:table-row>",
       "B1"},
      {"link-range.xlsx",
       "<worksheet><sheetData>" + sheets(4, [](int r) {
         const std::string n = std::to_string(r);
         return "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c></row>";
       }) + "</sheetData><hyperlinks><hyperlink ref=\"A1:A4\" location=\"abcdefghi\"/></hyperlinks></worksheet>",
       "A2"},
      {"shared.ods",
       "<table:table-row><table:table-cell table:number-columns-repeated=\"4\" office:value-type=\"string\"><text:p>"
       "abcdefghij</text:p></table:table-cell></table:table-row>",
       nullptr},
  };
  TempDir dir;
  TsReadLimits limits;
  limits.MaxCopiedTextBytes = 90;
  SetDefaultReadLimits(limits);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    const bool isOds = std::string_view(c.Name).ends_with(".ods");
    const auto make = [&](int k) { return isOds ? ods(k, c.Sheet) : xlsx(k, c.Sheet); };
    WriteFileText(path, make(3));
    TsWorkbook book;
    ASSERT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
    EXPECT_EQ(book.CopiedTextBytes(), c.Cell ? 90u : 0u);
    EXPECT_GE(book.WorksheetAt(2)->CellTextBytes(), 30u);
    WriteFileText(path, make(4));
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }),
              c.Cell ? "\"" + path + "\" is not a valid spreadsheet file (" + (isOds ? "OpenDocument" : "Excel 2007+ XML") +
                           ": The sheets hold more than 90 bytes of text that the file repeats or makes from a few "
                           "bytes of its own, the read limit, once cell " + c.Cell + " of sheet \"S4\" is read.)"
                     : "(no error)");
  }
  SetDefaultReadLimits(TsReadLimits());
}

// The real readers: a file whose content or extension names a text format
// is that reader's to read or refuse; its markup or its lines never load as
// another reader's rows.
TEST(ReadPathReal, AFileNamedForAReaderIsReadByItAlone) {
  RegisterExcelXMLFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();
  const std::string sheet = "<Worksheet ss:Name=\"Data\"><Table><Row><Cell><Data ss:Type=\"String\">a</Data></Cell>"
                            "</Row></Table></Worksheet>";
  const std::string ns = " xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"";
  const struct {
    const char* Name;
    std::string Text;
    std::string Error;  // the reader and the start of its reason; empty: read
    const char* Cells;  // "sheet:A1" when read
  } cases[] = {
      // A misspelt root element is no workbook, whatever it holds.
      {"misspelt.csv", "<?xml version=\"1.0\"?>\n<Wobrkook" + ns + ">\n" + sheet + "\n</Wobrkook>\n",
       "Excel XP/2003 XML: The document's root element is \"Wobrkook\"", ""},
      {"prefixed.csv", "<?xml version=\"1.0\"?>\n<ss:Workbook" + ns + ">\n" + sheet + "\n</ss:Workbook>\n", "", "Data:a"},
      {"unclosed.csv", "<?xml version=\"1.0\"\n<Workbook" + ns + ">\n" + sheet + "\n</Workbook>\n",
       "Excel XP/2003 XML: ", ""},
      {"mismatched.txt", "<?mso-application progid=\"Excel.Sheet\"?>\n<Wobrkook" + ns + ">\n" + sheet + "\n</Workbook>\n",
       "Excel XP/2003 XML: ", ""},
      {"prose.wikitable_pipes", "|| id || name ||\nplain text\n",
       "WikiTable (Pipes): Line 2 of \"", ""},
      {"span.html", "<table><tr><td colspan=\"two\">a</td></tr></table>\n", "HTML: ", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Text);
    TsWorkbook book;
    const std::string error = ErrorOf([&] { book.LoadFromFileAutoDetect(path); });
    if (c.Error.empty()) {
      EXPECT_EQ(error, "(no error)") << c.Name;
      ASSERT_EQ(book.SheetCount(), 1) << c.Name;
      const TsWorksheet* first = book.WorksheetAt(0);
      EXPECT_EQ(first->Name() + ":" + first->GetDisplayText(first->LookupCell(0, 0)), c.Cells) << c.Name;
      EXPECT_EQ(first->Cells().Count(), 1u) << c.Name;
      continue;
    }
    EXPECT_TRUE(error.starts_with("\"" + path + "\" is not a valid spreadsheet file (" + c.Error)) << c.Name << ": " << error;
  }
}

namespace {
// UTF-8 text as UTF-16 bytes, little- or big-endian, with or without a
// byte-order mark.
std::string Utf16Bytes(std::string_view text, bool bigEndian, bool bom) {
  std::string out;
  if (bom) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : Utf8ToUtf16(text)) {
    const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}
}  // namespace

// The real readers: a text workbook in UTF-16 is recognised by its content
// (or, where that names nothing, its extension) as in UTF-8, and read by its
// own reader, never as lines of CSV.
TEST(ReadPathReal, UTF16TextWorkbooksAreReadByTheirOwnReader) {
  RegisterExcelXMLFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Data\"><Table>"
      "<Row><Cell><Data ss:Type=\"String\">\u00e4lpha</Data></Cell><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>"
      "</Table></Worksheet>\n</Workbook>\n";
  const std::string page = "<html><head><meta charset=\"utf-16\"></head><body><table>\n"
                           "<tr><td>\u00e4lpha</td><td>1</td></tr>\n</table></body></html>\n";
  const std::string rows = "<table>\n<tr><td>\u00e4lpha</td><td>1</td></tr>\n</table>\n";
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Shown;  // sheet name: first row's cells
  } cases[] = {
      {"le-bom.xml", Utf16Bytes(xml, false, true), "Data: \u00e4lpha|1"},
      {"be-bom.xml", Utf16Bytes(xml, true, true), "Data: \u00e4lpha|1"},
      {"le.xml", Utf16Bytes(xml, false, false), "Data: \u00e4lpha|1"},
      {"named-for-csv.csv", Utf16Bytes(xml, false, true), "Data: \u00e4lpha|1"},
      {"page.html", Utf16Bytes(page, false, true), "Table #1: \u00e4lpha|1"},
      {"page.txt", Utf16Bytes(page, true, false), "Table #1: \u00e4lpha|1"},
      {"rows.htm", Utf16Bytes(rows, false, true), "Table #1: \u00e4lpha|1"},
      {"rows.html", Utf16Bytes(rows, true, false), "Table #1: \u00e4lpha|1"},
      {"table.wikitable_pipes", Utf16Bytes("|\u00e4lpha|1\n", false, true), "Table: \u00e4lpha|1"},
      {"plain.csv", Utf16Bytes("\u00e4lpha;1\r\n", false, true), "plain: \u00e4lpha|1"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Bytes);
    TsWorkbook book;
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }), "(no error)");
    ASSERT_EQ(book.SheetCount(), 1);
    const TsWorksheet* sheet = book.WorksheetAt(0);
    EXPECT_EQ(sheet->Name() + ": " + sheet->GetDisplayText(sheet->LookupCell(0, 0)) + "|" +
                  sheet->GetDisplayText(sheet->LookupCell(0, 1)),
              c.Shown);
    EXPECT_EQ(sheet->Cells().Count(), 2u);
  }
  // Damaged UTF-16 is refused by the reader the content names, at its line.
  std::string damaged = Utf16Bytes(xml, false, true);
  damaged.insert(damaged.find(Utf16Bytes("<Worksheet", false, false)), "\x41");
  const std::string path = dir.File("damaged.xml");
  WriteFileText(path, damaged);
  TsWorkbook book;
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAutoDetect(path); }),
            "\"" + path + "\" is not a valid spreadsheet file (Excel XP/2003 XML: Line 3 of \"" + path +
                "\" holds a stray or missing byte: its UTF-16 text is out of step from there on.)");
}

TEST_F(ReadPath, ASuccessfulAttemptStartsFromAnEmptiedWorkbook) {
  Log().Succeeding = {"CSV"};
  SetDefaultReadLimits(TsReadLimits{1000, 10, 8});
  TsWorkbook book;
  int opened = 0;
  book.OnOpenWorkbook = [&](TsWorkbook&) { ++opened; };
  const std::string path = MakeFile("data.dat", Text);
  book.LoadFromFileAutoDetect(path);
  SetDefaultReadLimits(TsReadLimits());
  EXPECT_EQ(Log().Tried, (TNames{"ExcelXML", "CSV"}));
  EXPECT_EQ(book.FormatID, sfCSV);
  EXPECT_EQ(book.FileName, path);
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(book.SheetCount(), 1);
  EXPECT_EQ(book.WorksheetAt(0)->GetDisplayText(book.WorksheetAt(0)->LookupCell(0, 0)), "CSV");
  EXPECT_EQ(book.ErrorMsg().Count(), 1);
  EXPECT_EQ(book.ErrorMsg()[0], "read by CSV");
  EXPECT_FALSE(book.Reading());
  EXPECT_TRUE(book.NotificationsActive());
  // Readers get the configured caps of packages and XML parts.
  EXPECT_EQ(Log().LimitsSeen.MaxPartSize, 1000u);
  EXPECT_EQ(Log().LimitsSeen.MaxXmlDepth, 8);

  // A failed attempt keeps the format id of the last success and leaves the
  // workbook usable.
  Log().Succeeding.clear();
  EXPECT_NE(ErrorOf([&] { book.LoadFromFileAsFormat(path, sfHTML); }), "(no error)");
  EXPECT_EQ(book.FormatID, sfCSV);
  EXPECT_FALSE(book.Reading());
  EXPECT_TRUE(book.NotificationsActive());
  EXPECT_EQ(opened, 1);
}

TEST_F(ReadPath, BaseReaderSplitsLinesOrRefuses) {
  ExchangeSpreadFormatRegistry(nullptr);
  RegisterSpreadFormat(sfCSV, SpreadReaderClassOf<TLineReader>(), false, "Lines", "LINES", {".csv"});
  RegisterSpreadFormat(sfHTML, SpreadReaderClassOf<TBaseOnlyReader>(), false, "Base", "BASE", {".html"});
  TsWorkbook book;
  const std::string path = MakeFile("l.csv", "one\r\ntwo\nthree");
  book.LoadFromFileAsFormat(path, sfCSV);
  EXPECT_EQ(TLineReader::Lines, (TNames{"one", "two", "three"}));
  book.Options.Include(woFileStream);
  TLineReader::Lines.clear();
  book.LoadFromFileAsFormat(path, sfCSV);
  EXPECT_EQ(TLineReader::Lines, (TNames{"one", "two", "three"}));
  EXPECT_EQ(ErrorOf([&] { book.LoadFromFileAsFormat(path, sfHTML); }),
            "Tried to read a spreadsheet using an unsupported format");
}

TEST(ReadPathHelpers, ContentSignaturesKeepTheStreamPosition) {
  const struct {
    std::string bytes;
    bool zip, ole, nul, text;
  } cases[] = {
      {Zip, true, false, true, false},
      {OleWorkbook, false, true, true, false},
      {Biff2, false, false, true, false},
      {Text, false, false, false, true},
      {"", false, false, false, true},
      {"PK\x03", false, false, false, true},
  };
  for (const auto& c : cases) {
    TsMemoryStream s(c.bytes);
    s.seekg(static_cast<std::streamoff>(c.bytes.size() / 2));
    const auto pos = s.tellg();
    EXPECT_EQ(StreamStartsWithZipSignature(s), c.zip) << c.bytes;
    EXPECT_EQ(StreamStartsWithOleSignature(s), c.ole) << c.bytes;
    EXPECT_EQ(StreamHoldsNulByte(s, 0), c.nul) << c.bytes;
    EXPECT_EQ(TsBasicSpreadReader::AcceptsStream(s), c.text) << c.bytes;
    EXPECT_EQ(s.tellg(), pos);
  }
  EXPECT_EQ(LowerFileExtension("/a.b/C.XlS"), ".xls");
  EXPECT_EQ(LowerFileExtension("/a.b/noext"), "");
}

TEST(ReaderNormalize, ColumnAndRowDefaults) {
  class TReader : public TsCustomSpreadReader {
  public:
    explicit TReader(TsWorkbook& wb) : TsCustomSpreadReader(wb) { FLimits.MaxColCount = 4; }
  };
  TsWorkbook book;
  TReader reader(book);

  // Every column record written (the format's maximum): trailing records of
  // the last width over empty columns go, then the equal rest becomes the
  // default width.
  TsWorksheet* full = book.AppendWorksheet("Full");
  for (uint32_t c = 0; c < 4; ++c) full->SetColWidth(c, 20, suMillimeters);
  full->SetCellNumberAt(3, 1, 1);
  reader.NormalizeColumns(*full);
  EXPECT_EQ(full->ColRecordCount(), 0u);
  EXPECT_FLOAT_EQ(full->DefaultColWidth(), 20);

  // Different widths: nothing changes.
  TsWorksheet* mixed = book.AppendWorksheet("Mixed");
  mixed->SetColWidth(0, 20, suMillimeters);
  mixed->SetColWidth(1, 30, suMillimeters);
  const float defaultWidth = mixed->DefaultColWidth();
  reader.NormalizeColumns(*mixed);
  EXPECT_EQ(mixed->ColRecordCount(), 2u);
  EXPECT_FLOAT_EQ(mixed->DefaultColWidth(), defaultWidth);

  // Equal widths: hidden and formatted records stay.
  TsWorksheet* kept = book.AppendWorksheet("Kept");
  for (uint32_t c = 0; c < 3; ++c) kept->SetColWidth(c, 25, suMillimeters);
  kept->MarkColumnHidden(1);
  kept->SetColFormatIndex(2, 1);
  reader.NormalizeColumns(*kept);
  EXPECT_EQ(kept->ColRecordCount(), 2u);
  EXPECT_EQ(kept->LookupCol(0), nullptr);
  EXPECT_FLOAT_EQ(kept->DefaultColWidth(), 25);

  // Rows: equal heights reaching the last row become the default height.
  TsWorksheet* rows = book.AppendWorksheet("Rows");
  for (uint32_t r = 0; r < 3; ++r) rows->SetRowHeight(r, 7, suMillimeters);
  rows->SetCellNumberAt(2, 0, 1);
  reader.NormalizeRows(*rows);
  EXPECT_EQ(rows->RowRecordCount(), 0u);
  EXPECT_FLOAT_EQ(rows->DefaultRowHeight(), 7);

  // Records that end before the last row keep a differing default.
  TsWorksheet* shortRows = book.AppendWorksheet("Short");
  for (uint32_t r = 0; r < 2; ++r) shortRows->SetRowHeight(r, 7, suMillimeters);
  shortRows->SetCellNumberAt(9, 0, 1);
  const float defaultHeight = shortRows->DefaultRowHeight();
  reader.NormalizeRows(*shortRows);
  EXPECT_EQ(shortRows->RowRecordCount(), 2u);
  EXPECT_FLOAT_EQ(shortRows->DefaultRowHeight(), defaultHeight);
}

// Inputs whose read once cost time quadratic in one count, each at n, 3n and
// 10n: attributes of one element (an xlsx cell and cell format, an .ods
// cell, an Excel 2003 XML cell), runs of formatting in one cell (an xlsx
// shared string, in one font and each in a font of its own, .ods spans, an
// HTML cell), a chain of .ods cell styles each the parent of the next, xlsx
// hyperlinks through relationships, and empty lines of a CSV file between
// two rows. Each file is made here on the first run (kept
// beside the program) and read through the read path in a process of its
// own; printed are its wall and processor time, its peak memory and the
// processor time per unit against the smallest size's, which stays near 1
// when the cost is linear. Arguments name the shapes to run.
#include <sys/resource.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchZip.h"
#include "ChildRun.h"
#include "ReadMeasure.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"

namespace {

using TMembers = TZipMembers;

// Builds a string by appending piece(i) for each i from 0 to count-1, so the index lets each piece
// differ from the others; a count of 0 yields an empty string.
std::string Repeat(const std::function<std::string(size_t)>& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece(i);
  return out;
}

// Gives each attribute its own name, so n attributes never repeat one; for count 3 the text is `
// a0="1" a1="1" a2="1"`, with a leading space that lets it follow an element name directly.
std::string Attributes(size_t count) {
  return Repeat([](size_t i) { return " a" + std::to_string(i) + "=\"1\""; }, count);
}

// SpreadsheetML main and relationships namespace URIs, shared by every xlsx part written below.
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An xlsx of one sheet; the styles part and shared strings as given.
void WriteXlsx(const std::string& path, const std::string& sheetData, const std::string& styles,
               const std::string& sharedStrings, const std::string& sheetTail = "",
               const std::string& sheetRels = "") {
  // Binds rId1 to the single worksheet part; workbook.xml's sheet element points at it through
  // r:id="rId1".
  const std::string rels = std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats."
                                       "org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"") +
                           kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  // The workbook, its relationships and the sheet are always written, and the sheet is always
  // named "Data". sheetTail lands after sheetData inside the worksheet, which is where the
  // hyperlinks shape puts its hyperlinks element.
  TMembers members = {
      {"xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels},
      {"xl/worksheets/sheet1.xml", std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" +
                                       kRel + "\"><sheetData>" + sheetData + "</sheetData>" + sheetTail +
                                       "</worksheet>"}};
  // Optional parts are added only when their text is non-empty, so a shape passing "" gets no
  // styles part, shared strings part or sheet relationships part at all.
  if (!styles.empty()) members.emplace_back("xl/styles.xml", styles);
  if (!sharedStrings.empty()) members.emplace_back("xl/sharedStrings.xml", sharedStrings);
  if (!sheetRels.empty()) members.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", sheetRels);
  WriteZip(path, members);
}

// Holds two cell formats: index 0 plain and index 1 carrying the extra attributes, so a cell with
// s="1" reaches the attributes through the format it uses.
std::string Styles(const std::string& xfAttributes) {
  return std::string("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + kMain +
         "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\"" +
         xfAttributes + "/></cellXfs></styleSheet>";
}

// A table of exactly one string, index 0, which kSharedCell refers to with t="s" and value 0.
std::string SharedString(const std::string& runs) {
  return std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\"><si>" + runs + "</si></sst>";
}

// One cell, A1, that shows shared string 0.
const char* const kSharedCell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";

// Writes only the mimetype and content.xml. The styles text goes before office:body, so automatic
// styles live in content.xml. The single sheet "Data" holds one row containing the given cell
// markup.
void WriteOds(const std::string& path, const std::string& styles, const std::string& cell) {
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">" +
      styles + "<office:body><office:spreadsheet><table:table table:name=\"Data\"><table:table-row>" + cell +
      "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
  WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// Binary mode writes the text byte for byte; used for the formats that are not zip packages: Excel
// 2003 XML, HTML and CSV.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Name is matched against the command-line arguments and used in the file names. Unit labels the
// per-unit time. N is the base size, run at 1, 3 and 10 times. Extension is how auto-detection
// picks the reader. Write makes the file for a given n.
struct TShape {
  const char* Name;
  const char* Unit;
  size_t N;
  const char* Extension;
  std::function<void(const std::string&, size_t)> Write;
};

// Built once; the order here is the order shapes run and print in.
const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      {"xlsx-cell-attributes", "attribute", 100000, ".xlsx",
       [](const std::string& path, size_t n) {
         // All n attributes sit on the one c element, beside its r reference.
         WriteXlsx(path, "<row r=\"1\"><c r=\"A1\"" + Attributes(n) + "><v>7</v></c></row>", "", "");
       }},
      {"xlsx-xf-attributes", "attribute", 100000, ".xlsx",
       [](const std::string& path, size_t n) {
         // The cell carries only s="1"; the n attributes sit on the cell format it selects.
         WriteXlsx(path, "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c></row>", Styles(Attributes(n)), "");
       }},
      {"ods-cell-attributes", "attribute", 100000, ".ods",
       [](const std::string& path, size_t n) {
         // One float cell carrying n extra attributes beside its value-type and value.
         WriteOds(path, "",
                  "<table:table-cell office:value-type=\"float\" office:value=\"7\"" + Attributes(n) +
                      "><text:p>7</text:p></table:table-cell>");
       }},
      {"xml2003-cell-attributes", "attribute", 100000, ".xml",
       [](const std::string& path, size_t n) {
         // One Cell element with n attributes inside a one-row table of a sheet named "Data".
         WriteText(path, "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Data\"><Table>"
                         "<Row><Cell" + Attributes(n) + "><Data ss:Type=\"Number\">7</Data></Cell></Row>"
                         "</Table></Worksheet></Workbook>");
       }},
      {"xlsx-shared-string-runs", "run", 100000, ".xlsx",
       [](const std::string& path, size_t n) {
         // Every run has the same bold run properties, so only the count of runs grows.
         WriteXlsx(path, kSharedCell, "",
                   SharedString(Repeat([](size_t) { return "<r><rPr><b/></rPr><t>a</t></r>"; }, n)));
       }},
      {"xlsx-runs-own-fonts", "run", 10000, ".xlsx",
       [](const std::string& path, size_t n) {
         // Each run gets a size and font of its own, so no two runs share their properties.
         WriteXlsx(path, kSharedCell, "", SharedString(Repeat([](size_t i) {
                     char size[32];
                     // The size text is 1 + i/1000, then i%1000 padded to three digits: i=5 gives
                     // "1.005" and i=1234 gives "2.234", so every i yields a different size.
                     std::snprintf(size, sizeof size, "%zu.%03zu", 1 + i / 1000, i % 1000);
                     return std::string("<r><rPr><sz val=\"") + size + "\"/><rFont val=\"Arial\"/></rPr><t>a</t></r>";
                   }, n)));
       }},
      {"ods-cell-spans", "span", 100000, ".ods",
       [](const std::string& path, size_t n) {
         // A single text style T1 is named by all n spans, and each span is followed by the bare
         // text "b".
         WriteOds(path,
                  "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
                  "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>",
                  "<table:table-cell office:value-type=\"string\"><text:p>" +
                      Repeat([](size_t) { return "<text:span text:style-name=\"T1\">a</text:span>b"; }, n) +
                      "</text:p></table:table-cell>");
       }},
      {"ods-parent-style-chain", "style", 10000, ".ods",
       [](const std::string& path, size_t n) {
         // s0 has no parent, and each s(i+1) names s(i) as its parent. The cell uses s(n), the end
         // of the chain, so its ancestry runs n steps back to s0. The background is "#" plus
         // 100000 + i%900000, which gives six digits, for example #100005 for i=5.
         WriteOds(path,
                  "<office:automatic-styles><style:style style:name=\"s0\" style:family=\"table-cell\"/>" +
                      Repeat([](size_t i) {
                        return "<style:style style:name=\"s" + std::to_string(i + 1) +
                               "\" style:family=\"table-cell\" style:parent-style-name=\"s" + std::to_string(i) +
                               "\"><style:table-cell-properties fo:background-color=\"#" +
                               std::to_string(100000 + i % 900000) + "\"/></style:style>";
                      }, n) + "</office:automatic-styles>",
                  "<table:table-cell table:style-name=\"s" + std::to_string(n) +
                      "\" office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>");
       }},
      {"html-cell-runs", "run", 100000, ".html",
       [](const std::string& path, size_t n) {
         // One td holding n bold runs, each followed by plain text.
         WriteText(path, "<html><body><table><tr><td>" + Repeat([](size_t) { return "<b>a</b>b"; }, n) +
                             "</td></tr></table></body></html>");
       }},
      {"xlsx-hyperlinks", "link", 100000, ".xlsx",
       [](const std::string& path, size_t n) {
         // n rows, each with one cell A1..An. n hyperlinks, each with its own rId. n sheet
         // relationships with matching ids. These ids count separately from the workbook's rId1,
         // because they live in the sheet's own relationships part.
         WriteXlsx(path,
                   Repeat([](size_t i) {
                     const std::string r = std::to_string(i + 1);
                     return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c></row>";
                   }, n),
                   "", "",
                   "<hyperlinks>" + Repeat([](size_t i) {
                     return "<hyperlink ref=\"A" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) +
                            "\"/>";
                   }, n) + "</hyperlinks>",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\">" + Repeat([](size_t i) {
                     return "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + std::string(kRel) +
                            "/hyperlink\" Target=\"http://x.example/" + std::to_string(i) +
                            "\" TargetMode=\"External\"/>";
                   }, n) + "</Relationships>");
       }},
      {"csv-empty-lines", "line", 5000000, ".csv",
       [](const std::string& path, size_t n) {
         // A header line and two data rows, with n empty lines between the rows.
         WriteText(path, "id;name\n1;Ann\n" + std::string(n, '\n') + "2;Bob\n");
       }},
  };
  return shapes;
}

// In the child: reads the file into the result.
int ReadOne(const std::string& path, TReadResult& r) {
  // Registers all five formats in the child, where the read happens, so auto-detection can choose
  // any of them.
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  RegisterHTMLFormat();
  RegisterCSVFormat();
  // Loads the file and counts the cells across all sheets; that count, as text, is the value
  // handed back to MeasureRead.
  return MeasureRead(r, [&] {
    TsWorkbook wb;
    wb.LoadFromFileAutoDetect(path);
    size_t cells = 0;
    for (int i = 0; i < wb.SheetCount(); ++i) cells += wb.WorksheetAt(i)->Cells().Count();
    return std::to_string(cells) + " cells";
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Names of shapes given on the command line; with none, every shape runs.
  const std::vector<std::string> only(argv + 1, argv + argc);
  // Inputs are kept in quadratic-reads beside the program, so later runs reuse them.
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path() / "quadratic-reads";
  std::filesystem::create_directories(dir);
  for (const TShape& shape : Shapes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), shape.Name) == only.end()) continue;
    double first = 0;
    // first is reset for each shape and takes the per-unit processor time measured at factor 1.
    for (const size_t factor : {1, 3, 10}) {
      const size_t n = shape.N * factor;
      const std::string path = (dir / (std::string(shape.Name) + "-" + std::to_string(n) + shape.Extension)).string();
      // An existing file is reused as it is, so after a Write is changed its old files must be
      // deleted before the change shows.
      if (!std::filesystem::exists(path)) shape.Write(path, n);
      TReadResult r;
      // When a read ends abnormally, that size is skipped. If it was factor 1, first stays 0 and
      // the later sizes print 0.00x.
      if (!RunInChild([&path](TReadResult& filled) { return ReadOne(path, filled); }, r)) {
        std::printf("%-26s n=%-8zu ended abnormally\n", shape.Name, n);
        continue;
      }
      // For example, 0.5 s of processor time at n=100000 is 5 us per unit. A linear read takes 5 s
      // at 10n, which prints 1.00x; a quadratic one takes 50 s, which prints 10.00x.
      const double perUnit = r.CpuSeconds / static_cast<double>(n);
      if (factor == 1) first = perUnit;
      std::printf("%-26s n=%-8zu %7.3f s wall %7.3f s cpu  %8.2f us/%s (%.2fx of n)  peak %7.1f MB  %s\n", shape.Name,
                  n, r.Seconds, r.CpuSeconds, perUnit * 1e6, shape.Unit, first > 0 ? perUnit / first : 0.0, r.PeakMiB,
                  r.Outcome);
    }
  }
  // Exits 0 even when a read ended abnormally; failures show only in the printed lines.
  return 0;
}

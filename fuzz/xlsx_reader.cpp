// Fuzz target: the Excel 2007+ reader. Bytes that are a ZIP package are read
// as the whole package; any other bytes become a part of a valid package, so
// that mutations reach the part parsers: with a first byte below 0x80 the
// worksheet part (beside shared strings of its own), else the shared-string
// part (beside a worksheet that uses its strings).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/ZipWrap.h"

namespace {

// The fixed parts form a minimal package: the root relationship points at xl/workbook.xml, whose
// one sheet rId1 resolves through the workbook relationships to worksheets/sheet1.xml, beside
// sharedStrings.xml and the stylesheet.
const char* const ContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const char* const Rels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const Workbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const WorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
// These are the three cell formats a mutated worksheet can name by its s index: 0 general, 1 the
// custom date format 164, 2 the built-in format 49. There is one font, one fill and one border.
const char* const Styles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/></numFmts>)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>)"
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>)";
// Plain, rich (with a bold run) and space-preserved strings, so that the t="s" cells of a mutated
// worksheet meet each kind.
const char* const SharedStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>a</t></si><si><r><t>b</t></r><r><rPr><b/></rPr><t>c</t></r></si><si><t xml:space="preserve"> d </t></si></sst>)";
// Every cell of the fixed worksheet refers to the shared strings by index, so mutations of the
// shared-string part show up in the cells read through them.
const char* const Sheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
    R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>7</v></c></row></sheetData></worksheet>)";

// The caller has already returned on empty input, so data[0] exists; with one byte the part is
// empty. The first byte picks the part and is not itself part of it.
std::string Wrap(const uint8_t* data, size_t size) {
  const std::string_view part(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool sheet = data[0] < 0x80;
  return MakeStoredZip({{"[Content_Types].xml", ContentTypes},
                        {"_rels/.rels", Rels},
                        {"xl/workbook.xml", Workbook},
                        {"xl/_rels/workbook.xml.rels", WorkbookRels},
                        {"xl/styles.xml", Styles},
                        {"xl/sharedStrings.xml", sheet ? std::string_view(SharedStrings) : part},
                        {"xl/worksheets/sheet1.xml", sheet ? part : std::string_view(Sheet)}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The four bytes are the ZIP local-header signature. A package keeps its first byte, because no
  // selector is taken from it.
  const bool package = size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4;
  TsWorkbook wb;
  // The workbook is prepared and put in reading state before the reader is made. EndReading below
  // runs whether reading succeeded or failed with a std::exception.
  wb.PrepareBeforeReading();
  wb.BeginReading();
  try {
    TsSpreadOOXMLReader reader(wb);
    reader.RegisterStandardNumberFormats();
    TsMemoryStream stream(package ? std::string(reinterpret_cast<const char*>(data), size) : Wrap(data, size));
    reader.ReadFromStream(stream, {}, {});
    std::string text;
    // Every cell of every sheet is rendered, so that values read from damaged parts also pass
    // through display formatting; one text buffer is reused for all cells.
    for (int i = 0; i < wb.SheetCount(); ++i) {
      TsWorksheet* sheet = wb.WorksheetAt(i);
      for (const TCell* cell : sheet->Cells().WholeEnumerator()) sheet->DisplayTextView(cell, text);
    }
  } catch (const std::exception&) {
    // damaged input fails with a message: what is wanted
  }
  wb.EndReading(false);
  return 0;
}

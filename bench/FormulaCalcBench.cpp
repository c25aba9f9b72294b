// Calculating the formulas of workbooks whose writer asks for their
// calculation when they are opened (<calcPr fullCalcOnLoad="1"/>, as
// openpyxl and XlsxWriter write them), each read through the read path in a
// process of its own:
// - one-operator: 1,000,000 formulas of one operator each (B1 =A1+1 and so
//   on down the column): at most 10 s of processor time and 300 MB;
// - the same file without the mark, whose stored results load as they are,
//   for the share of the calculation;
// - chain-4000, chain-8000: 2,000 formulas of 4,000 (8,000) "+0" each, each
//   on the next (a 43 KB file that took 1.44 GB and 23 s, and 2.87 GB).
// Printed: wall and processor time, peak memory, and what the first cell of
// the formulas shows. The files are made on the first run, beside the program.
// Arguments name the shapes to run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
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
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An xlsx of one sheet "Data", its rows as given, marked to be calculated on
// opening or not.
void WriteXlsx(const std::string& path, const std::string& sheetData, bool marked) {
  const TZipMembers members = {
      {"xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
                              (marked ? "<calcPr fullCalcOnLoad=\"1\"/>" : "") + "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"") +
           kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain +
                                       "\"><sheetData>" + sheetData + "</sheetData></worksheet>"}};
  WriteZip(path, members, 9);
}

// Rows of a number in A and a formula of one operator on it in B.
std::string OneOperatorRows(size_t n) {
  std::string rows;
  for (size_t i = 1; i <= n; ++i) {
    const std::string r = std::to_string(i);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\"><f>A" + r +
            "+1</f><v>0</v></c></row>";
  }
  return rows;
}

// Formulas down column A, each the next one and `zeros` times +0; a 1 below.
std::string ChainRows(size_t n, size_t zeros) {
  std::string tail;
  for (size_t i = 0; i < zeros; ++i) tail += "+0";
  std::string rows;
  for (size_t i = 1; i <= n; ++i) {
    const std::string r = std::to_string(i);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><f>A" + std::to_string(i + 1) + tail + "</f><v>0</v></c></row>";
  }
  const std::string last = std::to_string(n + 1);
  return rows + "<row r=\"" + last + "\"><c r=\"A" + last + "\"><v>1</v></c></row>";
}

struct TShape {
  const char* Name;
  const char* File;
  double MaxCpuSeconds, MaxMiB;  // 0: no target
  uint32_t Row, Col;             // the cell whose text is printed
  std::function<void(const std::string&)> Write;
};

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      {"one-operator", "one-operator.xlsx", 10, 300, 0, 1,
       [](const std::string& path) { WriteXlsx(path, OneOperatorRows(1000000), true); }},
      {"one-operator-unmarked", "one-operator-unmarked.xlsx", 0, 0, 0, 1,
       [](const std::string& path) { WriteXlsx(path, OneOperatorRows(1000000), false); }},
      {"chain-4000", "chain-4000.xlsx", 0, 0, 0, 0,
       [](const std::string& path) { WriteXlsx(path, ChainRows(2000, 4000), true); }},
      {"chain-8000", "chain-8000.xlsx", 0, 0, 0, 0,
       [](const std::string& path) { WriteXlsx(path, ChainRows(2000, 8000), true); }},
  };
  return shapes;
}

// In the child: reads the file into the result.
int ReadOne(const TShape& shape, const std::string& path, TReadResult& r) {
  RegisterOOXMLFormat();
  InitFormulaEngine();
  return MeasureRead(r, [&] {
    TsWorkbook wb;
    wb.LoadFromFileAutoDetect(path);
    TsWorksheet* sheet = wb.WorksheetAt(0);
    return std::to_string(sheet->Cells().Count()) + " cells, the first formula shows \"" +
           sheet->GetDisplayText(sheet->LookupCell(shape.Row, shape.Col)) + "\"";
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> only(argv + 1, argv + argc);
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path() / "formula-calc";
  std::filesystem::create_directories(dir);
  for (const TShape& shape : Shapes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), shape.Name) == only.end()) continue;
    const std::string path = (dir / shape.File).string();
    if (!std::filesystem::exists(path)) shape.Write(path);
    TReadResult r;
    if (!RunInChild([&](TReadResult& filled) { return ReadOne(shape, path, filled); }, r)) {
      std::printf("%-22s ended abnormally\n", shape.Name);
      continue;
    }
    std::string verdict;
    if (shape.MaxCpuSeconds > 0) {
      const bool over = r.CpuSeconds > shape.MaxCpuSeconds || r.PeakMiB > shape.MaxMiB;
      char target[96];
      std::snprintf(target, sizeof target, "  [target < %.0f s cpu, < %.0f MB: %s]", shape.MaxCpuSeconds, shape.MaxMiB,
                    over ? "OVER" : "ok");
      verdict = target;
    }
    std::printf("%-22s %7.2f s wall %7.2f s cpu  peak %7.1f MB  %s%s\n", shape.Name, r.Seconds, r.CpuSeconds, r.PeakMiB,
                r.Outcome, verdict.c_str());
  }
  return 0;
}

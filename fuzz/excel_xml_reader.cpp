// Fuzz target: the Excel 2003 XML reader (scanner, styles, cells, formulas
// in R1C1 notation, sheet settings) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "sheet/formula/ExpressionParser.h"

// Reads the bytes into a fresh workbook, then makes each cell's display text and reads its
// formula, so that what the reader stored is used as well as parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression starts the formula engine once per process, on the first call, before any
  // formula is read.
  static const bool engine = (InitFormulaEngine(), true);
  (void)engine;
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  try {
    TsSpreadExcelXMLReader reader(wb);
    reader.RegisterStandardNumberFormats();
    TsMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    reader.ReadFromStream(stream, {}, {});
    std::string text;
    for (int i = 0; i < wb.SheetCount(); ++i) {
      TsWorksheet* sheet = wb.WorksheetAt(i);
      for (const TCell* cell : sheet->Cells().WholeEnumerator()) {
        sheet->DisplayTextView(cell, text);
        (void)sheet->ReadFormula(cell);
      }
    }
  } catch (const std::exception&) {
  }
  // Runs after a failed read too, so that each BeginReading is closed.
  wb.EndReading(false);
  return 0;
}

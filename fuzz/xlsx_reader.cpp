// Fuzz target: the Excel 2007+ reader on arbitrary bytes taken as a package.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  try {
    TsSpreadOOXMLReader reader(wb);
    reader.RegisterStandardNumberFormats();
    TsMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    reader.ReadFromStream(stream, {}, {});
    std::string text;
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

// Fuzz target: the CSV reader (encoding guess, tokenizer, typed entry) on
// arbitrary bytes, from memory and from a stream read piece by piece.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  try {
    TsCSVReader reader(wb);
    TsMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    reader.ReadFromStream(stream, {}, {});
    std::string text;
    TsWorksheet* sheet = wb.WorksheetAt(0);
    for (const TCell* cell : sheet->Cells().WholeEnumerator()) sheet->DisplayTextView(cell, text);
  } catch (const std::exception&) {
  }
  wb.EndReading(false);
  // The same bytes from a stream that is read piece by piece.
  TsWorkbook pieces;
  pieces.PrepareBeforeReading();
  pieces.BeginReading();
  try {
    TsCSVReader reader(pieces);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    reader.ReadFromStream(stream, {}, {});
  } catch (const std::exception&) {
  }
  pieces.EndReading(false);
  return 0;
}

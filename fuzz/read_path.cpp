// Fuzz target: the read path itself over every registered format (content
// checks, candidate order, fallbacks, the message of a failed read). The
// first byte picks the file's extension, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "sheet/Workbook.h"
#include "support/AllFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterAllFormatsOnce();
  const std::string path = WriteFuzzFile(data, size);
  TsWorkbook wb;
  try {
    wb.LoadFromFileAutoDetect(path);
    std::string text;
    for (int i = 0; i < wb.SheetCount(); ++i) {
      TsWorksheet* sheet = wb.WorksheetAt(i);
      for (const TCell* cell : sheet->Cells().WholeEnumerator()) sheet->DisplayTextView(cell, text);
    }
  } catch (const std::exception&) {
    // damaged input fails with a message: what is wanted
  }
  std::filesystem::remove(path);
  return 0;
}

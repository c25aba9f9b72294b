// Fuzz target: the spreadsheet source a load reads from, over the read path
// and every registered format: the workbook opened as a load opens it (all
// sheets, a header row), every row and column walked as the converter walks
// them. The first byte picks the file's extension, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include "files/ExcelReader.h"
#include "support/AllFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterAllFormatsOnce();
  const std::string path = WriteFuzzFile(data, size);
  try {
    TExcelReader reader;
    reader.SetFileName(path);
    reader.SetSheetName(size > 0 && (data[0] & 8) ? "ALL" : "");
    reader.SetHasHeader(size > 0 && (data[0] & 16));
    reader.Open();
    if (reader.GetRowCount() > 0) reader.GotoIndex(0);
    while (reader.HasNext()) {
      reader.Next();
      for (int c = 0; c < reader.GetColumnCount(); ++c) (void)reader.GetValue(c);
      (void)reader.GetPositionText();
    }
    reader.Close();
  } catch (const std::exception&) {
    // damaged input fails with a message: what is wanted
  }
  std::filesystem::remove(path);
  return 0;
}

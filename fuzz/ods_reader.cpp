// Feeds arbitrary bytes to the OpenDocument reader as the content.xml of a
// package (a ZIP of its own when the bytes are one already), and checks that
// every damaged input ends in an exception rather than a crash.
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "sheet/Workbook.h"
#include "sheet/formats/ods/OdsReader.h"
#include "support/ZipWrap.h"

namespace {

// A package holding the bytes as its stored content.xml.
std::string WrapAsContent(const uint8_t* data, size_t size) {
  return MakeStoredZip({{"content.xml", std::string_view(reinterpret_cast<const char*>(data), size)}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool package = size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4;
  std::istringstream in(package ? std::string(reinterpret_cast<const char*>(data), size) : WrapAsContent(data, size));
  TsWorkbook workbook;
  TsSpreadOpenDocReader reader(workbook);
  reader.RegisterStandardNumberFormats();
  try {
    reader.ReadFromStream(in, {}, {});
    for (int i = 0; i < workbook.SheetCount(); ++i) {
      TsWorksheet* sheet = workbook.WorksheetAt(i);
      for (uint32_t r = 0; r < 50; ++r)
        for (uint32_t c = 0; c < 20; ++c)
          if (const TCell* cell = sheet->LookupCell(r, c)) (void)sheet->GetDisplayText(cell);
    }
  } catch (const std::exception&) {
  }
  return 0;
}

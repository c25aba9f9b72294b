// Fuzz target: the OLE compound-file reader on arbitrary bytes, as the Excel
// readers use it (probe the root for the workbook streams, copy streams out).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/ole/VirtualLayerOLE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  try {
    TVirtualLayer_OLE layer(source);
    if (!layer.Initialize()) return 0;
    layer.FileExists("/Workbook");
    layer.FileExists("/Book");
    std::string out;
    size_t tried = 0;
    for (const auto& entry : layer.Entries()) {
      if (entry.Name.empty()) continue;
      if (++tried > 16) break;
      try {
        layer.ReadFile("/" + entry.Name, out);
      } catch (const ESpreadsheetReadError&) {
        // a damaged stream fails with a message: what is wanted
      }
    }
  } catch (const ESpreadsheetReadError&) {
  }
  return 0;
}

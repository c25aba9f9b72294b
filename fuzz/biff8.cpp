// Fuzz target: Excel 97-2003 workbook streams (the records inside the
// compound file) through the BIFF8 reader.
#include "sheet/formats/biff/BIFF8Reader.h"
#include "support/BIFFReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBIFFReader<TsSpreadBIFF8Reader>(
      data, size, [](TsSpreadBIFF8Reader& reader, std::string_view bytes) { reader.ReadFromWorkbookStream(bytes); });
}

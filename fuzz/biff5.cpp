// Fuzz target: Excel 5/95 workbook streams (the records inside the compound
// file) through the BIFF5 reader.
#include "sheet/formats/biff/BIFF5Reader.h"
#include "support/BIFFReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBIFFReader<TsSpreadBIFF5Reader>(
      data, size, [](TsSpreadBIFF5Reader& reader, std::string_view bytes) { reader.ReadFromWorkbookStream(bytes); });
}

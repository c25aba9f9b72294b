// Fuzz target: Excel 2.1 files through the BIFF2 reader.
#include "sheet/formats/biff/BIFF2Reader.h"
#include "support/BIFFReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzBIFFReader<TsSpreadBIFF2Reader>(
      data, size, [](TsSpreadBIFF2Reader& reader, std::string_view bytes) { reader.ReadFromBytes(bytes); });
}

// Feeds arbitrary bytes to the OpenDocument reader as the content.xml of a
// package (a ZIP of its own when the bytes are one already), and checks that
// every damaged input ends in an exception rather than a crash.
#include <zip.h>

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "sheet/Workbook.h"
#include "sheet/formats/ods/OdsReader.h"

namespace {

// A package holding the bytes as its stored content.xml.
std::string WrapAsContent(const uint8_t* data, size_t size) {
  std::string out;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) return out;
  zip_source_keep(buffer);
  if (zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error)) {
    zip_source_t* member = zip_source_buffer(z, data, size, 0);
    const zip_int64_t index = member ? zip_file_add(z, "content.xml", member, 0) : -1;
    if (index < 0) {
      if (member) zip_source_free(member);
      zip_discard(z);
    } else {
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
      if (zip_close(z) != 0) zip_discard(z);
    }
  }
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t length = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (length > 0) {
      out.resize(static_cast<size_t>(length));
      zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(length));
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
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

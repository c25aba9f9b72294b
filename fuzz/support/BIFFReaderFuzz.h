#pragma once
// The body of the record-reader fuzz targets: the input is a record stream
// read into a fresh workbook as the read path reads it. Damaged input must
// end in the program's own exception with a message; anything else (a
// crash, a sanitizer report, a foreign exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/SysUtils.h"
#include "sheet/Workbook.h"

template <class TReader, class TRead>
int FuzzBIFFReader(const uint8_t* data, size_t size, TRead read) {
  TsWorkbook workbook;
  workbook.PrepareBeforeReading();
  workbook.BeginReading();
  bool ok = false;
  try {
    TReader reader(workbook);
    reader.RegisterStandardNumberFormats();
    read(reader, std::string_view(reinterpret_cast<const char*>(data), size));
    ok = true;
  } catch (const Exception&) {
  }
  workbook.EndReading(ok);
  return 0;
}

#pragma once
// The body of the text-reader fuzz targets: the input is read as a stream
// into a fresh workbook and every cell's display text is made. Damaged input
// must end in an exception with a message; a crash or a sanitizer report is
// a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"

template <class TReader>
int FuzzTextReader(const uint8_t* data, size_t size) {
  // One workbook for every run, reset before each read as the read path
  // resets it: making a workbook costs more than reading a small input.
  static TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  try {
    TReader reader(wb);
    TsMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    reader.ReadFromStream(stream, {}, {});
    std::string text;
    for (int i = 0; i < wb.SheetCount(); ++i) {
      TsWorksheet* sheet = wb.WorksheetAt(i);
      for (const TCell* cell : sheet->Cells().WholeEnumerator()) sheet->DisplayTextView(cell, text);
    }
  } catch (const std::exception&) {
  }
  wb.EndReading(false);
  return 0;
}

#pragma once
// Reading a text file as a load reads it, for the tests of its readers.
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/SpreadReader.h"
#include "sheet/Workbook.h"

// Reads the bytes into the workbook with a reader of texts (TsCSVReader,
// TsHTMLReader) as a load reads a file: nothing typed, every cell a text.
template <typename TReader>
void ReadUntyped(TsWorkbook& wb, const std::string& bytes) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  {
    TReader reader(wb);
    TsMemoryStream stream(bytes);
    TsStreamParams params;
    params.Values.emplace_back(DetectContentTypeParam, "0");
    reader.ReadFromStream(stream, {}, params);
  }
  wb.EndReading(true);
}

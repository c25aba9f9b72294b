#pragma once
// Reading record files in tests: a reader of a version run over bytes as the
// read path runs it, and the shapes of small Excel record streams.
#include <memory>
#include <string>
#include <vector>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formula/ExpressionParser.h"

// Reads the bytes with a reader of class T into the workbook, bracketed as
// the read path brackets a reader.
template <class T>
void ReadBytesWith(TsWorkbook& workbook, const std::string& bytes) {
  workbook.PrepareBeforeReading();
  workbook.BeginReading();
  bool ok = false;
  try {
    auto reader = std::make_unique<T>(workbook);
    reader->RegisterStandardNumberFormats();
    TsMemoryStream stream(bytes);
    reader->ReadFromStream(stream, "", {});
    ok = true;
  } catch (...) {
    workbook.EndReading(false);
    throw;
  }
  workbook.EndReading(ok);
}

// The formula engine installed for one test, as the program installs it.
struct TFormulaEngineScope {
  TFormulaEngineScope() { InitFormulaEngine(); }
  ~TFormulaEngineScope() { DoneFormulaEngine(); }
  TFormulaEngineScope(const TFormulaEngineScope&) = delete;
  TFormulaEngineScope& operator=(const TFormulaEngineScope&) = delete;
};

// Rows of a CSV file (comma, double quotes, CR LF or LF).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// The table without trailing empty fields and rows (an export and a sheet
// may end at different columns) and without blanks at either end of a text
// (padding of some formats).
std::vector<std::vector<std::string>> Trimmed(std::vector<std::vector<std::string>> table);

// The display texts of a sheet as rows, up to the last row and column that
// hold a cell.
std::vector<std::vector<std::string>> DisplayTexts(TsWorksheet& sheet);

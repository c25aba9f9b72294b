#pragma once
// Messages of a fault of a text file (CSV, wiki table) at one of its lines:
// "Line 3 of "a.csv" holds a NUL byte: the file is not text."; and of a cell
// of any reader beyond the read's limit of one cell.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"

// What follows the line's number; without a file name (a stream) the line
// alone is named.
inline std::string TextLineError(const std::string& fileName, int64_t line, std::string_view what) {
  if (fileName.empty()) return Format("Line %d %s.", line, std::string(what));
  return Format("Line %d of \"%s\" %s.", line, fileName, std::string(what));
}

inline std::string CellTooLongError(const std::string& fileName, int64_t line, uint64_t limit) {
  return TextLineError(fileName, line, Format("holds a cell of more than %d bytes, the read limit", limit));
}

// A cell of a sheet whose text outgrows the read's limit while it is read:
// "The cell B7 of sheet "Data" holds more than 33554432 bytes, the read limit."
inline std::string SheetCellTooLongError(std::string_view sheet, uint32_t row, uint32_t col, uint64_t limit) {
  return Format("The cell %s of sheet \"%s\" holds more than %d bytes, the read limit.",
                FormatCellAddress(row, col, rfAllRel), std::string(sheet), limit);
}

// A shared string of a package part beyond the same limit, by its index:
// "The shared string 0 of the part "xl/sharedStrings.xml" holds more than
// 33554432 bytes, the read limit."
inline std::string SharedStringTooLongError(std::string_view part, uint32_t index, uint64_t limit) {
  return Format("The shared string %d of the part \"%s\" holds more than %d bytes, the read limit.", index,
                std::string(part), limit);
}

inline std::string LineTooLongError(const std::string& fileName, int64_t line, uint64_t limit) {
  return TextLineError(fileName, line, Format("is longer than %d bytes, the read limit", limit));
}

inline std::string TooManyFieldsError(const std::string& fileName, int64_t line, uint64_t limit) {
  return TextLineError(fileName, line, Format("has more than %d fields, the read limit", limit));
}

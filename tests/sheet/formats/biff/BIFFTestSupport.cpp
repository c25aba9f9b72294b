/*
 * Turns CSV text and worksheet contents into row-by-field string tables, and tidies tables for
 * comparison. ParseCsv splits text into rows of fields, DisplayTexts reads a sheet's display texts
 * into the same shape, and Trimmed strips spaces and trailing empties so tables from either source
 * can be compared.
 */
#include "BIFFTestSupport.h"

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes gives one quote; a lone quote ends quoting, and later
      // characters still join the same field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\r' || c == '\n') {
      // CRLF counts as a single line end, and an empty line gives a row with one empty field.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  // any records content since the last line end, so "a,b\n" gives one row {"a","b"}, while text
  // without a final line end still keeps its last row.
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<std::string>> DisplayTexts(TsWorksheet& sheet) {
  std::vector<std::vector<std::string>> rows;
  const int64_t lastRow = sheet.MaxRowIndex(true), lastCol = sheet.MaxColumnIndex(true);
  if (sheet.Cells().Count() == 0) return rows;
  for (int64_t r = 0; r <= lastRow; ++r) {
    std::vector<std::string> row;
    // Every row spans columns 0 through lastCol, so all rows have the same width.
    for (int64_t c = 0; c <= lastCol; ++c)
      row.push_back(sheet.GetDisplayText(sheet.LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(c))));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<std::string>> Trimmed(std::vector<std::vector<std::string>> table) {
  const auto trim = [](std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    // Only spaces are trimmed: "  ab  " becomes "ab", and all spaces become empty.
    s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  for (auto& row : table) {
    for (auto& field : row) trim(field);
    while (!row.empty() && row.back().empty()) row.pop_back();
  }
  while (!table.empty() && table.back().empty()) table.pop_back();
  // Empty fields and rows in the middle stay, so positions still line up.
  return table;
}

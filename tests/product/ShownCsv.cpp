/*
 * Splits a CSV file's text into rows of fields: a comma ends a field, a line break ends a row, and
 * quotes only switch the quoted state, so commas and breaks inside them stay in the field.
 */
#include "product/ShownCsv.h"

#include "support/TempDir.h"

// A CSV as LibreOffice writes it: comma, double quotes doubled inside quotes.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::string text = ReadFileText(path);
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      // Skipping the '\n' of "\r\n" keeps one line end from adding an empty row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
    } else {
      field += c;
    }
  }
  // A last line without a line break still becomes a row, while text ending in a break adds none.
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

#pragma once
// A small text workbook format of the tests, read through the workbook
// model's real read path: "## Name" starts a sheet, every other line is a
// row of cells separated by "|" (an empty part is no cell). The format is
// registered in a registry of its own for the life of the object.
#include <memory>
#include <string>

class TsSpreadFormatRegistry;

class TGridFormat {
public:
  TGridFormat();
  ~TGridFormat();

private:
  std::unique_ptr<TsSpreadFormatRegistry> FSaved;
};

// Writes a ".grid" workbook file.
void WriteGrid(const std::string& path, const std::string& text);

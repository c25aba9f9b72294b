#pragma once
// Base of the row readers that read a file: the checked file name, the
// column names, the optional last column holding the source file's name, the
// rejected-rows file name and the once-per-run log of the source file.
#include <string>

#include "app/StringList.h"
#include "engine/DataReader.h"

// The name of the column that holds each file's name, when asked for.
inline constexpr const char* FileNameColumnName = "FileName";

class TFileReader : public TDataReader {
public:
  TFileReader() = default;

  std::string GetColumnName(int columnIndex) override;
  int SourceColumnNumber(int columnIndex) override;  // 0 for the file-name column
  std::string GetValue(int columnIndex) override;
  // GetValue without a string per cell (TFileReader's FilteredValue is GetValue).
  std::string_view FilteredValueView(int columnIndex, std::string& buffer) override;
  int GetColumnCount() override;
  std::string GetDesc() override;       // "From File: " + file name
  std::string GetBadFileName() override;
  // The text of a 0-based source column of the current row.
  virtual std::string GetCellText(int columnIndex) = 0;
  // The same as a view (see FilteredValueView); by default GetCellText into buffer.
  virtual std::string_view GetCellTextView(int columnIndex, std::string& buffer);

  // "Can not find file: " / "The file is empty: " + name; the name is kept
  // only when the file exists and is not empty.
  void SetFileName(const std::string& fileName);
  const std::string& GetFileName() const { return FFileName; }
  void SetFileNameColumn(bool flag) { FFileNameColumn = flag; }
  bool GetFileNameColumn() const { return FFileNameColumn; }
  void SetWithoutExtension(bool flag) { FWithoutExtension = flag; }
  bool GetWithoutExtension() const { return FWithoutExtension; }
  const TStringList& GetColumnNames() const { return *FColumnNames; }

  // Logs the file name and its size to "Global" once per run.
  void LogFileInfoOnce();

protected:
  bool FFileNameColumn = false;
  bool FWithoutExtension = false;
  std::string FFileName;
  // The names of the columns, held by the reader's source (a sheet's first
  // row can have millions of cells: it is not copied); none until opened.
  const TStringList* FColumnNames = &NoColumnNames();

  static const TStringList& NoColumnNames();
};

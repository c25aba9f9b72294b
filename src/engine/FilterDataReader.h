#pragma once
// A reader that wraps another one (not owned) and forwards to it; the column
// and row selectors derive from it.
#include "engine/DataReader.h"

class TFilterDataReader : public TDataReader {
public:
  explicit TFilterDataReader(TDataReader* inner);

  int GetRowIndex() override;
  std::string GetPositionText() override;
  int64_t GetPositionKey() override;  // the inner reader's: the row as its source has it
  std::string PositionTextOf(int64_t key) override;
  bool HasHeader() override;
  // "FilterDataReader class <name>\r\n " + the inner reader's Describe, so a
  // chain describes itself from the outside in.
  std::string Describe() override;
  void Open() override;
  void Close() override;
  void GotoIndex(int rowIndex) override;
  bool HasNext() override;
  void Next() override;
  std::string GetColumnName(int columnIndex) override;
  int SourceColumnNumber(int columnIndex) override;
  std::string GetValue(int columnIndex) override;
  std::string FilteredValue(int columnIndex) override;
  int GetRowCount() override;
  int GetColumnCount() override;
  std::string GetDesc() override;
  std::string GetBadFileName() override;
  std::vector<std::string> GetReadProblems() override;
  std::vector<TReadNote> GetReadNotes() override { return FInnerReader->GetReadNotes(); }
  std::vector<std::string> GetUnreadParts() override;
  TDateLayout GetValueDateLayout(int columnIndex) override;
  bool GetValueDateTime(int columnIndex, double& value) override;
  bool GetValueTime(int columnIndex, double& value, bool& duration) override;
  bool GetValueNumber(int columnIndex, double& value) override;
  int64_t CurrentPart() override;
  TValueKind GetValueKind(int columnIndex) override;
  TNumberShow GetValueNumberShow(int columnIndex) override;
  int64_t SourceRowNumber() override;
  bool ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                       const TColumnTextVisit& visit) override;
  bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) override;
  // OpenAll, OpenFirst and IsRowCountEstimated keep the base behaviour.

  // The innermost reader below any nested filter readers.
  TDataReader* GetSourceReader() const;

protected:
  TDataReader* FInnerReader;  // borrowed
};

// The reader itself when it is not a filter reader, else its innermost reader.
TDataReader* UnwrapFilterDataReader(TDataReader* reader);

#pragma once
// A window of rows of the inner reader: from a 1-based first row, at most a
// maximum count. The window keeps to its rows itself, also where the inner
// row count is unknown or an estimate and so cannot stop a reader.
#include "engine/FilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
public:
  TPartRowDataReader(TDataReader* inner, int firstRow, int maxRowCount);

  // min(inner row count - first row + 1, maximum), never below 0; -1 (unknown)
  // when the inner count is unknown and the maximum above 0.
  int GetRowCount() override;
  // The window is positioned anew (by GotoIndex or its first HasNext/Next).
  void Open() override;
  // Inner GotoIndex(first row + index - 1); EListError when that lies beyond
  // the 32-bit range.
  void GotoIndex(int rowIndex) override;
  // False once the window delivered its rows. Without a GotoIndex since Open,
  // the window first moves to its first row: by position when the inner count
  // is exact, else by reading past the rows before it.
  bool HasNext() override;
  void Next() override;
  // Inner row index - first row + 1, held to the 32-bit range.
  int GetRowIndex() override;
  bool IsRowCountEstimated() override;
  // The window's rows of the inner reader.
  bool ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                       const TColumnTextVisit& visit) override;
  // The inner reader's, where the window holds all its rows; else none.
  bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) override;

private:
  void EnsurePositioned();

  int FFirstRow;
  int FMaxRowCount;
  bool FPositioned = false;
  long long FRemaining = 0;  // rows the window may still deliver
};

#pragma once
// A window of rows of the inner reader: from a 1-based first row, at most a
// maximum count.
#include "engine/FilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
public:
  TPartRowDataReader(TDataReader* inner, int firstRow, int maxRowCount);

  // min(inner row count - first row + 1, maximum), never below 0.
  int GetRowCount() override;
  // Inner GotoIndex(first row + index - 1); EListError when that lies beyond
  // the 32-bit range.
  void GotoIndex(int rowIndex) override;
  // Inner row index - first row + 1, held to the 32-bit range.
  int GetRowIndex() override;
  bool IsRowCountEstimated() override;

private:
  int FFirstRow;
  int FMaxRowCount;
};

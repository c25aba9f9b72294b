#pragma once
// A window of rows of the inner reader: from a 1-based first row, at most a
// maximum count.
#include "engine/FilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
public:
  TPartRowDataReader(TDataReader* inner, int firstRow, int maxRowCount);

  // min(inner row count - first row + 1, maximum), never below 0.
  int GetRowCount() override;
  void GotoIndex(int rowIndex) override;  // inner GotoIndex(first row + index - 1)
  int GetRowIndex() override;             // inner row index - first row + 1
  bool IsRowCountEstimated() override;

  int GetFirstRow() const { return FFirstRow; }
  int GetMaxRowCount() const { return FMaxRowCount; }

private:
  int FFirstRow;
  int FMaxRowCount;
};

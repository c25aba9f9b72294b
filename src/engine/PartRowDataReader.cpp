#include "engine/PartRowDataReader.h"

#include <algorithm>

TPartRowDataReader::TPartRowDataReader(TDataReader* inner, int firstRow, int maxRowCount)
    : TFilterDataReader(inner), FFirstRow(firstRow), FMaxRowCount(maxRowCount) {}

int TPartRowDataReader::GetRowCount() {
  // 64-bit so that extreme settings cannot overflow.
  long long available = static_cast<long long>(FInnerReader->GetRowCount()) - FFirstRow + 1;
  long long count = std::min<long long>(available, FMaxRowCount);
  return static_cast<int>(std::max<long long>(count, 0));
}

void TPartRowDataReader::GotoIndex(int rowIndex) { FInnerReader->GotoIndex(FFirstRow + rowIndex - 1); }

int TPartRowDataReader::GetRowIndex() { return FInnerReader->GetRowIndex() - FFirstRow + 1; }

bool TPartRowDataReader::IsRowCountEstimated() { return FInnerReader->IsRowCountEstimated(); }

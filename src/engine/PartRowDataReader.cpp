#include "engine/PartRowDataReader.h"

#include <algorithm>
#include <limits>

#include "app/SysUtils.h"

namespace {
constexpr long long MinIndex = std::numeric_limits<int>::min();
constexpr long long MaxIndex = std::numeric_limits<int>::max();
}  // namespace

TPartRowDataReader::TPartRowDataReader(TDataReader* inner, int firstRow, int maxRowCount)
    : TFilterDataReader(inner), FFirstRow(firstRow), FMaxRowCount(maxRowCount) {}

int TPartRowDataReader::GetRowCount() {
  // 64-bit so that extreme settings cannot overflow.
  long long available = static_cast<long long>(FInnerReader->GetRowCount()) - FFirstRow + 1;
  long long count = std::min<long long>(available, FMaxRowCount);
  return static_cast<int>(std::max<long long>(count, 0));
}

void TPartRowDataReader::GotoIndex(int rowIndex) {
  // A first row from a session file may be anything: a position the inner
  // reader cannot even be given is an error, not a wrapped-around row.
  long long innerIndex = static_cast<long long>(FFirstRow) + rowIndex - 1;
  if (innerIndex < MinIndex || innerIndex > MaxIndex)
    throw EListError(Format("List index out of bounds (%lld)", innerIndex));
  FInnerReader->GotoIndex(static_cast<int>(innerIndex));
}

int TPartRowDataReader::GetRowIndex() {
  long long index = static_cast<long long>(FInnerReader->GetRowIndex()) - FFirstRow + 1;
  return static_cast<int>(std::clamp(index, MinIndex, MaxIndex));
}

bool TPartRowDataReader::IsRowCountEstimated() { return FInnerReader->IsRowCountEstimated(); }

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
  int innerCount = FInnerReader->GetRowCount();
  if (innerCount < 0) return FMaxRowCount > 0 ? -1 : 0;
  // 64-bit so that extreme settings cannot overflow.
  long long available = static_cast<long long>(innerCount) - FFirstRow + 1;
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
  FPositioned = true;
  FRemaining = static_cast<long long>(FMaxRowCount) - rowIndex;
}

void TPartRowDataReader::Open() {
  TFilterDataReader::Open();
  FPositioned = false;
}

void TPartRowDataReader::EnsurePositioned() {
  if (FPositioned) return;
  int innerCount = FInnerReader->GetRowCount();
  if (innerCount >= 0 && !FInnerReader->IsRowCountEstimated()) {
    if (GetRowCount() > 0) {
      GotoIndex(0);
    } else {
      FPositioned = true;  // the window lies past the last row
      FRemaining = 0;
    }
    return;
  }
  // Nothing tells where the first row lies: the rows before it are read.
  FPositioned = true;
  FRemaining = FMaxRowCount;
  for (long long skipped = 1; skipped < FFirstRow && FInnerReader->HasNext(); ++skipped) FInnerReader->Next();
}

bool TPartRowDataReader::HasNext() {
  EnsurePositioned();
  return FRemaining > 0 && FInnerReader->HasNext();
}

void TPartRowDataReader::Next() {
  EnsurePositioned();
  --FRemaining;  // a row that fails to read is still one of the window's rows
  FInnerReader->Next();
}

int TPartRowDataReader::GetRowIndex() {
  long long index = static_cast<long long>(FInnerReader->GetRowIndex()) - FFirstRow + 1;
  return static_cast<int>(std::clamp(index, MinIndex, MaxIndex));
}

bool TPartRowDataReader::IsRowCountEstimated() { return FInnerReader->IsRowCountEstimated(); }

bool TPartRowDataReader::ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                                         const TColumnTextVisit& visit) {
  const int64_t inWindow = std::max<int64_t>(int64_t{FMaxRowCount} - firstRow, 0);
  return FInnerReader->ScanColumnTexts(columns, int64_t{FFirstRow} - 1 + firstRow,
                                       maxRows < 0 ? inWindow : std::min(maxRows, inWindow), visit);
}

bool TPartRowDataReader::NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) {
  const int innerCount = FInnerReader->GetRowCount();
  if (FFirstRow != 1 || innerCount < 0 || FInnerReader->IsRowCountEstimated() || FMaxRowCount < innerCount)
    return false;
  return FInnerReader->NotedDecimalMarks(columns, marks);
}

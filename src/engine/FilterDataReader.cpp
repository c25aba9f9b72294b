/*
 * Forwards every reader call, unchanged, to a borrowed inner reader, so a filter reader that
 * overrides nothing reads exactly like its inner one. Subclasses override the calls whose columns
 * or rows they select, and the rest keep passing through. Filters can be stacked. Describe builds
 * the chain's text from the outside in, and GetSourceReader and UnwrapFilterDataReader walk past
 * every filter to the reader that actually reads the source.
 */
#include "engine/FilterDataReader.h"

// The pointer is stored unchecked, and every forwarding method dereferences it, so the inner
// reader must outlive this wrapper.
TFilterDataReader::TFilterDataReader(TDataReader* inner) : FInnerReader(inner) {}

int TFilterDataReader::GetRowIndex() { return FInnerReader->GetRowIndex(); }
std::string TFilterDataReader::GetPositionText() { return FInnerReader->GetPositionText(); }

// The key is the inner reader's own. PositionTextOf hands it back to that same reader, so a key
// and its text always come from one reader.
int64_t TFilterDataReader::GetPositionKey() { return FInnerReader->GetPositionKey(); }

std::string TFilterDataReader::PositionTextOf(int64_t key) { return FInnerReader->PositionTextOf(key); }
bool TFilterDataReader::HasHeader() { return FInnerReader->HasHeader(); }

std::string TFilterDataReader::Describe() {
  // For an inner Describe of "X", the result is "FilterDataReader class " + ClassName() + "\r\n
  // X". A second filter around this one puts its own line in front of all of that.
  return "FilterDataReader class " + ClassName() + "\r\n " + FInnerReader->Describe();
}

void TFilterDataReader::Open() { FInnerReader->Open(); }
void TFilterDataReader::Close() { FInnerReader->Close(); }
void TFilterDataReader::GotoIndex(int rowIndex) { FInnerReader->GotoIndex(rowIndex); }
bool TFilterDataReader::HasNext() { return FInnerReader->HasNext(); }
void TFilterDataReader::Next() { FInnerReader->Next(); }
std::string TFilterDataReader::GetColumnName(int columnIndex) { return FInnerReader->GetColumnName(columnIndex); }

int TFilterDataReader::SourceColumnNumber(int columnIndex) { return FInnerReader->SourceColumnNumber(columnIndex); }
std::string TFilterDataReader::GetValue(int columnIndex) { return FInnerReader->GetValue(columnIndex); }
std::string TFilterDataReader::FilteredValue(int columnIndex) { return FInnerReader->FilteredValue(columnIndex); }
int TFilterDataReader::GetRowCount() { return FInnerReader->GetRowCount(); }
int TFilterDataReader::GetColumnCount() { return FInnerReader->GetColumnCount(); }
std::string TFilterDataReader::GetDesc() { return FInnerReader->GetDesc(); }
std::string TFilterDataReader::GetBadFileName() { return FInnerReader->GetBadFileName(); }

std::vector<std::string> TFilterDataReader::GetReadProblems() { return FInnerReader->GetReadProblems(); }

std::vector<std::string> TFilterDataReader::GetUnreadParts() { return FInnerReader->GetUnreadParts(); }

TDateLayout TFilterDataReader::GetValueDateLayout(int columnIndex) {
  return FInnerReader->GetValueDateLayout(columnIndex);
}

bool TFilterDataReader::GetValueDateTime(int columnIndex, double& value) {
  return FInnerReader->GetValueDateTime(columnIndex, value);
}

bool TFilterDataReader::GetValueTime(int columnIndex, double& value, bool& duration) {
  return FInnerReader->GetValueTime(columnIndex, value, duration);
}

bool TFilterDataReader::GetValueNumber(int columnIndex, double& value) {
  return FInnerReader->GetValueNumber(columnIndex, value);
}

int64_t TFilterDataReader::CurrentPart() { return FInnerReader->CurrentPart(); }
TValueKind TFilterDataReader::GetValueKind(int columnIndex) { return FInnerReader->GetValueKind(columnIndex); }
TNumberShow TFilterDataReader::GetValueNumberShow(int columnIndex) {
  return FInnerReader->GetValueNumberShow(columnIndex);
}
int64_t TFilterDataReader::SourceRowNumber() { return FInnerReader->SourceRowNumber(); }

// The column indexes and row range go to the inner reader as given. A subclass that maps columns
// differently has to override this too.
bool TFilterDataReader::ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                                        const TColumnTextVisit& visit) {
  return FInnerReader->ScanColumnTexts(columns, firstRow, maxRows, visit);
}

// The marks come back in the order of the columns passed, exactly as the inner reader filled them.
bool TFilterDataReader::NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) {
  return FInnerReader->NotedDecimalMarks(columns, marks);
}

// The loop starts at the inner reader and steps inward while the reader is a filter. For filter A
// over filter B over reader C, it returns C, never a filter.
TDataReader* TFilterDataReader::GetSourceReader() const {
  TDataReader* reader = FInnerReader;
  while (auto* filter = dynamic_cast<TFilterDataReader*>(reader)) reader = filter->FInnerReader;
  return reader;
}

// dynamic_cast on a null pointer yields null, so null and non-filter readers are returned
// unchanged.
TDataReader* UnwrapFilterDataReader(TDataReader* reader) {
  if (auto* filter = dynamic_cast<TFilterDataReader*>(reader)) return filter->GetSourceReader();
  return reader;
}

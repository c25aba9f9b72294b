/*
 * Holds the reader base's defaults. Positions come from the row index, and every opening variant
 * calls Open. Filtered values are the raw ones. The typed-value queries answer false or Unknown,
 * and the scans answer false.
 */
#include "engine/DataReader.h"

#include <typeinfo>

#include "app/SysUtils.h"

int TDataReader::GetRowIndex() { return FRowIndex; }

std::string TDataReader::GetPositionText() { return " Row " + IntToStr(GetRowIndex()); }

int64_t TDataReader::GetPositionKey() { return GetRowIndex(); }

// The key is printed as it stands. With the defaults, a key of 3 reads "row 3", which matches
// GetPositionText's " Row 3" for the same row.
std::string TDataReader::PositionTextOf(int64_t key) { return "row " + IntToStr(key); }

// Column index 0 is column 1 as the user counts it.
int TDataReader::SourceColumnNumber(int columnIndex) { return columnIndex + 1; }

bool TDataReader::HasHeader() { return FHasHeader; }

std::string TDataReader::Describe() { return "DataReader class " + ClassName() + "\r\n Desc: " + GetDesc(); }

void TDataReader::OpenAll() { Open(); }

void TDataReader::OpenFirst(int /*rowCount*/) { Open(); }

std::string TDataReader::FilteredValue(int columnIndex) { return GetValue(columnIndex); }

// The view points into buffer, so it stays valid only while buffer is alive and unchanged.
std::string_view TDataReader::FilteredValueView(int columnIndex, std::string& buffer) {
  buffer = FilteredValue(columnIndex);
  return buffer;
}

bool TDataReader::IsRowCountEstimated() { return false; }

std::vector<std::string> TDataReader::GetReadProblems() { return {}; }

std::vector<TDataReader::TReadNote> TDataReader::GetReadNotes() { return {}; }

std::vector<std::string> TDataReader::GetUnreadParts() { return {}; }

TDateLayout TDataReader::GetValueDateLayout(int /*columnIndex*/) { return {}; }

bool TDataReader::GetValueDateTime(int /*columnIndex*/, double& /*value*/) { return false; }

bool TDataReader::GetValueTime(int /*columnIndex*/, double& /*value*/, bool& /*duration*/) { return false; }

bool TDataReader::GetValueNumber(int /*columnIndex*/, double& /*value*/) { return false; }

TValueKind TDataReader::GetValueKind(int /*columnIndex*/) { return TValueKind::Unknown; }

TNumberShow TDataReader::GetValueNumberShow(int /*columnIndex*/) { return TNumberShow::Unknown; }

// With the defaults, no header rows are added: the source row number is the plain row index.
int64_t TDataReader::SourceRowNumber() { return GetRowIndex(); }

bool TDataReader::ScanColumnTexts(const std::vector<int>& /*columns*/, int64_t /*firstRow*/, int64_t /*maxRows*/,
                                  const TColumnTextVisit& /*visit*/) {
  return false;
}

bool TDataReader::NotedDecimalMarks(const std::vector<int>& /*columns*/, std::vector<uint8_t>& /*marks*/) {
  return false;
}

// Returns the reader so that calls can be chained after it.
TDataReader* TDataReader::SetHasHeader(bool flag) {
  FHasHeader = flag;
  return this;
}

std::string TDataReader::ClassName() const { return ClassNameOf(typeid(*this)); }

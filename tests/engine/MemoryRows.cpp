/*
 * Implements the in-memory reader and writer. The reader walks its held rows with FNext (the row
 * Next delivers) and FCurrent (the row values are read from, -1 until Next), keeping the inherited
 * FRowIndex one past FCurrent. The writer fills FRow between BeginRow and Write, then appends it
 * to Rows.
 */
#include "MemoryRows.h"

#include "app/SysUtils.h"

TMemoryDataReader::TMemoryDataReader(TStringList columnNames, TSampleRows rows, std::string desc)
    : FColumnNames(std::move(columnNames)), FRows(std::move(rows)), FDesc(std::move(desc)) {}

void TMemoryDataReader::Open() {
  ++OpenCount;
  FOpen = true;
  FNext = 0;
  FCurrent = -1;
  FRowIndex = 0;
}

void TMemoryDataReader::Close() {
  ++CloseCount;
  FOpen = false;
}

void TMemoryDataReader::GotoIndex(int rowIndex) {
  Gotos.push_back(rowIndex);
  // The row count itself is allowed and positions after the last row: with 6 rows GotoIndex(6)
  // passes and GotoIndex(7) throws.
  if (rowIndex < 0 || rowIndex > static_cast<int>(FRows.size()))
    throw EListError(Format("Row index (%d) out of bounds", rowIndex));
  FNext = rowIndex;
  FCurrent = -1;
  FRowIndex = rowIndex;
}

bool TMemoryDataReader::HasNext() { return FOpen && FNext < static_cast<int>(FRows.size()); }

void TMemoryDataReader::Next() {
  if (FNext == FailNextAtRow) throw Exception(Format("Read failed at row %d", FNext));
  if (FNext >= static_cast<int>(FRows.size())) throw EListError("Read beyond the last row");
  // From FNext 2, row 2 becomes current and FRowIndex becomes 3.
  FCurrent = FNext++;
  FRowIndex = FNext;
}

std::string TMemoryDataReader::GetColumnName(int columnIndex) {
  ++ValueCalls;
  if (columnIndex < 0 || columnIndex >= FColumnNames.Count())
    throw EListError(Format("Column index (%d) out of bounds", columnIndex));
  return FColumnNames[columnIndex];
}

const TSampleRow& TMemoryDataReader::CurrentRow() const {
  if (FCurrent < 0) throw EListError("No current row");
  return FRows[static_cast<size_t>(FCurrent)];
}

std::string TMemoryDataReader::GetValue(int columnIndex) {
  ++ValueCalls;
  const TSampleRow& row = CurrentRow();
  if (columnIndex < 0 || columnIndex >= static_cast<int>(row.size()))
    throw EListError(Format("Column index (%d) out of bounds", columnIndex));
  return row[static_cast<size_t>(columnIndex)];
}

int TMemoryDataReader::GetRowCount() {
  // -2 marks no override, so a test can still report -1.
  return ReportedRowCount == -2 ? static_cast<int>(FRows.size()) : ReportedRowCount;
}

int TMemoryDataReader::GetColumnCount() { return FColumnNames.Count(); }

TDateLayout TMemoryDataReader::GetValueDateLayout(int columnIndex) {
  // An empty value gets the default layout; any other value gets the column's layout across all
  // held rows.
  return GetValue(columnIndex).empty() ? TDateLayout() : SampleDateLayout(FRows, columnIndex);
}

TMemoryDataWriter::TMemoryDataWriter(TStringList fieldNames, std::string desc)
    : FFieldNames(std::move(fieldNames)), FDesc(std::move(desc)) {}

void TMemoryDataWriter::BeginRow() {
  // Each row starts with empty texts, so unset fields are written empty.
  FRow.assign(static_cast<size_t>(FFieldNames.Count()), std::string());
  FInRow = true;
}

void TMemoryDataWriter::SetValue(int columnIndex, const std::string& value) {
  if (!FInRow) throw EListError("SetValue outside a row");
  if (columnIndex < 0 || columnIndex >= static_cast<int>(FRow.size()))
    throw EListError(Format("Field index (%d) out of bounds", columnIndex));
  FRow[static_cast<size_t>(columnIndex)] = value;
}

void TMemoryDataWriter::Write() {
  if (!FInRow) throw EListError("Write outside a row");
  // FInRow is cleared before OnWrite runs, so a row that OnWrite rejects by throwing is not
  // appended, and another Write throws until BeginRow.
  FInRow = false;
  if (OnWrite) OnWrite(FRow);
  Rows.push_back(FRow);
}

/*
 * Presents a chosen and reordered set of the inner reader's columns through a map from outer index
 * to inner index. Each per-column call translates its index with InnerColumn and forwards the
 * call. A column the inner reader lacks answers empty, 0, false or Unknown instead. The batch
 * calls (ScanColumnTexts, NotedDecimalMarks) pass down only the mapped columns and put the results
 * back at their outer positions.
 */
#include "engine/PartColumnDataReader.h"

#include "app/SysUtils.h"

TPartColumnDataReader::TPartColumnDataReader(TDataReader* inner, const TStringList& columnMap)
    : TFilterDataReader(inner) {
  // StrToInt throws on an entry that is not an integer, so construction fails. For example, the
  // map {"2","0","-1"} makes outer column 0 read inner column 2, outer column 1 read inner column
  // 0, and outer column 2 read nothing.
  FInnerColumns.reserve(static_cast<size_t>(columnMap.Count()));
  for (const std::string& entry : columnMap) FInnerColumns.push_back(StrToInt(entry));
}

int TPartColumnDataReader::InnerColumn(int columnIndex) const {
  // An outer index outside the map throws EListError naming that index, instead of reading past
  // the vector.
  if (columnIndex < 0 || columnIndex >= static_cast<int>(FInnerColumns.size()))
    throw EListError(Format("List index out of bounds (%d)", columnIndex));
  // Any negative entry means the inner reader has no such column.
  int inner = FInnerColumns[static_cast<size_t>(columnIndex)];
  // Folding every negative entry (for example -5) to -1 lets callers test only inner < 0.
  return inner < 0 ? -1 : inner;
}

std::vector<std::string> TPartColumnDataReader::GetReadProblems() {
  std::vector<std::string> problems = FInnerReader->GetReadProblems();
  // The inner reader's problems come first and the selection notes follow, so the log reads in
  // that order.
  problems.insert(problems.end(), FSelectionNotes.begin(), FSelectionNotes.end());
  return problems;
}

int TPartColumnDataReader::GetColumnCount() { return static_cast<int>(FInnerColumns.size()); }

std::string TPartColumnDataReader::GetColumnName(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? std::string() : FInnerReader->GetColumnName(inner);
}

int TPartColumnDataReader::SourceColumnNumber(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? 0 : FInnerReader->SourceColumnNumber(inner);
}

std::string TPartColumnDataReader::GetValue(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? std::string() : FInnerReader->GetValue(inner);
}

std::string TPartColumnDataReader::FilteredValue(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? std::string() : FInnerReader->FilteredValue(inner);
}

std::string_view TPartColumnDataReader::FilteredValueView(int columnIndex, std::string& buffer) {
  int inner = InnerColumn(columnIndex);
  // The buffer is cleared so a caller reading it gets no text left over from an earlier column.
  if (inner >= 0) return FInnerReader->FilteredValueView(inner, buffer);
  buffer.clear();
  return {};
}

TDateLayout TPartColumnDataReader::GetValueDateLayout(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? TDateLayout() : FInnerReader->GetValueDateLayout(inner);
}

bool TPartColumnDataReader::GetValueDateTime(int columnIndex, double& value) {
  int inner = InnerColumn(columnIndex);
  // Short-circuiting leaves value untouched for a lacking column; the caller must go by the false.
  return inner >= 0 && FInnerReader->GetValueDateTime(inner, value);
}

bool TPartColumnDataReader::GetValueTime(int columnIndex, double& value, bool& duration) {
  int inner = InnerColumn(columnIndex);
  return inner >= 0 && FInnerReader->GetValueTime(inner, value, duration);
}

bool TPartColumnDataReader::GetValueNumber(int columnIndex, double& value) {
  int inner = InnerColumn(columnIndex);
  return inner >= 0 && FInnerReader->GetValueNumber(inner, value);
}

void TPartColumnDataReader::InnerColumns(const std::vector<int>& columns, std::vector<int>& inner,
                                         std::vector<size_t>& outer) const {
  for (size_t k = 0; k < columns.size(); ++k) {
    // outer holds positions within columns, not column numbers. Take columns {4,1,3} where outer 1
    // maps to -1: inner gets the mappings of 4 and 3, and outer gets {0,2}.
    if (const int column = InnerColumn(columns[k]); column >= 0) {
      inner.push_back(column);
      outer.push_back(k);
    }
  }
}

bool TPartColumnDataReader::ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                                            const TColumnTextVisit& visit) {
  std::vector<int> inner;
  std::vector<size_t> outer;
  InnerColumns(columns, inner, outer);
  // When no requested column has an inner one, this returns true without asking the inner reader
  // and never calls visit. The lambda turns the inner reader's position k back into the caller's
  // position.
  return inner.empty() || FInnerReader->ScanColumnTexts(inner, firstRow, maxRows, [&](size_t k, std::string_view text) {
    return visit(outer[k], text);
  });
}

bool TPartColumnDataReader::NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) {
  std::vector<int> inner;
  std::vector<size_t> outer;
  InnerColumns(columns, inner, outer);
  std::vector<uint8_t> innerMarks;
  // If the inner reader fails, marks is left as it was.
  if (!inner.empty() && !FInnerReader->NotedDecimalMarks(inner, innerMarks)) return false;
  // A lacking column gets mark 0. In the example above, marks[0] and marks[2] take innerMarks[0]
  // and innerMarks[1], and marks[1] stays 0.
  marks.assign(columns.size(), 0);
  for (size_t k = 0; k < outer.size(); ++k) marks[outer[k]] = innerMarks[k];
  return true;
}

TValueKind TPartColumnDataReader::GetValueKind(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? TValueKind::Unknown : FInnerReader->GetValueKind(inner);
}

TNumberShow TPartColumnDataReader::GetValueNumberShow(int columnIndex) {
  int inner = InnerColumn(columnIndex);
  return inner < 0 ? TNumberShow::Unknown : FInnerReader->GetValueNumberShow(inner);
}

// Choosing columns leaves the rows alone, so the inner reader's answer stands.
bool TPartColumnDataReader::IsRowCountEstimated() { return FInnerReader->IsRowCountEstimated(); }

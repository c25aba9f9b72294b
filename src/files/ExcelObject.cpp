/*
 * Open resets every cache and has the subclass load the workbook and its sheet names. It then
 * records each sheet's row count and workbook position, and removes empty sheets from the name
 * list. After that, the current index and the name list cover only non-empty sheets, while the
 * maps still hold each sheet's workbook position. First rows are read lazily by name. Open must
 * run before any lookup.
 */
#include "files/ExcelObject.h"

#include "app/SysUtils.h"

namespace {
template <typename Map>
const typename Map::mapped_type& Lookup(const Map& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) throw EListError("Key not found: " + key);
  return it->second;
}
}  // namespace

void TExcelObject::Open(const std::string& fileName) {
  FRowCounts.clear();
  FSheetIndexes.clear();
  FFirstRows.clear();
  FSheetNames.Clear();
  FTotalRows = 0;
  FFileName = fileName;
  LoadWorkbook();
  LoadSheetNames();
  AfterLoadSheetNames();
  // These maps are filled before the empty sheets are removed. With sheets A, B (empty) and C, C
  // maps to index 2 although it sits at position 1 in FSheetNames.
  for (int i = 0; i < FSheetNames.Count(); ++i) FRowCounts[FSheetNames[i]] = GetSheetRowCount(i);
  for (int i = 0; i < FSheetNames.Count(); ++i) FSheetIndexes[FSheetNames[i]] = i;
  // Deleting from the back keeps the indexes still to be checked in place.
  for (int i = FSheetNames.Count() - 1; i >= 0; --i)
    if (IsEmptySheet(i)) FSheetNames.Delete(i);
  // The total counts only the sheets that were kept.
  for (const std::string& name : FSheetNames) FTotalRows += FRowCounts[name];
}

int TExcelObject::GetRowCountOf(const std::string& sheetName) const { return Lookup(FRowCounts, sheetName); }

const TStringList& TExcelObject::GetFirstRowOf(const std::string& sheetName) {
  if (auto it = FFirstRows.find(sheetName); it != FFirstRows.end()) return it->second;
  // The returned reference stays valid after later insertions, because std::map nodes do not move.
  return FFirstRows[sheetName] = GetSheetFirstRow(Lookup(FSheetIndexes, sheetName));
}

const TStringList& TExcelObject::PeekFirstRowOf(const std::string& sheetName, TStringList& scratch) {
  if (auto it = FFirstRows.find(sheetName); it != FFirstRows.end()) return it->second;
  // The result refers to the caller's scratch, so it lives only as long as that list and is not
  // cached.
  scratch = GetSheetFirstRow(Lookup(FSheetIndexes, sheetName));
  return scratch;
}

std::string TExcelObject::GetCurrentSheetName() const {
  // This index counts positions among the non-empty sheets, not workbook positions.
  if (FCurrentSheetIndex < 0 || FCurrentSheetIndex >= FSheetNames.Count())
    throw EListError(Format("List index out of bounds (%d)", FCurrentSheetIndex));
  return FSheetNames[FCurrentSheetIndex];
}

int TExcelObject::GetCurrentRowCount() const { return GetRowCountOf(GetCurrentSheetName()); }

const TStringList& TExcelObject::GetCurrentFirstRow() { return GetFirstRowOf(GetCurrentSheetName()); }

bool TExcelObject::GuessHeaderRow() {
  if (FSheetNames.Empty()) return false;
  for (const std::string& text : GetCurrentFirstRow()) {
    std::string upper = UpperCase(text);
    // The check runs on the uppercased text, so "id", "Names" and "Dated" all match.
    if (StartsStr("ID", upper) || StartsStr("NAME", upper) || StartsStr("DATE", upper)) return true;
  }
  // A sheet of texts only keeps to the rule above: its first data row could
  // pass for names.
  return FirstRowNamesValueColumns();
}

/*
 * Reads a workbook through the TWorkbookExcelObject facade as rows of cell texts, from one chosen
 * sheet or from every sheet in turn. Open closes the last workbook, reopens the file, resolves the
 * sheet name in OpenSheet, and SelectSheet counts each sheet's rows and header rows. For all
 * sheets, SheetGivesColumns decides which sheets join the walk, keeps a column order for a sheet
 * whose names differ only in order, and records why a sheet is left out. FRowIndex counts data
 * rows over the whole walk, and Next and GotoIndex move the facade's current sheet once its rows
 * are used up, with FSheetStart holding the rows of the sheets before it. The typed value getters
 * answer only for formats whose cells carry the file's number formats.
 */
#include "files/ExcelReader.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "app/ReadableText.h"
#include "files/FolderScanner.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/Workbook.h"

namespace fs = std::filesystem;

namespace {
// A sheet named in any letter case, of any script ("übersicht": "Übersicht").
int IndexOfText(const TStringList& list, const std::string& name) {
  // The exact pass comes first, so when two sheets differ only in letter case the one spelled as
  // asked wins.
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] == name) return i;
  const std::string folded = FoldCase(name);
  for (int i = 0; i < list.Count(); ++i)
    if (FoldCase(list[i]) == folded) return i;
  return -1;
}
}  // namespace

std::string TExcelReader::SheetOriginHint(const std::string& name) const {
  // Only a reader of a folder's file looks beside it; any other reader gets no hint.
  if (!FFolderMember) return {};
  // A text file's one sheet bears the file's name: a folder's session that
  // took its sheet from such a file names no sheet of the workbooks.
  std::error_code ec;
  // An error opening or stepping through the folder ends the loop, and the hint is then empty.
  for (fs::directory_iterator it(fs::path(FFileName).parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    // Only a file whose stem is the missing name and which has no named sheets of its own can
    // explain it.
    if (file.stem().string() != name || HasNamedSheets(file.string())) continue;
    const std::vector<TsSpreadFormatID> kinds = FormatsForFileName(faRead, file.string());
    if (std::find(kinds.begin(), kinds.end(), sfCSV) == kinds.end()) continue;
    return ": the sheet name came from " + file.filename().string() + ": choose the sheet or narrow the filter";
  }
  return {};
}

TExcelReader::TExcelReader() : FExcel(std::make_unique<TWorkbookExcelObject>()) {}

TExcelReader::~TExcelReader() = default;

// If Open throws, FColumnNames is left on the empty list rather than on rows the facade no longer
// holds.
void TExcelReader::OpenWorkbook(const std::string& fileName) {
  // The names lie in the facade's first rows, which opening replaces.
  FColumnNames = &NoColumnNames();
  FExcel->Open(fileName);
  int current = FExcel->GetCurrentSheetIndex();
  // The facade keeps its sheet index from an earlier workbook, which may have had more sheets.
  if (current >= 0 && current < FExcel->GetSheetNames().Count()) FColumnNames = &FExcel->GetCurrentFirstRow();
}

int TExcelReader::IndexOfSheet(const std::string& name) const {
  const int index = IndexOfText(FExcel->GetSheetNames(), name);
  // An empty name skips the search by file spelling and returns the result of the first search.
  if (index >= 0 || name.empty()) return index;
  // A name the sheet could not bear ("[Brackets]", a name of more than 255
  // characters) as the session took it from the file.
  const TsWorkbook& workbook = FExcel->GetWorkbook();
  TStringList written;
  for (int i = 0; i < workbook.SheetCount(); ++i) written.Add(workbook.WorksheetAt(i)->NameInFile());
  return IndexOfText(written, name);
}

bool TExcelReader::HasSheet(const std::string& name) {
  // Each call reopens the file, so the answer reflects the file as it is now.
  OpenWorkbook(FFileName);
  return IndexOfSheet(name) >= 0;
}

void TExcelReader::SelectFirstSheet() {
  OpenWorkbook(FFileName);
  // An empty workbook fails with a list-index error, as reading names[0] would.
  if (FExcel->GetSheetNames().Empty()) throw EListError("List index out of bounds (0)");
  FSheetName = FExcel->GetSheetNames()[0];
}

bool TExcelReader::IsSheetNamedAfterFile() {
  OpenWorkbook(FFileName);
  return FExcel->GetWorkbook().FormatID == sfCSV;
}

bool TExcelReader::ReadsDelimitedText() const { return FExcel->GetWorkbook().FormatID == sfCSV; }

void TExcelReader::OpenSheet(const std::string& name) {
  const TStringList& names = FExcel->GetSheetNames();
  if (names.Empty()) throw Exception("No sheet in " + FFileName);
  // "ALL" in any letter case; the walk starts on sheet 0.
  if (UpperCase(name) == "ALL") {
    FAllSheets = true;
    SelectSheet(0);
    return;
  }
  FAllSheets = false;
  int index = 0;
  // An empty name keeps index 0, the first sheet.
  if (!name.empty()) {
    index = IndexOfSheet(name);
    if (index < 0) {
      size_t dollar = name.find('$');
      // Only the first '$' is dropped: "Data$" is tried as "Data", and "Data" as "Data$".
      std::string other = dollar != std::string::npos ? std::string(name).erase(dollar, 1) : name + "$";
      index = IndexOfSheet(other);
    }
    if (index < 0) throw Exception("No Sheet \"" + ReadableText(name) + "\" in " + FFileName + SheetOriginHint(name));
  }
  SelectSheet(index);
}

void TExcelReader::SelectSheet(int index) {
  // FSheetIndex and FAllSheets must be set before ColumnNamesSheet below, which chooses its sheet
  // by them.
  FSheetIndex = index;
  FExcel->SetSheetIndex(index);
  FRowIndex = 0;
  FSheetStart = 0;
  FColumnCount = ColumnNamesSheet().Count();
  const TStringList& names = FExcel->GetSheetNames();
  const size_t sheets = static_cast<size_t>(names.Count());
  FSheetRows.assign(sheets, 0);
  // SheetGivesColumns writes its column order by sheet index, so the list is sized before the
  // loop; one sheet needs none.
  FSheetColumns.assign(FAllSheets ? sheets : 0, {});
  FUnreadSheets.clear();
  int firstSheet = -1;  // of all sheets: the one the columns are named by
  // With no sheet holding rows, firstSheet stays -1, but then no sheet passes the rows > 0 test,
  // so SheetGivesColumns never gets -1.
  if (FAllSheets)
    for (size_t k = 0; k < sheets && firstSheet < 0; ++k)
      if (FExcel->GetRowCountOf(names[static_cast<int>(k)]) > 0) firstSheet = static_cast<int>(k);
  // A sheet without rows has no header row either. The header rows of the
  // sheets up to each one, for the row walk of all sheets; a sheet left out
  // has none.
  FHeaderRowsTo.assign(sheets, 0);
  FTotalRows = 0;
  int headerRows = 0;
  for (size_t k = 0; k < sheets; ++k) {
    const int sheet = static_cast<int>(k);
    const int rows = FExcel->GetRowCountOf(names[sheet]);
    // For all sheets a sheet counts when it has rows and matches the columns; for one sheet only
    // the chosen index counts.
    if (FAllSheets ? rows > 0 && SheetGivesColumns(sheet, firstSheet) : sheet == index) {
      FSheetRows[k] = rows;
      FTotalRows += rows;
      if (FHasHeader && rows > 0) ++headerRows;
    }
    // Cumulative: sheets of 5, 0 and 3 rows with a header give 1, 1, 2, a total of 8 rows and 6
    // data rows.
    FHeaderRowsTo[k] = headerRows;
  }
  FDataRowCount = FTotalRows - headerRows;
  FHeaderRows = headerRows;
}

bool TExcelReader::SheetGivesColumns(int k, int firstSheet) {
  if (k == firstSheet) return true;
  const TStringList& names = FExcel->GetSheetNames();
  const TStringList& first = FExcel->GetFirstRowOf(names[firstSheet]);
  // The columns' sheet keeps its first row; another's is only compared.
  TStringList ownRow;
  // The other sheet's row goes into a local buffer so the columns' sheet keeps the first row the
  // facade holds for it.
  const TStringList& own = FExcel->PeekFirstRowOf(names[k], ownRow);
  if (own.Count() == first.Count()) {
    // Without a header the first row holds data: the columns are the same
    // by their number.
    if (!FHasHeader) return true;
    std::vector<std::string> firstNames, ownNames;
    for (const std::string& name : first) firstNames.push_back(FoldName(name));
    for (const std::string& name : own) ownNames.push_back(FoldName(name));
    if (ownNames == firstNames) return true;
    // The same names in another order: each column is read by its name,
    // when the names tell the columns apart.
    std::unordered_map<std::string, int> at;
    bool apart = true;
    // A repeated folded name in this sheet stops the matching, and the sheet is left out.
    for (size_t c = 0; c < ownNames.size() && apart; ++c) apart = at.emplace(ownNames[c], static_cast<int>(c)).second;
    std::vector<int> columns;
    // Example: first a,b,c and own c,a,b give at {c:0,a:1,b:2} and columns 1,2,0; erasing each
    // match keeps a name from being taken twice.
    for (size_t c = 0; c < firstNames.size() && apart; ++c) {
      auto found = at.find(firstNames[c]);
      apart = found != at.end();
      if (apart) {
        columns.push_back(found->second);
        at.erase(found);  // each once
      }
    }
    if (apart) {
      // Stored 0-based; SheetColumnOf adds 1 when reading.
      FSheetColumns[static_cast<size_t>(k)] = std::move(columns);
      return true;
    }
  }
  // At most 20 names are shown of each row; ShortList is given the full count.
  constexpr size_t NamedColumns = 20;
  auto listed = [](const TStringList& row) {
    std::vector<std::string> cut;
    for (size_t c = 0; c < static_cast<size_t>(row.Count()) && c < NamedColumns; ++c)
      cut.push_back(ReadableText(row[static_cast<int>(c)]));
    return ShortList(cut, NamedColumns, static_cast<size_t>(row.Count()));
  };
  const std::string columns =
      FHasHeader ? Format("its columns (%s) are not those of the first sheet, \"%s\" (%s)", listed(own),
                          ReadableText(names[firstSheet]), listed(first))
                 : Format("it has %d columns, the first sheet, \"%s\", has %d", own.Count(),
                          ReadableText(names[firstSheet]), first.Count());
  FUnreadSheets.push_back(Format("Sheet \"%s\" of %s was not loaded: %s. With Sheet=ALL every sheet gives the first "
                                 "sheet's columns.",
                                 ReadableText(names[k]), FFileName, columns));
  return false;
}

// A copy, so the caller cannot change the reasons kept.
std::vector<std::string> TExcelReader::GetUnreadParts() { return FUnreadSheets; }

int TExcelReader::WalkedRows() const {
  const size_t sheet = static_cast<size_t>(FExcel->GetCurrentSheetIndex());
  // Sheets left out hold 0, so the walk passes over them.
  return sheet < FSheetRows.size() ? FSheetRows[sheet] : 0;
}

const TStringList& TExcelReader::ColumnNamesSheet() const {
  const TStringList& names = FExcel->GetSheetNames();
  // The same choice as firstSheet in SelectSheet; with no rows anywhere, sheet 0's first row is
  // used.
  if (!FAllSheets) return FExcel->GetFirstRowOf(names[FSheetIndex]);
  // All sheets take the columns of the first that has any.
  for (const std::string& name : names)
    if (FExcel->GetRowCountOf(name) > 0) return FExcel->GetFirstRowOf(name);
  return FExcel->GetFirstRowOf(names[0]);
}

// Close first, then the sheet is chosen before the column names are taken, because SelectSheet
// sets the index they come from.
void TExcelReader::Open() {
  Close();
  LogFileInfoOnce();
  OpenWorkbook(FFileName);
  OpenSheet(FSheetName);
  FColumnNames = &ColumnNamesSheet();
  // The name becomes the workbook's spelling: "data" becomes "Data", "" becomes the first sheet's
  // name, and "ALL" becomes sheet 0's name.
  FSheetName = FExcel->GetSheetNames()[FSheetIndex];
  FExcel->AfterOpenSheet();
}

void TExcelReader::Close() { FExcel->CloseWorkbook(); }

// Asked for every cell (through the current sheet row): one sheet's count is kept apart.
int TExcelReader::HeaderRowsPassed() const {
  // One sheet has 0 or 1 header rows; for all sheets the count runs through the current sheet.
  if (!FAllSheets) return FHeaderRows;
  const size_t index = static_cast<size_t>(FExcel->GetCurrentSheetIndex());
  return index < FHeaderRowsTo.size() ? FHeaderRowsTo[index] : 0;
}

// ConsumedRows is header rows plus data rows read: with a header, the first Next gives 1 + 1, row
// 2 as the sheet numbers it.
int TExcelReader::CurrentSheetRow() const { return FAllSheets ? ConsumedRows() - FSheetStart : ConsumedRows(); }

void TExcelReader::GotoIndex(int rowIndex) {
  // Any index at or past the data row count throws.
  if (rowIndex >= FDataRowCount)
    throw Exception(Format("Index out range. Index: %d, Total: %d", rowIndex, FDataRowCount));
  FRowIndex = rowIndex;
  if (!FAllSheets) return;
  // The walk starts again from sheet 0, and ConsumedRows is worked out again on each step because
  // header rows depend on the current sheet.
  FExcel->SetSheetIndex(0);
  FSheetStart = 0;
  const int lastSheet = FExcel->GetSheetNames().Count() - 1;
  // Strict < leaves the cursor on a sheet whose rows are just used up; the next Next passes it
  // with its own <= test, so the state equals rowIndex calls of Next.
  while (FExcel->GetCurrentSheetIndex() < lastSheet && WalkedRows() < ConsumedRows() - FSheetStart) {
    FSheetStart += WalkedRows();
    FExcel->NextSheet();
  }
}

// Every sheet's rows are delivered, whatever the width of its first row: the
// columns a narrower sheet lacks read as empty texts.
bool TExcelReader::HasNext() { return FRowIndex < FDataRowCount; }

void TExcelReader::Next() {
  if (FAllSheets) {
    const int lastSheet = FExcel->GetSheetNames().Count() - 1;
    // Example: sheets A and B of 3 rows with a header; at FRowIndex 2 on A the consumed rows are 1
    // + 2 = 3, 3 <= 3 moves to B, and after the increment the row is 2 + 3 - 3 = 2.
    while (FExcel->GetCurrentSheetIndex() < lastSheet && WalkedRows() <= ConsumedRows() - FSheetStart) {
      FSheetStart += WalkedRows();
      FExcel->NextSheet();
    }
  }
  ++FRowIndex;
}

int TExcelReader::GetRowCount() { return FDataRowCount; }

std::string TExcelReader::GetDesc() { return "From File: " + FFileName + " Sheet " + ReadableText(FSheetName); }

// Each line of the facade's log gets the file name in front.
std::vector<std::string> TExcelReader::GetReadProblems() {
  std::vector<std::string> lines;
  for (const std::string& line : FExcel->GetReadProblems()) lines.push_back(FFileName + ": " + line);
  return lines;
}

std::vector<TDataReader::TReadNote> TExcelReader::GetReadNotes() {
  std::vector<TReadNote> notes;
  const int count = FExcel->GetSheetNames().Count();
  for (int i = 0; i < count; ++i) {
    // A single-sheet read reports only its own sheet.
    if (!FAllSheets && i != FSheetIndex) continue;
    bool warning = false;
    const std::string note = FExcel->SheetCalculationNote(i, warning);
    if (!note.empty()) notes.push_back({FFileName + ": " + note, warning});
  }
  return notes;
}

std::string TExcelReader::GetPositionText() {
  std::string name = FExcel->GetCurrentSheetName();
  size_t dollar = name.find('$');
  // Only the first '$' is removed from the shown name.
  if (dollar != std::string::npos) name.erase(dollar, 1);
  return " Sheet " + ReadableText(name) + " Row " + IntToStr(CurrentSheetRow());
}

int64_t TExcelReader::GetPositionKey() {
  // The sheet goes in the high 32 bits, and the row is cast to uint32_t so it cannot sign-extend
  // over them: sheet 2, row 7 gives 8589934599.
  return (static_cast<int64_t>(FExcel->GetCurrentSheetIndex()) << 32) | static_cast<uint32_t>(CurrentSheetRow());
}

std::string TExcelReader::PositionTextOf(int64_t key) {
  const int sheet = static_cast<int>(key >> 32);
  const TStringList& names = FExcel->GetSheetNames();
  // A key whose sheet is out of range shows an empty sheet name.
  std::string name = sheet >= 0 && sheet < names.Count() ? names[sheet] : std::string();
  size_t dollar = name.find('$');
  if (dollar != std::string::npos) name.erase(dollar, 1);
  return "row " + IntToStr(static_cast<int64_t>(static_cast<uint32_t>(key))) + " of sheet " + ReadableText(name) +
         " in " + FFileName;
}

std::string TExcelReader::GetCellText(int columnIndex) {
  return FExcel->GetCellString(CurrentSheetRow(), SheetColumn(columnIndex));
}

namespace {
// Workbooks whose cells carry the number formats of their file; the cells of
// delimited text, HTML and wiki tables are texts the reading typed.
bool CellsHaveFileFormats(int formatID) {
  // Only these formats return true; every other format ID returns false.
  switch (formatID) {
    case sfExcel2: case sfExcel5: case sfExcel8: case sfExcelXML: case sfOOXML: case sfOpenDocument:
      return true;
    default:
      return false;
  }
}
}  // namespace

TDateLayout TExcelReader::GetValueDateLayout(int columnIndex) {
  if (!CellsHaveFileFormats(FExcel->GetWorkbook().FormatID)) return {};
  return FExcel->CellDateLayout(CurrentSheetRow(), SheetColumn(columnIndex));
}

bool TExcelReader::GetValueDateTime(int columnIndex, double& value) {
  // The index just past the named columns is the file-name column, which holds no cell value.
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return false;
  return CellsHaveFileFormats(FExcel->GetWorkbook().FormatID) &&
         FExcel->CellDateTime(CurrentSheetRow(), SheetColumn(columnIndex), value);
}

bool TExcelReader::GetValueTime(int columnIndex, double& value, bool& duration) {
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return false;
  return CellsHaveFileFormats(FExcel->GetWorkbook().FormatID) &&
         FExcel->CellTime(CurrentSheetRow(), SheetColumn(columnIndex), value, duration);
}

bool TExcelReader::GetValueNumber(int columnIndex, double& value) {
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return false;
  return CellsHaveFileFormats(FExcel->GetWorkbook().FormatID) &&
         FExcel->CellNumber(CurrentSheetRow(), SheetColumn(columnIndex), value);
}

TValueKind TExcelReader::GetValueKind(int columnIndex) {
  // For text workbooks this returns Unknown before the file-name column is checked.
  if (!CellsHaveFileFormats(FExcel->GetWorkbook().FormatID)) return TValueKind::Unknown;
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return TValueKind::Text;
  return FExcel->CellValueKind(CurrentSheetRow(), SheetColumn(columnIndex));
}

TNumberShow TExcelReader::GetValueNumberShow(int columnIndex) {
  if (!CellsHaveFileFormats(FExcel->GetWorkbook().FormatID)) return TNumberShow::Unknown;
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return TNumberShow::Unknown;
  return FExcel->CellNumberShow(CurrentSheetRow(), SheetColumn(columnIndex));
}

bool TExcelReader::ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                                   const TColumnTextVisit& visit) {
  // There is nothing to scan, and this is reported as true, like a full scan.
  if (firstRow < 0 || firstRow >= FDataRowCount || maxRows == 0) return true;
  // The row loop's place is taken up again afterwards.
  struct TPlace {
    TExcelReader& Reader;
    int RowIndex, SheetStart, Sheet;
    // Runs on every way out of the scan, a throw from visit or GotoIndex included, so the caller's
    // row loop finds its place unchanged.
    ~TPlace() {
      Reader.FRowIndex = RowIndex;
      Reader.FSheetStart = SheetStart;
      if (Reader.FExcel->GetCurrentSheetIndex() != Sheet) Reader.FExcel->SetSheetIndex(Sheet);
    }
  } place{*this, FRowIndex, FSheetStart, FExcel->GetCurrentSheetIndex()};
  const bool heldValues = CellsHaveFileFormats(FExcel->GetWorkbook().FormatID);
  std::string buffer;
  // GotoIndex followed by one Next puts the cursor on data row firstRow, counted from 0.
  GotoIndex(static_cast<int>(firstRow));
  // A negative maxRows scans to the last row.
  for (int64_t rows = 0; HasNext() && (maxRows < 0 || rows < maxRows); ++rows) {
    Next();
    const int row = CurrentSheetRow();
    for (size_t k = 0; k < columns.size(); ++k) {
      if (FFileNameColumn && columns[k] == FColumnNames->Count()) continue;
      const int column = SheetColumn(columns[k]);
      if (heldValues && FExcel->CellValueKind(row, column) != TValueKind::Text) continue;
      // The visitor returns false to stop the scan early.
      if (!visit(k, FExcel->CellTextView(row, column, buffer))) return true;
    }
  }
  return true;
}

bool TExcelReader::NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) {
  // Marks are OR'ed over every sheet read, so a column's marks are those of all its sheets
  // together.
  marks.assign(columns.size(), 0);
  const TsWorkbook& workbook = FExcel->GetWorkbook();
  for (size_t sheet = 0; sheet < FSheetRows.size(); ++sheet) {
    if (FSheetRows[sheet] == 0) continue;  // not read
    const TsColumnMarks& noted = workbook.WorksheetAt(static_cast<int>(sheet))->ColumnMarks();
    // If any sheet read lacks complete marks, this returns false and marks may be partly filled.
    if (!noted.Complete()) return false;
    for (size_t k = 0; k < columns.size(); ++k) {
      // The file's name is no text of the sheet: it is looked at as it comes.
      if (FFileNameColumn && columns[k] == FColumnNames->Count()) {
        marks[k] = dmUnplain;
        continue;
      }
      // Each sheet's own column order is used, and its 1-based column becomes the 0-based column
      // of the marks.
      const auto column = static_cast<uint32_t>(SheetColumnOf(sheet, columns[k]) - 1);
      // The first row counts only when it is data, that is, without a header.
      marks[k] |= noted.OfOtherRows(column) | (FHasHeader ? 0 : noted.OfFirstRow(column));
    }
  }
  return true;
}

std::string_view TExcelReader::GetCellTextView(int columnIndex, std::string& buffer) {
  return FExcel->CellTextView(CurrentSheetRow(), SheetColumn(columnIndex), buffer);
}

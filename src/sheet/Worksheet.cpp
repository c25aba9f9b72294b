/*
 * Implements the worksheet model: cells live in FCells, and row and column records in FRows and
 * FCols, which give new cells their format and give rows and columns their sizes. Comments,
 * hyperlinks and merged ranges are kept in their own stores keyed by row and column, and a cell's
 * flags mark which of them it has. Four cached bounds of the used area start at -1, are recounted
 * from the stores when unknown and are widened as cells and records are added. Each change ends in
 * a Notify call, which stays silent while the workbook reads and when notifications are off.
 */
#include "sheet/Worksheet.h"

#include <algorithm>

#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"

namespace {

// Value 0 to 15 of one hexadecimal digit, or -1 so that callers can reject a non-digit before
// combining two of them.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "file:///home/a%20b.xlsx" to "/home/a b.xlsx" (file names are POSIX paths).
std::string FileUriToFileName(std::string_view uri) {
  std::string_view rest = uri.substr(5);  // after "file:"
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);  // drop the host
  }
  std::string name;
  name.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // A '%' counts as an escape only when two hex digits follow it; otherwise the '%' is copied as
    // it is, so "100%" stays "100%".
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      // Skips the two digits; the loop's own ++i then moves past the escape.
      i += 2;
    } else {
      name += rest[i];
    }
  }
  return name;
}

}  // namespace

// The "file:" test is made on the whole target, so a file link's bookmark is split off first and
// then put back after "#".
std::string HyperlinkTargetToText(std::string_view target) {
  std::string location, bookmark;
  SplitHyperlinkTarget(target, location, bookmark);
  if (StartsText("file:", target)) {
    std::string name = FileUriToFileName(location);
    if (!bookmark.empty()) name += "#" + bookmark;
    return name;
  }
  return location.empty() ? bookmark : location;
}

// The default sizes are kept in millimetres, converted from 72 pt and 15 pt. Without a workbook
// the cell store gets no shared text table.
TsWorksheet::TsWorksheet(TsWorkbook* workbook)
    : FWorkbook(workbook),
      FCells(this, workbook ? &workbook->SharedStrings() : nullptr),
      FDefaultColWidth(static_cast<float>(PtsToMM(72))),
      FDefaultRowHeight(static_cast<float>(PtsToMM(15))),
      FPageLayout(std::make_unique<TsPageLayout>(this)) {}

TsWorksheet::~TsWorksheet() = default;

// A sheet without a workbook never counts as reading, and its notifications are always active.
bool TsWorksheet::Reading() const { return FWorkbook && FWorkbook->Reading(); }
bool TsWorksheet::NotificationsActive() const { return !FWorkbook || FWorkbook->NotificationsActive(); }

// --- cells ---

TCell* TsWorksheet::ObtainCell(uint32_t row, uint32_t col) {
  // Makes a cell only when none is stored, which keeps the precondition of CreateCell.
  if (TCell* cell = LookupCell(row, col)) return cell;
  return CreateCell(row, col);
}

TCell* TsWorksheet::CreateCell(uint32_t row, uint32_t col) {
  TCell* cell = FCells.AddCell(row, col);
  // A row record with format 0 does not block the column record, so a column format shows through
  // a row that only sets a height.
  const TRow* r = RowRecordOfNewCell(row);
  if (r && r->FormatIndex != 0) {
    cell->FormatIndex = r->FormatIndex;
  } else if (const TCol* c = ColRecordOfNewCell(col)) {
    cell->FormatIndex = c->FormatIndex;
  }
  // The stores already hold the new cell here, so a recount inside GrowCaches includes it.
  GrowCaches(row, col);
  return cell;
}

const TCol* TsWorksheet::LearnColRecord(uint32_t col) {
  // The columns of a row come again on every row; a wide sheet's far
  // columns are looked up each time.
  constexpr uint32_t KnownColumns = 1024;
  // Only the first 1024 columns are cached; a cell in column 5000 always looks its column record
  // up again.
  if (col >= KnownColumns) return LookupCol(col);
  // Growing to col + 1 leaves the new lower entries unknown (Known false), so they are learned
  // when first asked for.
  if (col >= FKnownCols.size()) FKnownCols.resize(col + 1);
  TKnownCol& known = FKnownCols[col];
  // The stored pointer is only good until the column records change, which is why ObtainCol and
  // RemoveColRecord clear this cache.
  known.Record = LookupCol(col);
  known.Known = true;
  return known.Record;
}

// A cache at -1 is recounted from the stores; otherwise it is only widened. With a first cell at
// (5, 3) on an empty sheet, FFirstRowIndex goes from -1 to 5 by recount.
void TsWorksheet::GrowCaches(uint32_t row, uint32_t col) {
  if (FFirstRowIndex < 0) MinRowIndex(true); else FFirstRowIndex = std::min<int64_t>(FFirstRowIndex, row);
  if (FFirstColIndex < 0) MinColumnIndex(true); else FFirstColIndex = std::min<int64_t>(FFirstColIndex, col);
  if (FLastRowIndex < 0) MaxRowIndex(true); else FLastRowIndex = std::max<int64_t>(FLastRowIndex, row);
  if (FLastColIndex < 0) MaxColumnIndex(true); else FLastColIndex = std::max<int64_t>(FLastColIndex, col);
}

TCell* TsWorksheet::NextCellInRow(uint32_t row, uint32_t col) const {
  // The start is widened to 64 bits so that col + 1 cannot wrap past the largest column.
  auto e = FCells.RowEnumerator(row, int64_t{col} + 1, MaxRowColIndex);
  return e.MoveNext() ? e.Current() : nullptr;
}

TCell* TsWorksheet::NextCellInColumn(uint32_t row, uint32_t col) const {
  auto e = FCells.RangeEnumerator(int64_t{row} + 1, col, MaxRowColIndex, col);
  return e.MoveNext() ? e.Current() : nullptr;
}

void TsWorksheet::StoreCellText(TCell& cell, std::string_view text) {
  // Needs a workbook, whose shared text table receives the text; the cell then refers to it.
  StoreCellTextRef(cell, FWorkbook->SharedStrings().Add(text));
}

void TsWorksheet::RefuseCellText(uint32_t row, uint32_t col) const {
  throw ESpreadsheetReadLimitError(
      Format("The cells of sheet \"%s\" hold more than %d bytes of text, the read limit, once cell %s is read.",
             Name(), FCellTextLimit, FormatCellAddress(row, col, rfAllRel)));
}

void TsWorksheet::HoldCellCopyAt(uint32_t row, uint32_t col, uint64_t bytes) {
  // The sheet is counted first, so a refusal by the sheet's own limit leaves the workbook's count
  // untouched.
  HoldCellTextAt(row, col, bytes);
  FWorkbook->HoldCopiedText(*this, row, col, bytes);
}

int64_t TsWorksheet::MaxRowIndex(bool recount) {
  // An empty sheet caches 0, which counts as known, so later calls do not scan again.
  if (!recount && FLastRowIndex >= 0) return FLastRowIndex;
  const TCell* last = FCells.LastCell();
  int64_t v = last ? last->Row : 0;
  if (const TRow* r = FRows.Last()) v = std::max<int64_t>(v, r->Row);
  return FLastRowIndex = v;
}

int64_t TsWorksheet::MaxCellColumnIndex() const {
  // The last record of each row holds the row's largest column.
  const auto& s = FCells.StoreView();
  int64_t v = 0;
  // One entry per stored row is read, not every cell.
  for (ptrdiff_t r = 0; r < s.RowEntryCount(); ++r) v = std::max<int64_t>(v, s.At(r, s.RowCount(r) - 1).Col);
  return v;
}

int64_t TsWorksheet::MaxColumnIndex(bool recount) {
  if (!recount && FLastColIndex >= 0) return FLastColIndex;
  int64_t v = MaxCellColumnIndex();
  if (const TCol* c = FCols.Last()) v = std::max<int64_t>(v, c->Col);
  return FLastColIndex = v;
}

int64_t TsWorksheet::MinRowIndex(bool recount) {
  if (!recount && FFirstRowIndex >= 0) return FFirstRowIndex;
  const TCell* first = FCells.FirstCell();
  // -1 marks "no cells", so that a row record alone can set the minimum.
  int64_t v = first ? int64_t{first->Row} : -1;
  // With cells starting at row 4 and a row record at row 2, the result is 2.
  if (const TRow* r = FRows.First()) v = v < 0 ? int64_t{r->Row} : std::min<int64_t>(v, r->Row);
  return FFirstRowIndex = v;
}

int64_t TsWorksheet::MinColumnIndex(bool recount) {
  if (!recount && FFirstColIndex >= 0) return FFirstColIndex;
  const auto& s = FCells.StoreView();
  int64_t v = -1;
  for (ptrdiff_t r = 0; r < s.RowEntryCount(); ++r) {
    // The first record of each row holds the row's smallest column, as the last holds its largest.
    const int64_t c = s.At(r, 0).Col;
    if (v < 0 || c < v) v = c;
  }
  if (const TCol* c = FCols.First()) v = v < 0 ? int64_t{c->Col} : std::min<int64_t>(v, c->Col);
  return FFirstColIndex = v;
}

// Recounts all four bounds after changes that the incremental widening cannot follow.
void TsWorksheet::RefreshIndexCaches() {
  MinColumnIndex(true);
  MinRowIndex(true);
  MaxColumnIndex(true);
  MaxRowIndex(true);
}

// Resolves the format when it is read: the cell's own, then a row record's non-zero one, then the
// column record's, which may itself be 0.
int TsWorksheet::GetEffectiveFormatIndex(const TCell* cell) const {
  if (!cell) return 0;
  if (cell->FormatIndex != 0) return cell->FormatIndex;
  if (const TRow* r = LookupRow(cell->Row); r && r->FormatIndex != 0) return r->FormatIndex;
  if (const TCol* c = LookupCol(cell->Col)) return c->FormatIndex;
  return 0;
}

TsCellFormat TsWorksheet::CellFormatOf(const TCell* cell) const {
  // Uses only the cell's own index, not the row or column fallback of GetEffectiveFormatIndex.
  return FWorkbook->CellFormatAt(cell ? cell->FormatIndex : 0);
}

const TsFont* TsWorksheet::CellFontOf(const TCell* cell) const {
  if (cell) {
    const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
    // Falls back to the workbook's default font when the format's font index finds no font.
    if (const TsFont* f = FWorkbook->FontAt(fmt->FontIndex)) return f;
  }
  return FWorkbook->DefaultFontObject();
}

// --- row and column records ---

TRow* TsWorksheet::ObtainRow(uint32_t row) {
  // Clears the cached row lookup, since the record it points at may be new or may have moved.
  FKnownRow = -1;
  const bool isNew = !FRows.Find(row);
  TRow& r = FRows.Obtain(row);
  if (isNew) {
    // Bounds caches at -1 are left alone; they are recounted when next asked for.
    if (FFirstRowIndex >= 0) FFirstRowIndex = std::min<int64_t>(FFirstRowIndex, row);
    if (FLastRowIndex >= 0) FLastRowIndex = std::max<int64_t>(FLastRowIndex, row);
  }
  return &r;
}

TCol* TsWorksheet::ObtainCol(uint32_t col) {
  FKnownCols.clear();
  const bool isNew = !FCols.Find(col);
  TCol& c = FCols.Obtain(col);
  if (isNew) {
    if (FFirstColIndex >= 0) FFirstColIndex = std::min<int64_t>(FFirstColIndex, col);
    if (FLastColIndex >= 0) FLastColIndex = std::max<int64_t>(FLastColIndex, col);
  }
  return &c;
}

void TsWorksheet::RemoveRowRecord(uint32_t row) {
  FKnownRow = -1;
  // Notifies only when a record was really there to remove.
  if (FRows.Remove(row)) NotifyRowChanged(row);
}

void TsWorksheet::RemoveColRecord(uint32_t col) {
  FKnownCols.clear();
  if (FCols.Remove(col)) NotifyColChanged(col);
}

void TsWorksheet::SetRowRecord(uint32_t row, const TRow& data) {
  // Copies every field but the index, so the record stays at row.
  TRow* r = ObtainRow(row);
  r->Height = data.Height;
  r->RowHeightType = data.RowHeightType;
  r->FormatIndex = data.FormatIndex;
  r->Options = data.Options;
  NotifyRowChanged(row);
}

void TsWorksheet::SetColRecord(uint32_t col, const TCol& data) {
  TCol* c = ObtainCol(col);
  c->Width = data.Width;
  c->ColWidthType = data.ColWidthType;
  c->FormatIndex = data.FormatIndex;
  c->Options = data.Options;
  NotifyColChanged(col);
}

void TsWorksheet::SetRowHeight(int64_t row, float height, TsSizeUnits units, TsRowHeightType heightType) {
  // Negative and out-of-range indexes are ignored, as is a hidden row, which keeps its height.
  if (row < 0 || row > MaxRowColIndex) return;
  const auto index = static_cast<uint32_t>(row);
  if (const TRow* old = LookupRow(index); old && old->Options.Contains(crfHidden)) return;
  TRow* r = ObtainRow(index);
  // Record heights are kept in the workbook's units, whereas the defaults are kept in millimetres.
  r->Height = static_cast<float>(FWorkbook->ConvertSizeUnits(height, units, FWorkbook->Units()));
  r->RowHeightType = heightType;
  NotifyRowChanged(index);
}

void TsWorksheet::SetColWidth(int64_t col, float width, TsSizeUnits units, TsColWidthType widthType) {
  if (col < 0 || col > MaxRowColIndex) return;
  const auto index = static_cast<uint32_t>(col);
  if (const TCol* old = LookupCol(index); old && old->Options.Contains(crfHidden)) return;
  TCol* c = ObtainCol(index);
  c->Width = static_cast<float>(FWorkbook->ConvertSizeUnits(width, units, FWorkbook->Units()));
  c->ColWidthType = widthType;
  NotifyColChanged(index);
}

void TsWorksheet::SetRowFormatIndex(int64_t row, int formatIndex) {
  if (row < 0 || row > MaxRowColIndex) return;
  ObtainRow(static_cast<uint32_t>(row))->FormatIndex = formatIndex;
  NotifyRowChanged(static_cast<uint32_t>(row));
}

void TsWorksheet::SetColFormatIndex(int64_t col, int formatIndex) {
  if (col < 0 || col > MaxRowColIndex) return;
  ObtainCol(static_cast<uint32_t>(col))->FormatIndex = formatIndex;
  NotifyColChanged(static_cast<uint32_t>(col));
}

void TsWorksheet::MarkRowHidden(uint32_t row) {
  ObtainRow(row)->Options.Include(crfHidden);
  // Reported as a change of cell (row, 0) to OnChangeCell, not to OnChangeRow.
  NotifyCellChanged(row, 0);
}

void TsWorksheet::MarkColumnHidden(uint32_t col) {
  ObtainCol(col)->Options.Include(crfHidden);
  NotifyCellChanged(0, col);
}

void TsWorksheet::MarkRowPageBreak(uint32_t row) {
  ObtainRow(row)->Options.Include(crfPageBreak);
  NotifyRowChanged(row);
}

void TsWorksheet::MarkColPageBreak(uint32_t col) {
  ObtainCol(col)->Options.Include(crfPageBreak);
  NotifyColChanged(col);
}

void TsWorksheet::SetDefaultRowHeight(float height, TsSizeUnits units) {
  FDefaultRowHeight = static_cast<float>(FWorkbook->ConvertSizeUnits(height, units, suMillimeters));
}

void TsWorksheet::SetDefaultColWidth(float width, TsSizeUnits units) {
  FDefaultColWidth = static_cast<float>(FWorkbook->ConvertSizeUnits(width, units, suMillimeters));
}

float TsWorksheet::GetDefaultRowHeightInUnits(TsSizeUnits units) const {
  return static_cast<float>(FWorkbook->ConvertSizeUnits(FDefaultRowHeight, suMillimeters, units));
}

float TsWorksheet::GetDefaultColWidthInUnits(TsSizeUnits units) const {
  return static_cast<float>(FWorkbook->ConvertSizeUnits(FDefaultColWidth, suMillimeters, units));
}

double TsWorksheet::GetRowHeight(uint32_t row, TsSizeUnits units) const {
  const TRow* r = LookupRow(row);
  double h;
  // Only a custom height is taken as stored; any other row is sized from the largest font among
  // its cells.
  if (r && r->RowHeightType == rhtCustom) {
    h = r->Height;
  } else {
    double maxFont = 0;
    for (TCell* cell : FCells.RowEnumerator(row, 0, MaxRowColIndex))
      maxFont = std::max<double>(maxFont, CellFontOf(cell)->Size);
    // With cells in 10 pt and 14 pt fonts the row is 14 pt high, converted to workbook units.
    if (maxFont > 0) h = FWorkbook->ConvertSizeUnits(maxFont, suPoints, FWorkbook->Units());
    else h = r && r->Height > 0 ? r->Height : FDefaultRowHeight;
  }
  return FWorkbook->ConvertSizeUnits(h, FWorkbook->Units(), units);
}

double TsWorksheet::GetColWidth(uint32_t col, TsSizeUnits units) const {
  const TCol* c = LookupCol(col);
  // A record whose width type is the default uses the sheet's default width, whatever its Width
  // holds.
  const double w = c && c->ColWidthType != cwtDefault ? c->Width : FDefaultColWidth;
  return FWorkbook->ConvertSizeUnits(w, FWorkbook->Units(), units);
}

// --- comments ---

TCell* TsWorksheet::SetCellCommentAt(uint32_t row, uint32_t col, std::string_view text) {
  // The cell is made even for an empty text, which then only removes a comment.
  TCell* cell = ObtainCell(row, col);
  SetCellComment(cell, text);
  return cell;
}

void TsWorksheet::SetCellComment(TCell* cell, std::string_view text) {
  if (!cell) return;
  // An empty text removes the comment; any other text is added and flags the cell.
  if (text.empty()) {
    RemoveComment(cell);
  } else {
    FComments.AddComment(cell->Row, cell->Col, text);
    cell->Flags.Include(flComment);
  }
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::RemoveComment(TCell* cell) {
  // The flag gates the delete, so the flag and FComments have to agree.
  if (!cell || !cell->Flags.Contains(flComment)) return;
  FComments.DeleteComment(cell->Row, cell->Col);
  cell->Flags.Exclude(flComment);
}

std::string TsWorksheet::ReadComment(const TCell* cell) const {
  if (!cell) return {};
  // Looks the comment up directly, without checking the cell's flag.
  const TsComment* c = FComments.FindItem(cell->Row, cell->Col);
  return c ? c->Text : std::string();
}

// --- hyperlinks ---

TCell* TsWorksheet::SetCellHyperlinkAt(uint32_t row, uint32_t col, std::string_view target,
                                       std::string_view tooltip) {
  TCell* cell = ObtainCell(row, col);
  SetCellHyperlink(cell, target, tooltip);
  return cell;
}

void TsWorksheet::RegisterFontIndex(TCell& cell, int fontIndex) {
  TsCellFormat fmt = FWorkbook->CellFormatAt(cell.FormatIndex);
  fmt.FontIndex = fontIndex;
  // The font field is marked as used only for a font other than 0.
  fmt.UsedFormattingFields.Set(uffFont, fontIndex != 0);
  // The cell takes whatever index the workbook registers for the changed format.
  cell.FormatIndex = FWorkbook->RegisterCellFormat(fmt);
}

void TsWorksheet::SetCellHyperlink(TCell* cell, std::string_view target, std::string_view tooltip,
                                   bool showsTarget) {
  if (!cell) return;
  if (target.empty()) {
    RemoveHyperlink(cell);
    // Font 1 is the one given to linked cells below; a cell losing its link goes back to font 0
    // only if it still has font 1.
    if (FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->FontIndex == 1) RegisterFontIndex(*cell, 0);
    NotifyCellChanged(cell->Row, cell->Col);
    return;
  }
  std::string oldShown;
  // Keeps the text the old link showed, so that the cell can tell whether its text is still that
  // one.
  if (cell->Flags.Contains(flHyperlink)) {
    if (const TsHyperlink* old = FHyperlinks.FindItem(cell->Row, cell->Col); old && old->ShowsTarget)
      oldShown = HyperlinkTargetToText(old->Target);
  }
  FHyperlinks.AddHyperlink(cell->Row, cell->Col, target, tooltip, showsTarget);
  cell->Flags.Include(flHyperlink);
  if (showsTarget && (cell->ContentKind == ckEmpty || (cell->ContentKind == ckText && cell->Text() == oldShown)))
    StoreCellText(*cell, HyperlinkTargetToText(target));
  // Only the default font 0 is switched to font 1; a cell with any other font keeps it.
  if (FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->FontIndex == 0) RegisterFontIndex(*cell, 1);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetRangeHyperlink(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2,
                                    std::string_view target, std::string_view tooltip) {
  // A link of one cell gives it a text; a link over a range (Excel's of a
  // merged cell or a selection) gives none of its empty cells one.
  const bool oneCell = row1 == row2 && col1 == col2;
  // Both bounds are inclusive and row1 and col1 must be the smaller ones; otherwise no cell is
  // linked.
  for (uint32_t r = row1; r <= row2; ++r) {
    for (uint32_t c = col1; c <= col2; ++c) {
      TCell* cell = ObtainCell(r, c);
      // The first cell is not counted. A 2 by 3 range counts five copies of the target and tooltip
      // bytes, and a refusal throws with the earlier cells already linked.
      if (r != row1 || c != col1) HoldCellCopy(*cell, target.size() + tooltip.size());
      SetCellHyperlink(cell, target, tooltip, oneCell);
    }
  }
}

void TsWorksheet::RemoveHyperlink(TCell* cell) {
  if (!cell || !cell->Flags.Contains(flHyperlink)) return;
  FHyperlinks.DeleteHyperlink(cell->Row, cell->Col);
  cell->Flags.Exclude(flHyperlink);
}

TsHyperlink TsWorksheet::ReadHyperlink(const TCell* cell) const {
  TsHyperlink h;
  // A cell without a link gets a record with only its position set.
  if (!cell) return h;
  if (const TsHyperlink* found = FHyperlinks.FindItem(cell->Row, cell->Col)) {
    h.Row = found->Row;
    h.Col = found->Col;
    h.Target = found->Target;
    h.Tooltip = found->Tooltip;
    h.ShowsTarget = found->ShowsTarget;
    return h;
  }
  h.Row = cell->Row;
  h.Col = cell->Col;
  return h;
}

// --- merged ranges ---

void TsWorksheet::MergeCellRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2) {
  // Corners are sorted first, so (5, 5, 2, 2) merges rows 2 to 5 and columns 2 to 5.
  SortPair(row1, row2);
  SortPair(col1, col2);
  // A single cell is no merge and is not recorded.
  if (row1 == row2 && col1 == col2) return;
  // A range with the same corner takes the new size.
  FMergedCells.AddRange(row1, col1, row2, col2);
  NotifyCellChanged(row1, col1);
}

void TsWorksheet::MergeCellRangeText(std::string_view rangeText) {
  uint32_t r1, c1, r2, c2;
  // A text that does not parse as a range is ignored.
  if (TryParseCellRangeText(rangeText, r1, c1, r2, c2)) MergeCellRange(r1, c1, r2, c2);
}

TCell* TsWorksheet::MergeBaseCell(const TCell* cell) const {
  if (!cell) return nullptr;
  const TsCellRange* r = FMergedCells.FindRangeWithCell(cell->Row, cell->Col);
  // Null when the cell is not merged or when the range's top-left cell has not been made.
  return r ? LookupCell(r->Row1, r->Col1) : nullptr;
}

bool TsWorksheet::FindMergedRange(const TCell* cell, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                                  uint32_t& col2) const {
  if (!cell) return false;
  const TsCellRange* r = FMergedCells.FindRangeWithCell(cell->Row, cell->Col);
  if (!r) return false;
  row1 = r->Row1;
  col1 = r->Col1;
  row2 = r->Row2;
  col2 = r->Col2;
  return true;
}

// --- images ---

int TsWorksheet::PlaceImage(uint32_t row, uint32_t col, int embeddedIndex, double offsetX, double offsetY,
                            double scaleX, double scaleY) {
  TsImage img;
  InitImage(img, row, col, offsetX, offsetY, scaleX, scaleY);
  img.Index = embeddedIndex;
  FImages.push_back(std::move(img));
  // The new image is last, so its index is the count minus one.
  return ImageCount() - 1;
}

bool TsWorksheet::CalcImageAnchor(int embeddedIndex, double x, double y, double width, double height,
                                  uint32_t& row, uint32_t& col, double& offsetX, double& offsetY, double& scaleX,
                                  double& scaleY) const {
  const TsEmbeddedObj* obj = FWorkbook->GetEmbeddedObj(embeddedIndex);
  if (!obj) return false;
  const TsSizeUnits u = FWorkbook->Units();
  // Zero-sized columns or rows must not keep the walk going for ever.
  constexpr uint32_t WalkLimit = 1u << 20;
  col = 0;
  // Walks the columns from 0, adding widths until the next right edge reaches x. With widths of 20
  // and x = 50, col is 2 and offsetX is 10. An x exactly on an edge stays in the earlier column.
  double before = 0, w = GetColWidth(0, u);
  // The walk stops at WalkLimit columns (1048576), where offsetX may exceed the column's width.
  while (before + w < x && col < WalkLimit) {
    before += w;
    w = GetColWidth(++col, u);
  }
  offsetX = x - before;
  row = 0;
  before = 0;
  double h = GetRowHeight(0, u);
  while (before + h < y && row < WalkLimit) {
    before += h;
    h = GetRowHeight(++row, u);
  }
  offsetY = y - before;
  // An object of unknown width or height keeps a scale of 1.
  scaleX = obj->ImageWidth > 0 ? width / obj->ImageWidth : 1.0;
  scaleY = obj->ImageHeight > 0 ? height / obj->ImageHeight : 1.0;
  return true;
}

// --- view settings ---

void TsWorksheet::ChangeName(const std::string& name) {
  // Nothing happens for an unchanged name or a sheet without a workbook. Otherwise the workbook's
  // name counts move from the old name to the new.
  if (name == FName || !FWorkbook) return;
  FWorkbook->CountSheetName(FName, -1);
  FWorkbook->CountSheetName(name, 1);
  FName = name;
  // While reading, only the name changes: formula texts are not rebuilt and no event fires.
  if (Reading()) return;
  if (FWorkbook->FRebuildFormulasLock == 0) {
    // References to this sheet in other formulas show the new name.
    for (const auto& sheet : FWorkbook->FWorksheets) {
      for (TsFormula* f : sheet->FFormulas.WholeEnumerator())
        if (f->Parser) f->Text = f->Parser->A1Text();
    }
  }
  if (FWorkbook->NotificationsActive() && FWorkbook->OnRenameWorksheet) FWorkbook->OnRenameWorksheet(*FWorkbook, this);
}

void TsWorksheet::ChangeBiDiMode(TsBiDiMode mode) {
  if (mode == FBiDiMode) return;
  FBiDiMode = mode;
  FWorkbook->NotifyWorksheetChanged(this);
}

void TsWorksheet::ChangeTabColor(TsColor color) {
  if (color == FTabColor) return;
  FTabColor = color;
  FWorkbook->NotifyWorksheetChanged(this);
}

void TsWorksheet::ChangeProtection(bool protect) {
  // Unlike the other setters, this notifies even when nothing changes.
  Options.Set(soProtected, protect);
  FWorkbook->NotifyWorksheetChanged(this);
}

// Sets the active cell without moving it to a merged range's corner and without firing
// OnSelectCell.
void TsWorksheet::SetActiveCellDirect(int64_t row, int64_t col) {
  FActiveCellRow = row;
  FActiveCellCol = col;
}

void TsWorksheet::SetActiveCell(uint32_t row, uint32_t col) {
  // A cell inside a merged range selects the range's top-left cell, and the event receives that
  // corner.
  if (const TsCellRange* range = FMergedCells.FindRangeWithCell(row, col)) {
    row = range->Row1;
    col = range->Col1;
  }
  FActiveCellRow = row;
  FActiveCellCol = col;
  if (NotificationsActive() && OnSelectCell) OnSelectCell(*this, row, col);
}

void TsWorksheet::ChangeZoomFactor(double factor) {
  if (factor == FZoomFactor) return;
  FZoomFactor = factor;
  // Fires even while reading or with notifications off, unlike the Notify methods.
  if (OnZoom) OnZoom(*this);
}

// --- notifications ---

void TsWorksheet::NotifyCellChanged(uint32_t row, uint32_t col) {
  if (Reading()) return;
  // Formulas are not calculated by this program, so woAutoCalc has nothing to run.
  if (NotificationsActive() && OnChangeCell) OnChangeCell(*this, row, col);
}

void TsWorksheet::NotifyRowChanged(uint32_t row) {
  if (!Reading() && NotificationsActive() && OnChangeRow) OnChangeRow(*this, row);
}

void TsWorksheet::NotifyColChanged(uint32_t col) {
  if (!Reading() && NotificationsActive() && OnChangeCol) OnChangeCol(*this, col);
}

void TsWorksheet::NotifyCellFontChanged(uint32_t row, uint32_t col) {
  if (!Reading() && NotificationsActive() && OnChangeFont) OnChangeFont(*this, row, col);
}

/*
 * Keeps rich-text runs in a map beside the cells, keyed by row and column, with bit 1 of a cell's
 * StoreFlags telling whether the cell has an entry. The setters and DisposeData keep that flag and
 * the map in step. The comment, hyperlink, merged-range and formula setters look a key up before
 * adding, so they reuse an existing record instead of making a second one. Cell formats are
 * matched field by field through SameCellFormat. TsFontFinder builds a hash index of the font list
 * lazily, taking in appended fonts at each Find and checking every hash hit with SameFont.
 */
#include "sheet/CellTrees.h"

#include <algorithm>
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"

// --- cells ---

TsCells::TsCells(TsWorksheet* worksheet, TsStringTable* texts, bool ownsData)
    : TsRowColAVLTree(ownsData), FWorksheet(worksheet) {
  Store().SetOwner(worksheet, texts);
}

const TsRichTextParams& TsCells::RichTextParams(const TCell& cell) const {
  static const TsRichTextParams none;
  // The flag bit spares the map lookup for the usual cell without runs; the shared static empty
  // list lets both paths return a reference.
  if (!(cell.StoreFlags & 1)) return none;
  auto it = FRichText.find(KeyOf(cell));
  return it == FRichText.end() ? none : *it->second;
}

void TsCells::SetRichTextParams(TCell& cell, TsRichTextParams params) {
  // An empty list is stored as no entry at all, so the overload below clears the flag instead of
  // keeping a map slot for nothing.
  SetRichTextParams(cell, params.empty() ? nullptr : std::make_shared<const TsRichTextParams>(std::move(params)));
}

void TsCells::SetRichTextParams(TCell& cell, std::shared_ptr<const TsRichTextParams> params) {
  if (!params || params->empty()) {
    // The erase is guarded by the flag because only flagged cells have a map entry under their
    // key.
    if (cell.StoreFlags & 1) FRichText.erase(KeyOf(cell));
    cell.StoreFlags &= static_cast<uint8_t>(~1u);
    return;
  }
  // Assignment replaces any runs the cell already had; the shared pointer lets many cells hold one
  // list without copies.
  FRichText[KeyOf(cell)] = std::move(params);
  cell.StoreFlags |= 1;
}

void TsCells::DisposeData(TCell& cell) {
  // Reached only through the base store's Dispose, so only when the store owns data; all
  // StoreFlags bits are cleared, not just the rich-text one.
  if (cell.StoreFlags & 1) FRichText.erase(KeyOf(cell));
  cell.StoreFlags = 0;
}

// --- comments, hyperlinks, merged ranges, formulas ---

TsComment* TsComments::AddComment(uint32_t row, uint32_t col, std::string_view text) {
  // Looking first keeps one record per key, since AddItem never searches; a repeated call at the
  // same cell overwrites the text.
  TsComment* c = FindItem(row, col);
  if (!c) c = AddItem(row, col);
  c->Text = text;
  return c;
}

TsHyperlink* TsHyperlinks::AddHyperlink(uint32_t row, uint32_t col, std::string_view target,
                                         std::string_view tooltip, bool showsTarget) {
  TsHyperlink* h = FindItem(row, col);
  if (!h) h = AddItem(row, col);
  h->Target = target;
  h->Tooltip = tooltip;
  h->ShowsTarget = showsTarget;
  return h;
}

TsCellRange* TsMergedCells::AddRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2) {
  TsCellRange* r = FindItem(row1, col1);
  if (!r) r = AddItem(row1, col1);
  r->Row2 = row2;
  r->Col2 = col2;
  return r;
}

TsCellRange* TsMergedCells::FindRangeWithCell(uint32_t row, uint32_t col) const {
  if (Count() == 0) return nullptr;
  // Only ranges starting at or above the row can contain it.
  for (TsCellRange* r : GetEnumerator(0, 0, row, MaxRowColIndex)) {
    if (r->Row1 <= row && row <= r->Row2 && r->Col1 <= col && col <= r->Col2) return r;
  }
  return nullptr;
}

TsFormula* TsFormulas::StoreFormula(uint32_t row, uint32_t col, std::string_view text,
                                     std::unique_ptr<TsFormulaParser> parser) {
  TsFormula* f = FindItem(row, col);
  if (!f) f = AddItem(row, col);
  f->Text = text;
  f->Parser = std::move(parser);
  // New text counts as not calculated, whatever state the old formula had reached.
  f->CalcState = 0;
  return f;
}

// --- cell formats ---

bool SameCellFormat(const TsCellFormat& a, const TsCellFormat& b) {
  const auto& used = a.UsedFormattingFields;
  // A differing used-fields set makes two records unequal even when every shared field matches.
  if (used != b.UsedFormattingFields) return false;
  if (used.Contains(uffFont) && a.FontIndex != b.FontIndex) return false;
  if (used.Contains(uffTextRotation) && a.TextRotation != b.TextRotation) return false;
  if (used.Contains(uffHorAlign) && a.HorAlignment != b.HorAlignment) return false;
  if (used.Contains(uffVertAlign) && a.VertAlignment != b.VertAlignment) return false;
  if (used.Contains(uffBorder) && a.Border != b.Border) return false;
  // Border lines count even when the record does not use its borders.
  if (a.BorderStyles != b.BorderStyles) return false;
  if (used.Contains(uffBackground) && a.Background != b.Background) return false;
  if (used.Contains(uffNumberFormat) &&
      (a.NumberFormatIndex != b.NumberFormatIndex || a.NumberFormat != b.NumberFormat ||
       a.NumberFormatStr != b.NumberFormatStr))
    return false;
  if (used.Contains(uffBiDi) && a.BiDiMode != b.BiDiMode) return false;
  return a.Protection == b.Protection;
}

int TsCellFormatList::FindFormat(const TsCellFormat& item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (SameCellFormat(*FItems[i], item)) return static_cast<int>(i);
  return -1;
}

int TsCellFormatList::AddUnique(const TsCellFormat& item) {
  // With duplicates allowed, every call appends, so equal records get distinct indexes.
  if (!FAllowDuplicates) {
    const int i = FindFormat(item);
    if (i >= 0) return i;
  }
  FItems.push_back(std::make_unique<TsCellFormat>(item));
  return Count() - 1;
}

int TsCellFormatList::IndexOfFormatId(int32_t id) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->ID == id) return static_cast<int>(i);
  return -1;
}

int TsCellFormatList::IndexOfFormatName(std::string_view name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name == name) return static_cast<int>(i);
  return -1;
}

void TsCellFormatList::Delete(int index) {
  // Records after the index shift down by one, so stored indexes past it no longer name the same
  // record.
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  FItems.erase(FItems.begin() + index);
}

void TsCellFormatList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

// --- small containers ---

int32_t TsIntegerStack::Pop() {
  // An empty stack returns -1 and stays unchanged.
  if (FItems.empty()) return -1;
  const int32_t v = FItems.back();
  FItems.pop_back();
  return v;
}

int LocateFontInList(const std::vector<std::unique_ptr<TsFont>>& list, std::string_view name, double size,
                     TsFontStyles style, TsColor color, int32_t position) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameFont(list[i].get(), name, size, style, color, position)) return static_cast<int>(i);
  return -1;
}

namespace {

// A font's size in thousandths of a point, rounded down: sizes that count as
// equal (within 0.001) lie at most one step apart, two with the rounding of
// the product.
int64_t FontSizeStep(double size) {
  constexpr double bound = 1e15;
  // The clamp keeps an overflowing product inside the int64 range before the cast; 10.5 gives
  // 10500 and 10.4995 gives 10499.
  return static_cast<int64_t>(std::floor(std::clamp(size * 1000.0, -bound, bound)));
}

uint64_t FontKey(std::string_view name, int64_t sizeStep, TsFontStyles style, TsColor color, int32_t position) {
  uint64_t h = 0xcbf29ce484222325u;  // FNV-1a over the name as compared: ASCII letter case ignored
  // Each character is upper-cased before hashing, so names differing only in ASCII case get one
  // key.
  for (const char c : name) h = (h ^ static_cast<unsigned char>(UpCase(c))) * 0x100000001b3u;
  for (const uint64_t v : {static_cast<uint64_t>(sizeStep), uint64_t{style.ToBits()}, uint64_t{color},
                           uint64_t{static_cast<uint32_t>(position)}})
    h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

int TsFontFinder::Find(const std::vector<std::unique_ptr<TsFont>>& list, size_t changeable, std::string_view name,
                       double size, TsFontStyles style, TsColor color, int32_t position) {
  // A changeable count above the list size is capped so the loop stays inside the list.
  changeable = std::min(changeable, list.size());
  for (size_t i = 0; i < changeable; ++i)
    if (SameFont(list[i].get(), name, size, style, color, position)) return static_cast<int>(i);
  // A size that is no number equals no font.
  if (!std::isfinite(size)) return -1;
  // Starting at the larger bound keeps changeable fonts out of the index and does not add fonts
  // that are already indexed; fonts of non-finite size are left out, since they equal no size.
  for (size_t i = std::max(FIndexed, changeable); i < list.size(); ++i) {
    const TsFont& f = *list[i];
    if (std::isfinite(f.Size))
      FIndex.emplace(FontKey(f.FontName, FontSizeStep(f.Size), f.Style, f.Color, f.Position), static_cast<int>(i));
  }
  FIndexed = std::max(list.size(), changeable);
  // The first equal font of the list, as a walk through it finds it.
  int found = -1;
  const int64_t step = FontSizeStep(size);
  // Equal sizes may lie up to two steps apart, so five neighbouring steps are probed. Example:
  // 12.0 gives step 12000, and a font of 11.9995 sits at step 11999, inside the window.
  for (int64_t near = step - 2; near <= step + 2; ++near) {
    const auto [first, last] = FIndex.equal_range(FontKey(name, near, style, color, position));
    for (auto it = first; it != last; ++it)
      if ((found < 0 || it->second < found) && static_cast<size_t>(it->second) < list.size() &&
          SameFont(list[static_cast<size_t>(it->second)].get(), name, size, style, color, position))
        found = it->second;
  }
  return found;
}

void TsFontFinder::Clear() {
  // Resetting FIndexed makes the next Find index the whole list again.
  FIndex.clear();
  FIndexed = 0;
}

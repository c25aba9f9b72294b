#pragma once
// The worksheet's ordered stores keyed by (row, column): cells, comments,
// hyperlinks, merged ranges and formulas; the enumerator that walks a
// rectangle of one of them in key order; the workbook's list of distinct cell
// formats; a small integer stack; the font lookups in a font list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/Cell.h"
#include "sheet/RowColStore.h"
#include "sheet/SheetTypes.h"

class TsWorksheet;
struct TsFont;

// Rows and columns of the whole sheet, as enumerators take them.
constexpr uint32_t MaxRowColIndex = 2147483647u;

// Key fields of the stored records (the top-left corner for a range).
struct TsRowColKey {
  template <typename T> static uint32_t Row(const T& r) { return r.Row; }
  template <typename T> static uint32_t Col(const T& r) { return r.Col; }
  template <typename T> static void SetKey(T& r, uint32_t row, uint32_t col) {
    r.Row = row;
    r.Col = col;
  }
  static uint32_t Row(const TsCellRange& r) { return r.Row1; }
  static uint32_t Col(const TsCellRange& r) { return r.Col1; }
  static void SetKey(TsCellRange& r, uint32_t row, uint32_t col) {
    r.Row1 = row;
    r.Col1 = col;
  }
};

template <typename T> class TsRowColEnumerator;

// Base of the five stores: records ordered by row, then column. The store
// owns its records' memory; with owns-data set, removing a record also runs
// DisposeData on it first.
template <typename T>
class TsRowColAVLTree {
public:
  using TItem = T;
  explicit TsRowColAVLTree(bool ownsData) : FOwnsData(ownsData) {}
  TsRowColAVLTree(const TsRowColAVLTree&) = delete;
  TsRowColAVLTree& operator=(const TsRowColAVLTree&) = delete;
  virtual ~TsRowColAVLTree() = default;  // derived stores clear themselves

  // A new record at (row, col); no search for an existing one (callers that
  // must not duplicate a key look first).
  T* AddItem(uint32_t row, uint32_t col) {
    T& item = FStore.Insert(row, col);
    NewData(item);
    return &item;
  }
  T* FindItem(uint32_t row, uint32_t col) const { return FStore.Find(row, col); }
  void DeleteItem(uint32_t row, uint32_t col) {
    FStore.Erase(row, col, [this](T& item) { Dispose(item); });
  }
  // Removes a stored record (the node of the item).
  void DeleteNode(T* item) {
    if (item) DeleteItem(TsRowColKey::Row(*item), TsRowColKey::Col(*item));
  }
  void Clear() {
    FStore.Clear([this](T& item) { Dispose(item); });
  }
  T* FirstItem() const { return FStore.First(); }
  T* LastItem() const { return FStore.Last(); }
  size_t Count() const { return FStore.Count(); }
  bool OwnsData() const { return FOwnsData; }
  size_t MemoryUsed() const { return FStore.MemoryUsed(); }
  // Frees memory prepared for records not yet added.
  void ReleaseSpare() { FStore.ReleaseSpare(); }
  const TsRowColStore<T, TsRowColKey>& StoreView() const { return FStore; }

  // Walks the rectangle of the two corners (in any order) in key order.
  TsRowColEnumerator<T> GetEnumerator(int64_t row1, int64_t col1, int64_t row2, int64_t col2,
                                      bool reverse = false) const {
    return TsRowColEnumerator<T>(*this, row1, col1, row2, col2, reverse);
  }

protected:
  // Releases what a record holds besides its memory.
  virtual void DisposeData(T& /*item*/) {}
  // Fills a fresh record (its row and column are set after this).
  virtual void NewData(T& /*item*/) {}
  TsRowColStore<T, TsRowColKey>& Store() { return FStore; }

private:
  void Dispose(T& item) {
    if (FOwnsData) DisposeData(item);
  }
  TsRowColStore<T, TsRowColKey> FStore;
  bool FOwnsData;
};

// Walks a rectangle of a store in ascending (or, reversed, descending) key
// order, each record once. Changing the store during a walk is not supported.
template <typename T>
class TsRowColEnumerator {
public:
  TsRowColEnumerator(const TsRowColAVLTree<T>& tree, int64_t row1, int64_t col1, int64_t row2, int64_t col2,
                     bool reverse)
      : FStore(&tree.StoreView()), FReverse(reverse) {
    FStartRow = Clamp(std::min(row1, row2));
    FEndRow = Clamp(std::max(row1, row2));
    FStartCol = Clamp(std::min(col1, col2));
    FEndCol = Clamp(std::max(col1, col2));
  }

  bool MoveNext() {
    if (FDone) return false;
    const auto& s = *FStore;
    if (!FStarted) {
      FStarted = true;
      if (!FReverse) {
        FPos.RowIdx = s.LowerRowNear(FStartRow);
        FPos.Idx = FPos.RowIdx < s.RowEntryCount() ? s.LowerCol(FPos.RowIdx, FStartCol) : 0;
      } else {
        FPos.RowIdx = s.LowerRow(FEndRow + 1) - 1;
        FPos.Idx = FPos.RowIdx >= 0 ? s.LowerCol(FPos.RowIdx, FEndCol + 1) - 1 : -1;
      }
    } else {
      FPos.Idx += FReverse ? -1 : 1;
    }
    return FReverse ? SettleBackward() : SettleForward();
  }
  T* Current() const { return FStarted && !FDone ? &FStore->At(FPos.RowIdx, FPos.Idx) : nullptr; }

  // Range-for support: for (TCell* cell : enumerator) ...
  struct iterator {
    TsRowColEnumerator* E;
    T* operator*() const { return E->Current(); }
    iterator& operator++() {
      if (!E->MoveNext()) E = nullptr;
      return *this;
    }
    bool operator!=(const iterator& o) const { return E != o.E; }
  };
  iterator begin() { return MoveNext() ? iterator{this} : iterator{nullptr}; }
  iterator end() { return iterator{nullptr}; }

private:
  static uint32_t Clamp(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, MaxRowColIndex));
  }
  bool SettleForward() {
    const auto& s = *FStore;
    while (FPos.RowIdx < s.RowEntryCount() && s.RowOfEntry(FPos.RowIdx) <= FEndRow) {
      if (FPos.Idx < s.RowCount(FPos.RowIdx) && TsRowColKey::Col(s.At(FPos.RowIdx, FPos.Idx)) <= FEndCol)
        return true;
      ++FPos.RowIdx;
      if (FPos.RowIdx < s.RowEntryCount()) FPos.Idx = s.LowerCol(FPos.RowIdx, FStartCol);
    }
    FDone = true;
    return false;
  }
  bool SettleBackward() {
    const auto& s = *FStore;
    while (FPos.RowIdx >= 0 && s.RowOfEntry(FPos.RowIdx) >= FStartRow) {
      if (FPos.Idx >= 0 && TsRowColKey::Col(s.At(FPos.RowIdx, FPos.Idx)) >= FStartCol) return true;
      --FPos.RowIdx;
      if (FPos.RowIdx >= 0) FPos.Idx = s.LowerCol(FPos.RowIdx, FEndCol + 1) - 1;
    }
    FDone = true;
    return false;
  }

  const TsRowColStore<T, TsRowColKey>* FStore;
  typename TsRowColStore<T, TsRowColKey>::TPos FPos;
  uint32_t FStartRow = 0, FEndRow = 0, FStartCol = 0, FEndCol = 0;
  bool FReverse;
  bool FStarted = false;
  bool FDone = false;
};

// --- cells ---
using TsCellEnumerator = TsRowColEnumerator<TCell>;

class TsStringTable;

class TsCells : public TsRowColAVLTree<TCell> {
public:
  // The worksheet and the text table become every cell's owner and text table.
  TsCells(TsWorksheet* worksheet, TsStringTable* texts, bool ownsData = true);
  ~TsCells() override { Clear(); }

  TCell* AddCell(uint32_t row, uint32_t col) { return AddItem(row, col); }
  TCell* FindCell(uint32_t row, uint32_t col) const { return FindItem(row, col); }
  TCell* FirstCell() const { return FirstItem(); }
  TCell* LastCell() const { return LastItem(); }
  TsWorksheet* Worksheet() const { return FWorksheet; }

  TsCellEnumerator WholeEnumerator() const { return GetEnumerator(0, 0, MaxRowColIndex, MaxRowColIndex); }
  TsCellEnumerator RangeEnumerator(int64_t row1, int64_t col1, int64_t row2, int64_t col2) const {
    return GetEnumerator(row1, col1, row2, col2);
  }
  TsCellEnumerator RowEnumerator(uint32_t row, int64_t col1, int64_t col2) const {
    return GetEnumerator(row, col1, row, col2);
  }

  // Rich-text runs of a text cell (few cells have them, so they are kept
  // beside the cells); none gives an empty list.
  const TsRichTextParams& RichTextParams(const TCell& cell) const;
  void SetRichTextParams(TCell& cell, TsRichTextParams params);
  // Runs that other cells hold too (a shared string's), kept once.
  void SetRichTextParams(TCell& cell, std::shared_ptr<const TsRichTextParams> params);

protected:
  void DisposeData(TCell& cell) override;

private:
  static uint64_t KeyOf(const TCell& c) { return (uint64_t{c.Row} << 32) | c.Col; }
  TsWorksheet* FWorksheet;
  std::unordered_map<uint64_t, std::shared_ptr<const TsRichTextParams>> FRichText;
};

// --- comments, hyperlinks, merged ranges ---
struct TsComment {
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Text;
};

class TsComments : public TsRowColAVLTree<TsComment> {
public:
  explicit TsComments(bool ownsData = true) : TsRowColAVLTree(ownsData) {}
  ~TsComments() override { Clear(); }
  TsComment* AddComment(uint32_t row, uint32_t col, std::string_view text);
  void DeleteComment(uint32_t row, uint32_t col) { DeleteItem(row, col); }

protected:
  void DisposeData(TsComment& item) override { item.Text.clear(); }
};

struct TsHyperlink {
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Target;
  std::string Tooltip;
  // The link gives its cell its target as text while the cell holds none; a
  // link over a range (a merged cell, a selection) gives none of its cells one.
  bool ShowsTarget = true;
};

class TsHyperlinkEnumerator : public TsRowColEnumerator<TsHyperlink> {
public:
  using TsRowColEnumerator::TsRowColEnumerator;
  TsHyperlink* CurrentHyperlink() const { return Current(); }
};

class TsHyperlinks : public TsRowColAVLTree<TsHyperlink> {
public:
  explicit TsHyperlinks(bool ownsData = true) : TsRowColAVLTree(ownsData) {}
  ~TsHyperlinks() override { Clear(); }
  TsHyperlink* AddHyperlink(uint32_t row, uint32_t col, std::string_view target, std::string_view tooltip,
                            bool showsTarget = true);
  void DeleteHyperlink(uint32_t row, uint32_t col) { DeleteItem(row, col); }
  TsHyperlinkEnumerator RangeEnumerator(int64_t row1, int64_t col1, int64_t row2, int64_t col2) const {
    return TsHyperlinkEnumerator(*this, row1, col1, row2, col2, false);
  }

protected:
  void DisposeData(TsHyperlink& item) override {
    item.Target.clear();
    item.Tooltip.clear();
  }
};

class TsMergedCells : public TsRowColAVLTree<TsCellRange> {
public:
  explicit TsMergedCells(bool ownsData = true) : TsRowColAVLTree(ownsData) {}
  ~TsMergedCells() override { Clear(); }
  // The range whose top-left corner is (row1, col1), added when missing, now
  // ending at (row2, col2).
  TsCellRange* AddRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2);
  void DeleteRange(uint32_t row, uint32_t col) { DeleteItem(row, col); }
  // The first range in key order that contains (row, col), or none.
  TsCellRange* FindRangeWithCell(uint32_t row, uint32_t col) const;
};

// --- formulas ---
// The parsed form of a formula that a formula record owns; the formula
// engine's parser derives from it.
class TsFormulaParser {
public:
  virtual ~TsFormulaParser() = default;
  // The formula in A1 notation, as it is stored again after a sheet rename.
  virtual std::string A1Text() const = 0;
};

struct TsFormula {
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Text;
  std::unique_ptr<TsFormulaParser> Parser;
  int32_t CalcState = 0;  // 0 not calculated, 1 calculating, 2 calculated
};

using TsFormulaEnumerator = TsRowColEnumerator<TsFormula>;

class TsFormulas : public TsRowColAVLTree<TsFormula> {
public:
  explicit TsFormulas(bool ownsData = true) : TsRowColAVLTree(ownsData) {}
  ~TsFormulas() override { Clear(); }
  // Finds or adds the record of (row, col), sets its text and takes the parser
  // (an older parser of the record is freed); the calculation state is reset.
  TsFormula* StoreFormula(uint32_t row, uint32_t col, std::string_view text,
                          std::unique_ptr<TsFormulaParser> parser);
  TsFormula* FormulaOfCell(const TCell* cell) const { return cell ? FindItem(cell->Row, cell->Col) : nullptr; }
  TsFormula* FormulaAt(uint32_t row, uint32_t col) const { return FindItem(row, col); }
  void DeleteFormula(const TCell* cell) {
    if (cell) DeleteItem(cell->Row, cell->Col);
  }
  TsFormulaEnumerator WholeEnumerator() const { return GetEnumerator(0, 0, MaxRowColIndex, MaxRowColIndex); }

protected:
  void DisposeData(TsFormula& item) override {
    item.Text.clear();
    item.Parser.reset();
  }
};

// --- row and column records (ordered by index) ---
struct TRow {
  uint32_t Row = 0;
  float Height = 0;
  TsRowHeightType RowHeightType = rhtDefault;
  TsColRowFlags Options;
  int32_t FormatIndex = 0;
};

struct TCol {
  uint32_t Col = 0;
  float Width = 0;
  TsColWidthType ColWidthType = cwtDefault;
  TsColRowFlags Options;
  int32_t FormatIndex = 0;
};

// Row or column records keyed by their index alone.
template <typename T>
class TsIndexRecords {
public:
  struct TKey {
    static uint32_t Row(const T& r) { return IndexOf(r); }
    static uint32_t Col(const T&) { return 0; }
    static void SetKey(T& r, uint32_t index, uint32_t) { IndexOf(r) = index; }
  };
  // Most sheets have no row or column records, and each new cell asks.
  T* Find(uint32_t index) const { return FStore.Empty() ? nullptr : FStore.Find(index, 0); }
  T& Obtain(uint32_t index) {
    if (T* r = Find(index)) return *r;
    return FStore.Insert(index, 0);
  }
  bool Remove(uint32_t index) { return FStore.Erase(index, 0, [](T&) {}); }
  void Clear() { FStore.Clear(); }
  size_t Count() const { return FStore.Count(); }
  T* First() const { return FStore.First(); }
  T* Last() const { return FStore.Last(); }
  template <typename F>
  void ForEach(F&& f) const {
    for (ptrdiff_t r = 0; r < FStore.RowEntryCount(); ++r) f(FStore.At(r, 0));
  }

private:
  static uint32_t& IndexOf(TRow& r) { return r.Row; }
  static uint32_t& IndexOf(TCol& c) { return c.Col; }
  static uint32_t IndexOf(const TRow& r) { return r.Row; }
  static uint32_t IndexOf(const TCol& c) { return c.Col; }
  TsRowColStore<T, TKey> FStore;
};

// --- cell formats ---
class TsCellFormatList {
public:
  explicit TsCellFormatList(bool allowDuplicates) : FAllowDuplicates(allowDuplicates) {}
  TsCellFormatList(const TsCellFormatList&) = delete;
  TsCellFormatList& operator=(const TsCellFormatList&) = delete;

  // Index of an equal record (unless duplicates are allowed), else of an
  // appended copy.
  int AddUnique(const TsCellFormat& item);
  int FindFormat(const TsCellFormat& item) const;
  TsCellFormat* ItemPointer(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  int IndexOfFormatId(int32_t id) const;
  int IndexOfFormatName(std::string_view name) const;
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  bool AllowDuplicates() const { return FAllowDuplicates; }

private:
  // Records stay at their address while the list grows: callers keep pointers.
  std::vector<std::unique_ptr<TsCellFormat>> FItems;
  bool FAllowDuplicates;
};

// Equality of the cell-format list: the fields named by the used-fields set,
// plus borders and protection always.
bool SameCellFormat(const TsCellFormat& a, const TsCellFormat& b);

// --- small containers ---
class TsIntegerStack {
public:
  void Push(int32_t value) { FItems.push_back(value); }
  // The last value pushed, -1 when empty.
  int32_t Pop();
  size_t Count() const { return FItems.size(); }

private:
  std::vector<int32_t> FItems;
};

// Index of the first font equal to the attributes (name without ASCII case,
// size within 0.001, style, colour and position exact), -1 when none.
int LocateFontInList(const std::vector<std::unique_ptr<TsFont>>& list, std::string_view name, double size,
                     TsFontStyles style, TsColor color, int32_t position);

// The same lookup through a table of the fonts' keys, so that it costs the
// same however long the list is (rich text of a million runs, each in a font
// of its own). Fonts appended to the list are taken in at the next lookup;
// the first `changeable` fonts, which their owner may change in place, are
// compared one by one. A list that loses fonts needs Clear.
class TsFontFinder {
public:
  int Find(const std::vector<std::unique_ptr<TsFont>>& list, size_t changeable, std::string_view name, double size,
           TsFontStyles style, TsColor color, int32_t position);
  void Clear();

private:
  std::unordered_multimap<uint64_t, int> FIndex;
  size_t FIndexed = 0;  // fonts of the list in FIndex, from the start
};

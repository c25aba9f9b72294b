/*
 * Tests the cell store, the shared string table, the keyed trees for comments, hyperlinks, merged
 * ranges and formulas, the cell format list and two small lookups, through their public methods.
 * Results are checked against hand-built expectations or against std containers that serve as
 * ordered references. Walk turns any enumerator into a vector of (row, col) keys, so a walk can be
 * compared whole. Sheet pairs a string table with a cell store that has no worksheet and points at
 * that table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "sheet/CellTrees.h"
#include "sheet/SharedStrings.h"
#include "sheet/Workbook.h"

namespace {

using Key = std::pair<uint32_t, uint32_t>;

// Takes the enumerator by value and drains it, so the keys come out in exactly the order the
// enumerator visits them.
std::vector<Key> Walk(TsRowColEnumerator<TCell> e) {
  std::vector<Key> keys;
  while (e.MoveNext()) keys.emplace_back(e.Current()->Row, e.Current()->Col);
  return keys;
}

struct Sheet {
  TsStringTable texts;
  // Members are built in declaration order, so texts exists before the store takes its address and
  // is destroyed after the store.
  TsCells cells{nullptr, &texts};
};

}  // namespace

TEST(CellStore, CellRecordIsSmallAndKnowsItsSheetAndTexts) {
  // Compile-time guard: the build fails if the cell record grows past 24 bytes.
  static_assert(sizeof(TCell) == 24);
  TsWorkbook book;
  TsWorksheet* sheet = book.AppendWorksheet("S");
  TCell* cell = sheet->ObtainCell(3, 4);
  EXPECT_EQ(cell->Worksheet(), sheet);
  EXPECT_EQ(cell->Text(), "");
  sheet->StoreCellText(*cell, "héllo");
  EXPECT_EQ(cell->ContentKind, ckText);
  EXPECT_EQ(cell->Text(), "héllo");
  // Cells of a second sheet and of many storage blocks still find their sheet.
  TsWorksheet* other = book.AppendWorksheet("T");
  // 20000 cells in one column of the second sheet; the last one must still report its own sheet,
  // not the first.
  for (uint32_t r = 0; r < 20000; ++r) other->ObtainCell(r, 0);
  EXPECT_EQ(other->LookupCell(19999, 0)->Worksheet(), other);
  EXPECT_EQ(sheet->LookupCell(3, 4)->Worksheet(), sheet);
}

// Enough cells for the store to take its blocks from large chunks.
TEST(CellStore, ManyCellsInRowOrder) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AppendWorksheet("S");
  // 40000 rows of 8 columns gives 320000 cells, each holding r * 10 + c.
  const uint32_t rows = 40000, cols = 8;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c) {
      TCell* cell = sheet->ObtainCell(r, c);
      cell->ContentKind = ckNumber;
      cell->NumberValue = r * 10.0 + c;
    }
  EXPECT_EQ(sheet->Cells().Count(), size_t{rows} * cols);
  double sum = 0;
  size_t n = 0;
  for (TCell* cell : sheet->Cells().WholeEnumerator()) {
    sum += cell->NumberValue;
    ++n;
    ASSERT_EQ(cell->Worksheet(), sheet);
  }
  EXPECT_EQ(n, size_t{rows} * cols);
  // The last cell is (39999, 7), so its value is 399990 + 7 = 399997.
  EXPECT_EQ(sheet->LookupCell(rows - 1, cols - 1)->NumberValue, (rows - 1) * 10.0 + cols - 1);
  EXPECT_EQ(sheet->MaxRowIndex(), rows - 1);
  EXPECT_EQ(sheet->MaxColumnIndex(), cols - 1);
  EXPECT_GT(sum, 0);
}

TEST(CellStore, EmptyTreeFindsNothing) {
  Sheet s;
  EXPECT_EQ(s.cells.FindCell(0, 0), nullptr);
  EXPECT_EQ(s.cells.FirstCell(), nullptr);
  EXPECT_EQ(s.cells.LastCell(), nullptr);
  EXPECT_FALSE(s.cells.WholeEnumerator().MoveNext());
  EXPECT_FALSE(s.cells.RangeEnumerator(0, 0, 10, 10).MoveNext());
  EXPECT_FALSE(s.cells.RowEnumerator(0, 0, 10).MoveNext());
  EXPECT_FALSE(s.cells.GetEnumerator(0, 0, 10, 10, true).MoveNext());
  // Deleting a key that is not there must be a no-op and must leave the count at zero.
  s.cells.DeleteItem(1, 1);  // nothing there: no effect
  EXPECT_EQ(s.cells.Count(), 0u);
}

TEST(CellStore, RectangleWalksForwardAndBackward) {
  Sheet s;
  for (uint32_t r = 0; r < 5; ++r)
    for (uint32_t c = 0; c < 10; ++c) s.cells.AddCell(r, c);
  std::vector<Key> expected;
  for (uint32_t r = 0; r < 5; ++r)
    for (uint32_t c = 2; c <= 3; ++c) expected.emplace_back(r, c);
  // Rows 0..4 and columns 2..3 give 10 keys, visited row by row and left to right within a row.
  EXPECT_EQ(Walk(s.cells.RangeEnumerator(0, 2, 4, 3)), expected);
  EXPECT_EQ(Walk(s.cells.RangeEnumerator(4, 3, 0, 2)), expected);  // corners swapped
  std::vector<Key> reversed(expected.rbegin(), expected.rend());
  // A true last argument walks the same rectangle in exact reverse key order.
  EXPECT_EQ(Walk(s.cells.GetEnumerator(0, 2, 4, 3, true)), reversed);
  EXPECT_EQ(Walk(s.cells.GetEnumerator(4, 3, 0, 2, true)), reversed);
  // The row walk asks for columns 8..20, but only 8 and 9 exist, so the end past the data is
  // harmless.
  EXPECT_EQ(Walk(s.cells.RowEnumerator(2, 8, 20)), (std::vector<Key>{{2, 8}, {2, 9}}));
  EXPECT_EQ(Walk(s.cells.WholeEnumerator()).size(), 50u);
  // Rows 5..9 lie below every stored cell, so the walk is empty.
  EXPECT_EQ(Walk(s.cells.RangeEnumerator(5, 0, 9, 9)).size(), 0u);
}

// Cells arriving in any order (row order, columns first, backwards, random)
// are found, walked in key order, and keep their addresses.
TEST(CellStore, AnyInsertionOrderKeepsOrderAndAddresses) {
  const uint32_t rows = 60, cols = 12;
  std::vector<Key> all;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < cols; ++c) all.emplace_back(r * 3, c * 2);
  std::vector<std::vector<Key>> orders;
  orders.push_back(all);
  std::vector<Key> byColumn = all;
  // Column-major order: sorted by column first, then by row.
  std::sort(byColumn.begin(), byColumn.end(), [](Key a, Key b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  orders.push_back(byColumn);
  orders.emplace_back(all.rbegin(), all.rend());
  std::vector<Key> shuffled = all;
  // A fixed seed keeps the shuffled order the same on every run.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  orders.push_back(shuffled);
  for (size_t o = 0; o < orders.size(); ++o) {
    Sheet s;
    std::map<Key, TCell*> addresses;
    for (Key k : orders[o]) {
      TCell* c = s.cells.AddCell(k.first, k.second);
      c->NumberValue = k.first * 1000.0 + k.second;
      addresses[k] = c;
    }
    // Whatever the insertion order, the full walk must equal the row-major list all.
    EXPECT_EQ(Walk(s.cells.WholeEnumerator()), all) << "order " << o;
    for (const auto& [k, p] : addresses) {
      // A pointer handed out by AddCell must still be the one found after every later insert.
      ASSERT_EQ(s.cells.FindCell(k.first, k.second), p) << "order " << o;
      EXPECT_EQ(p->NumberValue, k.first * 1000.0 + k.second);
    }
    EXPECT_EQ(s.cells.FindCell(1, 0), nullptr);
    EXPECT_EQ(s.cells.FindCell(0, 1), nullptr);
    EXPECT_EQ(s.cells.FirstCell(), addresses[all.front()]);
    EXPECT_EQ(s.cells.LastCell(), addresses[all.back()]);
  }
}

// Random inserts, deletes and rectangle walks against an ordered reference.
TEST(CellStore, MatchesAnOrderedReferenceUnderRandomChanges) {
  std::mt19937 rng(12345);
  // A 41 by 41 grid keeps keys colliding often, so deletes hit existing cells and adds hit earlier
  // keys.
  std::uniform_int_distribution<uint32_t> pos(0, 40);
  Sheet s;
  std::set<Key> ref;
  for (int step = 0; step < 6000; ++step) {
    const Key k{pos(rng), pos(rng)};
    // About one step in three deletes; the key may be absent, and both sides must then stay
    // unchanged.
    if (rng() % 3 == 0) {
      s.cells.DeleteItem(k.first, k.second);
      ref.erase(k);
    } else if (!ref.count(k)) {
      s.cells.AddCell(k.first, k.second);
      ref.insert(k);
    }
    // Checks every 500 steps and once more after the final step.
    if (step % 500 == 0 || step == 5999) {
      ASSERT_EQ(s.cells.Count(), ref.size());
      for (int w = 0; w < 20; ++w) {
        const uint32_t r1 = pos(rng), r2 = pos(rng), c1 = pos(rng), c2 = pos(rng);
        std::vector<Key> expected;
        // std::set orders pairs by row, then column, the same order as the walk, so the filtered
        // list is already the expected sequence.
        for (Key x : ref)
          if (x.first >= std::min(r1, r2) && x.first <= std::max(r1, r2) && x.second >= std::min(c1, c2) &&
              x.second <= std::max(c1, c2))
            expected.push_back(x);
        // Corners are random and may come swapped; the store must normalise them as the min/max
        // filter does.
        ASSERT_EQ(Walk(s.cells.RangeEnumerator(r1, c1, r2, c2)), expected);
        std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(Walk(s.cells.GetEnumerator(r1, c1, r2, c2, true)), expected);
      }
    }
  }
}

// Enough rows for the row index to live in large units and the records in
// chunks prepared ahead: rows arrive in order, then rows in between arrive
// out of order and some rows go; every cell keeps its place and address.
TEST(CellStore, LargeRowIndexKeepsOrderThroughInsertsAndDeletes) {
  // 800000 even rows arrive first in ascending order.
  const uint32_t rows = 1600000;  // even rows in order, then some odd ones
  Sheet s;
  std::map<uint32_t, TCell*> cells;
  for (uint32_t r = 0; r < rows; r += 2) cells[r] = s.cells.AddCell(r, r % 7);
  // Starts at 1599999 and steps down by 8002, so every row is odd and falls between two even rows.
  // Once r drops below 8002 the unsigned subtraction wraps past rows and the loop ends, after 200
  // inserts.
  for (uint32_t r = rows - 1; r < rows; r -= 8002) cells[r] = s.cells.AddCell(r, r % 7);
  // Rows 4, 6006, 12008 and so on are even, so each one exists; 267 of them are deleted.
  for (uint32_t r = 4; r < rows; r += 6002) {
    s.cells.DeleteItem(r, r % 7);
    cells.erase(r);
  }
  // Values are written only after all inserts and deletes, so reading them back proves the
  // addresses survived every change.
  for (auto& [r, cell] : cells) cell->NumberValue = r;
  std::vector<Key> expected;
  for (const auto& [r, cell] : cells) expected.emplace_back(r, r % 7);
  ASSERT_EQ(Walk(s.cells.WholeEnumerator()), expected);
  ASSERT_EQ(s.cells.Count(), cells.size());
  for (const auto& [r, cell] : cells) {
    ASSERT_EQ(s.cells.FindCell(r, r % 7), cell) << r;
    ASSERT_EQ(cell->NumberValue, r);
  }
  // (4,4) was deleted. Row 3 was never inserted, since 1599999 minus a multiple of 8002 never
  // reaches 3.
  EXPECT_EQ(s.cells.FindCell(4, 4), nullptr);
  EXPECT_EQ(s.cells.FindCell(3, 3), nullptr);
}

TEST(CellStore, RichTextRunsLiveBesideTheCell) {
  Sheet s;
  TCell* c = s.cells.AddCell(1, 1);
  EXPECT_TRUE(s.cells.RichTextParams(*c).empty());
  // The second run's middle field is read back below as FontIndex.
  s.cells.SetRichTextParams(*c, {{0, 2, -1}, {3, 1, -1}});
  ASSERT_EQ(s.cells.RichTextParams(*c).size(), 2u);
  EXPECT_EQ(s.cells.RichTextParams(*c)[1].FontIndex, 1);
  // Deleting the cell drops its runs too, so a new cell at the same key starts with none.
  s.cells.DeleteItem(1, 1);
  TCell* again = s.cells.AddCell(1, 1);
  EXPECT_TRUE(s.cells.RichTextParams(*again).empty());
}

TEST(SharedStrings, StoresTextsOnceAndGivesThemBack) {
  TsStringTable t;
  // Reference 0 reads as empty, and adding an empty text gives back reference 0.
  EXPECT_EQ(t.Get(0), "");
  EXPECT_EQ(t.Add(""), 0u);
  const std::string longText(600000, 'x');  // beyond a storage block's share
  std::vector<std::pair<TsTextRef, std::string>> stored;
  for (int i = 0; i < 300000; ++i) {  // several blocks
    std::string s = "text " + std::to_string(i);
    stored.emplace_back(t.Add(s), s);
  }
  stored.emplace_back(t.Add(longText), longText);
  // The embedded zero byte must survive, so the stored length counts, not a terminator.
  stored.emplace_back(t.Add(std::string("a\0b", 3)), std::string("a\0b", 3));
  for (const auto& [ref, text] : stored) ASSERT_EQ(t.Get(ref), text);
  // Interned texts are shared, added ones are not.
  const TsTextRef a = t.Intern("same");
  EXPECT_EQ(t.Intern(std::string("sa") + "me"), a);
  EXPECT_NE(t.Intern("other"), a);
  EXPECT_NE(t.Add("same"), a);
  // 5000 interns over only 1000 distinct keys, so most calls must find an existing entry.
  for (int i = 0; i < 5000; ++i) t.Intern("k" + std::to_string(i % 1000));
  EXPECT_EQ(t.Intern("k999"), t.Intern("k999"));
  // After Clear, reference 0 still reads as empty and new adds work again.
  t.Clear();
  EXPECT_EQ(t.Get(0), "");
  EXPECT_EQ(t.Get(t.Add("fresh")), "fresh");
}

namespace {
// Counts live instances through the shared counter, so the test can see when the formula store
// destroys a parser it owns.
struct CountingParser : TsFormulaParser {
  explicit CountingParser(int* alive, std::string text = "A1") : Alive(alive), Text(std::move(text)) { ++*alive; }
  ~CountingParser() override { --*Alive; }
  std::string A1Text() const override { return Text; }
  int* Alive;
  std::string Text;
};
}  // namespace

TEST(CellTrees, AddingAtAnExistingKeyOverwrites) {
  TsComments comments;
  // A second add at the same key replaces the first; the count stays 1 and the returned record
  // holds the new text.
  comments.AddComment(1, 2, "first");
  TsComment* c = comments.AddComment(1, 2, "second");
  EXPECT_EQ(comments.Count(), 1u);
  EXPECT_EQ(c->Text, "second");
  comments.DeleteComment(1, 2);
  EXPECT_EQ(comments.FindItem(1, 2), nullptr);

  TsHyperlinks links;
  links.AddHyperlink(0, 0, "a", "tip a");
  // Target and tooltip are both replaced; the link at (5,5) is a separate key.
  links.AddHyperlink(0, 0, "b", "tip b");
  links.AddHyperlink(5, 5, "c", "");
  ASSERT_EQ(links.Count(), 2u);
  auto e = links.RangeEnumerator(0, 0, 0, 0);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.CurrentHyperlink()->Target, "b");
  EXPECT_EQ(e.CurrentHyperlink()->Tooltip, "tip b");
  EXPECT_FALSE(e.MoveNext());

  TsMergedCells merged;
  merged.AddRange(1, 1, 2, 2);
  // Ranges are keyed by their top-left corner, so this replaces the 2x2 range with rows 1..4 and
  // columns 1..3.
  merged.AddRange(1, 1, 4, 3);
  ASSERT_EQ(merged.Count(), 1u);
  EXPECT_EQ(merged.FirstItem()->Row2, 4u);
  EXPECT_EQ(merged.FirstItem()->Col2, 3u);

  int alive = 0;
  TsFormulas formulas;
  TsFormula* f = formulas.StoreFormula(3, 3, "=A1", std::make_unique<CountingParser>(&alive));
  // Set to nonzero so the check below shows that replacing the formula resets it to 0.
  f->CalcState = 2;
  EXPECT_EQ(alive, 1);
  // The replacement destroys the old parser, so only one stays alive.
  f = formulas.StoreFormula(3, 3, "=B1", std::make_unique<CountingParser>(&alive));
  EXPECT_EQ(alive, 1);  // the old parser is freed
  EXPECT_EQ(formulas.Count(), 1u);
  EXPECT_EQ(f->Text, "=B1");
  EXPECT_EQ(f->CalcState, 0);
  formulas.StoreFormula(4, 0, "=C1", std::make_unique<CountingParser>(&alive));
  EXPECT_EQ(alive, 2);
  // A null formula or cell is accepted and changes nothing.
  formulas.DeleteFormula(nullptr);
  EXPECT_EQ(formulas.FormulaOfCell(nullptr), nullptr);
  EXPECT_EQ(formulas.FormulaAt(4, 0)->Text, "=C1");
  // Clear destroys every parser still held.
  formulas.Clear();
  EXPECT_EQ(alive, 0);
}

TEST(CellTrees, MergedRangeContainingACell) {
  TsMergedCells merged;
  merged.AddRange(0, 0, 1, 1);
  merged.AddRange(3, 2, 5, 4);
  // rangeRow gives the expected Row1 of the containing range.
  struct Case { uint32_t row, col; int rangeRow; };  // -1: none
  // Covers corners, such as (5,4) at the bottom right of the second range, and near misses just
  // outside it such as (5,5) and (3,1).
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, -1}, {4, 3, 3}, {5, 4, 3}, {5, 5, -1}, {3, 1, -1}, {9, 9, -1}};
  for (const auto& c : cases) {
    const TsCellRange* r = merged.FindRangeWithCell(c.row, c.col);
    if (c.rangeRow < 0) {
      EXPECT_EQ(r, nullptr) << c.row << "," << c.col;
    } else {
      ASSERT_NE(r, nullptr) << c.row << "," << c.col;
      EXPECT_EQ(r->Row1, static_cast<uint32_t>(c.rangeRow));
    }
  }
}

TEST(CellFormatList, FindsEqualRecordsByTheirUsedFields) {
  // false makes AddUnique return the index of an equal record; the list built with true below
  // appends duplicates.
  TsCellFormatList list(false);
  TsCellFormat base;
  base.UsedFormattingFields.Include(uffFont);
  base.FontIndex = 2;
  EXPECT_EQ(list.AddUnique(base), 0);

  TsCellFormat renamed = base;  // name and id take no part
  renamed.Name = "Other";
  renamed.ID = 77;
  // Name and ID are left out of the comparison, so this matches record 0.
  EXPECT_EQ(list.AddUnique(renamed), 0);

  TsCellFormat unusedDiffers = base;  // alignment not in the used set
  unusedDiffers.HorAlignment = haRight;
  // A field outside the used set is ignored, so this still matches record 0.
  EXPECT_EQ(list.AddUnique(unusedDiffers), 0);

  TsCellFormat borderLine = base;  // border lines count without uffBorder
  borderLine.BorderStyles[cbSouth].LineStyle = lsDouble;
  // Border line styles are compared even though uffBorder is not in the used set, so this is a new
  // record.
  EXPECT_EQ(list.AddUnique(borderLine), 1);

  TsCellFormat otherFont = base;
  otherFont.FontIndex = 3;
  EXPECT_EQ(list.AddUnique(otherFont), 2);

  TsCellFormat protection = base;  // protection always counts
  protection.Protection.Clear();
  // Protection differs even though no used field covers it, so this gets its own index.
  EXPECT_EQ(list.AddUnique(protection), 3);

  TsCellFormat numFmt = base;
  numFmt.UsedFormattingFields.Include(uffNumberFormat);
  numFmt.NumberFormatIndex = 1;
  numFmt.NumberFormatStr = "0.00";
  EXPECT_EQ(list.AddUnique(numFmt), 4);
  numFmt.NumberFormatStr = "0.000";
  // Only the format string differs from record 4, and that is enough for a new record.
  EXPECT_EQ(list.AddUnique(numFmt), 5);

  EXPECT_EQ(list.Count(), 6);
  // ItemPointer gives write access to a stored record, which the lookups below then see.
  list.ItemPointer(4)->Name = "Money";
  list.ItemPointer(5)->ID = 9;
  EXPECT_EQ(list.IndexOfFormatName("Money"), 4);
  // Name lookup matches letter case exactly.
  EXPECT_EQ(list.IndexOfFormatName("money"), -1);
  EXPECT_EQ(list.IndexOfFormatId(9), 5);
  EXPECT_EQ(list.IndexOfFormatId(10), -1);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 5);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);

  TsCellFormatList dup(true);
  EXPECT_EQ(dup.AddUnique(base), 0);
  EXPECT_EQ(dup.AddUnique(base), 1);
  EXPECT_EQ(dup.ItemPointer(1)->FontIndex, 2);
}

TEST(SmallContainers, IntegerStackAndFontLookup) {
  TsIntegerStack stack;
  stack.Push(3);
  stack.Push(-7);
  EXPECT_EQ(stack.Pop(), -7);
  EXPECT_EQ(stack.Pop(), 3);
  // Popping an empty stack returns -1.
  EXPECT_EQ(stack.Pop(), -1);

  std::vector<std::unique_ptr<TsFont>> fonts;
  fonts.push_back(std::make_unique<TsFont>("Arial", 10.0f, TsFontStyles{}, scBlack));
  fonts.push_back(std::make_unique<TsFont>("Calibri", 11.0f, TsFontStyles{fssBold}, scRed, fpSuperscript));
  // The name matches in any letter case, and 11.0005 is close enough to 11 while 11.01 is not.
  EXPECT_EQ(LocateFontInList(fonts, "calibri", 11.0005, {fssBold}, scRed, fpSuperscript), 1);
  EXPECT_EQ(LocateFontInList(fonts, "Calibri", 11.01, {fssBold}, scRed, fpSuperscript), -1);
  EXPECT_EQ(LocateFontInList(fonts, "Calibri", 11, {fssItalic}, scRed, fpSuperscript), -1);
  EXPECT_EQ(LocateFontInList(fonts, "Calibri", 11, {fssBold}, scBlue, fpSuperscript), -1);
  EXPECT_EQ(LocateFontInList(fonts, "Calibri", 11, {fssBold}, scRed, fpNormal), -1);
  // The Arial font was built without a position and matches fpNormal.
  EXPECT_EQ(LocateFontInList(fonts, "ARIAL", 10, {}, scBlack, fpNormal), 0);
}

// The finder's table answers as the walk through the list does: names in
// any letter case, sizes a hair apart on either side of a step, equal fonts
// twice, fonts appended between lookups and a first part changed in place.
TEST(SmallContainers, FontFinderFindsWhatTheWalkFinds) {
  std::mt19937 random(7);
  const char* const names[] = {"Arial", "ARIAL", "arial", "Calibri", "Courier New", ""};
  // Sizes straddle the matching tolerance on both sides of 10.001 and include huge, negative and
  // zero values.
  const double sizes[] = {10, 10.0004, 10.0009, 10.001, 10.0011, 9.9995, 11, 1e300, -3, 0};
  const TsColor colors[] = {scBlack, scRed, scBlue};
  const auto any = [&](auto& values) -> auto& { return values[random() % std::size(values)]; };
  const auto style = [&] { return TsFontStyles::FromBits(static_cast<uint8_t>(random() % 4)); };
  std::vector<std::unique_ptr<TsFont>> fonts;
  TsFontFinder finder;
  // The first three fonts may be overwritten in place; Find is told this count.
  constexpr size_t changeable = 3;
  for (int round = 0; round < 400; ++round) {
    // Every third round appends a font, so the finder must see fonts added after its earlier
    // lookups.
    if (round % 3 == 0)
      fonts.push_back(std::make_unique<TsFont>(any(names), static_cast<float>(any(sizes)), style(), any(colors),
                                               static_cast<int32_t>(random() % 2)));
    // Every 50th round, once more than three fonts exist, overwrites one of the first three.
    if (round % 50 == 0 && fonts.size() > changeable)
      *fonts[random() % changeable] = TsFont(any(names), static_cast<float>(any(sizes)), style(), any(colors));
    const std::string name = any(names);
    const double size = any(sizes);
    const TsFontStyles st = style();
    const TsColor color = any(colors);
    const auto position = static_cast<int32_t>(random() % 2);
    // The linear walk in LocateFontInList is the reference the finder must agree with.
    EXPECT_EQ(finder.Find(fonts, changeable, name, size, st, color, position),
              LocateFontInList(fonts, name, size, st, color, position))
        << round << " " << name << " " << size;
  }
  // A NaN size matches no font, so the finder returns -1.
  EXPECT_EQ(finder.Find(fonts, changeable, "Arial", std::nan(""), {}, scBlack, 0), -1);
}

/*
 * Exercises TsWorkbook and TsWorksheet without reading any file: a new workbook's built-in fonts
 * and default cell format, worksheet naming and lookup, selection and its callbacks, sheet bounds,
 * how new cells take formats from row and column records, size units, fonts, the reset done by
 * PrepareBeforeReading, notifications, comments, hyperlinks, merged ranges, image anchors and
 * number format registration. Each test builds its own workbook, so no state passes between tests.
 * Failures are checked through ErrorOf, so one EXPECT_EQ asserts both that a call throws and the
 * exact message. Several tests wrap calls in BeginReading and EndReading to show which events and
 * side effects a load suppresses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"

namespace {

// Runs the callable and returns the message of the Exception it throws, or "(no error)" if it
// returns normally. Exceptions of other types are not caught. A call that wrongly succeeds
// therefore shows up as a mismatch against "(no error)" instead of stopping the test.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

// A new workbook holds four built-in fonts of one name and size 10, differing in style and colour:
// plain black, underlined blue, bold and italic, at indexes 0 to 3. Later tests rely on index 1
// being the hyperlink font and index 2 the bold one.
TEST(Workbook, NewWorkbookHasBuiltinFontsAndTheDefaultFormat) {
  TsWorkbook book;
  ASSERT_EQ(book.FontCount(), 4);
  EXPECT_EQ(book.BuiltinFontCount(), 4);
  struct Font { TsFontStyles style; TsColor color; };
  const Font fonts[] = {{{}, scBlack}, {{fssUnderline}, scBlue}, {{fssBold}, scBlack}, {{fssItalic}, scBlack}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(book.FontAt(i)->FontName, "Arial");
    EXPECT_FLOAT_EQ(book.FontAt(i)->Size, 10);
    EXPECT_EQ(book.FontAt(i)->Style, fonts[i].style) << i;
    EXPECT_EQ(book.FontAt(i)->Color, fonts[i].color) << i;
  }
  // FontAt answers null on either side of the range instead of throwing.
  EXPECT_EQ(book.FontAt(-1), nullptr);
  EXPECT_EQ(book.FontAt(4), nullptr);
  EXPECT_EQ(book.CellFormatCount(), 1);
  EXPECT_EQ(book.GetPointerToCellFormat(0)->NumberFormatIndex, -1);
  // Format lookups out of range, high or negative, fall back to record 0 instead of returning
  // null.
  EXPECT_EQ(book.GetPointerToCellFormat(99), book.GetPointerToCellFormat(0));
  EXPECT_EQ(book.GetPointerToCellFormat(-1), book.GetPointerToCellFormat(0));
  EXPECT_EQ(book.FormatID, -1);
  EXPECT_TRUE(book.Options.Empty());
  EXPECT_EQ(book.Units(), suMillimeters);
  EXPECT_EQ(book.SheetCount(), 0);
  EXPECT_EQ(book.ActiveWorksheet(), nullptr);
  EXPECT_FALSE(book.HasProtection());
  // Once every format record is removed the fallback has nothing to return, so the lookup throws.
  book.RemoveAllCellFormats(false);
  EXPECT_EQ(ErrorOf([&] { book.GetPointerToCellFormat(0); }),
            "[TsWorkbook.GetPointerToCellFormat]: No format items.");
}

// Duplicate names are compared without case. With the second argument true, a clashing name gets a
// number appended instead of an error. The number skips names already taken: "Sheet" becomes
// "Sheet2" because "Sheet" and "Sheet1" exist, and "SHEET" becomes "SHEET3", keeping the caller's
// own spelling.
TEST(Workbook, AppendWorksheetNamesAndCorrections) {
  TsWorkbook book;
  TsWorksheet* first = book.AppendWorksheet("Sheet");
  EXPECT_EQ(book.ActiveWorksheet(), first);  // the first sheet becomes active
  EXPECT_EQ(first->ActiveCellRow(), 0);
  book.AppendWorksheet("Sheet1");
  TsWorksheet* third = book.AppendWorksheet("Sheet", true);
  EXPECT_EQ(third->Name(), "Sheet2");
  // Appending more sheets leaves the active sheet where it was; only the first sheet is activated.
  EXPECT_EQ(book.ActiveWorksheet(), first);
  EXPECT_EQ(book.AppendWorksheet("SHEET", true)->Name(), "SHEET3");
  // Without the flag a clash throws, and the message quotes the name as it was passed, not the
  // stored one.
  EXPECT_EQ(ErrorOf([&] { book.AppendWorksheet("Sheet"); }), "Duplicate worksheet \"Sheet\".");
  EXPECT_EQ(ErrorOf([&] { book.AppendWorksheet("sheet1"); }), "Duplicate worksheet \"sheet1\".");
  for (const char* bad : {"", "a*b", "a/b", "a:b", "a?b", "a[b", "a\\b", "a]b"})
    EXPECT_EQ(ErrorOf([&] { book.AppendWorksheet(bad); }), Format("\"%s\" is not a valid worksheet name.", bad));
  EXPECT_EQ(book.SheetCount(), 4);

  // Index lookups give null outside 0..SheetCount()-1. Name lookups give null or -1 for an unknown
  // name.
  EXPECT_EQ(book.WorksheetAt(-1), nullptr);
  EXPECT_EQ(book.WorksheetAt(4), nullptr);
  EXPECT_EQ(book.WorksheetAt(2), third);
  EXPECT_EQ(book.WorksheetNamed("sheet"), first);
  EXPECT_EQ(book.WorksheetNamed("SHEET2"), third);
  EXPECT_EQ(book.WorksheetNamed("nope"), nullptr);
  EXPECT_EQ(book.IndexOfWorksheetNamed("sHeEt2"), 2);
  EXPECT_EQ(book.IndexOfWorksheetNamed("nope"), -1);
  EXPECT_EQ(book.IndexOfWorksheet(third), 2);

  // Names of other scripts compare without case too.
  TsWorksheet* umlaut = book.AppendWorksheet("Ärger");
  // The name lookup and the duplicate check fold case beyond ASCII, so "Ärger" and "ärger" clash.
  EXPECT_EQ(book.WorksheetNamed("äRGER"), umlaut);
  EXPECT_EQ(book.IndexOfWorksheetNamed("äRGER"), -1);  // the index lookup is ASCII only
  EXPECT_EQ(ErrorOf([&] { book.AppendWorksheet("ärger"); }), "Duplicate worksheet \"ärger\".");
}

// Sheets are found by name however they came by it: appended, renamed (to
// a name another sheet bears too), or after all were removed.
TEST(Workbook, SheetsAreFoundByTheNameTheyBearNow) {
  // Name lookups follow ChangeName: the old name stops matching at once and can be reused by a new
  // sheet without a suffix.
  TsWorkbook book;
  TsWorksheet* a = book.AppendWorksheet("A");
  TsWorksheet* b = book.AppendWorksheet("B");
  b->ChangeName("Chart");
  EXPECT_EQ(book.WorksheetNamed("b"), nullptr);
  EXPECT_EQ(book.WorksheetNamed("CHART"), b);
  EXPECT_EQ(book.AppendWorksheet("B")->Name(), "B");
  a->ChangeName("chart");  // two sheets of one name: the first is found
  EXPECT_EQ(book.WorksheetNamed("Chart"), a);
  a->ChangeName("A");
  // Once the first match is renamed away, the lookup reaches the later sheet of that name, so
  // results depend on current names and not on the order in which names were given.
  EXPECT_EQ(book.WorksheetNamed("Chart"), b);
  b->ChangeName("\xE2\x84\xAA");  // the Kelvin sign, whose lower case is "k"
  EXPECT_EQ(book.WorksheetNamed("K"), b);
  EXPECT_EQ(book.WorksheetNamed("Chart"), nullptr);
  // After RemoveAllWorksheets no old name matches, and the duplicate check applies to the sheets
  // appended afterwards.
  book.RemoveAllWorksheets();
  EXPECT_EQ(book.WorksheetNamed("A"), nullptr);
  EXPECT_EQ(book.AppendWorksheet("A")->Name(), "A");
  EXPECT_EQ(ErrorOf([&] { book.AppendWorksheet("a"); }), "Duplicate worksheet \"a\".");
}

// The expected list traces the callbacks. The first AppendWorksheet reports "add" then "select";
// the second reports only "add". SelectSheet(b) and the rename of b report once each. The select
// and the rename made between BeginReading and EndReading report nothing. RemoveAllWorksheets
// reports a single "remove" with index -1 instead of one event per sheet.
TEST(Workbook, SelectSheetAndEvents) {
  TsWorkbook book, other;
  std::vector<std::string> events;
  book.OnAddWorksheet = [&](TsWorkbook&, TsWorksheet* s) { events.push_back("add " + s->Name()); };
  book.OnSelectWorksheet = [&](TsWorkbook&, TsWorksheet* s) { events.push_back("select " + (s ? s->Name() : "-")); };
  book.OnRemoveWorksheet = [&](TsWorkbook&, int i) { events.push_back("remove " + std::to_string(i)); };
  book.OnRenameWorksheet = [&](TsWorkbook&, TsWorksheet* s) { events.push_back("rename " + s->Name()); };
  TsWorksheet* a = book.AppendWorksheet("A");
  TsWorksheet* b = book.AppendWorksheet("B");
  // SelectSheet refuses a sheet of another workbook: it throws and leaves the active sheet
  // unchanged.
  TsWorksheet* foreign = other.AppendWorksheet("X");
  EXPECT_EQ(ErrorOf([&] { book.SelectSheet(foreign); }),
            "[TsWorkbook.SelectSheet] Worksheet does not belong to the workbook");
  EXPECT_EQ(book.ActiveWorksheet(), a);
  book.SelectSheet(b);
  b->ChangeName("B2");
  book.BeginReading();
  book.SelectSheet(a);  // no event while reading
  // The rename of a during reading is also missing from the list, not only the select.
  a->ChangeName("A2");
  book.EndReading(true);
  book.RemoveAllWorksheets();
  EXPECT_EQ(book.ActiveWorksheet(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"add A", "select A", "add B", "select B", "rename B2", "remove -1"}));
}

// An empty sheet reports maxima of 0 but minima of -1.
TEST(Worksheet, BoundsOfAnEmptySheetAndOfRecords) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  EXPECT_EQ(s->MaxRowIndex(), 0);
  EXPECT_EQ(s->MaxColumnIndex(), 0);
  EXPECT_EQ(s->MinRowIndex(), -1);
  EXPECT_EQ(s->MinColumnIndex(), -1);

  TsWorksheet* rows = book.AppendWorksheet("Rows");
  // Row and column records count toward the sheet's bounds even when they hold no cell.
  // MaxCellColumnIndex looks at cells only and stays 0.
  rows->ObtainRow(99);
  rows->ObtainCol(7);
  EXPECT_EQ(rows->MaxRowIndex(), 99);
  EXPECT_EQ(rows->MinRowIndex(), 99);
  EXPECT_EQ(rows->MaxColumnIndex(), 7);
  EXPECT_EQ(rows->MaxCellColumnIndex(), 0);

  TsWorksheet* cells = book.AppendWorksheet("Cells");
  cells->ObtainCell(5, 3);
  cells->ObtainCell(2, 8);
  cells->ObtainCell(9, 1);
  // Bounds over the cells (5,3), (2,8) and (9,1) are rows 2 to 9 and columns 1 to 8.
  EXPECT_EQ(cells->MinRowIndex(), 2);
  EXPECT_EQ(cells->MaxRowIndex(), 9);
  EXPECT_EQ(cells->MinColumnIndex(), 1);
  EXPECT_EQ(cells->MaxColumnIndex(), 8);
  cells->ObtainRow(20);
  EXPECT_EQ(cells->MaxRowIndex(), 20);  // kept valid by the new record
  // After the record of row 20 is removed, MaxRowIndex called with true returns 9, the last row
  // that still holds a cell.
  cells->RemoveRowRecord(20);
  EXPECT_EQ(cells->MaxRowIndex(true), 9);
  // The cell is deleted through the cell store itself, and the bounds are read again only after
  // RefreshIndexCaches. The remaining cells (5,3) and (2,8) give a maximum row of 5 and a minimum
  // column of 3.
  cells->Cells().DeleteItem(9, 1);
  book.RefreshIndexCaches();
  EXPECT_EQ(cells->MaxRowIndex(), 5);
  EXPECT_EQ(cells->MinColumnIndex(), 3);
  // Both searches look strictly past the given position. From column 0 of row 5 the next cell is
  // in column 3, and from column 3 there is none. Down column 8 from row 0, the next cell is in
  // row 2.
  EXPECT_EQ(cells->NextCellInRow(5, 0)->Col, 3u);
  EXPECT_EQ(cells->NextCellInRow(5, 3), nullptr);
  EXPECT_EQ(cells->NextCellInColumn(0, 8)->Row, 2u);
  EXPECT_EQ(cells->NextCellInColumn(2, 8), nullptr);
}

// A new cell takes its row's format index when the row has a record, else its column's, else 0. At
// (1,2) the row's 5 wins over the column's 7. New cells start empty and with no flags.
TEST(Worksheet, NewCellsTakeTheFormatOfTheirRowOrColumn) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  s->SetRowFormatIndex(1, 5);
  s->SetColFormatIndex(2, 7);
  s->SetRowFormatIndex(-1, 9);  // ignored
  struct Case { uint32_t row, col; int format; };
  const Case cases[] = {{1, 2, 5}, {1, 0, 5}, {0, 2, 7}, {3, 3, 0}};
  for (const auto& c : cases) {
    const TCell* cell = s->ObtainCell(c.row, c.col);
    EXPECT_EQ(cell->FormatIndex, c.format) << c.row << "," << c.col;
    EXPECT_EQ(cell->ContentKind, ckEmpty);
    EXPECT_TRUE(cell->Flags.Empty());
  }
  // A cell whose own index is 0 still resolves through its column, so the effective index of (3,2)
  // is the column's 7. A null cell resolves to 0.
  TCell* later = s->ObtainCell(3, 2);
  later->FormatIndex = 0;
  EXPECT_EQ(s->GetEffectiveFormatIndex(later), 7);
  EXPECT_EQ(s->GetEffectiveFormatIndex(nullptr), 0);
  EXPECT_EQ(s->LookupRow(1)->FormatIndex, 5);
}

// Records made, changed and removed while the sheet's cells are being
// added: each new cell takes them as they are at that moment.
TEST(Worksheet, NewCellsTakeTheRecordsAsTheyAreWhenTheyAreMade) {
  // The steps run in order on one sheet, and each change is made just before its cell is created.
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  struct Step {
    const char* what;
    std::function<void()> change;
    uint32_t row, col;
    int format;
  };
  // Rows 0 to 3 of column 0 show that a column record decides each later cell whether it is made
  // after earlier cells, changed by the setter, changed through LookupCol, or removed. Row 4 shows
  // the same for a row record made and then removed between cells of one row. Columns 5000 and 1
  // check a far column and a neighbour of a column that already has a record.
  const Step steps[] = {
      {"no record yet", [] {}, 0, 0, 0},
      {"a column record after a cell of its column", [&] { s->SetColFormatIndex(0, 7); }, 1, 0, 7},
      {"the column's format changed", [&] { s->SetColFormatIndex(0, 8); }, 2, 0, 8},
      {"changed through the record itself", [&] { s->LookupCol(0)->FormatIndex = 9; }, 3, 0, 9},
      {"a cell of the row before its record", [] {}, 4, 1, 0},
      {"the row's record made mid-row", [&] { s->SetRowFormatIndex(4, 4); }, 4, 2, 4},
      {"the row's record removed mid-row", [&] { s->RemoveRowRecord(4); }, 4, 3, 0},
      {"the column's record removed", [&] { s->RemoveColRecord(0); }, 5, 0, 0},
      {"a far column's record", [&] { s->SetColFormatIndex(5000, 6); }, 5, 5000, 6},
      {"a far column's record removed", [&] { s->RemoveColRecord(5000); }, 6, 5000, 0},
      {"another column's record beside a known one", [&] { s->SetColFormatIndex(1, 3); }, 6, 1, 3},
  };
  for (const Step& step : steps) {
    step.change();
    // The expected value is the format in force when the cell is made; earlier cells are not
    // revisited.
    EXPECT_EQ(s->ObtainCell(step.row, step.col)->FormatIndex, step.format) << step.what;
  }
}

// Sizes are stored in millimetres: a height of 20 points becomes PtsToMM(20) and a width of 2 cm
// becomes 20 mm. Setting a height also marks the row as custom.
TEST(Worksheet, RowAndColumnRecords) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  s->SetRowHeight(2, 20, suPoints);
  EXPECT_NEAR(s->LookupRow(2)->Height, PtsToMM(20), 1e-5);
  EXPECT_EQ(s->LookupRow(2)->RowHeightType, rhtCustom);
  s->MarkRowHidden(2);
  s->SetRowHeight(2, 40, suPoints);  // hidden rows keep their height
  EXPECT_NEAR(s->LookupRow(2)->Height, PtsToMM(20), 1e-5);
  s->SetColWidth(1, 2, suCentimeters);
  EXPECT_FLOAT_EQ(s->LookupCol(1)->Width, 20);
  // A negative column index is ignored, which leaves only the record of column 1.
  s->SetColWidth(-1, 5, suMillimeters);
  EXPECT_EQ(s->ColRecordCount(), 1u);
  // A page break creates a column record of its own, and that record's Width stays 0.
  s->MarkColPageBreak(4);
  EXPECT_TRUE(s->LookupCol(4)->Options.Contains(crfPageBreak));
  EXPECT_EQ(s->LookupCol(4)->Width, 0);
  // SetRowRecord takes the given fields and sets Row to the index it was passed, here 10.
  TRow data;
  data.Height = 9;
  data.RowHeightType = rhtAuto;
  data.FormatIndex = 3;
  data.Options.Include(crfPageBreak);
  s->SetRowRecord(10, data);
  EXPECT_EQ(s->LookupRow(10)->Row, 10u);
  EXPECT_EQ(s->LookupRow(10)->FormatIndex, 3);
  s->RemoveRowRecord(10);
  s->RemoveRowRecord(11);  // nothing there
  EXPECT_EQ(s->LookupRow(10), nullptr);

  EXPECT_NEAR(s->DefaultColWidth(), 25.4, 1e-5);  // 72 points
  // The default row height is 15 points.
  EXPECT_NEAR(s->GetDefaultRowHeightInUnits(suPoints), 15, 1e-4);
  s->SetDefaultColWidth(10, suChars);
  EXPECT_NEAR(s->GetDefaultColWidthInUnits(suChars), 10, 1e-4);
  // 10 characters convert to 10 × 5.484375 = 54.84375 points, the same factor ConvertSizeUnits
  // uses, and the width is then stored in millimetres.
  EXPECT_NEAR(s->DefaultColWidth(), PtsToMM(10 * 10 * 0.5484375), 1e-4);
}

// Each case goes through the workbook's conversion factors: 1 inch is 72 points and 25.4 mm, 1
// character is 5.484375 points (so 10 gives 54.84375), and 1 line is 13 points. A value converted
// to its own unit comes back unchanged, and the cases check both directions.
TEST(Workbook, ConvertSizeUnits) {
  TsWorkbook book;
  struct Case { double value; TsSizeUnits from, to; double expected; };
  const Case cases[] = {
      {1, suInches, suMillimeters, 25.4},      {72, suPoints, suInches, 1},       {2, suCentimeters, suMillimeters, 20},
      {10, suChars, suPoints, 54.84375},       {1, suLines, suPoints, 13},        {13, suPoints, suLines, 1},
      {54.84375, suPoints, suChars, 10},       {7, suChars, suChars, 7},          {25.4, suMillimeters, suPoints, 72},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(book.ConvertSizeUnits(c.value, c.from, c.to), c.expected, 1e-9) << c.from << "->" << c.to;
  // An enum value outside the known units throws.
  EXPECT_EQ(ErrorOf([&] { book.ConvertSizeUnits(1, static_cast<TsSizeUnits>(17), suPoints); }), "Unit not supported.");
}

// AppendFont adds fonts after the four built-ins, so the first appended font gets index 4.
TEST(Workbook, FontsOverwriteAndDefaultChange) {
  TsWorkbook book;
  const int added = book.AppendFont("Courier", 12, {fssBold, fssItalic}, scRed, fpSubscript);
  EXPECT_EQ(added, 4);
  // IndexOfFont compares names without case and sizes within a small tolerance, so 12.0004 matches
  // 12. The style set must match in full, so bold alone does not find the bold-italic font.
  EXPECT_EQ(book.IndexOfFont("courier", 12.0004f, {fssBold, fssItalic}, scRed, fpSubscript), 4);
  EXPECT_EQ(book.IndexOfFont("Courier", 12, {fssBold}, scRed, fpSubscript), -1);
  book.OverwriteFont(4, "Times", 8, {}, scBlack);  // beyond the built-in fonts: ignored
  EXPECT_EQ(book.FontAt(4)->FontName, "Courier");
  // A built-in font can be overwritten in place: name, size, style and colour.
  book.OverwriteFont(2, "Times", 8, {fssBold}, scRed);
  EXPECT_EQ(book.FontAt(2)->FontName, "Times");
  EXPECT_EQ(book.FontAt(2)->Color, scRed);
  EXPECT_EQ(book.IndexOfFont("Times", 8, {fssBold}, scRed), 2);
  // ChangeDefaultFont gives all four built-in fonts the new name and size, while each keeps its
  // own style and colour. Appended fonts keep their settings. The default font object is font 0.
  book.ChangeDefaultFont("Liberation Sans", 11);
  EXPECT_EQ(book.IndexOfFont("liberation sans", 11, {}, scBlack), 0);
  EXPECT_EQ(book.IndexOfFont("Courier", 12, {fssBold, fssItalic}, scRed, fpSubscript), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(book.FontAt(i)->FontName, "Liberation Sans");
    EXPECT_FLOAT_EQ(book.FontAt(i)->Size, 11);
  }
  EXPECT_EQ(book.FontAt(4)->FontName, "Courier");
  EXPECT_EQ(book.DefaultFontObject(), book.FontAt(0));
}

// The workbook is first filled with each kind of state the reset must clear: an appended font, a
// sheet with a cell, a cell format, an embedded object, a password hash and two logged errors.
TEST(Workbook, PrepareBeforeReadingStartsFromAnEmptyWorkbook) {
  TsWorkbook book;
  book.ChangeDefaultFont("Calibri", 11);
  book.AppendFont("Extra", 9, {}, scBlack);
  EXPECT_EQ(book.IndexOfFont("Extra", 9, {}, scBlack), 4);
  TsWorksheet* s = book.AppendWorksheet("Old");
  s->StoreCellText(*s->ObtainCell(0, 0), "old");
  TsCellFormat f;
  f.UsedFormattingFields.Include(uffFont);
  f.FontIndex = 2;
  // Index 0 is the default format, so the first registered format gets index 1.
  EXPECT_EQ(book.RegisterCellFormat(f), 1);
  book.AddEmbeddedObject(std::make_unique<TsEmbeddedObj>("a.png"));
  book.CryptoInfo.PasswordHash = "hash";
  book.LogErrorText("old problem");
  // LogErrorFormatted fills the pattern like printf and appends after the earlier text, at index
  // 1.
  book.LogErrorFormatted("problem %d in %s", 2, "A1");
  EXPECT_EQ(book.ErrorMsg()[1], "problem 2 in A1");

  // Running the reset twice shows that it also clears a workbook that was already prepared once
  // and then given a sheet and an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    book.PrepareBeforeReading();
    EXPECT_EQ(book.SheetCount(), 0);
    EXPECT_EQ(book.ActiveWorksheet(), nullptr);
    EXPECT_EQ(book.CellFormatCount(), 1);
    EXPECT_EQ(book.NumFormatList().Count(), 0);
    ASSERT_EQ(book.FontCount(), 4);
    EXPECT_EQ(book.IndexOfFont("Extra", 9, {}, scBlack), -1);
    EXPECT_EQ(book.FontAt(0)->FontName, "Calibri");  // the default name and size stay
    // The reset rebuilds the four built-in fonts from the current default name and size, each with
    // its usual style.
    EXPECT_FLOAT_EQ(book.FontAt(3)->Size, 11);
    EXPECT_TRUE(book.FontAt(3)->Style.Contains(fssItalic));
    EXPECT_EQ(book.GetEmbeddedObjCount(), 0);
    EXPECT_EQ(book.CryptoInfo.PasswordHash, "");
    EXPECT_TRUE(book.ErrorMsg().Empty());
    book.AppendWorksheet("Old");  // the name is free again
    book.LogErrorText("attempt");
  }

  // In virtual mode the reset requires OnReadCellData, and it checks for it only after clearing
  // the workbook.
  book.Options.Include(woVirtualMode);
  EXPECT_EQ(ErrorOf([&] { book.PrepareBeforeReading(); }),
            "[TsWorkbook.PrepareBeforeReading] Event handler \"OnReadCellData\" required for virtual mode.");
  EXPECT_EQ(book.SheetCount(), 0);  // reset before the error
  book.OnReadCellData = [](TsWorkbook&, uint32_t, uint32_t, const TCell*) {};
  book.PrepareBeforeReading();
}

// AddEmbeddedObject returns indexes in the order objects are added. Lookups go by FileName, and an
// index past the end gives null.
TEST(Workbook, EmbeddedObjectsByName) {
  TsWorkbook book;
  EXPECT_EQ(book.AddEmbeddedObject(std::make_unique<TsEmbeddedObj>("a.png")), 0);
  EXPECT_EQ(book.AddEmbeddedObject(std::make_unique<TsEmbeddedObj>("b.png")), 1);
  EXPECT_EQ(book.IndexOfEmbeddedObject("b.png"), 1);
  EXPECT_EQ(book.IndexOfEmbeddedObject("c.png"), -1);
  EXPECT_EQ(book.GetEmbeddedObj(2), nullptr);
  EXPECT_EQ(book.GetEmbeddedObj(0)->FileName, "a.png");
}

// touch triggers one notification of each kind. ChangeTabColor reports through the workbook's
// OnChangeWorksheet. Hiding row 7 or column 8 is reported as a cell change at (7,0) or (0,8).
TEST(Worksheet, NotificationsAreSilentWhileReadingOrSuspended) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  std::vector<std::string> seen;
  s->OnChangeCell = [&](TsWorksheet&, uint32_t r, uint32_t c) { seen.push_back(Format("cell %d,%d", r, c)); };
  s->OnChangeRow = [&](TsWorksheet&, uint32_t r) { seen.push_back(Format("row %d", r)); };
  s->OnChangeCol = [&](TsWorksheet&, uint32_t c) { seen.push_back(Format("col %d", c)); };
  s->OnChangeFont = [&](TsWorksheet&, uint32_t r, uint32_t c) { seen.push_back(Format("font %d,%d", r, c)); };
  book.OnChangeWorksheet = [&](TsWorkbook&, TsWorksheet*) { seen.push_back("sheet"); };
  auto touch = [&] {
    s->NotifyCellChanged(1, 2);
    s->NotifyRowChanged(3);
    s->NotifyColChanged(4);
    s->NotifyCellFontChanged(5, 6);
    s->ChangeTabColor(s->TabColor() + 1);
    s->MarkRowHidden(7);
    s->MarkColumnHidden(8);
  };
  touch();
  EXPECT_EQ(seen, (std::vector<std::string>{"cell 1,2", "row 3", "col 4", "font 5,6", "sheet", "cell 7,0", "cell 0,8"}));
  seen.clear();
  // Nothing is reported while reading, nor between SuspendNotifications and ResumeNotifications.
  // After the resume, notifications are active again.
  book.BeginReading();
  touch();
  book.EndReading(false);
  book.SuspendNotifications();
  touch();
  book.ResumeNotifications();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(book.NotificationsActive());
}

// An empty comment removes both the flag and the stored entry, and reading the comment then gives
// "".
TEST(Worksheet, CommentsAndHyperlinks) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  TCell* c = s->SetCellCommentAt(1, 1, "note");
  EXPECT_TRUE(c->Flags.Contains(flComment));
  EXPECT_EQ(s->ReadComment(c), "note");
  s->SetCellComment(c, "");
  EXPECT_FALSE(c->Flags.Contains(flComment));
  EXPECT_EQ(s->ReadComment(c), "");
  EXPECT_EQ(s->Comments().Count(), 0u);

  // An empty cell shows the target; the cell takes the hyperlink font.
  TCell* h = s->SetCellHyperlinkAt(2, 0, "https://example.org/#top", "tip");
  EXPECT_TRUE(h->Flags.Contains(flHyperlink));
  // The text written into the empty cell is the target without its "#top" part.
  EXPECT_EQ(h->Text(), "https://example.org/");
  // The cell's font is built-in font 1.
  EXPECT_EQ(s->CellFontOf(h), book.FontAt(1));
  EXPECT_EQ(s->ReadHyperlink(h).Tooltip, "tip");
  // A text that showed the old target follows the new one.
  s->SetCellHyperlink(h, "#Sheet2!A1");
  // A local target loses its leading '#' in the text, as HyperlinkTargetToText does below.
  EXPECT_EQ(h->Text(), "Sheet2!A1");
  // A text of its own stays.
  s->StoreCellText(*h, "Click");
  s->SetCellHyperlink(h, "https://other.example/");
  EXPECT_EQ(h->Text(), "Click");
  // Removing the hyperlink gives the default font back.
  s->SetCellHyperlink(h, "");
  EXPECT_FALSE(h->Flags.Contains(flHyperlink));
  EXPECT_EQ(s->CellFontOf(h), book.FontAt(0));
  // After removal ReadHyperlink still returns a record that carries the cell's row, but with an
  // empty target.
  EXPECT_EQ(s->ReadHyperlink(h).Target, "");
  EXPECT_EQ(s->ReadHyperlink(h).Row, 2u);
  // A number cell keeps its value.
  TCell* n = s->ObtainCell(3, 0);
  n->ContentKind = ckNumber;
  n->NumberValue = 4;
  // Linking a number cell leaves it a number instead of writing the target into it as text.
  s->SetCellHyperlink(n, "https://x.example/");
  EXPECT_EQ(n->ContentKind, ckNumber);

  struct Case { const char* target; const char* shown; };
  const Case cases[] = {{"file:///home/me/a%20b.xlsx", "/home/me/a b.xlsx"},
                        {"FILE:///tmp/x.ods#Sheet1", "/tmp/x.ods#Sheet1"},
                        {"file://localhost/srv/data.csv", "/srv/data.csv"},
                        {"mailto:me@example.org", "mailto:me@example.org"},
                        {"#Local", "Local"}};
  // Traced results: file URLs lose the scheme, which is matched without case, and also a
  // "localhost" host. "%20" decodes to a space. A fragment after a file path is kept with its '#'.
  // A mailto target stays as it is, and a bare "#Local" loses the '#'.
  for (const auto& c2 : cases) EXPECT_EQ(HyperlinkTargetToText(c2.target), c2.shown) << c2.target;
}

TEST(Worksheet, MergedRanges) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  s->MergeCellRange(1, 1, 1, 1);  // one cell: ignored
  EXPECT_EQ(s->MergedCells().Count(), 0u);
  s->SetCellNumberAt(1, 1, 7);
  // The value cell is the top-left corner; the merge creates no cells for the other places it
  // covers.
  s->MergeCellRange(1, 1, 2, 3);
  // A range, not a cell for each place it covers.
  EXPECT_EQ(s->Cells().Count(), 1u);
  EXPECT_TRUE(s->IsMergedAt(2, 3));
  EXPECT_FALSE(s->IsMergedAt(3, 3));
  // Writing into a covered place creates a real cell, which then reports the range and its base
  // cell (1,1).
  TCell* inner = s->SetCellNumberAt(2, 3, 8);
  EXPECT_TRUE(s->IsCellMerged(inner));
  EXPECT_EQ(s->MergeBaseCell(inner), s->LookupCell(1, 1));
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s->FindMergedRange(inner, r1, c1, r2, c2));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{1, 1, 2, 3}));
  // The same corner again: the range shrinks.
  s->MergeCellRange(1, 1, 1, 2);
  EXPECT_EQ(s->MergedCells().Count(), 1u);
  // The new range (1,1)-(1,2) replaces the old one instead of adding a second, so (2,3) is no
  // longer covered.
  EXPECT_FALSE(s->IsCellMerged(inner));
  EXPECT_TRUE(s->IsMergedAt(1, 2));
  EXPECT_EQ(s->MergeBaseCell(inner), nullptr);
  s->MergeCellRange(9, 9, 8, 8);  // corners in any order
  // The corners are sorted before the range is stored, so it is found by its top-left (8,8) and
  // has Row2 9.
  ASSERT_NE(s->MergedCells().FindItem(8, 8), nullptr);
  EXPECT_EQ(s->MergedCells().FindItem(8, 8)->Row2, 9u);
  s->MergedCells().DeleteRange(8, 8);
  // "D5:E6" means rows 4 to 5 and columns 3 to 4, counted from 0. A text that is not a range adds
  // nothing.
  s->MergeCellRangeText("D5:E6");
  s->MergeCellRangeText("not a range");
  EXPECT_EQ(s->MergedCells().Count(), 2u);
  EXPECT_TRUE(s->IsMergedAt(5, 4));
  // Activating (5,4), which lies inside D5:E6, moves the active cell to the range's base (4,3).
  s->SetActiveCell(5, 4);
  EXPECT_EQ(s->ActiveCellRow(), 4);
  EXPECT_EQ(s->ActiveCellCol(), 3);
  // The whole sheet merged costs one range.
  s->MergeCellRange(20, 0, 1048575, 16383);
  EXPECT_TRUE(s->IsMergedAt(1000000, 16000));
  // The two cells are (1,1) and (2,3); the whole-sheet range adds none.
  EXPECT_EQ(s->Cells().Count(), 2u);
}

// Anchoring walks the columns and rows from 0, adding up widths and heights in millimetres.
TEST(Worksheet, ImagesAnchorByColumnWidthsAndRowHeights) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  auto obj = std::make_unique<TsEmbeddedObj>("p.png");
  obj->ImageWidth = 50;
  obj->ImageHeight = 20;
  const int idx = book.AddEmbeddedObject(std::move(obj));
  s->SetColWidth(0, 30, suMillimeters);
  s->SetColWidth(1, 10, suMillimeters);
  s->SetRowHeight(0, 5, suMillimeters);
  uint32_t row, col;
  double ox, oy, sx, sy;
  // Column 2 starts at 30 + 10 mm, row 1 at 5 mm.
  ASSERT_TRUE(s->CalcImageAnchor(idx, 45, 6, 100, 10, row, col, ox, oy, sx, sy));
  // Position 45 lies 5 mm into column 2, and 6 lies 1 mm into row 1. The scales are the requested
  // size over the image size: 100/50 = 2 and 10/20 = 0.5.
  EXPECT_EQ(col, 2u);
  EXPECT_EQ(row, 1u);
  EXPECT_NEAR(ox, 5, 1e-4);
  EXPECT_NEAR(oy, 1, 1e-4);
  EXPECT_DOUBLE_EQ(sx, 2);
  EXPECT_DOUBLE_EQ(sy, 0.5);
  // An object index with no object behind it makes the anchor fail.
  EXPECT_FALSE(s->CalcImageAnchor(5, 0, 0, 1, 1, row, col, ox, oy, sx, sy));
  // Zero widths do not keep the walk going for ever.
  s->SetDefaultColWidth(0, suMillimeters);
  ASSERT_TRUE(s->CalcImageAnchor(idx, 1e9, 0, 1, 1, row, col, ox, oy, sx, sy));
  // PlaceImage returns the new image's index within the sheet, which is 0 for the first image.
  EXPECT_EQ(s->PlaceImage(row, 0, idx, 1, 2), 0);
  EXPECT_EQ(s->ImageAt(0).Index, idx);
  EXPECT_EQ(s->ImageCount(), 1);
  // A row without its own height takes its largest font.
  TCell* big = s->ObtainCell(4, 0);
  big->FormatIndex = book.RegisterCellFormat([&] {
    TsCellFormat f;
    f.UsedFormattingFields.Include(uffFont);
    f.FontIndex = book.AppendFont("Arial", 36, {}, scBlack);
    return f;
  }());
  // Row 4 holds a cell using a 36-point font, so its height is 36 points. Row 9 has no cells and
  // gets the default 15.
  EXPECT_NEAR(s->GetRowHeight(4, suPoints), 36, 1e-4);
  EXPECT_NEAR(s->GetRowHeight(9, suPoints), 15, 1e-4);
}

TEST(Worksheet, SheetSettingsAndRenamingRebuildsFormulaTexts) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("Data");
  // The default Options and Protection are checked as whole bit values.
  EXPECT_EQ(s->Options.ToBits(), 0x43u);
  EXPECT_EQ(s->Protection.ToBits(), 2047u);
  EXPECT_EQ(s->ZoomFactor(), 1.0);
  EXPECT_EQ(s->TabColor(), scNotDefined);
  EXPECT_EQ(s->PageLayout().Worksheet(), s);
  // ChangeProtection(true) sets soProtected in Options.
  s->ChangeProtection(true);
  EXPECT_TRUE(s->Options.Contains(soProtected));
  s->ChangeZoomFactor(1.5);
  EXPECT_EQ(s->ZoomFactor(), 1.5);
  s->ChangeBiDiMode(bdRTL);
  EXPECT_EQ(s->BiDiMode(), bdRTL);
  s->SetSelectionRanges({{0, 0, 1, 1}});
  EXPECT_EQ(s->SelectionRanges().size(), 1u);

  // This parser builds its text from the referenced sheet's current name each time it is asked.
  // After a rename, the stored formula text therefore shows whether the workbook rebuilt it.
  struct Parser : TsFormulaParser {
    explicit Parser(const TsWorksheet* sheet) : Sheet(sheet) {}
    std::string A1Text() const override { return "=" + Sheet->Name() + "!A1"; }
    const TsWorksheet* Sheet;
  };
  TsWorksheet* other = book.AppendWorksheet("Other");
  other->Formulas().StoreFormula(0, 0, "=Data!A1", std::make_unique<Parser>(s));
  // Renaming Data outside reading rewrites the formula text of another sheet that refers to it.
  s->ChangeName("Renamed");
  EXPECT_EQ(other->Formulas().FormulaAt(0, 0)->Text, "=Renamed!A1");
  book.BeginReading();
  s->ChangeName("Again");  // while reading only the name changes
  book.EndReading(true);
  EXPECT_EQ(s->Name(), "Again");
  EXPECT_EQ(other->Formulas().FormulaAt(0, 0)->Text, "=Renamed!A1");
}

TEST(Workbook, NumberFormatsAreRegisteredOnce) {
  TsWorkbook book;
  // The empty string registers nothing and returns -1.
  EXPECT_EQ(book.RegisterNumberFormat(""), -1);
  const int fixed = book.RegisterNumberFormat("0.00");
  EXPECT_EQ(fixed, 0);
  EXPECT_EQ(book.RegisterNumberFormat("#,##0"), 1);
  // An equal string returns the index it got before instead of adding a new entry.
  EXPECT_EQ(book.RegisterNumberFormat("0.00"), fixed);
  ASSERT_NE(book.NumberFormatAt(fixed), nullptr);
  EXPECT_EQ(book.NumberFormatAt(-1), nullptr);
  EXPECT_EQ(book.NumberFormatAt(2), nullptr);
  // After RemoveAllNumberFormats, indexes start again from 0.
  book.RemoveAllNumberFormats();
  EXPECT_EQ(book.NumberFormatAt(0), nullptr);
  EXPECT_EQ(book.RegisterNumberFormat("#,##0"), 0);
}

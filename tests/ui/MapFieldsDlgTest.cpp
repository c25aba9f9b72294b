// The Map Fields dialog and the default map, over a table destination
// whose fields are given without a database.
#include <gtest/gtest.h>

#include <QPushButton>

#include "db/TableDestOptions.h"
#include "files/ExcelSourceOptions.h"
#include "ui/FieldMap.h"
#include "ui/MapFieldsDlg.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"
#include "ui/UiTestSupport.h"

namespace {
// Pairs a source whose columns come from a header with a destination whose field names are set
// directly, so both the mapper and the dialog can read them with no database.
struct TMapOptions {
  TExcelSourceOptions Source;
  TTableDestOptions Dest;
  // The columns as a header names them.
  TMapOptions(std::initializer_list<std::string> columns, std::initializer_list<std::string> fields) {
    Source.Header = true;
    for (const auto& c : columns) Source.OriginColumnNames.Add(c);
    for (const auto& f : fields) Dest.TableStruct.SourceFieldNames.Add(f);
  }
};
}  // namespace

TEST(FieldsMapper, TheDefaultMapMatchesNamesWithoutRegardToCase) {
  TMapOptions o({"Id", "Name", "Extra"}, {"ID", "NAME"});
  TFieldsMapper mapper;
  mapper.SourceOptions = &o.Source;
  mapper.DestOptions = &o.Dest;
  mapper.BuildDefault();
  // Entries are split by '|' and fields by '*'. "Id" and "Name" find "ID" and "NAME" regardless of
  // case, so they start with -1 (included) and name their field. "Extra" has no match, so it
  // starts with 0 and its destination is empty.
  EXPECT_EQ(mapper.MapText(), "-1*Id*ID**0|-1*Name*NAME**0|0*Extra***0");
}

TEST(MapFieldsDlg, LoadsTheMapChecksItAndWritesItBack) {
  UiApp();
  TScriptedPrompter prompter;
  SetPrompter(&prompter);
  TMapOptions o({"Id", "Na*me", "Extra"}, {"ID", "NA*ME", "X"});
  TMapFieldsDlg dialog;
  dialog.SourceOptions = &o.Source;
  dialog.DestOptions = &o.Dest;
  // A '*' inside a name is written as "\*" so it is not read as a field separator. The last field
  // of the second entry, -1, is shown as "1" in the numeric column.
  std::string text = "-1*Id*ID**0|-1*Na\\*me*NA\\*ME**-1|0*Extra***0";
  dialog.Load(text);
  TStringGrid& grid = *dialog.grdFieldMap;
  // Rows are addressed by entry number: row 2 is "Na*me" and row 3 is "Extra".
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(TMapFieldsDlg::ColSource, 2), "Na*me");
  EXPECT_EQ(grid.Cell(TMapFieldsDlg::ColDest, 2), "NA*ME");
  EXPECT_EQ(grid.Cell(TMapFieldsDlg::ColIsNumeric, 2), "1");
  EXPECT_EQ(grid.Cell(TMapFieldsDlg::ColInclude, 3), "0");
  // The grid, unchanged, must give back exactly the loaded text, escapes included.
  EXPECT_EQ(dialog.GridMapText(), text);

  // Including "Extra" with destination "ID" repeats entry #1's destination, so OK is refused with
  // the first message.
  grid.SetCell(TMapFieldsDlg::ColInclude, 3, "1");
  grid.SetCell(TMapFieldsDlg::ColDest, 3, "ID");
  dialog.OKClick();
  EXPECT_FALSE(dialog.IsOK());
  // An included row with no destination gives the second message. With nothing selected, the third
  // follows.
  grid.SetCell(TMapFieldsDlg::ColDest, 3, "");
  dialog.OKClick();
  dialog.btnSelectNone->click();
  dialog.OKClick();
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{
                                     "Destination field #3 should not same as Destination field #1 please change it.",
                                     "please config Destination field #3", "please select fields."}));
  // Select All ticks every row again. The numeric flag loaded for entry 2 survives into the map
  // that is written back.
  dialog.btnSelectAll->click();
  grid.SetCell(TMapFieldsDlg::ColDest, 3, "X");
  dialog.OKClick();
  // Detached while the local prompter still exists.
  SetPrompter(nullptr);
  EXPECT_TRUE(dialog.IsOK());
  EXPECT_EQ(dialog.MapText(), "-1*Id*ID**0|-1*Na\\*me*NA\\*ME**-1|-1*Extra*X**0");
}

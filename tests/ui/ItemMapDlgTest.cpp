// The "Map Items" page over an options object of the test's own: the grid,
// the checks in order, the pick list and the field maps it keeps or drops.
#include <gtest/gtest.h>

#include <QPushButton>

#include <map>

#include "engine/ItemMapPageOptions.h"
#include "ui/FieldMap.h"
#include "ui/ItemMapDlg.h"
#include "ui/StringGrid.h"
#include "ui/UiTestSupport.h"

namespace {
// Fake options that keep each call from the page in public fields, so a test can set the sources,
// tables and stored pairs before loading and read back the saved items, the selection, the
// prepared pairs and the field maps afterwards.
class TFakeItemMap : public TItemMapPageOptions {
public:
  bool FileSet = false;
  TStringList Sources, Dests;
  // Both maps are keyed by source name; reading through operator[] adds an empty entry for an
  // unknown source, so GetDestItem returns "" for a source with no stored destination.
  std::map<std::string, std::string> StoredDest, FieldMaps;
  std::vector<TItemMapItem> Items;
  TStringList Selection;
  bool AllSelected = false;
  // Each PreparePair call as (index, destination), in call order, so a test can compare the whole
  // list at once.
  std::vector<std::pair<int, std::string>> Prepared;

  bool IsDestFileSet() override { return FileSet; }
  TStringList GetSourceItems() override { return Sources; }
  TStringList GetDestItems() override { return Dests; }
  std::string GetDestItem(const std::string& source) override { return StoredDest[source]; }
  std::string GetFieldMap(const std::string& source) override { return FieldMaps[source]; }
  void SetFieldMap(const std::string& source, const std::string& text) override { FieldMaps[source] = text; }
  void RemoveFieldMap(const std::string& source) override { FieldMaps.erase(source); }
  void ClearItems() override { Items.clear(); }
  void AddItem(const TItemMapItem& item) override { Items.push_back(item); }
  void SetSourceSelection(const TStringList& items, bool all) override {
    Selection = items;
    AllSelected = all;
  }
  void PreparePair(int index, const std::string& dest) override { Prepared.emplace_back(index, dest); }
  // The pair's source and destination options stay null in this fake.
  TSourceOptions* PairSourceOptions() override { return nullptr; }
  TDestOptions* PairDestOptions() override { return nullptr; }
};

// Builds a TStringList from literal names, keeping their order.
TStringList List(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

// One field map whose first flag is set and one with it cleared; the checks accept the first and
// answer the second with "please select fields".
const std::string UsableMap = FormatFieldMap({{true, "Id", "id", "", false}});
const std::string NoFieldMap = FormatFieldMap({{false, "Id", "id", "", false}});

class ItemMapPage : public ::testing::Test {
protected:
  // The SQLite environment; its Prompter collects the messages the page shows, which Check reads
  // back.
  TUiEnvironment Env{DacTargetNamed("SQLite")};
  TFakeItemMap Options;
  TItemMapDlg Page;

  // Three sources and two tables: b.xlsx has a stored table that exists, while c.xlsx has one
  // ("gone") that is not among Dests, so its row shows "To Be Created". SetOptions must come
  // before any LoadFromSession.
  ItemMapPage() {
    Options.Sources = List({"a.xlsx", "b.xlsx", "c.xlsx"});
    Options.Dests = List({"orders", "customers"});
    Options.StoredDest = {{"b.xlsx", "customers"}, {"c.xlsx", "gone"}};
    Page.SetOptions(&Options);
  }
  TStringGrid& Grid() { return *Page.grdItems; }
  // Clears the prompter's questions, runs the page's check and returns the last message shown, or
  // "" when none; it also expects the check to pass exactly when no message was shown.
  std::string Check() {
    Env.Prompter.ClearQuestions();
    bool passed = Page.CheckPage();
    std::string message = Env.Prompter.Messages().empty() ? "" : Env.Prompter.Messages().back();
    EXPECT_EQ(passed, message.empty()) << message;
    return message;
  }
};
}  // namespace

// Data rows are numbered from 1, and columns 1 to 4 hold the include flag, the source, the
// destination and the fields button.
TEST_F(ItemMapPage, TheGridListsTheSourcesWithTheirStoredDestinations) {
  Page.LoadFromSession();
  ASSERT_EQ(Grid().RowCount(), 3);
  const std::vector<std::vector<std::string>> rows = {{"1", "a.xlsx", "To Be Created", "Click To Config"},
                                                      {"1", "b.xlsx", "customers", "Click To Config"},
                                                      {"1", "c.xlsx", "To Be Created", "Click To Config"}};
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ((std::vector<std::string>{Grid().Cell(1, r), Grid().Cell(2, r), Grid().Cell(3, r), Grid().Cell(4, r)}),
              rows[r - 1]);
  EXPECT_EQ(Grid().Kind(TItemMapDlg::ColDest), TGridColumnKind::PickList);
  // The pick list holds the two tables with "To Be Created" added as its third entry.
  EXPECT_EQ(Grid().PickList(TItemMapDlg::ColDest).Count(), 3);
  EXPECT_EQ(Grid().PickList(TItemMapDlg::ColDest)[2], "To Be Created");
  EXPECT_TRUE(Grid().IsColHidden(TItemMapDlg::ColResult));
  // A new session maps the row with an existing destination by default.
  EXPECT_EQ(Options.Prepared, (std::vector<std::pair<int, std::string>>{{1, "customers"}}));
}

// Each case rewrites the include and destination columns of all three rows, swaps in its replaced
// field maps, checks the message and the selected row, then restores the maps so no case affects
// the next.
TEST_F(ItemMapPage, TheChecksRunInOrder) {
  Page.LoadFromSession();
  // Every source starts with a usable map, so only a case's replaced maps can make the fields
  // check fail.
  Options.FieldMaps = {{"a.xlsx", UsableMap}, {"b.xlsx", UsableMap}, {"c.xlsx", UsableMap}};
  struct TCase {
    std::vector<std::string> Include, Dest;
    std::map<std::string, std::string> Maps;  // replaced maps
    std::string Message;
    int Row;  // the row selected afterwards (0: not looked at)
  };
  // The order: nothing included fails first, then an empty destination, then missing fields, then
  // a duplicate table, reported at the later row (#3 against #1); rows are named by their 1-based
  // number.
  const std::vector<TCase> cases = {
      {{"0", "0", "0"}, {"orders", "customers", "To Be Created"}, {}, "please select map items", 0},
      {{"1", "1", "1"}, {"", "customers", "To Be Created"}, {}, "please select Destination Item at 1", 1},
      {{"0", "1", "1"}, {"orders", "customers", "To Be Created"}, {{"b.xlsx", NoFieldMap}},
       "please select fields at 2 - b.xlsx - customers", 2},
      {{"1", "1", "1"}, {"orders", "customers", "orders"}, {},
       "Destination item #3 should not same as Destination item #1 please change it.", 3},
      // An excluded row may share a table; "To Be Created" is never a duplicate.
      {{"1", "1", "0"}, {"orders", "customers", "orders"}, {}, "", 0},
      {{"1", "1", "1"}, {"To Be Created", "customers", "To Be Created"}, {}, "", 0},
      // A row not included is not checked at all.
      {{"1", "0", "1"}, {"orders", "customers", "To Be Created"}, {{"b.xlsx", NoFieldMap}}, "", 0},
  };
  for (const TCase& c : cases) {
    for (int r = 1; r <= 3; ++r) {
      Grid().SetCell(TItemMapDlg::ColInclude, r, c.Include[static_cast<size_t>(r) - 1]);
      Grid().SetCell(TItemMapDlg::ColDest, r, c.Dest[static_cast<size_t>(r) - 1]);
    }
    auto saved = Options.FieldMaps;
    for (const auto& [source, text] : c.Maps) Options.FieldMaps[source] = text;
    EXPECT_EQ(Check(), c.Message);
    if (c.Row > 0) {
      EXPECT_EQ(Grid().CurrentRow(), c.Row) << c.Message;
    }
    Options.FieldMaps = saved;
  }
}

// Choosing a table in row 1 erases a.xlsx's map; choosing "To Be Created" prepares the pair at
// index 0, which is row 1, with that text.
TEST_F(ItemMapPage, PickingATableDropsTheRowsMapAndToBeCreatedMakesOne) {
  Page.LoadFromSession();
  Options.FieldMaps["a.xlsx"] = UsableMap;
  // Cleared so that only pairs prepared by the choices below are compared.
  Options.Prepared.clear();
  Grid().ChooseCell(TItemMapDlg::ColDest, 1, "orders");
  EXPECT_EQ(Options.FieldMaps.count("a.xlsx"), 0u);
  // The row then fails until its fields are configured.
  EXPECT_EQ(Check(), "please select fields at 1 - a.xlsx - orders");
  Grid().ChooseCell(TItemMapDlg::ColDest, 1, "To Be Created");
  EXPECT_EQ(Options.Prepared, (std::vector<std::pair<int, std::string>>{{0, "To Be Created"}}));
}

TEST_F(ItemMapPage, TheFieldsButtonNeedsAnExistingDestination) {
  Page.LoadFromSession();
  // Row 1 (a.xlsx) shows "To Be Created" after loading, not an existing table, so the fields
  // button only warns.
  Grid().ClickButtonCell(TItemMapDlg::ColFields, 1);
  EXPECT_EQ(Env.Prompter.Messages().back(), "Please enter existing Destination Item");
}

// Against tables, saving adds one item per row with its flag and names; against a file set the
// include and destination columns are hidden, no pairs are prepared, and saving passes the
// included sources as a selection, with AllSelected true only while every row is included.
TEST_F(ItemMapPage, SaveStoresThePairsOrTheSelectionOfAFileSet) {
  Page.LoadFromSession();
  // Select None clears every include flag, so only row 2 is included when the page saves.
  Page.btnSelectNone->click();
  Grid().SetCell(TItemMapDlg::ColInclude, 2, "1");
  Page.SaveToSession();
  ASSERT_EQ(Options.Items.size(), 3u);
  EXPECT_FALSE(Options.Items[0].Selected);
  EXPECT_TRUE(Options.Items[1].Selected);
  EXPECT_EQ(Options.Items[1].SourceName, "b.xlsx");
  EXPECT_EQ(Options.Items[1].DestName, "customers");

  // A second fake and page, apart from the fixture's, for a destination that is a file set.
  TFakeItemMap files;
  files.FileSet = true;
  files.Sources = List({"a.xlsx", "b.xlsx"});
  TItemMapDlg filePage;
  filePage.SetOptions(&files);
  filePage.LoadFromSession();
  EXPECT_TRUE(filePage.grdItems->IsColHidden(TItemMapDlg::ColInclude));
  EXPECT_TRUE(filePage.grdItems->IsColHidden(TItemMapDlg::ColDest));
  EXPECT_TRUE(files.Prepared.empty());
  filePage.SaveToSession();
  EXPECT_EQ(files.Selection.Count(), 2);
  EXPECT_TRUE(files.AllSelected);
  filePage.grdItems->SetCell(TItemMapDlg::ColInclude, 1, "0");
  filePage.SaveToSession();
  EXPECT_EQ(files.Selection.Count(), 1);
  EXPECT_FALSE(files.AllSelected);
}

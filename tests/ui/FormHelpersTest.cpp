// The shared form pieces: named controls, focus, combo widths, the grid's
// column kinds and the step tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include "app/SysUtils.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"
#include "ui/UiTestSupport.h"
#include "ui/WizardTree.h"

// Checks the shared form helpers one widget at a time, each test building its own widgets after
// UiApp. The focus and grid tests need a shown, active window and real mouse clicks through QTest,
// while the rest call the helpers directly. Where messages matter, a TScriptedPrompter is
// installed and removed inside the test.
TEST(FormHelpers, FindComponentOrRaiseNamesTheMissingControlAndItsOwner) {
  UiApp();
  QWidget page;
  page.setObjectName("OpenFolderDlg");
  auto* next = new QPushButton(&page);
  next->setObjectName("btnNext");
  EXPECT_EQ(FindComponentOrRaise(&page, "btnNext"), next);
  try {
    FindComponentOrRaise(&page, "btnBack");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can not find 'btnBack' in 'OpenFolderDlg'");
  }
}

TEST(FormHelpers, FocusIfPossibleSkipsHiddenAndDisabledControls) {
  UiApp();
  QWidget window;
  auto* shown = new QLineEdit(&window);
  auto* hidden = new QLineEdit(&window);
  auto* disabled = new QLineEdit(&window);
  hidden->hide();
  disabled->setEnabled(false);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  FocusIfPossible(shown);
  EXPECT_TRUE(shown->hasFocus());
  FocusIfPossible(hidden);
  FocusIfPossible(disabled);
  // A hidden, disabled or null control is skipped without taking focus from the shown one.
  FocusIfPossible(nullptr);
  EXPECT_TRUE(shown->hasFocus());
}

TEST(FormHelpers, EachDropDownFitAddsTheWidthOfOkOnceTheListIsWideEnough) {
  UiApp();
  QComboBox combo;
  combo.resize(40, 20);
  combo.addItems({"All", "A rather long sheet name", "x"});
  int ok = combo.fontMetrics().horizontalAdvance("ok");
  int widest = combo.fontMetrics().horizontalAdvance("A rather long sheet name");
  FitComboDropDownWidth(&combo);
  EXPECT_EQ(ComboDropDownWidth(&combo), widest + ok);
  // Each call adds the width of ok on top of the current drop-down width, so a second call gives
  // widest plus two times ok.
  FitComboDropDownWidth(&combo);
  EXPECT_EQ(ComboDropDownWidth(&combo), widest + 2 * ok);
}

TEST(FormHelpers, TheWaitCursorComesBackAfterAFailure) {
  UiApp();
  try {
    // The override cursor is restored by TWaitCursor's destructor, which runs as the exception
    // leaves the try block.
    TWaitCursor wait;
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    throw Exception("boom");
  } catch (const Exception&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormHelpers, AHandlerFailureBecomesOneMessage) {
  UiApp();
  TScriptedPrompter prompter;
  SetPrompter(&prompter);
  RunHandler([] { throw Exception("Excel File: \"<b>x</b>\" not exists."); });
  RunHandler([] { throw EAbort(); });
  SetPrompter(nullptr);
  // EAbort shows nothing, so only the first failure reaches the prompter, with its text kept as
  // is, markup included.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Excel File: \"<b>x</b>\" not exists."});
}

TEST(FileNameEdit, BrowseTakesTheDialogsAnswerUnlessReadOnly) {
  UiApp();
  TScriptedPrompter prompter;
  SetPrompter(&prompter);
  TFileNameEdit edit;
  int changes = 0;
  QObject::connect(&edit, &TFileNameEdit::Changed, [&] { ++changes; });
  prompter.Push("/tmp/a.xlsx");
  // Browse takes the prompter's next answer as the file name and emits Changed.
  edit.Browse();
  EXPECT_EQ(edit.FileName(), "/tmp/a.xlsx");
  edit.SetReadOnly(true);
  prompter.Push("/tmp/b.xlsx");
  edit.Browse();
  SetPrompter(nullptr);
  EXPECT_EQ(edit.FileName(), "/tmp/a.xlsx");
  // The read-only Browse changes nothing, so Changed fired only once.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(edit.BrowseButton()->isEnabled());
}

TEST(StringGrid, CheckCellsToggleBetweenOneAndZeroAndReadOnlyCellsHaveNoEditor) {
  UiApp();
  TStringGrid grid;
  // Cell takes a column and then a row. Row 0 holds the headers and column 0 the row numbers, so
  // cell (1,1) is the widget's item (0,0).
  grid.SetColumns({{"Include", TGridColumnKind::Check, 60}, {"Source", TGridColumnKind::ReadOnly, 100},
                   {"Field", TGridColumnKind::PickList, 100}});
  grid.SetRowCount(2);
  grid.SetCell(1, 1, "0");
  grid.SetCell(2, 1, "Name");
  grid.resize(400, 200);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QRect cell = grid.visualItemRect(grid.item(0, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(grid.Cell(1, 1), "1");
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(grid.Cell(1, 1), "0");
  // The read-only Source cell opens no editor, so its text stays.
  grid.editItem(grid.item(0, 1));
  EXPECT_EQ(grid.Cell(2, 1), "Name");
  EXPECT_EQ(grid.Cell(1, 0), "Include");
  EXPECT_EQ(grid.Cell(0, 2), "2");
  int picked = 0;
  QObject::connect(&grid, &TStringGrid::PickListSelected, [&](int column, int row) { picked = column * 10 + row; });
  // PickListSelected gives the column and then the row, so column 3, row 2 makes 32 in this
  // encoding.
  grid.ChooseCell(3, 2, "ID");
  EXPECT_EQ(picked, 32);
}

TEST(WizardTree, TheFirstAndLastStepsStandLeftAndTheOthersIndented) {
  UiApp();
  TWizardTree tree;
  EXPECT_EQ(tree.Items().Count(), 4);
  int left = tree.ItemLeft(0);
  // The first step sits 4 + 4 from the left. Middle steps are indented a further 16 + 4, and with
  // only two steps both sit at the outer left.
  EXPECT_EQ(left, 4 + 4);
  EXPECT_EQ(tree.ItemLeft(3), left);
  EXPECT_EQ(tree.ItemLeft(1), left + 16 + 4);
  EXPECT_EQ(tree.ItemLeft(2), left + 16 + 4);
  tree.SetItems(TStringList{"Start", "Finish"});
  EXPECT_EQ(tree.ItemLeft(1), left);
}

TEST(WizardTree, OnlyIndexesOfItemsOrMinusOneAreTaken) {
  UiApp();
  TWizardTree tree;
  // An index past the end or below -1 is ignored and the old one kept, while -1 means that no step
  // is chosen.
  tree.SetItemIndex(4);
  EXPECT_EQ(tree.ItemIndex(), 0);
  tree.SetItemIndex(-2);
  EXPECT_EQ(tree.ItemIndex(), 0);
  tree.SetItemIndex(-1);
  EXPECT_EQ(tree.ItemIndex(), -1);
  int before = tree.RepaintRequests();
  // Setting the same colour or height asks for no repaint, and a new colour asks for exactly one.
  tree.SetBoxColor(tree.BoxColor());
  tree.SetBoxHeight(tree.BoxHeight());
  EXPECT_EQ(tree.RepaintRequests(), before);
  tree.SetBoxColor(Qt::red);
  EXPECT_EQ(tree.RepaintRequests(), before + 1);
}

TEST(WizardTree, AClickMovesTheHighlightUnlessRefusedOrOnTheCurrentStep) {
  UiApp();
  TWizardTree tree;
  int changing = 0, changed = 0;
  bool allow = true;
  tree.OnChanging = [&](TWizardTree*, int, bool& a) {
    ++changing;
    a = allow;
  };
  tree.OnChange = [&](TWizardTree*) { ++changed; };
  QPoint second = tree.ItemRects()[1].center();
  // A click on the current step or outside every row fires neither callback.
  tree.ClickAt(tree.ItemRects()[0].center());  // the current step
  tree.ClickAt(QPoint(1, 1));                  // between rows
  EXPECT_EQ(changing + changed, 0);
  allow = false;
  // A refusal through OnChanging keeps the index and skips OnChange, which gives two changing
  // calls but only one change.
  tree.ClickAt(second);
  EXPECT_EQ(tree.ItemIndex(), 0);
  allow = true;
  tree.ClickAt(second);
  EXPECT_EQ(tree.ItemIndex(), 1);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 1);
}

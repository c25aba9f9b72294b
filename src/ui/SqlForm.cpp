/*
 * Builds and runs the SQL query window: a vertical toolbar, the SQL editor over a result area that
 * shows either a grid with its navigator or a read-only message memo, and a status line. A run
 * takes the selection (or the whole text), lets the substitution parser rewrite its lines, binds
 * every parameter to a value asked for, then runs the text as a script or opens it as a query. The
 * script's callbacks add up affected rows and write errors into the memo, and ShowResults then
 * picks grid or memo by whether the query is active. Grid edits are cached updates (except on
 * Access) that ApplyUpdates posts, and ConfirmClose asks about unposted edits and unsaved text
 * before closeEvent lets the window delete itself.
 */
#include "ui/SqlForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

#include "app/AppGlobals.h"
#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/DefinedValuesParser.h"
#include "db/SqlMruList.h"
#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"
#include "ui/FieldEditor.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/SqlEditor.h"
#include "ui/TextViewerForm.h"

namespace {
// The action is owned by owner, and the hint serves as both its tooltip and its status-bar tip.
QAction* NewAction(QWidget* owner, const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
  auto* a = new QAction(owner->style()->standardIcon(icon), text, owner);
  a->setObjectName(name);
  a->setToolTip(hint);
  a->setStatusTip(hint);
  return a;
}

// Returns null when the bar made no QToolButton for the action, and then nothing is named.
QToolButton* AddToolButton(QToolBar* bar, QAction* action, const char* name) {
  bar->addAction(action);
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  if (button) {
    button->setObjectName(name);
    button->setFocusPolicy(Qt::TabFocus);  // Tab reaches it, Space presses it
  }
  return button;
}

// The upper bound handed to FitColumns each time a query's rows are shown.
constexpr int MaxColumnWidth = 200;
}  // namespace

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
  setObjectName("SqlForm");
  setWindowTitle("Query");
  // An accepted close deletes the form, so ConfirmClose in closeEvent is the last point where
  // unsaved work can keep it.
  setAttribute(Qt::WA_DeleteOnClose);
  FScript.SetDataSet(&FQuery);
  // Only the row count is used; ScriptAfterExecute adds it to FAffectedCount.
  FScript.AfterExecute = [this](TDacScript&, const std::string&, int64_t rows) { ScriptAfterExecute(rows); };
  FScript.OnError = [this](TDacScript&, const EDacError& e, const std::string&, TErrorAction& action) {
    ScriptError(e, action);
  };
  CreateControls();
  // FormCreate: the substitution parser over the script's lines and the recent files.
  FParser = std::make_unique<TDefinedValuesParser>(FStatementLines);
  // The parser's questions go to an input dialog whose result is passed back as the parser's
  // answer.
  FParser->OnAsk = [](const std::string& caption, const std::string& prompt, std::string& value) {
    return Prompter().InputText(caption, prompt, value);
  };
  FMruList = std::make_unique<TSqlMruList>();
  // Both editors are children of the form, so Qt deletes them with it.
  FTextEditor = new TStringEditor(this);
  FDateEditor = new TDateEditor(this);
}

TSqlForm::~TSqlForm() {
  // The grid's model reads the query: it lets go first.
  if (FGrid) FGrid->SetDataSet(nullptr);
}

void TSqlForm::CreateControls() {
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName("ToolBar1");
  FToolBar->setOrientation(Qt::Vertical);
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto* actLoad = NewAction(this, "actLoad", "", "Open Sql File", QStyle::SP_DialogOpenButton);
  auto* actSave = NewAction(this, "actSave", "", "Save Sql", QStyle::SP_DialogSaveButton);
  FActClear = NewAction(this, "actClear", "Clear", "Clear Text", QStyle::SP_DialogResetButton);
  FActRunSql = NewAction(this, "actRunSql", "Run", "Execute", QStyle::SP_MediaPlay);
  // Together with the WidgetWithChildrenShortcut context and addAction(this) below, F8 and F5 work
  // while focus is anywhere inside this form, the editor included, but not in other windows.
  FActRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  FActRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  AddToolButton(FToolBar, actLoad, "tbLoad");
  AddToolButton(FToolBar, actSave, "tbSave");
  AddToolButton(FToolBar, FActClear, "tbClear");
  AddToolButton(FToolBar, FActRunSql, "tbRun");
  addAction(FActRunSql);
  // Load, Save, Run and the grid actions go through RunHandler; Clear is connected directly.
  connect(actLoad, &QAction::triggered, this, [this] { RunHandler([this] { tbLoadClick(); }); });
  connect(actSave, &QAction::triggered, this, [this] { RunHandler([this] { tbSaveClick(); }); });
  connect(FActClear, &QAction::triggered, this, [this] { actClearExecute(); });
  connect(FActRunSql, &QAction::triggered, this, [this] { RunHandler([this] { actRunSqlExecute(); }); });

  FEditor = new TSqlEditor(this);
  FEditor->setObjectName("edtSql");
  // Cut, Copy, Paste, Undo and Select All: the editor's own pop-up menu has them.

  FPnlGrid = new QWidget(this);
  FPnlGrid->setObjectName("pnlGrid");
  FNavigator = new TDBNavigator(FPnlGrid);
  FNavigator->setObjectName("dbnvgr1");
  FGrid = new TDBGrid(FPnlGrid);
  FGrid->setObjectName("SqlGrid");
  FGrid->horizontalHeader()->setSectionsMovable(true);
  FGrid->SetDataSet(&FQuery);
  FNavigator->SetGrid(FGrid);
  // Only the Post button is handled here.
  FNavigator->OnClick = [this](TNavigateBtn button) {
    if (button == TNavigateBtn::nbPost) RunHandler([this] { PostClick(); });
  };
  // With ActionsContextMenu, a right-click on the grid shows its added actions, Edit Cell and
  // Font, as the menu.
  FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* mniEditCell = new QAction("Edit Cell", FGrid);
  mniEditCell->setObjectName("mniEditCell");
  auto* font1 = new QAction("Font", FGrid);
  font1->setObjectName("Font1");
  FGrid->addAction(mniEditCell);
  FGrid->addAction(font1);
  connect(mniEditCell, &QAction::triggered, this, [this] { RunHandler([this] { mniEditCellClick(); }); });
  connect(font1, &QAction::triggered, this, [this] { RunHandler([this] { Font1Click(); }); });
  // A single click passes the clicked column; SqlGridCellClick acts only on memo and var-bytes
  // columns.
  connect(FGrid, &QTableView::clicked, this,
          [this](const QModelIndex& index) { RunHandler([this, index] { SqlGridCellClick(index.column()); }); });
  auto* gridLayout = new QVBoxLayout(FPnlGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(FNavigator);
  gridLayout->addWidget(FGrid);

  FPnlInfo = new QWidget(this);
  FPnlInfo->setObjectName("pnlInfo");
  FMemInfo = new QPlainTextEdit(FPnlInfo);
  FMemInfo->setObjectName("memInfo");
  FMemInfo->setReadOnly(true);
  auto* infoLayout = new QVBoxLayout(FPnlInfo);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->addWidget(FMemInfo);

  auto* results = new QWidget(this);
  auto* resultsLayout = new QVBoxLayout(results);
  resultsLayout->setContentsMargins(0, 0, 0, 0);
  resultsLayout->addWidget(FPnlGrid);
  resultsLayout->addWidget(FPnlInfo);
  // The grid panel starts hidden so the memo shows; ShowGrid always shows exactly one of the two
  // panels.
  FPnlGrid->hide();

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(FEditor);
  splitter->addWidget(results);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);

  FStatusBar = new QStatusBar(this);
  FStatusBar->setObjectName("SqlStatusBar");
  FStatusBar->setSizeGripEnabled(false);
  FStatusLabel = new QLabel(FStatusBar);
  // Plain text keeps database messages containing "<" or "&" literal.
  FStatusLabel->setTextFormat(Qt::PlainText);
  FStatusBar->addWidget(FStatusLabel, 1);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(FToolBar);
  body->addWidget(splitter, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(body, 1);
  layout->addWidget(FStatusBar);
  resize(800, 600);
}

// A null factory leaves the query and script with no connection and cached updates off; the query
// is closed before rebinding so no result set of the former connection stays open.
void TSqlForm::SetConnection(TDBObjectFactory* factory) {
  FFactory = factory;
  TDacConnection* connection = factory ? factory->GetConnection() : nullptr;
  FQuery.Close();
  FQuery.SetConnection(connection);
  FScript.SetConnection(connection);
  FQuery.SpecificOptions().SetValue("FetchAll", "False");
  // Cached updates are on for every database type but "Access".
  FQuery.SetCachedUpdates(factory && factory->GetDBType() != "Access");
}

void TSqlForm::LoadSqlFile(const std::string& fileName) { FEditor->LoadFromFile(fileName); }

// On Access, "select * from [Orders]" becomes "select * from Orders", while "[Order Details]"
// keeps its brackets because of the space, as does a name with "/". The prefix check ignores case;
// the text keeps its own. Only the first "[" and the next "]" are looked at.
void TSqlForm::SetTableSql(const std::string& sql) {
  std::string text = sql;
  if (FFactory && FFactory->GetDBType() == "Access" && std::string_view(LowerCase(text)).starts_with("select * from [")) {
    size_t open = text.find('[');
    size_t close = text.find(']', open);
    if (close != std::string::npos) {
      std::string name = text.substr(open + 1, close - open - 1);
      if (name.find(' ') == std::string::npos && name.find('/') == std::string::npos) {
        text.erase(close, 1);
        text.erase(open, 1);
      }
    }
  }
  FEditor->SetText(text);
}

bool TSqlForm::CloseQuery() {
  FQuery.Close();
  // The grid is refreshed so it stops showing rows of the closed query.
  FGrid->Refresh();
  return true;
}

bool TSqlForm::HasUnpostedEdits() {
  // Committing first turns a cell still being typed in into a pending update before the check.
  FGrid->CommitEdit();
  return FQuery.Active() && FQuery.UpdatesPending();
}

bool TSqlForm::HasUnsavedWork() { return HasUnpostedEdits() || FEditor->HasUnsavedText(); }

std::string TSqlForm::TabCaption() const {
  // Walks up the ancestors; the first QTabWidget with a page containing this form gives the
  // trimmed caption, and without one the window title is used.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* tabs = qobject_cast<QTabWidget*>(w);
    if (!tabs) continue;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(this)) return Trim(tabs->tabText(i).toStdString());
  }
  return windowTitle().toStdString();
}

bool TSqlForm::ConfirmClose() {
  // Choose returns the index of the chosen button; both prompts list the affirmative first, so 0
  // is Post or Save and 2 is Cancel.
  enum { PostOrSave = 0, Discard = 1, Cancel = 2 };
  if (HasUnpostedEdits()) {
    int choice = Prompter().Choose("The grid of \"" + TabCaption() +
                                       "\" holds changed rows not posted to the database yet. Post them now?",
                                   {"&Post", "&Discard", "Cancel"});
    if (choice == Cancel) return false;
    if (choice == PostOrSave) {
      const std::string refused = ApplyUpdates();
      // Refused: the rows stay to correct or to post later, or go at the
      // user's word (logging off must not wait for another program's lock).
      if (FQuery.UpdatesPending() &&
          Prompter().Choose("The changed rows of \"" + TabCaption() + "\" could not be posted: " + refused +
                                "\nDiscard them, or Cancel to keep them?",
                            {"&Discard", "Cancel"}) != 0)
        return false;
    }
    // Reached after Discard, after a successful Post, or after agreeing to discard refused rows;
    // cancelling clears whatever is still pending.
    if (FQuery.UpdatesPending()) {
      FQuery.CancelUpdates();
      FGrid->Refresh();
    }
  }
  if (FEditor->HasUnsavedText()) {
    int choice = Prompter().Choose("The statements typed in \"" + TabCaption() + "\" are not saved. Save them now?",
                                   {"&Save", "&Discard", "Cancel"});
    if (choice == Cancel) return false;
    // A save dialog closed without a file keeps the window open.
    if (choice == PostOrSave && !SaveSql()) return false;
    // Discard clears the modified flag too; the text itself stays in the editor.
    FEditor->document()->setModified(false);
  }
  return true;
}

void TSqlForm::closeEvent(QCloseEvent* event) {
  if (!ConfirmClose()) {
    event->ignore();
    return;
  }
  // The result set is released before the form is deleted.
  CloseQuery();
  QWidget::closeEvent(event);
}

void TSqlForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The editor takes keyboard focus once the window appears.
  FocusIfPossible(FEditor);
}

void TSqlForm::SetRecentFiles(std::unique_ptr<TSqlMruList> list) { FMruList = std::move(list); }

std::string TSqlForm::InfoText() const { return FMemInfo->toPlainText().toStdString(); }

bool TSqlForm::InfoIsRed() const { return FMemInfo->palette().color(QPalette::Text) == QColor(Qt::red); }

std::string TSqlForm::StatusText() const { return FStatusLabel->text().toStdString(); }

// isHidden reports the panel's own state even while the form itself is not shown, where isVisible
// would be false.
bool TSqlForm::GridShown() const { return !FPnlGrid->isHidden(); }

void TSqlForm::ShowGrid(bool grid) {
  FPnlGrid->setVisible(grid);
  FPnlInfo->setVisible(!grid);
}

void TSqlForm::AddInfo(const std::string& line) { FMemInfo->appendPlainText(QString::fromStdString(line)); }

void TSqlForm::SetInfoRed(bool red) {
  QPalette p = FMemInfo->palette();
  // Set on the palette, the colour applies to every line of the memo, the earlier ones included.
  p.setColor(QPalette::Text, red ? QColor(Qt::red) : QColor(Qt::black));
  FMemInfo->setPalette(p);
}

// For example 1234.5 ms gives 1.2345.
double TSqlForm::ElapsedSeconds() const { return FElapsedMs / 1000.0; }

void TSqlForm::actClearExecute() { FEditor->clear(); }

void TSqlForm::actRunSqlExecute() {
  if (FRunning) return;  // the window repaints during long scripts: no second run inside the first
  // Thrown before FRunning is set, so the guard stays clear.
  if (!FFactory || !FFactory->GetConnection()) throw Exception("The query window has no connection.");
  FRunning = true;
  // The scope guard clears FRunning even when StatementRun throws.
  TScopeExit end([this] { FRunning = false; });
  FElapsedMs = 0;
  FAffectedCount = 0;
  FStart = std::chrono::steady_clock::now();
  FStatusLabel->clear();
  FResultStatus.clear();
  FMemInfo->setPlainText("Executing...");
  SetInfoRed(false);
  // A new run starts from no result set: an earlier one must not pass for this run's.
  FQuery.Close();
  FGrid->Refresh();
  std::string text = FEditor->SelectedText().empty() ? FEditor->Text() : FEditor->SelectedText();
  TDBDictionary* dictionary = FFactory->GetDictionary();
  // Record counting is on only when the dictionary allows it for this text, off without a
  // dictionary; StatementRun may turn it off again.
  FQuery.SetQueryRecCount(dictionary ? dictionary->CanCountRecords(text) : false);
  StatementRun();
  // The first line was "Executing...".
  QString info = FMemInfo->toPlainText();
  qsizetype lineEnd = info.indexOf('\n');
  FMemInfo->setPlainText(lineEnd < 0 ? QString() : info.mid(lineEnd + 1));
  FElapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
  ShowResults();
}

void TSqlForm::ShowResults() {
  if (FQuery.Active()) {
    for (int i = 0; i < FQuery.FieldCount(); ++i)
      FQuery.Fields(i).SetDisplayFormat(NumericDisplayFormat(FQuery.Fields(i)));
    FGrid->Refresh();
    ShowGrid(true);
    FGrid->FitColumns(MaxColumnWidth);
    char buf[64];
    std::string status;
    if (FQuery.QueryRecCount()) {
      std::snprintf(buf, sizeof buf, "%d record(s), ", FQuery.RecordCount());
      status = buf;
    }
    std::snprintf(buf, sizeof buf, "%.3f second(s)", ElapsedSeconds());
    FResultStatus = status + buf;
    FStatusLabel->setText(QString::fromStdString(FResultStatus));
  } else {
    FGrid->Refresh();
    ShowGrid(false);
    AddInfo(std::to_string(FAffectedCount) + " Affected");
    AddInfo(FloatToStr(ElapsedSeconds()) + " seconds. ");
  }
}

void TSqlForm::StatementRun() {
  std::string text = FEditor->SelectedText().empty() ? FEditor->Text() : FEditor->SelectedText();
  // The text is logged before substitution.
  TLog::GetGlobalLogger()->Debug(text);
  FEditor->viewport()->setCursor(Qt::WaitCursor);
  // The guard restores the cursor even when the run throws.
  TScopeExit restore([this] { FEditor->viewport()->unsetCursor(); });
  SetInfoRed(false);
  ShowGrid(false);
  // The parser works on FStatementLines in place: defines are read first, then variables replaced,
  // and the changed lines are joined back with "\n".
  FStatementLines.SetText(text);
  FParser->ParseDefines();
  FParser->ReplaceVariables();
  text.clear();
  for (int i = 0; i < FStatementLines.Count(); ++i) {
    if (i) text += '\n';
    text += FStatementLines[i];
  }
  FScript.SetSQL(text);
  // Each value goes to the server as a bound parameter, never into the text.
  for (int i = 0; i < FScript.Params().Count(); ++i) {
    TDacParam& p = FScript.Params()[i];
    p.SetAsString(FParser->AskValue(p.Name()));
  }
  // For example "  SELECT * FROM t" gives "select * from t" and opens as a query, while "with x as
  // (...) select ..." runs as a script.
  std::string head = LowerCase(Trim(text));
  if (!std::string_view(head).starts_with("select") && !std::string_view(head).starts_with("pragma")) {
    // Told however the script ended: statements before a failing one ran.
    try {
      FScript.Execute();
    } catch (...) {
      if (OnStatementsRun) OnStatementsRun();
      throw;
    }
    if (OnStatementsRun) OnStatementsRun();
    return;
  }
  FQuery.SetSQL(text);
  if (std::string_view(head).starts_with("pragma") || head.find(" pivot") != std::string::npos) FQuery.SetQueryRecCount(false);
  for (int i = 0; i < FQuery.Params().Count(); ++i)
    if (const TDacParam* p = FScript.Params().FindParam(FQuery.Params()[i].Name())) FQuery.Params()[i] = *p;
  OpenQuery();
}

// Each continue either sets retried or turns counting off, and each can happen once, so at most
// three opens are tried. An error after a retry is rethrown to the caller; otherwise it goes to
// the memo in red and false is returned.
bool TSqlForm::OpenQuery() {
  bool retried = false;
  for (;;) {
    try {
      FQuery.Open();
      return true;
    } catch (const EDacError& e) {
      std::string message = e.what();
      // For example "Invalid expression" twice: the first opens again, the second has retried set,
      // is not a count failure, and is rethrown.
      if (Trim(message) == "Invalid expression" && !retried) {
        retried = true;
        continue;
      }
      if (FQuery.QueryRecCount() &&
          (std::string_view(message).starts_with("23") || std::string_view(message).starts_with("Cannot access field 'count(*)' as type Integer"))) {
        // The count query failed where the statement itself may not: without counting.
        FQuery.SetQueryRecCount(false);
        continue;
      }
      if (retried) throw;
      AddInfo(message);
      SetInfoRed(true);
      ShowGrid(false);
      return false;
    }
  }
}

void TSqlForm::ScriptAfterExecute(int64_t rowsAffected) {
  if (rowsAffected < 0) return;  // a result set
  FAffectedCount += rowsAffected;
  // Progress shows each time the total lands on a multiple of 1000: rows of 1 reach 1000 and 2000,
  // but 0 plus 1500 shows nothing until another 500 makes 2000. Processing events lets the window
  // repaint, which is why actRunSqlExecute guards against a second run.
  if (rowsAffected > 0 && FAffectedCount % 1000 == 0) {
    FMemInfo->setPlainText(QString::fromStdString("Executing... " + std::to_string(FAffectedCount) + " Affected"));
    QApplication::processEvents();
  }
}

// Every script error is shown, followed by a blank line, and stops the script; on "DBF" the
// connection is also disconnected and connected again.
void TSqlForm::ScriptError(const EDacError& error, TErrorAction& action) {
  AddInfo(error.what());
  AddInfo("");
  SetInfoRed(true);
  action = eaAbort;
  if (FFactory && FFactory->GetDBType() == "DBF") {
    TDacConnection* c = FFactory->GetConnection();
    c->Disconnect();
    c->Connect();
  }
}

void TSqlForm::tbLoadClick() {
  TFileDialogRequest request;
  request.Filter = "Sql file (*.sql)|*.sql";
  request.DefaultExt = "sql";
  std::string fileName = Prompter().OpenFileName(request);
  // An empty name means the dialog was cancelled: nothing is loaded.
  if (fileName.empty()) return;
  FEditor->LoadFromFile(fileName);
  // Not reached when LoadFromFile throws, so unreadable files stay out of the recent list.
  FMruList->Add(fileName);
}

void TSqlForm::tbSaveClick() {
  // An empty document opens no dialog and saves nothing.
  if (FEditor->document()->isEmpty()) return;
  SaveSql();
}

bool TSqlForm::SaveSql() {
  TFileDialogRequest request;
  request.Filter = "Sql file (*.sql)|*.sql";
  request.DefaultExt = "sql";
  std::string fileName = Prompter().SaveFileName(request);
  if (fileName.empty()) return false;
  // A write error thrown here skips the recent list and the message.
  FEditor->SaveToFile(fileName);
  FMruList->Add(fileName);
  Prompter().ShowMessage("Sql File \"" + fileName + "\" Saved");
  return true;
}

void TSqlForm::Font1Click() {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, FGrid->font(), this);
  // Only the grid's font changes; a cancelled dialog keeps the old one.
  if (ok) FGrid->setFont(font);
}

void TSqlForm::PostClick() { ApplyUpdates(); }

std::string TSqlForm::ApplyUpdates() {
  // Nothing is posted, and "" returned, when no query is open or nothing is pending.
  if (!FQuery.Active() || !FQuery.UpdatesPending()) return "";
  try {
    FQuery.ApplyUpdates();
    FGrid->Refresh();
    // A refusal of an earlier post no longer holds: the status line shows the results again.
    FStatusLabel->setText(QString::fromStdString(FResultStatus));
    SetInfoRed(false);
  } catch (const EDacError& e) {
    // The changes stay pending; the grid stays in view, so the status bar
    // carries the message too.
    AddInfo(e.what());
    AddInfo("");
    SetInfoRed(true);
    FStatusLabel->setText(QString::fromStdString(e.what()));
    return e.what();
  }
  return "";
}

void TSqlForm::SqlGridCellClick(int column) {
  if (!FQuery.Active() || column < 0 || column >= FQuery.FieldCount()) return;
  // GoToRow moves the query to the grid's current row so the field reads that row; when it fails
  // nothing opens.
  if (!FGrid->Model()->GoToRow(FGrid->CurrentRow())) return;
  const TDacField& field = FQuery.Fields(column);
  if (field.DataType() == ftMemo || field.DataType() == ftWideMemo)
    EditField(*FTextEditor, field, false);
  else if (field.DataType() == ftVarBytes)
    ShowTextWindow(this, "Text", HexText(field.AsBytes()), "memLog");
}

void TSqlForm::mniEditCellClick() {
  int column = FGrid->currentIndex().column();
  if (!FQuery.Active() || column < 0 || column >= FQuery.FieldCount()) return;
  if (!FGrid->Model()->GoToRow(FGrid->CurrentRow())) return;
  const TDacField& field = FQuery.Fields(column);
  TFieldType t = field.DataType();
  // Numbers, strings and memos share the text editor; dates and times use the date editor and are
  // applied right after it closes.
  if (IsNumericFieldType(t) || IsStringFieldType(t) || IsMemoFieldType(t))
    EditField(*FTextEditor, field, false);
  else if (t == ftDate || t == ftTime || t == ftDateTime)
    EditField(*FDateEditor, field, true);
}

void TSqlForm::EditField(TFieldEditor& editor, const TDacField& field, bool applyAfter) {
  // Row and column are taken before editing because the refresh afterwards may move the current
  // index.
  int row = FGrid->CurrentRow();
  int column = FGrid->currentIndex().column();
  editor.SetFieldName(field.FieldName());
  editor.SetDataSource(&FDataSource);
  // The editor is read-only when the query cannot be modified.
  editor.SetReadOnly(!FQuery.CanModify());
  FGrid->setEnabled(false);
  {
    // The guard re-enables the grid and detaches the editor even when Edit throws.
    TScopeExit done([&] {
      FGrid->setEnabled(true);
      editor.SetDataSource(nullptr);
      // The grid shows what the editor changed, on the same cell.
      FGrid->Refresh();
      FGrid->setCurrentIndex(FGrid->model()->index(row, column));
    });
    editor.Edit();
  }
  // A date is written at once; texts wait for Post.
  if (applyAfter) ApplyUpdates();
}

// For example the bytes 0x0A and 0xFF give "0AFF"; empty input gives "". Reading as unsigned char
// keeps bytes above 127 indexing within the table.
std::string TSqlForm::HexText(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// For example precision 4 gives "#0.####"; precision 0 with size 10 gives ten "#"; both 0 give
// fifteen.
std::string TSqlForm::NumericDisplayFormat(const TDacField& field) {
  TFieldType t = field.DataType();
  if (IsDacIntegerKind(t)) return "#0";
  if (t == ftFloat || t == ftBCD || t == ftFMTBcd) {
    int digits = field.Precision() > 0 ? field.Precision() : field.Size();
    // A column declared without digits (SQLite's NUMERIC) holds what a double
    // holds: not rounded to whole numbers, up to a double's 15 decimals.
    if (digits <= 0) digits = 15;
    return "#0." + std::string(static_cast<size_t>(digits), '#');
  }
  return "";
}

TDBObjectFactory* QueryDBObjectFactory() {
  // SourceDBObjectFactory is called twice: once to test, once to return.
  return SourceDBObjectFactory() ? SourceDBObjectFactory() : DestDBObjectFactory();
}

// The default factory is evaluated at each call, so a window follows whichever side is set at that
// moment.
TSqlForm* NewSqlForm(QWidget* parent, TDBObjectFactory* factory) {
  auto* form = new TSqlForm(parent);
  form->SetConnection(factory);
  return form;
}

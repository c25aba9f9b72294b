#pragma once
// The SQL query window: an SQL editor over a results grid or a message
// memo. F8 (or F5) runs the selection, or the whole text without one: a
// text starting with "select" or "pragma" opens as a query in the grid,
// anything else runs as a script of statements and reports the rows it
// affected. "DEFINE name=value" lines and "&&name" substitute values; the
// ":name" parameters are asked for and bound.
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/StringList.h"
#include "dac/DacDataSource.h"
#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "ui/MDIPager.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QLabel;
class QTableView;
class QToolBar;
class TDBObjectFactory;
class TDefinedValuesParser;
class TSqlEditor;
class TSqlMruList;
class TDateEditor;
class TDBGrid;
class TFieldEditor;
class TStringEditor;
class TDBNavigator;

class TSqlForm : public QWidget, public TCloseQueryChild {
public:
  explicit TSqlForm(QWidget* parent = nullptr);
  ~TSqlForm() override;

  // After statements other than a query ran (they may have made or dropped tables).
  std::function<void()> OnStatementsRun;

  // The database the window works on (not owned): the query and the script
  // use its connection.
  void SetConnection(TDBObjectFactory* factory);
  TDBObjectFactory* Factory() const { return FFactory; }
  void LoadSqlFile(const std::string& fileName);
  // Puts a select text into the editor (an Access table name in brackets
  // loses them when it needs none).
  void SetTableSql(const std::string& sql);
  void Run() { actRunSqlExecute(); }
  // Closes the query (its result set would hold the table); true.
  bool CloseQuery();
  // Edits of the grid not yet posted (a cell still being typed in counts) or
  // statements typed and not saved.
  bool HasUnsavedWork() override;
  // Before the window goes (its tab closed, logoff, the program's end): edits
  // not posted ask "Post", "Discard" or "Cancel", statements not saved
  // "Save", "Discard" or "Cancel" (Cancel is the default). A post the
  // database refuses (another program holds the file, a key clash) is told
  // with its reason and asks "Discard" or "Cancel": the window can go
  // without the database, never with the edits dropped unasked. False keeps
  // the window: Cancel, a save dialog closed. Afterwards the window holds
  // nothing to ask about.
  bool ConfirmClose() override;

  // Event handlers.
  void actRunSqlExecute();
  void actClearExecute();
  void tbLoadClick();
  void tbSaveClick();
  // The save dialog and the save; false when no file was chosen.
  bool SaveSql();
  void Font1Click();
  // The navigator's Post: applies the query's cached updates.
  void PostClick();
  // A memo cell opens the text field editor, a var-bytes cell its bytes in hexadecimal.
  void SqlGridCellClick(int column);
  // "Edit Cell": the text editor for numbers, strings and memos, the date
  // editor for dates and times (changed dates are applied at once).
  void mniEditCellClick();

  // What the window shows, for its owner and the tests.
  TSqlEditor* Editor() const { return FEditor; }
  QPlainTextEdit* InfoMemo() const { return FMemInfo; }
  std::string InfoText() const;
  bool InfoIsRed() const;
  std::string StatusText() const;
  bool GridShown() const;
  TDBGrid* Grid() const { return FGrid; }
  TDacQuery& Query() { return FQuery; }
  TSqlMruList& RecentFiles() const { return *FMruList; }
  TStringEditor* TextEditor() const { return FTextEditor; }
  TDateEditor* DateEditor() const { return FDateEditor; }
  // Uses another recent-files list (the tests' own file).
  void SetRecentFiles(std::unique_ptr<TSqlMruList> list);

  // The upper-case hexadecimal text of bytes, two digits a byte.
  static std::string HexText(const std::string& bytes);
  // Numeric display formats: "#0" for integers, "#0." and a "#" per digit
  // of the precision (or size) for floating and decimal fields; "" for others.
  static std::string NumericDisplayFormat(const TDacField& field);

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  void StatementRun();
  // Opens the query; false when the failure was shown in the memo.
  bool OpenQuery();
  void ShowGrid(bool grid);
  void AddInfo(const std::string& line);
  void SetInfoRed(bool red);
  void ScriptAfterExecute(int64_t rowsAffected);
  void ScriptError(const EDacError& error, TErrorAction& action);
  double ElapsedSeconds() const;
  void ShowResults();
  // Applies the cached updates; a refusal is shown and leaves them pending.
  // The database's reason of a refusal ("" when posted).
  std::string ApplyUpdates();
  void EditField(TFieldEditor& editor, const TDacField& field, bool applyAfter);
  bool HasUnpostedEdits();
  // The caption of the tab that holds the window (the window's own title outside a tab).
  std::string TabCaption() const;

  TDBObjectFactory* FFactory = nullptr;
  TDacQuery FQuery;
  TDacScript FScript;
  TDacDataSource FDataSource{&FQuery};
  TStringEditor* FTextEditor = nullptr;  // owned through the window
  TDateEditor* FDateEditor = nullptr;
  TStringList FStatementLines;
  std::unique_ptr<TDefinedValuesParser> FParser;
  std::unique_ptr<TSqlMruList> FMruList;
  std::chrono::steady_clock::time_point FStart;
  double FElapsedMs = 0;
  int64_t FAffectedCount = 0;
  bool FRunning = false;

  TSqlEditor* FEditor = nullptr;
  QToolBar* FToolBar = nullptr;
  QAction* FActRunSql = nullptr;
  QAction* FActClear = nullptr;
  QWidget* FPnlGrid = nullptr;
  TDBNavigator* FNavigator = nullptr;
  TDBGrid* FGrid = nullptr;
  QWidget* FPnlInfo = nullptr;
  QPlainTextEdit* FMemInfo = nullptr;
  QStatusBar* FStatusBar = nullptr;
  QLabel* FStatusLabel = nullptr;
  std::string FResultStatus;  // the status line of the shown results (records, time)
};

// The database a query window works on: the source side's when the
// application has one, else the target side's (none when neither is set).
TDBObjectFactory* QueryDBObjectFactory();
// A query window for the database (not owned), as a child of parent; it
// frees itself when closed. For a table's data: SetTableSql, then Run.
TSqlForm* NewSqlForm(QWidget* parent, TDBObjectFactory* factory = QueryDBObjectFactory());

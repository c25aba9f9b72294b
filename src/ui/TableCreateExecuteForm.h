#pragma once
// The "Execute SQL" window of table creation: shows the statements that
// create the table and its indexes, lets the user edit them, and runs the
// text as it stands in the editor.
#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;
class TTableCreator;

class TTableCreateExecuteForm : public QDialog {
  Q_OBJECT
public:
  explicit TTableCreateExecuteForm(QWidget* parent = nullptr);

  void SetTableCreator(TTableCreator* creator) { TableCreator = creator; }  // not owned
  // Builds the creator's statements into the editor and shows the window
  // modally; returns ExecuteResult.
  const std::string& Run();
  // "created", "failed" or "canceled".
  const std::string& ExecuteResult() const { return FExecuteResult; }

  // Runs the editor's whole text: success closes the window, a failure
  // leaves it open with its message shown.
  void ExecuteClick();
  void CancelClick();

  QPlainTextEdit* edtSql;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

private:
  TTableCreator* TableCreator = nullptr;
  std::string FExecuteResult;
};

// A fixed-pitch editor for SQL text.
QPlainTextEdit* NewTableSqlEditor(QWidget* parent, const char* name, bool readOnly);

#pragma once
// A file name with a browse button: the name is typed or chosen in the open
// or save dialog (through the prompter), starting in the initial folder. The
// folder kind chooses a folder in the folder dialog.
#include <QWidget>

#include <string>

class QLineEdit;
class QToolButton;

class TFileNameEdit : public QWidget {
  Q_OBJECT
public:
  enum class TDialogKind { Open, Save, Folder };
  explicit TFileNameEdit(QWidget* parent = nullptr, TDialogKind kind = TDialogKind::Open);
  ~TFileNameEdit() override;

  std::string FileName() const;
  // Sets the text; fires Changed and Committed when it differs.
  void SetFileName(const std::string& name);
  // Takes the typed name as meant, as leaving the field or Enter does:
  // fires Committed when it differs from the name last taken.
  void Commit();
  void SetFilter(const std::string& filter) { FFilter = filter; }
  void SetDefaultExt(const std::string& ext) { FDefaultExt = ext; }
  const std::string& Filter() const { return FFilter; }
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetInitialDir(const std::string& dir) { FInitialDir = dir; }
  const std::string& InitialDir() const { return FInitialDir; }
  // Neither typing nor browsing.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return FReadOnly; }
  QLineEdit* Edit() const { return FEdit; }
  QToolButton* BrowseButton() const { return FBrowse; }
  // Runs the dialog and takes its answer.
  void Browse();
  // The name the save dialog last gave: that dialog asked before choosing a
  // file that is there ("" before any).
  const std::string& ConfirmedName() const { return FConfirmed; }

signals:
  // Every change of the text, keystroke by keystroke.
  void Changed();
  // The name as meant: typed and then left (or Enter), chosen, or set.
  void Committed();

private:
  QLineEdit* FEdit;
  QToolButton* FBrowse;
  TDialogKind FKind;
  std::string FFilter;
  std::string FDefaultExt;
  std::string FInitialDir;
  std::string FCommitted;
  std::string FConfirmed;
  bool FReadOnly = false;
};

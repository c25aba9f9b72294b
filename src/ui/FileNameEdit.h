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

  std::string FileName() const;
  // Sets the text; fires Changed when it differs.
  void SetFileName(const std::string& name);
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

signals:
  void Changed();

private:
  QLineEdit* FEdit;
  QToolButton* FBrowse;
  TDialogKind FKind;
  std::string FFilter;
  std::string FDefaultExt;
  std::string FInitialDir;
  bool FReadOnly = false;
};

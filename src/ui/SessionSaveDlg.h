#pragma once
// The "Save Session" dialog: the session file, OK, "Save && Make Batch File"
// (which also asks for a batch file afterwards) and Cancel. The file is
// checked and completed on the way out: a bare name goes into the per-user
// folder with blanks as "_", a missing extension is added, and a new file is
// created at once so that an unusable name is refused here. A session is
// written only into a session file: a name with another extension, or a
// file there that holds no session, is refused; another session there, or
// the session's own file once its source or table changed, is replaced
// only once the user agreed.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class TFileNameEdit;

class TSessionSaveDlg : public QDialog {
  Q_OBJECT
public:
  TSessionSaveDlg();

  QLabel* LblSessionDesc;
  QLabel* lblSessionFile;
  TFileNameEdit* edtSessionFile;
  QPushButton* BtnSave;
  QPushButton* BtnBatch;
  QPushButton* BtnCancel;

  bool Saved() const { return FSaved; }
  bool MakeBatchFile() const { return FMakeBatchFile; }
  // The file the check created (empty when it existed before); a failed
  // save removes it again.
  const std::string& CreatedFile() const { return FCreatedFile; }

  // The file the session was loaded from or last saved to: saving there
  // again asks nothing, unless the file holds another load (otherLoad: its
  // summary), the session's source or table having changed since; that
  // load is replaced only once the user agreed, as another session is.
  void SetOwnFile(const std::string& fileName, const std::string& otherLoad = std::string()) {
    FOwnFile = fileName;
    FOtherLoad = otherLoad;
  }
  // The file check; rewrites the edit's name; a failure shows its message.
  bool CheckFile();
  void BtnSaveClick();
  void BtnBatchClick();
  void BtnCancelClick();

protected:
  // The file name comes up selected: a name typed replaces it.
  void showEvent(QShowEvent* event) override;

private:
  bool HasSessionExt(const std::string& name) const;
  std::string SessionExtText() const;
  std::string FOwnFile;
  std::string FOtherLoad;
  bool FSaved = false;
  bool FMakeBatchFile = false;
  std::string FCreatedFile;
};

#pragma once
// The first page of a load from a URL: the URL and the local file, the
// download with progress and Stop; the next page reads the downloaded file.
// Next needs a complete download in this run.
#include <memory>
#include <string>

#include "ui/WizardDlg.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TFileDownloader;
class TFileNameEdit;
class TFileSourceOptions;
class TGUIProgressMonitor;
class TLabelWidget;
class TProgressBarWidget;

class TOpenUrlDlg : public TWizardPage {
  Q_OBJECT
public:
  TOpenUrlDlg();
  ~TOpenUrlDlg() override;

  // The source type of the load ("Excel"): it names the proposed file's extension.
  void SetSourceType(const std::string& sourceType) { FSourceType = sourceType; }
  void LoadFromSession() override;
  void SaveToSession() override;
  QWidget* FirstInput() const override;

  // The local file proposed for a URL: the per-user folder, the URL's last
  // part without query and extension ("a" when empty), the type's extension.
  std::string ProposedFileName(const std::string& url) const;
  // The URL and the file are given; a failure shows its message.
  bool CheckInput();
  // Checks the input, then downloads (Stop ends it).
  void SaveFileClick();
  void StopSaveClick();
  bool IsDownloading() const { return FDownloading; }
  TFileDownloader& Downloader() const { return *FDownloader; }
  // The wizard does not close while a download runs.
  bool CanClose() const override { return !FDownloading; }

  QLabel* lblUrl;
  QLineEdit* edtUrl;
  QLabel* lblSaveTo;
  TFileNameEdit* edtSaveToFileName;
  QPushButton* btnSaveFile;
  QPushButton* btnStopSave;
  QProgressBar* pgSaveFile;
  QLabel* lblPercent;
  QLabel* lblMessage;
  QLabel* lblNotify;

protected:
  void NextClick() override;

private:
  std::string FSourceType = "Excel";
  TFileSourceOptions* FOptions = nullptr;
  std::unique_ptr<TProgressBarWidget> FBar;
  std::unique_ptr<TLabelWidget> FPercent, FMessage, FNotify;
  std::unique_ptr<TGUIProgressMonitor> FMonitor;
  std::unique_ptr<TFileDownloader> FDownloader;
  bool FDownloading = false;
};

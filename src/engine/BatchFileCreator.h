#pragma once
// Makes the batch file that runs a saved session from the command line; the
// dialog comes from the windows.
#include <memory>
#include <string>

// The batch-file dialog (the caller frees it).
class TBatchFileDialog {
public:
  virtual ~TBatchFileDialog() = default;
  // Sets the session file and derives the default log and batch file names.
  virtual void SetSessionFile(const std::string& fileName) = 0;
  // Shows the dialog; writes the batch file on confirmation.
  virtual bool Execute() = 0;
};

class TBatchFileCreator {
public:
  TBatchFileCreator() = default;
  virtual ~TBatchFileCreator() = default;
  TBatchFileCreator(const TBatchFileCreator&) = delete;
  TBatchFileCreator& operator=(const TBatchFileCreator&) = delete;

  virtual std::unique_ptr<TBatchFileDialog> NewDialog() = 0;

  // Runs a new dialog.
  void Show();
  // Runs a new dialog for the session file.
  void CreateForSession(const std::string& sessionFileName);
};

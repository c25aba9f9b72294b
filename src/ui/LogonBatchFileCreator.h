#pragma once
// The application's batch-file creator: the "Create Batch File" dialog with
// options that also store the logons of the program's source and target
// connections in the session file.
#include <memory>
#include <string>

#include "engine/BatchFileCreator.h"

class TLogonBatchFileCreator : public TBatchFileCreator {
public:
  // "session", or "task" for task files.
  std::string Kind = "session";

  std::unique_ptr<TBatchFileDialog> NewDialog() override;
};

// The main window's "Create Batch File": the batch-file dialog for no
// particular session, through the session manager's creator when it has one.
void ShowBatchFileDialog();

#pragma once
// Batch options that also store the two sides' logons in the session file
// ("SourceDB", "TargetDB"), so that the script's run can log on by itself.
// A password goes there only as the logon option stores it: encrypted, and
// only when the user chose to save it; the script never holds one.
#include "engine/BatchOptions.h"

class TDBLogonOption;

class TLogonBatchOptions : public TBatchOptions {
public:
  // Either may be absent (not owned).
  TDBLogonOption* SourceLogonOptions = nullptr;
  TDBLogonOption* TargetLogonOptions = nullptr;

  // Each logon's own check first, then the file names.
  bool Check() override;
  // The logons into the session file, then the script.
  void Write() override;
};

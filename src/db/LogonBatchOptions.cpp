/*
 * Before the base options, it checks the source and target logons and writes them to the session
 * file. Either logon may be missing.
 */
#include "db/LogonBatchOptions.h"

#include "db/DBLogonOption.h"

bool TLogonBatchOptions::Check() {
  for (TDBLogonOption* logon : {SourceLogonOptions, TargetLogonOptions}) {
    // The first logon that fails supplies ErrorText, and the base check is then skipped.
    if (logon && !logon->Check()) {
      ErrorText = logon->CheckMessage;
      return false;
    }
  }
  return TBatchOptions::Check();
}

void TLogonBatchOptions::Write() {
  if (SourceLogonOptions) SourceLogonOptions->SaveToIni(SessionFile, "SourceDB");
  if (TargetLogonOptions) TargetLogonOptions->SaveToIni(SessionFile, "TargetDB");
  TBatchOptions::Write();
}

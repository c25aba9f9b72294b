#include "ui/LogonBatchFileCreator.h"

#include "app/AppGlobals.h"
#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/LogonBatchOptions.h"
#include "engine/SessionManager.h"
#include "ui/SimpleBatchFileCreateDlg.h"

namespace {
// The side's logon settings. A side connected some other way than through
// its logon form has an empty option: it then takes the connection's
// settings (not through a tunnel, whose local end is no setting to keep).
TDBLogonOption* SideLogonOption(TDBObjectFactory* side) {
  if (!side || !side->GetLogon()) return nullptr;
  TDBLogon* logon = side->GetLogon();
  TDBLogonOption* option = logon->GetLogonOption();
  if (!option) return nullptr;
  TDacConnection* connection = logon->Connection();
  TSSHConnection* ssh = logon->SSHConnection();
  if (!option->Check() && connection && connection->Connected() && ssh && !ssh->IsConnected())
    option->ReadFromConnection(*connection, *ssh);
  return option;
}
}  // namespace

std::unique_ptr<TBatchFileDialog> TLogonBatchFileCreator::NewDialog() {
  auto dialog = std::make_unique<TSimpleBatchFileCreateDlg>();
  auto options = std::make_unique<TLogonBatchOptions>();
  TDBObjectFactory* source = SourceDBObjectFactory();
  TDBObjectFactory* target = DestDBObjectFactory();
  options->SourceLogonOptions = source && source != target ? SideLogonOption(source) : nullptr;
  options->TargetLogonOptions = SideLogonOption(target);
  dialog->SetOptions(std::move(options));
  dialog->SetKind(Kind);
  return dialog;
}

void ShowBatchFileDialog() {
  TSessionManager* manager = GetSessionManager();
  if (manager && manager->GetBatchFileCreator()) {
    manager->GetBatchFileCreator()->Show();
    return;
  }
  TLogonBatchFileCreator().Show();
}

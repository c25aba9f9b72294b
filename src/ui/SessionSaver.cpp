#include "ui/SessionSaver.h"

#include <QLabel>

#include <filesystem>

#include "app/SysUtils.h"
#include "db/DBImportSettings.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertSession.h"
#include "engine/SessionManager.h"
#include "engine/TaskSession.h"
#include "ui/FileNameEdit.h"
#include "ui/Prompter.h"
#include "ui/SessionSaveDlg.h"

namespace {
bool& DialogSaved() {
  static bool saved = false;
  return saved;
}

// A session keeps the decimal separator of the settings it was made under
// (config.ini's, else the running settings'), so that every run of it, by
// whatever program and under whatever locale, reads its number texts so.
void KeepDecimalSeparator(TTaskSession& session) {
  auto* convert = dynamic_cast<TConvertSession*>(&session);
  TConvertMiscOptions* misc = convert ? convert->MiscOptions() : nullptr;
  if (!misc || misc->DecimalSeparator) return;
  // A config.ini separator that is refused is no setting to keep: the
  // session names none, and follows the file once it is mended.
  try {
    TDBImportSettings::CheckDecimalSeparator();
  } catch (const std::exception&) {
    return;
  }
  const char separator = TDBImportSettings::DecimalSeparator();
  if (separator == '.' || separator == ',') misc->DecimalSeparator = separator;
}
}  // namespace

bool TSessionSaver::LastDialogSaved() { return DialogSaved(); }

bool TSessionSaver::AskSaveChanged() {
  if (FSession.IsEmpty() || !FSession.IsModified()) return false;
  return Prompter().AskYesNo("Save changed session now?\n" + FSession.GetDisplayName());
}

TPrompter::TYesNoCancel TSessionSaver::AskSaveChangedOrCancel() {
  if (FSession.IsEmpty() || !FSession.IsModified()) return TPrompter::TYesNoCancel::No;
  return Prompter().AskYesNoCancel("Save changed session now?\n" + FSession.GetDisplayName());
}

void TSessionSaver::ShowSaveDialog() {
  FMakeBatchFile = false;
  DialogSaved() = false;
  TSessionSaveDlg dialog;
  dialog.edtSessionFile->SetFileName(FSession.FileName);
  dialog.SetOwnFile(FSession.FileName, FSession.OtherLoadInFile());
  dialog.edtSessionFile->SetFilter(FSession.Filter);
  dialog.edtSessionFile->SetDefaultExt(FSession.DefaultExt);
  dialog.LblSessionDesc->setText(
      QString::fromStdString("Save Session (" + ReplaceAll(FSession.GetDisplayName(), "\r\n", "  ") + ")"));
  if (!FSession.FileName.empty())
    dialog.edtSessionFile->SetInitialDir(std::filesystem::path(FSession.FileName).parent_path().string());
  dialog.exec();
  if (!dialog.Saved()) return;
  std::string fileName = dialog.edtSessionFile->FileName();
  std::error_code ec;
  // The check's empty file only proved the name usable; without it the save
  // keeps no empty ".bak" copy of it.
  if (!dialog.CreatedFile().empty()) std::filesystem::remove(dialog.CreatedFile(), ec);
  try {
    KeepDecimalSeparator(FSession);
    FSession.SaveToFile(fileName);
  } catch (...) {
    // The empty file the check made must not stay behind as a "session".
    if (!dialog.CreatedFile().empty()) std::filesystem::remove(dialog.CreatedFile(), ec);
    throw;
  }
  FMakeBatchFile = dialog.MakeBatchFile();
  DialogSaved() = true;
}

bool SaveSessionWithDialog(TTaskSession& session) {
  TSessionManager* manager = GetSessionManager();
  if (!manager) throw Exception("No session manager.");
  return manager->SaveSessionAs(session);
}

#include "engine/ConvertSessionExecutor.h"

#include "app/App.h"
#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/BatchOutputer.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertOutputer.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/ExceptionCheck.h"
#include "engine/GridDataConverter.h"
#include "engine/SourceOptions.h"
#include "engine/SourceSetOptions.h"

TConvertSessionExecutor::TConvertSessionExecutor() : FConverter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

TSessionExecutor* TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  FConverter->SetConvertItem(session ? session->ConvertItem() : nullptr);
  return this;
}

void TConvertSessionExecutor::SetProcessMessages(TProcessMessagesProc proc) {
  FConverter->SetProcessMessages(std::move(proc));
}

bool TConvertSessionExecutor::Run() {
  SaveRecentSessionTemplate();
  bool result = false;
  try {
    if (!FSession) throw Exception("TConvertSessionExecutor.Run: no session is set.");
    FItemCount = FSession->ItemCount();
    if (FBatchOutputer) {
      FBatchOutputer->StartBatch();
      FBatchOutputer->SetItemTotal(FItemCount);
    }
    FConvertOutputer = dynamic_cast<TConvertOutputer*>(FOutputer);
    if (!FConvertOutputer) throw Exception("TConvertSessionExecutor.Run: no convert outputer is set.");
    if (TApp::IsGuiMode()) FConvertOutputer->SetLogFile(FSession->MiscOptions()->LogFile);
    FConvertOutputer->ResetDisplay();
    FConvertOutputer->WriteMessage("Converting...");
    FConvertOutputer->BindStatus(&FConverter->GetStatus());
    Execute();
    result = true;
  } catch (const std::exception& e) {
    if (FOutputer) {
      try {
        FOutputer->WriteMessage(e.what());
      } catch (const std::exception& writeError) {
        TLog::GetGlobalLogger()->Error("In TConvertSessionExecutor.Run, " + std::string(writeError.what()));
      }
    }
    TLog::GetGlobalLogger()->Error("In TConvertSessionExecutor.Execute, " + std::string(e.what()));
  }
  CheckExceptionStat("Convert Has Exception.");
  return result;
}

void TConvertSessionExecutor::Stop() {
  FStopped = true;
  FConverter->Stop();
  WriteMessage("Stopped");
}

void TConvertSessionExecutor::WriteMessage(const std::string& text) {
  if (FOutputer) FOutputer->WriteMessage(text);
}

void TConvertSessionExecutor::ReportMessage(const std::string& text) {
  WriteMessage(text);
  TLog::GetGlobalLogger()->Debug(text);
}

std::string TConvertSessionExecutor::CurrentItemFile() {
  // A workbook's source text also names its sheet: what a set processes
  // afterwards (moves) is the file itself.
  TSourceOptions* source = FSession->CurrentSourceOptions();
  std::string file = source->GetSourceProperty("datafile");
  return file.empty() ? source->GetSourceText() : file;
}

void TConvertSessionExecutor::Execute() {
  // A Stop pressed while no run was going does not stop this one.
  FStopped = false;
  FTotalRecords = 0;
  FItemResults.clear();
  int convertedItems = 0;
  TStringList failed;
  TStringList succeeded;       // item names
  TStringList succeededFiles;  // what the source set processes afterwards
  TConvertStatus& status = FConverter->GetStatus();

  FSession->ConvertItem()->ResetForRun();
  ReportMessage("Start Convert");
  for (int i = 0; i < FItemCount; ++i) {
    if (FStopped) break;
    ++convertedItems;
    std::string itemName;
    try {
      FSession->SelectItem(i);
      itemName = FSession->CurrentSourceOptions()->GetSourceText();
    } catch (const std::exception& e) {
      ConvertFailed(e, "ConvertSession.ConfigOne(" + IntToStr(i) + ")");
      if (itemName.empty()) itemName = "Item on index: " + IntToStr(i);
      failed.Add(itemName);
      FItemResults.push_back({itemName, ItemResultFailed});
      continue;
    }
    bool converted = false;
    if (FSession->NeedWriteData()) {
      try {
        FConverter->Execute();
        converted = true;
      } catch (const std::exception& e) {
        std::string reason = FConverter->GetStepName().empty() ? std::string(e.what()) : FConverter->GetStepName();
        TLog::GetGlobalLogger()->Debug(
            Format("MaybeExceptReason: %s , DataIndex: %d. ", reason, FConverter->GetRecordCount()));
        ConvertFailed(e, "GridDataConverter.Execute");
        failed.Add(itemName);
        FItemResults.push_back({itemName, ItemResultFailed});
        continue;
      }
    }
    try {
      FSession->AfterConvertItem(i);
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("ConvertSession.AfterConvertOne(" + IntToStr(i) + "): " + e.what());
    }
    // An item that converted nothing (structure only) adds no rows.
    FTotalRecords += converted ? status.Converted : 0;
    std::string result;
    if (converted && (FConverter->IsStopped() || status.Errors > 0)) {
      result = ItemResultPartly;
      failed.Add(itemName);
    } else {
      result = ItemResultSuccess;
      succeeded.Add(itemName);
      succeededFiles.Add(CurrentItemFile());
    }
    FItemResults.push_back({itemName, result});
    NotifyItemEnd(result);
  }
  FStopped = false;

  // Items written into one writer keep its work open until the last item:
  // when the run ended before that (stop, failure), the rows written so far
  // are committed here.
  if (FConverter->GetOpenWriter()) {
    try {
      FConverter->EndOpenWork();
    } catch (const std::exception& e) {
      ConvertFailed(e, "DataWriter.AfterWork");
      // Rows of the items that shared the writer may be lost with it.
      for (const auto& name : succeeded) failed.Add(name);
      succeeded.Clear();
      succeededFiles.Clear();
      for (auto& item : FItemResults) item.Result = ItemResultFailed;
    }
  }

  ReportMessage("Total Convert Records: " + IntToStr(FTotalRecords));
  ReportMessage("End Convert");
  if (FItemCount > 1) {
    std::string word = GetSetItemsWord(FSession->ConvertTypeOptions()->SourceType);
    int failedCount = failed.Count();
    ReportMessage("Total " + IntToStr(FItemCount) + " " + word);
    ReportMessage("Converted " + IntToStr(convertedItems) + " " + word);
    ReportMessage("Succeeded " + IntToStr(convertedItems - failedCount) + " " + word);
    ReportMessage("Failed (partly) " + IntToStr(failedCount) + " " + word);
    if (failedCount > 0) {
      ReportMessage("Failed (partly) " + word + ":");
      for (const auto& name : failed) ReportMessage(name);
    }
  }
  if (FBatchOutputer) FBatchOutputer->FinishBatch(FTotalRecords);
  FSession->SourceSetOptions()->ProcessConvertedItems(succeededFiles);
}

void TConvertSessionExecutor::ConvertFailed(const std::exception& error, const std::string& context) {
  std::string message = error.what();
  WriteMessage("Convert Failed");
  WriteMessage("ConvertSessionExecutor.Convert " + context + " Exception");
  WriteMessage(message);
  if (Trim(message) == "I/O error 32") WriteMessage("Please close data file if it is opened in other application.");
  NotifyItemEnd(ItemResultFailed);
  TLog::GetGlobalLogger()->Error("In " + context + ", " + message);
}

void TConvertSessionExecutor::NotifyItemEnd(const std::string& result) {
  if (!FBatchOutputer) return;
  std::string sourceName;
  std::string destName;
  try {
    sourceName = FSession->GetSourceShortName();
    destName = FSession->GetDestShortName();
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("TConvertSessionExecutor.NotifyItemEnd: " + std::string(e.what()));
  }
  FBatchOutputer->StartItem(sourceName);
  FBatchOutputer->ItemDone(result);
  if (result != ItemResultFailed) FBatchOutputer->SetCurrentValue(FConverter->GetStatus().Converted);
  FBatchOutputer->SetCurrentText(destName);
}

void TConvertSessionExecutor::SaveRecentSessionTemplate() {
  if (!TApp::IsGuiMode() || !FSession) return;
  std::string path = GetConfigFolder() + "recent." + FSession->DefaultExt;
  std::string error = TryCreateFile(path);
  if (!error.empty()) {
    TLog::GetGlobalLogger()->Debug("Cannot create template session file \"" + path + "\": " + error);
    return;
  }
  try {
    FSession->SaveModels(path);
    TLog::GetGlobalLogger()->Debug(LoadFileText(path));
  } catch (const std::exception& e) {
    // The template only helps the next wizard; it never stops a run.
    TLog::GetGlobalLogger()->Debug("Cannot create template session file \"" + path + "\": " + e.what());
  }
}

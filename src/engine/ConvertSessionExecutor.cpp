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
  FWorkItems.clear();

  FSession->ConvertItem()->ResetForRun();
  try {
    ReportMessage("Start Convert");
    for (int i = 0; i < FItemCount; ++i) {
      if (FStopped) break;
      ConvertOneItem(i);
    }
    FStopped = false;
    // Items written into one writer keep its work open until the last item:
    // when the run ended before that (stop, failure), the rows written so far
    // are committed here.
    EndOpenWork();
  } catch (...) {
    // However the run ends (an outputer that can no longer write its log ...),
    // the rows written so far are committed and no writer is kept past the run.
    AbandonOpenWork();
    FStopped = false;
    throw;
  }

  TStringList failed;          // item names, in item order
  TStringList succeededFiles;  // what the source set processes afterwards
  for (const TItemResult& item : FItemResults) {
    FTotalRecords += item.Rows;
    if (item.Result == ItemResultSuccess)
      succeededFiles.Add(item.File);
    else
      failed.Add(item.ItemName);
  }
  ReportMessage("Total Convert Records: " + IntToStr(FTotalRecords));
  ReportMessage("End Convert");
  if (FItemCount > 1) {
    std::string word = GetSetItemsWord(FSession->ConvertTypeOptions()->SourceType);
    // Every item the run went to has its result.
    int convertedItems = static_cast<int>(FItemResults.size());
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

void TConvertSessionExecutor::ConvertOneItem(int index) {
  std::string itemName;
  try {
    FSession->SelectItem(index);
    itemName = FSession->CurrentSourceOptions()->GetSourceText();
  } catch (const std::exception& e) {
    ConvertFailed(e, "ConvertSession.ConfigOne(" + IntToStr(index) + ")");
    if (itemName.empty()) itemName = "Item on index: " + IntToStr(index);
    AddItemResult(itemName, ItemResultFailed);
    return;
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
      AddItemResult(itemName, ItemResultFailed);
      NoteWriterWork(std::current_exception());
      return;
    }
  }
  try {
    FSession->AfterConvertItem(index);
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("ConvertSession.AfterConvertOne(" + IntToStr(index) + "): " + e.what());
  }
  TConvertStatus& status = FConverter->GetStatus();
  if (converted && (FConverter->IsStopped() || status.Errors > 0)) {
    AddItemResult(itemName, ItemResultPartly, status.Converted);
  } else {
    // An item that converted nothing (structure only) adds no rows.
    AddItemResult(itemName, ItemResultSuccess, converted ? status.Converted : 0, CurrentItemFile());
  }
  if (converted) NoteWriterWork(nullptr);
  NotifyItemEnd(FItemResults.back().Result);
}

void TConvertSessionExecutor::AddItemResult(const std::string& name, const std::string& result, int rows,
                                            const std::string& file) {
  FItemResults.push_back({name, result, rows, file});
}

void TConvertSessionExecutor::NoteWriterWork(const std::exception_ptr& itemError) {
  size_t item = FItemResults.size() - 1;
  if (FConverter->BeganWork()) FWorkItems.clear();
  if (FConverter->JoinedWork()) FWorkItems.push_back(item);
  SettleWriterWork(itemError);
}

void TConvertSessionExecutor::SettleWriterWork(const std::exception_ptr& itemError) {
  std::exception_ptr endError = FConverter->TakeEndWorkError();
  if (endError) {
    // An item that failed with this very error has reported it already.
    if (endError != itemError) {
      try {
        std::rethrow_exception(endError);
      } catch (const std::exception& e) {
        ReportFailure(e.what(), "DataWriter.AfterWork");
      } catch (...) {
        ReportFailure("unknown error", "DataWriter.AfterWork");
      }
    }
    // The rows of every item written into the work are lost with it.
    for (size_t item : FWorkItems) {
      FItemResults[item].Result = ItemResultFailed;
      FItemResults[item].Rows = 0;
      FItemResults[item].File.clear();
    }
    FWorkItems.clear();
  } else if (!FConverter->GetOpenWriter()) {
    FWorkItems.clear();  // committed
  }
}

void TConvertSessionExecutor::EndOpenWork() {
  if (!FConverter->GetOpenWriter()) return;
  try {
    FConverter->EndOpenWork();
  } catch (...) {
    // Reported and settled below.
  }
  SettleWriterWork(nullptr);
}

void TConvertSessionExecutor::AbandonOpenWork() {
  try {
    FConverter->EndOpenWork();
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Error("In DataWriter.AfterWork, " + std::string(e.what()));
  } catch (...) {
    TLog::GetGlobalLogger()->Error("In DataWriter.AfterWork, unknown error");
  }
  FConverter->TakeEndWorkError();
  FWorkItems.clear();
}

void TConvertSessionExecutor::ConvertFailed(const std::exception& error, const std::string& context) {
  ReportFailure(error.what(), context, true);
}

void TConvertSessionExecutor::ReportFailure(const std::string& message, const std::string& context,
                                            bool notifyItemEnd) {
  WriteMessage("Convert Failed");
  WriteMessage("ConvertSessionExecutor.Convert " + context + " Exception");
  WriteMessage(message);
  if (Trim(message) == "I/O error 32") WriteMessage("Please close data file if it is opened in other application.");
  if (notifyItemEnd) NotifyItemEnd(ItemResultFailed);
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

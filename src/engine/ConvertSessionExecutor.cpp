#include "engine/ConvertSessionExecutor.h"

#include <algorithm>

#include "app/App.h"
#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/BatchOutputer.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertOutputer.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/DestOptions.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/ExceptionCheck.h"
#include "engine/GridDataConverter.h"
#include "engine/Interrupt.h"
#include "engine/SourceOptions.h"
#include "engine/SourceSetOptions.h"

namespace {
// A failure's message may quote the user's data whole (a sheet's name, a
// value): each of its lines is cut to a length one reads.
std::string ReadableLines(const std::string& text) {
  constexpr int LineLength = 1000;
  if (text.size() <= static_cast<size_t>(LineLength)) return text;
  std::string result;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result += ReadableText(std::string_view(text).substr(start, end - start), LineLength);
    if (end < text.size()) result += '\n';
    start = end + 1;
  }
  return result;
}
}  // namespace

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
  // The command line's run is the whole process (all sessions of a workspace).
  if (TApp::IsGuiMode()) StartRejectedRowsRun();
  bool result = false;
  try {
    if (!FSession) throw Exception("TConvertSessionExecutor.Run: no session is set.");
    // The files of a folder as they are now: an earlier run may have moved some.
    FSession->SourceSetOptions()->ScanItemsAgain();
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
    for (const std::string& warning : FSession->TakeWarnings()) FConvertOutputer->WriteMessage(warning);
    FConvertOutputer->BindStatus(&FConverter->GetStatus());
    Execute();
    result = true;
  } catch (const std::exception& e) {
    // An outputer that failed has said why already.
    if (FOutputer && FOutputer->Failure() != std::current_exception()) {
      try {
        FOutputer->WriteFailure(ReadableLines(ErrorReason(e)));
      } catch (const std::exception& writeError) {
        TLog::GetGlobalLogger()->Error("In TConvertSessionExecutor.Run, " + std::string(writeError.what()));
      }
    }
    TLog::GetGlobalLogger()->Error("In TConvertSessionExecutor.Execute, " + ReadableLines(ErrorReason(e)));
    // What the items that ran kept is said also when the run breaks off.
    try {
      ReportKeptRows();
    } catch (const std::exception& reportError) {
      TLog::GetGlobalLogger()->Error("In TConvertSessionExecutor.Run, " + std::string(reportError.what()));
    }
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

void TConvertSessionExecutor::WriteFailure(const std::string& text) {
  if (FOutputer) FOutputer->WriteFailure(text);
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
  FEndedWorks.clear();
  FItemsStarted = 0;
  FUnprocessedItems.Clear();

  FSession->ConvertItem()->ResetForRun();
  FSession->CurrentSourceOptions()->StartRun();
  try {
    ReportMessage("Start Convert");
    // A file the folder's scan left out is named, so that none goes missing unsaid.
    for (const std::string& line : FSession->SourceSetOptions()->GetLeftOutItems()) ReportMessage(line);
    for (int i = 0; i < FItemCount; ++i) {
      if (InterruptRequested() && !FStopped) {
        // Asked between items: what follows is not converted.
        WriteFailure(InterruptText() + " The remaining items are not converted.");
        FStopped = true;
      }
      if (FStopped) break;
      FItemsStarted = i + 1;
      ConvertOneItem(i);
      // An outputer that can no longer report ends the run after the item.
      if (std::exception_ptr failure = FOutputer ? FOutputer->Failure() : nullptr) std::rethrow_exception(failure);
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
  int64_t unmatched = 0;
  for (const TItemResult& item : FItemResults) {
    FTotalRecords += std::max(item.Rows - item.Unmatched, 0);
    unmatched += item.Unmatched;
    if (item.Result == ItemResultSuccess)
      succeededFiles.Add(item.File);
    else
      failed.Add(item.Result == ItemResultUndone ? item.ItemName + " (undone with the Replace)" : item.ItemName);
  }
  ReportMessage("Total Convert Records: " + IntToStr(FTotalRecords));
  if (unmatched > 0) ReportMessage("Total rows that found no row with their key: " + IntToStr(unmatched));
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
  ReportKeptRows();
  FUnprocessedItems = FSession->SourceSetOptions()->ProcessConvertedItems(succeededFiles);
  for (const std::string& line : FUnprocessedItems) WriteFailure(line);
  // The run did not do all it was asked: its summary says so, as its exit status does.
  if (!FUnprocessedItems.Empty())
    WriteFailure(CountOfSetItems(FUnprocessedItems.Count(), GetSetItemsWord(FSession->ConvertTypeOptions()->SourceType)) +
                 " not moved");
  if (FBatchOutputer) FBatchOutputer->FinishBatch(FTotalRecords, FUnprocessedItems.Count());
}

void TConvertSessionExecutor::ReportKeptRows() {
  bool anyFailed = false;
  for (const TItemResult& item : FItemResults) anyFailed |= item.Result == ItemResultFailed;
  if (!anyFailed) return;
  // A run that failed part-way keeps what was committed: say how much, so
  // that a run again knows what is already in the target.
  int64_t total = 0;
  bool known = true;
  std::vector<char> told(FEndedWorks.size(), 0);
  for (const TItemResult& item : FItemResults) {
    if (item.Committed < 0 && item.Result == ItemResultFailed) known = false;
    total += item.Committed < 0 ? item.Rows : item.Committed;
    if (item.Result != ItemResultFailed) continue;
    WriteFailure("Failed: " + item.ItemName + ", rows committed before the failure: " +
                 (item.Committed < 0 ? std::string("unknown") : IntToStr(item.Committed)));
    if (item.Work < 0 || told[static_cast<size_t>(item.Work)]) continue;
    std::vector<std::string> undone;  // the work's items that loaded, taken back with it
    for (const TItemResult& other : FItemResults)
      if (other.Result == ItemResultUndone && other.Work == item.Work) undone.push_back(other.ItemName);
    // A failed Replace: how its work's end left the table, once for all
    // the items written into it.
    told[static_cast<size_t>(item.Work)] = 1;
    const TEndedWork& work = FEndedWorks[static_cast<size_t>(item.Work)];
    const std::string rows = work.Committed < 0 ? std::string("an unknown number of") : IntToStr(work.Committed);
    switch (work.Replace) {
      case TDataWriter::TReplaceOutcome::OldRowsKept:
        WriteFailure("Table " + work.Table + " keeps its previous rows: the Replace was undone.");
        if (!undone.empty()) {
          constexpr size_t NamedItems = 20;
          WriteFailure("Loaded before the failure and undone with the Replace: " + ShortList(undone, NamedItems));
        }
        break;
      case TDataWriter::TReplaceOutcome::OldRowsDeleted:
        WriteFailure("The previous rows of table " + work.Table + " were deleted before the load; it now holds " +
                     rows + " new rows.");
        break;
      case TDataWriter::TReplaceOutcome::Replaced:
        WriteFailure("The previous rows of table " + work.Table + " were replaced; it now holds " + rows +
                     " new rows.");
        break;
      case TDataWriter::TReplaceOutcome::None:
        break;
    }
  }
  WriteFailure("Rows committed in total: " + IntToStr(total) + (known ? "" : " and an unknown number"));
}

void TConvertSessionExecutor::ConvertOneItem(int index) {
  std::string itemName;
  FCurrentItemName.clear();
  FWorksBeforeItem = FEndedWorks.size();
  try {
    FSession->SelectItem(index);
    itemName = FSession->CurrentSourceOptions()->GetSourceText();
    FCurrentItemName = itemName;
  } catch (const std::exception& e) {
    ReportFailure(e, "ConvertSession.ConfigOne(" + IntToStr(index) + ")", true);
    // An item that fails while it is read is named by its file (and
    // sheet): the source options point at it before they read it.
    if (itemName.empty()) itemName = FailedItemText(index);
    AddItemResult(itemName, ItemResultFailed);
    EndFailedReplace(index);
    return;
  }
  bool converted = false;
  if (FSession->NeedWriteData()) {
    try {
      FConverter->Execute();
      converted = true;
    } catch (const std::exception& e) {
      std::string reason = FConverter->GetStepName().empty() ? ErrorReason(e) : FConverter->GetStepName();
      TLog::GetGlobalLogger()->Debug(
          Format("MaybeExceptReason: %s , DataIndex: %d. ", reason, FConverter->GetRecordCount()));
      ReportFailure(e, "GridDataConverter.Execute", true);
      // A statement cancelled for a signal (a final commit held up by a
      // lock) fails in the server's words: the run also says why it ended.
      if (InterruptRequested()) {
        WriteFailure(InterruptText() + (index + 1 < FItemCount ? " The remaining items are not converted." : ""));
        FStopped = true;
      }
      AddItemResult(itemName, ItemResultFailed);
      FItemResults.back().Written = FConverter->GetStatus().Converted;
      NoteReplacedTable();
      NoteWriterWork(std::current_exception());
      EndFailedReplace(index);
      return;
    }
  }
  try {
    FSession->AfterConvertItem(index);
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("ConvertSession.AfterConvertOne(" + IntToStr(index) + "): " + e.what());
  }
  TConvertStatus& status = FConverter->GetStatus();
  const bool failedAtLimit = converted && FConverter->FailsAtErrorLimit();
  if (converted && FConverter->IsStopped() && InterruptRequested()) {
    // Stopped from outside: the rows so far are committed as after any
    // failure, and the item is failed, not done in part.
    FStopped = true;
    ReportFailure(Exception(InterruptText()), "GridDataConverter.Execute", true);
    AddItemResult(itemName, ItemResultFailed);
  } else if (failedAtLimit) {
    // An item whose errors ended its rows early did not load the rows after
    // them (a Replace none): a failure, not rows rejected in part. Where it
    // ended is told, so that the rows not loaded can be found.
    ReportFailure(Exception(FConverter->ErrorLimitText()), "GridDataConverter.Execute", false);
    if (!FConverter->ErrorLimitPlace().empty())
      WriteFailure("The load stopped at " + FConverter->ErrorLimitPlace() +
                   ", the row past the errors to allow: the rows after it are not loaded.");
    NotifyItemEnd(ItemResultFailed);
    AddItemResult(itemName, ItemResultFailed);
  } else if (converted && (FConverter->IsStopped() || status.Errors > 0)) {
    AddItemResult(itemName, ItemResultPartly, status.Converted);
  } else {
    // An item that converted nothing (structure only) adds no rows.
    AddItemResult(itemName, ItemResultSuccess, converted ? status.Converted : 0, CurrentItemFile());
  }
  FItemResults.back().Written = converted ? status.Converted : 0;
  if (converted && FItemResults.back().Result != ItemResultFailed) FItemResults.back().Unmatched = status.Unmatched;
  FItemResults.back().Committed = FItemResults.back().Rows;
  if (converted) NoteReplacedTable();
  if (converted) NoteWriterWork(nullptr);
  if (failedAtLimit) EndFailedReplace(index);
  if (FItemResults.back().Result != ItemResultFailed) NotifyItemEnd(FItemResults.back().Result);
}

void TConvertSessionExecutor::EndFailedReplace(int index) {
  // The items written into one Replace load its rows together: one that
  // failed, at whatever step, leaves the Replace without them, so it is
  // undone where the server can, and the items after it are not loaded.
  TDataWriter* writer = FConverter->GetOpenWriter();
  if (writer && writer->GetReplaceOutcome() != TDataWriter::TReplaceOutcome::None) {
    EndOpenWork();
  } else {
    if (writer || !FSession->ConvertTypeOptions()->IsNTo1()) return;
    std::string table;
    try {
      table = FSession->CurrentDestOptions()->GetReplacedTable();
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TConvertSessionExecutor.EndFailedReplace: " + std::string(e.what()));
    }
    if (table.empty()) return;
    // No item began the Replace (the first failed before it wrote): the
    // table was not touched, and keeps its rows as an undone Replace does.
    if (FEndedWorks.empty()) {
      TEndedWork work;
      work.Table = table;
      work.Replace = TDataWriter::TReplaceOutcome::OldRowsKept;
      FItemResults.back().Work = static_cast<int>(FEndedWorks.size());
      FEndedWorks.push_back(std::move(work));
    }
  }
  // The item failed before it wrote into the work (it could not be opened,
  // its columns were refused) and the work ended with it, here or as the
  // converter let the item go: how the work left the table is told with its
  // failure, also where the items before it kept their rows (a table
  // emptied first).
  if (FItemResults.back().Work < 0 && FEndedWorks.size() > FWorksBeforeItem)
    FItemResults.back().Work = static_cast<int>(FEndedWorks.size()) - 1;
  if (index + 1 < FItemCount) WriteFailure("The Replace failed: the remaining items are not converted.");
  FStopped = true;
}

std::string TConvertSessionExecutor::FailedItemText(int index) {
  std::string text;
  try {
    text = FSession->CurrentSourceOptions()->GetSourceText();
  } catch (const std::exception&) {
    // Nothing names it: its place in the set does.
  }
  return text.empty() ? "Item on index: " + IntToStr(index) : text;
}

void TConvertSessionExecutor::AddItemResult(const std::string& name, const std::string& result, int rows,
                                            const std::string& file) {
  TItemResult item;
  item.ItemName = name;
  item.Result = result;
  item.Rows = rows;
  item.File = file;
  FItemResults.push_back(std::move(item));
}

void TConvertSessionExecutor::NoteReplacedTable() {
  TDataWriter* writer = FConverter->GetWriter();
  if (!writer || writer->GetReplaceOutcome() == TDataWriter::TReplaceOutcome::None) return;
  TItemResult& item = FItemResults.back();
  try {
    item.Table = writer->GetDesc();
  } catch (const std::exception&) {
  }
  if (StartsStr("To Table: ", item.Table)) item.Table.erase(0, 10);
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
        ReportFailure(e, "DataWriter.AfterWork");
      } catch (...) {
        ReportFailure(Exception("The end of the load's work failed."), "DataWriter.AfterWork");
      }
    }
    // The items written into the work fail with it; what it committed
    // before it failed stays.
    ShareCommittedRows(true);
    FWorkItems.clear();
  } else if (!FConverter->GetOpenWriter()) {
    ShareCommittedRows(false);
    FWorkItems.clear();  // committed
  }
}

void TConvertSessionExecutor::ShareCommittedRows(bool workFailed) {
  const int64_t committed = FConverter->GetEndedWorkCommitted();
  TEndedWork work;
  work.Replace = FConverter->GetEndedWorkReplace();
  work.Committed = committed;
  // Rows reach the target in the order the items wrote them. An item that
  // failed may count rows the target refused after it failed: the items
  // that did not fail, which know what they wrote, take their share first.
  std::vector<size_t> order;
  for (bool failed : {false, true})
    for (size_t index : FWorkItems)
      if ((workFailed || FItemResults[index].Result == ItemResultFailed) == failed) order.push_back(index);
  int64_t left = committed;
  for (size_t index : order) {
    TItemResult& item = FItemResults[index];
    item.Work = static_cast<int>(FEndedWorks.size());
    if (!item.Table.empty()) work.Table = item.Table;
    if (workFailed) {
      item.Result = ItemResultFailed;
      item.File.clear();
    }
    if (committed < 0) {
      item.Committed = item.Result == ItemResultFailed ? -1 : item.Written;
    } else {
      item.Committed = std::clamp<int64_t>(left, 0, item.Written);
      left -= item.Committed;
      // Rows counted as written that the work did not keep (a Replace undone
      // when it or a later item failed or was stopped): the item did not load
      // them. One that loaded without failing was undone, it did not fail.
      if (item.Committed < item.Written) {
        const bool undone = item.Result != ItemResultFailed &&
                            work.Replace == TDataWriter::TReplaceOutcome::OldRowsKept;
        item.Result = undone ? ItemResultUndone : ItemResultFailed;
        item.File.clear();
      }
    }
    if (item.Result == ItemResultFailed || item.Result == ItemResultUndone)
      item.Rows = static_cast<int>(std::max<int64_t>(item.Committed, 0));
  }
  FEndedWorks.push_back(std::move(work));
}

void TConvertSessionExecutor::EndOpenWork() {
  if (!FConverter->GetOpenWriter()) return;
  try {
    // The run ended before the last item that writes into it: a load that
    // is all or nothing is undone.
    FConverter->EndOpenWork(true);
  } catch (...) {
    // Reported and settled below.
  }
  SettleWriterWork(nullptr);
}

void TConvertSessionExecutor::AbandonOpenWork() {
  // The item the run broke off in has failed; it wrote into the work when
  // it joined it (its result was not taken yet).
  if (static_cast<int>(FItemResults.size()) < FItemsStarted) {
    AddItemResult(FCurrentItemName.empty() ? "Item on index: " + IntToStr(FItemsStarted - 1) : FCurrentItemName,
                  ItemResultFailed);
    FItemResults.back().Written = FConverter->GetStatus().Converted;
    NoteReplacedTable();
    if (FConverter->JoinedWork()) FWorkItems.push_back(FItemResults.size() - 1);
  }
  bool endFailed = false;
  try {
    FConverter->EndOpenWork(true);
  } catch (const std::exception& e) {
    endFailed = true;
    TLog::GetGlobalLogger()->Error("In DataWriter.AfterWork, " + std::string(e.what()));
  } catch (...) {
    endFailed = true;
    TLog::GetGlobalLogger()->Error("In DataWriter.AfterWork, unknown error");
  }
  if (!FWorkItems.empty()) ShareCommittedRows(endFailed);
  FConverter->TakeEndWorkError();
  FWorkItems.clear();
}

void TConvertSessionExecutor::ReportFailure(const std::exception& error, const std::string& context,
                                            bool notifyItemEnd) {
  // Whatever raised it, the user reads plain words.
  const std::string message = ReadableLines(ErrorReason(error));
  // The log keeps where it failed; stderr gets the plain sentence alone.
  WriteMessage("Convert Failed");
  WriteMessage("ConvertSessionExecutor.Convert " + context + " Exception");
  WriteFailure(message);
  if (Trim(message) == "I/O error 32") WriteFailure("Please close data file if it is opened in other application.");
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

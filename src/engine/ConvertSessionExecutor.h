#pragma once
// Runs every item of a convert session through the converter, with per-item
// results ("Success", "Partly", "Failed", "Undone") and totals.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "engine/DataWriter.h"
#include "engine/EventPump.h"
#include "engine/SessionExecutor.h"

class TGridDataConverter;
class TConvertOutputer;
class TBatchOutputer;

inline constexpr const char* ItemResultSuccess = "Success";
inline constexpr const char* ItemResultPartly = "Partly";
inline constexpr const char* ItemResultFailed = "Failed";
// An item that loaded without failing, whose rows a Replace undone for a
// later item's failure took back: not loaded, but not failed either.
inline constexpr const char* ItemResultUndone = "Undone";

// The outcome of one item of the last run.
struct TItemResult {
  std::string ItemName;
  std::string Result;  // "Success", "Partly", "Failed" or "Undone"
  int Rows = 0;        // added to the total records: in the target at the end
  std::string File;    // processed by the source set when the item succeeded
  int Written = 0;     // rows handed to the writer without an error
  // Rows among Rows whose update found no row with their key: not in the
  // target, not rejected either.
  int Unmatched = 0;
  // Rows of the item the writer committed, known once its work ended; -1
  // when the writer cannot tell.
  int64_t Committed = 0;
  // For a load that replaces a table's rows: the table.
  std::string Table;
  // The writer's work the item wrote into, once that ended: its place among
  // the run's ended works; -1 when none.
  int Work = -1;
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
  TConvertSessionExecutor();
  ~TConvertSessionExecutor() override;

  // Keeps the session and hands its convert item to the converter.
  TSessionExecutor* SetSession(TConvertSession* session) override;
  // True when the run completed, false when it raised outside the items.
  bool Run() override;
  // Stops between items and within the current item; writes "Stopped".
  void Stop() override;
  virtual void Execute();

  // Not owned; optional.
  TConvertSessionExecutor* SetBatchOutputer(TBatchOutputer* outputer) {
    FBatchOutputer = outputer;
    return this;
  }
  // The window's event pump, run at most once a second during a load.
  void SetProcessMessages(TProcessMessagesProc proc);

  TGridDataConverter& GetConverter() { return *FConverter; }
  int GetItemCount() const { return FItemCount; }
  int GetTotalRecords() const { return FTotalRecords; }
  // One entry per item of the last run that was started.
  const std::vector<TItemResult>& GetItemResults() const { return FItemResults; }
  // Items that loaded but could not be processed afterwards (a file of a
  // folder not moved), a line each saying why: the run did not do all it was asked.
  const TStringList& GetUnprocessedItems() const { return FUnprocessedItems; }

private:
  void SaveRecentSessionTemplate();
  void ConvertOneItem(int index);
  void AddItemResult(const std::string& name, const std::string& result, int rows = 0,
                     const std::string& file = std::string());
  // The table a failed item's load replaced, and how it stands.
  void NoteReplacedTable();
  // After the converter ran the last item: which items share the writer's
  // open work, and whether its end failed.
  void NoteWriterWork(const std::exception_ptr& itemError);
  // A failed end of the writer's work is reported (unless it is the item's
  // own error) and fails every item written into that work.
  void SettleWriterWork(const std::exception_ptr& itemError);
  // Ends the writer's work left open by a run that ended early.
  void EndOpenWork();
  // After item index failed: a Replace's work that it was to join is undone
  // (where the server can) and the run stops.
  void EndFailedReplace(int index);
  // The same on the way out of a run that raised; failures only logged.
  void AbandonOpenWork();
  // The failure's lines for the outputer and the log, its reason in plain
  // words; the batch outputer hears of the item's end only when asked.
  void ReportFailure(const std::exception& error, const std::string& context, bool notifyItemEnd = false);
  void NotifyItemEnd(const std::string& result);
  void ReportMessage(const std::string& text);
  void WriteMessage(const std::string& text);
  void WriteFailure(const std::string& text);
  // The rows the ended work committed, handed out to its items in order
  // (those that did not fail first); the work is noted with how it left a
  // table whose rows it replaces.
  void ShareCommittedRows(bool workFailed);
  // The last lines of a run with failed items: what each kept, how the
  // tables their works replaced stand, and the total.
  void ReportKeptRows();
  std::string CurrentItemFile();
  // What names item `index` after it failed while being read: its source
  // text, or its place in the set when nothing gives one.
  std::string FailedItemText(int index);

  bool FStopped = false;
  int FItemCount = 0;
  int FTotalRecords = 0;
  std::unique_ptr<TGridDataConverter> FConverter;
  TConvertOutputer* FConvertOutputer = nullptr;
  TBatchOutputer* FBatchOutputer = nullptr;
  std::vector<TItemResult> FItemResults;
  TStringList FUnprocessedItems;
  // Items written into the writer's open work since it began.
  std::vector<size_t> FWorkItems;
  // The writers' works that ended in the run.
  struct TEndedWork {
    std::string Table;  // the table a Replace cleared
    TDataWriter::TReplaceOutcome Replace = TDataWriter::TReplaceOutcome::None;
    int64_t Committed = 0;  // rows of all its items; -1: unknown
  };
  std::vector<TEndedWork> FEndedWorks;
  size_t FWorksBeforeItem = 0;  // FEndedWorks' size as the current item began
  // Items the current run went to (the last one may not have its result yet).
  int FItemsStarted = 0;
  std::string FCurrentItemName;
};

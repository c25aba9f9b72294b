#pragma once
// The row loop of one item and its stop rules: read a row, convert it, count
// it, stop on request, when the known total is reached or when too many rows
// failed. Subclasses do the row work.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ConvertStatus.h"
#include "engine/EventPump.h"

class TIterativeConverter {
public:
  TIterativeConverter();
  virtual ~TIterativeConverter();
  TIterativeConverter(const TIterativeConverter&) = delete;
  TIterativeConverter& operator=(const TIterativeConverter&) = delete;

  virtual void Init() {}
  // Stopped flag and logged errors cleared, total computed, status started.
  virtual void StartConvert();
  virtual void FlushPending() {}
  // Without a stop the total becomes what was converted; status finished.
  virtual void EndConvert();
  virtual void Finish() {}
  virtual bool SkipEmptySource() { return false; }
  virtual bool HasNext() = 0;
  // Moves to the next row; false when the row could not be read (the failure
  // is reported and the pass converts nothing).
  virtual bool Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual bool TotalIsUncertain();
  virtual void CalcTotalRows() = 0;

  // Converts the current item. Finish runs however the work ends; an error
  // outside the per-row handling propagates after it.
  bool Execute();
  // May be called at any time while the loop lets events through.
  void Stop() { FStopped = true; }
  bool IsStopped() const { return FStopped; }
  // The item's rows ended at the errors to allow, with this text.
  bool ErrorLimitReached() const { return FErrorLimitReached; }
  std::string ErrorLimitText() const;
  // Where the rows ended at the errors to allow: the row past them (the
  // rows after it are not loaded), as its place reads; empty when not known.
  const std::string& ErrorLimitPlace() const { return FErrorLimitPlace; }
  // Converted count, progress event, and at most once per second the event pump.
  void DoAfterConvertSome(bool afterFlush);

  TConvertStatus& GetStatus() { return FStatus; }
  int GetErrorsToAllow() const { return FErrorsToAllow; }
  const std::string& GetStepName() const { return FStepName; }
  int GetRecordCount() const { return FRecordCount; }

  // The window's event pump (none on the command line).
  void SetProcessMessages(TProcessMessagesProc proc) { FProcessMessages = std::move(proc); }
  // The clock of the pump throttle and of the status (tests set their own).
  void SetTickSource(TTickSource source);

  // Most milliseconds between two runs of the event pump.
  static constexpr double MessageInterval = 1000;

protected:
  // True when the loop must end before the next row.
  bool StopTest();
  // Whether the item's rejected rows, wherever they were counted (a row, a
  // batch written at its end, a commit), went past the errors to allow;
  // said once when they did.
  bool ReachedErrorLimit();
  void RowLoop();

  double FLastMessageTime = 0;
  bool FStopped = false;
  bool FErrorLimitReached = false;
  int FErrorsToAllow = 0;  // 0 = no limit
  TConvertStatus FStatus;
  int FLoggedErrors = 0;
  bool FDebugOnRecordLevel = false;
  int FRecordCount = 0;
  std::string FStepName;
  std::string FErrorLimitPlace;
  // Rows taken from the source that the writer left unwritten when the
  // errors to allow stopped it within its rows: not converted.
  int FRowsLeftUnwritten = 0;

private:
  TProcessMessagesProc FProcessMessages;
  TTickSource FTicks;
};

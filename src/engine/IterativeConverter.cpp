/*
 * Drives one item through Execute: per-item state is reset, Init runs, then, unless the source is
 * skipped as empty, StartConvert, RowLoop and EndConvert, and Finish in every case. RowLoop asks
 * HasNext, StopTest, Next and ConvertOneRecord per row, records the step so a failure can be
 * placed, and updates progress through DoAfterConvertSome. StopTest joins a signal, a Stop call,
 * the errors to allow and a known total.
 */
#include "engine/IterativeConverter.h"

#include <algorithm>

#include "app/DateUtils.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "engine/Interrupt.h"

TIterativeConverter::TIterativeConverter() : FTicks([] { return GetTickCount64(); }) {}

TIterativeConverter::~TIterativeConverter() = default;

void TIterativeConverter::SetTickSource(TTickSource source) {
  FTicks = source;
  // The same clock drives the pump throttle and the status, so a test controls both.
  FStatus.SetTickSource(std::move(source));
}

void TIterativeConverter::StartConvert() {
  FStopped = false;
  FLoggedErrors = 0;
  CalcTotalRows();
  FStatus.Start();
}

void TIterativeConverter::EndConvert() {
  if (!FStopped) FStatus.AdjustTotal();
  FStatus.Finish();
}

bool TIterativeConverter::TotalIsUncertain() { return FStatus.Estimated || FStatus.Total == -1; }

bool TIterativeConverter::Execute() {
  FStepName.clear();
  FRecordCount = 0;
  // An item that is skipped never reaches StartConvert: nothing of the
  // previous item (counts, a stop) may be taken for its own.
  FStopped = false;
  FErrorLimitReached = false;
  FErrorLimitPlace.clear();
  FRowsLeftUnwritten = 0;
  FStatus.ResetCounts();
  try {
    Init();
    if (!SkipEmptySource()) {
      StartConvert();
      RowLoop();
      EndConvert();
    }
  } catch (...) {
    try {
      Finish();
    } catch (const std::exception& e) {
      // The first error is the one the caller reports; this one is kept in the log.
      TLog::GetGlobalLogger()->Error("TIterativeConverter.Finish: " + std::string(e.what()));
    } catch (...) {
      TLog::GetGlobalLogger()->Error("TIterativeConverter.Finish: unknown error");
    }
    // Rethrows the item's own error, not one from Finish.
    throw;
  }
  Finish();
  return true;
}

void TIterativeConverter::RowLoop() {
  FRecordCount = 0;
  // The throttle starts now, so the first pump waits up to MessageInterval.
  FLastMessageTime = static_cast<double>(FTicks());
  FStepName = "HasNext";
  while (HasNext()) {
    // Tested before Next, so a stop never reads a row it will not convert.
    if (StopTest()) break;
    FStepName = "Next";
    if (Next()) {
      FStepName = "ConvertOneRecord";
      ConvertOneRecord();
    }
    FStepName = "DoAfterConvertSome";
    DoAfterConvertSome(false);
    // Counted even when Next failed, so a failed read still moves toward the total.
    ++FRecordCount;
  }
  FlushPending();
  // The rows a batch or a commit rejected at the end count as those of any row.
  if (!FStopped) ReachedErrorLimit();
}

bool TIterativeConverter::StopTest() {
  // The signal is latched into FStopped, so EndConvert leaves the total and RowLoop skips its
  // final error check.
  if (InterruptRequested()) FStopped = true;
  if (FStopped) return true;
  if (ReachedErrorLimit()) return true;
  // With a known total of 100 the loop ends once 100 rows are counted, even if HasNext is still
  // true.
  return !TotalIsUncertain() && FRecordCount >= FStatus.Total;
}

bool TIterativeConverter::ReachedErrorLimit() {
  if (FErrorLimitReached) return true;
  // With 5 errors to allow, 5 errors pass and the sixth stops; 0 or less never stops.
  if (FErrorsToAllow <= 0 || FStatus.Errors <= FErrorsToAllow) return false;
  FErrorLimitReached = true;
  FStatus.Message = ErrorLimitText() + " ";
  TLog::GetGlobalLogger()->Info(FStatus.Message);
  FStatus.FireMessage();
  return true;
}

std::string TIterativeConverter::ErrorLimitText() const {
  return "Maximum error count (" + IntToStr(FErrorsToAllow) + ") exceeded.";
}

void TIterativeConverter::DoAfterConvertSome(bool afterFlush) {
  // Within the loop the current row is not counted yet: FRecordCount 9 (the tenth row), 2 errors,
  // none unwritten gives 8; after a flush all rows are. Never below 0.
  int converted = (afterFlush ? FRecordCount : FRecordCount + 1) - FStatus.Errors - FRowsLeftUnwritten;
  FStatus.Converted = std::max(0, converted);
  FStatus.FireProgress();
  double now = static_cast<double>(FTicks());
  if (now - FLastMessageTime > MessageInterval) {
    if (FProcessMessages) FProcessMessages();
    FLastMessageTime = now;
  }
}

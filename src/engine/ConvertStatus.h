#pragma once
// The counters and texts of the item being converted; its events drive the
// outputers and the progress displays.
#include <cstdint>
#include <functional>
#include <string>

class TConvertStatus;
using TConvertStatusEvent = std::function<void(TConvertStatus&)>;
// Milliseconds of a monotonic clock.
using TTickSource = std::function<uint64_t()>;

class TConvertStatus {
public:
  TConvertStatus();

  TConvertStatusEvent OnItemStart;
  TConvertStatusEvent OnItemEnd;
  TConvertStatusEvent OnErrorText;
  TConvertStatusEvent OnMessage;
  TConvertStatusEvent OnProgress;

  bool Estimated = false;  // the total is an estimate
  int Total = -1;          // rows expected; -1 when unknown
  int Converted = 0;
  int Errors = 0;          // rows rejected
  // Rows among Converted whose update found no row with their key (load
  // type Update): written without an error, yet nothing in the target
  // changed for them. Known at the item's end.
  int Unmatched = 0;
  double StartTime = 0;    // tick milliseconds
  double EndTime = 0;
  std::string Message;     // the last stop or limit message
  // The message is a warning that a run without a window shows on stderr too.
  bool MessageIsWarning = false;
  std::string ErrorText;   // the last error report
  std::string ReaderDesc;
  std::string WriterDesc;

  // The rows the item put into the target: Converted less Unmatched.
  int Loaded() const { return Converted > Unmatched ? Converted - Unmatched : 0; }
  // "N rows found no row with their key (nothing updated for them)." where
  // there are such rows; empty otherwise.
  std::string UnmatchedText() const;
  // Counters and texts of the item back to none.
  void ResetCounts();
  // Counters and texts reset, start time taken, then the item-start event.
  void Start();
  // End time taken, then the item-end event.
  void Finish();
  // Now minus the start time.
  double ElapsedMs() const;
  // Without errors, the total becomes the rows actually converted.
  void AdjustTotal();
  void FireErrorText();
  void FireMessage();
  void FireProgress();

  // The clock (the system tick count unless a test sets another).
  void SetTickSource(TTickSource source) { FTicks = std::move(source); }
  double Now() const;

private:
  static void Fire(const TConvertStatusEvent& event, TConvertStatus& status);
  TTickSource FTicks;
};

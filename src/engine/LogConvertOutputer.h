#pragma once
// The outputer of command-line runs: every message and the per-item result
// line go to the run's log file; failure lines go to stderr too, since a
// scheduled run's log may not be read. A log that cannot be written fails
// the run: that is said on stderr, and the lines it would have held follow
// there.
#include "engine/ConvertOutputer.h"

class TLogConvertOutputer : public TConvertOutputer {
public:
  // A new run tries its log afresh.
  void ResetDisplay() override {
    FLogFailed = false;
    FFailure = nullptr;
  }
  void WriteMessage(const std::string& text) override;
  void WriteFailure(const std::string& text) override;
  // A line could not be written to the log file.
  bool LogFailed() const { return FLogFailed; }
  std::exception_ptr Failure() const override { return FFailure; }

  void OnErrorText(TConvertStatus& status) override;  // the status's error text
  void OnMessage(TConvertStatus& status) override;    // the status's message
  void OnItemStart(TConvertStatus&) override {}
  // The reader and writer descriptions (when both are set), then
  // "<n> records    Elapsed: hh:nn:ss.zzz[.  <e> rows can not convert.]".
  void OnItemEnd(TConvertStatus& status) override;
  void OnProgress(TConvertStatus&) override {}

private:
  bool FLogFailed = false;
  std::exception_ptr FFailure;
};

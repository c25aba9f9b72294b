#pragma once
// The outputer of command-line runs: every message and the per-item result
// line go to the run's log file.
#include "engine/ConvertOutputer.h"

class TLogConvertOutputer : public TConvertOutputer {
public:
  void OnErrorText(TConvertStatus& status) override;  // the status's error text
  void OnMessage(TConvertStatus& status) override;    // the status's message
  void OnItemStart(TConvertStatus&) override {}
  // The reader and writer descriptions (when both are set), then
  // "<n> records    Elapsed: hh:nn:ss.zzz[.  <e> rows can not convert.]".
  void OnItemEnd(TConvertStatus& status) override;
  void OnProgress(TConvertStatus&) override {}
};

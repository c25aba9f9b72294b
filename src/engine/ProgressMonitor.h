#pragma once
// Base of the progress displays: counts, percentage, elapsed and remaining
// time. Updates are thinned out by a step that grows with the total.
#include <cstdint>
#include <functional>
#include <string>

// Milliseconds of a monotonic clock.
using TMonitorTickSource = std::function<uint64_t()>;

// The rows between two redraws for a total: 1 below 100 (and for an unknown
// total), 10 below 1000, 100 up to 9999, above that the total / 100 rounded
// (halves to even); never above the progress-step cap.
int ProgressStepForTotal(int total);

class TProgressMonitor {
public:
  TProgressMonitor();
  virtual ~TProgressMonitor() = default;
  TProgressMonitor(const TProgressMonitor&) = delete;
  TProgressMonitor& operator=(const TProgressMonitor&) = delete;

  virtual void SetTotal(int n) = 0;
  virtual void Progress(int n) = 0;
  virtual void SetPosition(int n) = 0;
  virtual void Reset() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowStatus(const std::string& text) = 0;

  // 0 becomes 1.
  void SetStep(int n) { FStep = n == 0 ? 1 : n; }
  int GetStep() const { return FStep; }
  void SetStepForTotal(int total) { SetStep(ProgressStepForTotal(total)); }
  void SetEstimated(bool flag) { FEstimated = flag; }
  const std::string& GetUnitWord() const { return FUnitWord; }
  void SetUnitWord(const std::string& word) { FUnitWord = word; }

  // Start time := now.
  void StartTiming() { FStartTime = Now(); }
  double Now() const { return static_cast<double>(FTicks()); }
  // The clock (the system tick count unless a test sets another).
  void SetTickSource(TMonitorTickSource source) { FTicks = std::move(source); }

protected:
  double FStartTime = 0;
  int FStep = 1;
  std::string FUnitWord;
  bool FEstimated = false;

private:
  TMonitorTickSource FTicks;
};

// A monitor that shows nothing.
class TMockProgressMonitor : public TProgressMonitor {
public:
  void SetTotal(int) override {}
  void Progress(int) override {}
  void SetPosition(int) override {}
  void Reset() override {}
  void ShowMessage(const std::string&) override {}
  void ShowStatus(const std::string&) override {}
};

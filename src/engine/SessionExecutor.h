#pragma once
// Runs a whole session and reports to an outputer.
class TConvertSession;
class TOutputer;

class TSessionExecutor {
public:
  TSessionExecutor() = default;
  virtual ~TSessionExecutor() = default;
  TSessionExecutor(const TSessionExecutor&) = delete;
  TSessionExecutor& operator=(const TSessionExecutor&) = delete;

  virtual TSessionExecutor* SetSession(TConvertSession* session) {
    FSession = session;
    return this;
  }
  // True when the run completed (items may still have failed).
  virtual bool Run() = 0;
  virtual void Stop() = 0;
  // Not owned.
  TSessionExecutor* SetOutputer(TOutputer* outputer) {
    FOutputer = outputer;
    return this;
  }
  TConvertSession* GetSession() const { return FSession; }
  TOutputer* GetOutputer() const { return FOutputer; }

protected:
  TConvertSession* FSession = nullptr;
  TOutputer* FOutputer = nullptr;
};

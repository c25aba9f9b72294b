#pragma once
// A message sink for a run; it also receives the converter's status events.
#include <exception>
#include <string>

class TConvertStatus;

class TOutputer {
public:
  TOutputer() = default;
  virtual ~TOutputer() = default;
  TOutputer(const TOutputer&) = delete;
  TOutputer& operator=(const TOutputer&) = delete;

  virtual void BindStatus(TConvertStatus* status) = 0;
  virtual void ResetDisplay() {}
  // Appends the text as a time-stamped line to the log file, when one is set.
  virtual void WriteMessage(const std::string& text);
  // A line that reports a failure: written as any message here; an outputer
  // whose log may go unread (a scheduled run) also shows it elsewhere.
  virtual void WriteFailure(const std::string& text) { WriteMessage(text); }
  // Why the outputer can no longer report as it should (its log cannot be
  // written): the run then ends. None while it can.
  virtual std::exception_ptr Failure() const { return nullptr; }

  void SetLogFile(const std::string& fileName) { FLogFile = fileName; }
  const std::string& GetLogFile() const { return FLogFile; }

protected:
  std::string FLogFile;
};

#pragma once
// A message sink for a run; it also receives the converter's status events.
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

  void SetLogFile(const std::string& fileName) { FLogFile = fileName; }
  const std::string& GetLogFile() const { return FLogFile; }

protected:
  std::string FLogFile;
};

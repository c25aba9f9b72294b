#include "ui/ExceptionStat.h"

#include <memory>

#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "engine/ExceptionCheck.h"
#include "ui/ExceptionReportDlg.h"

namespace {
std::unique_ptr<TMemoryLogAppender>& ErrorLog() {
  static std::unique_ptr<TMemoryLogAppender> log;
  return log;
}
}  // namespace

void TExceptionStat::Init() {
  Done();
  auto log = std::make_unique<TMemoryLogAppender>();
  log->SetLevelError();
  log->SetMaxSize(1024);
  TLog::GetGlobalLogger()->AddAppender(log.get());
  ErrorLog() = std::move(log);
  SetExceptionCheckProc([](const std::string& message) { Check(message); });
}

void TExceptionStat::Done() {
  SetExceptionCheckProc(nullptr);
  ErrorLog().reset();  // leaves "Global" as it dies
}

void TExceptionStat::Clear() {
  if (ErrorLog()) ErrorLog()->Clear();
}

void TExceptionStat::Check(const std::string& message) {
  if (!ErrorLog() || ErrorLog()->GetText().empty()) return;
  ShowExceptionReport(message);
  Clear();
}

TMemoryLogAppender* TExceptionStat::Appender() { return ErrorLog().get(); }

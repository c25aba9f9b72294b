/*
 * Keeps the error memory and the innermost TLoadErrors in function-local statics that every call
 * shares. Init hangs an error-level memory appender on the global logger and routes the engine's
 * check to Check. Check takes the logged text and empties the memory, then adds the text to the
 * innermost TLoadErrors, or shows it as a load-failure message when there is none.
 */
#include "ui/ExceptionStat.h"

#include <memory>

#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "engine/ExceptionCheck.h"
#include "ui/FailureMessage.h"
#include "ui/Prompter.h"

namespace {
std::unique_ptr<TMemoryLogAppender>& ErrorLog() {
  static std::unique_ptr<TMemoryLogAppender> log;
  return log;
}

TLoadErrors*& CurrentLoadErrors() {
  static TLoadErrors* current = nullptr;
  return current;
}
}  // namespace

void TExceptionStat::Init() {
  // Done first, so a second Init replaces the memory instead of adding a second appender.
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

void TExceptionStat::Check(const std::string&) {
  if (!ErrorLog() || ErrorLog()->GetText().empty()) return;
  std::string logged = ErrorLog()->GetText();
  Clear();
  if (TLoadErrors* errors = CurrentLoadErrors())
    errors->FLogged += logged;
  else
    Prompter().ShowMessage(LoadFailureMessage("", 0, logged));
}

// Each TLoadErrors makes itself current and keeps the one before it, so nested ones form a stack;
// this holds only when they die in reverse order, as scoped objects do.
TLoadErrors::TLoadErrors() : FOuter(CurrentLoadErrors()) { CurrentLoadErrors() = this; }

TLoadErrors::~TLoadErrors() { CurrentLoadErrors() = FOuter; }

TMemoryLogAppender* TExceptionStat::Appender() { return ErrorLog().get(); }

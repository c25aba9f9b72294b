#include "Log.h"

#include <map>
#include <memory>

#include "DebugHelper.h"
#include "SysUtils.h"

namespace {
enum class TUnitState { NotStarted, Running, Finished };

struct TRegistry {
  std::map<std::string, std::unique_ptr<TLogger>> Loggers;  // keyed by the lower-case name
};

// The registry comes to life on first use (or InitLogUnit) and dies with
// DoneLogUnit; code that logs outside that window reaches the inert logger.
std::unique_ptr<TRegistry> Registry;
TUnitState State = TUnitState::NotStarted;
}  // namespace

TLogger* TLog::GetLogger(const std::string& name) {
  if (State == TUnitState::Finished) {
    // Drops every line and refuses appenders, so late logging is harmless.
    static TLogger inert;
    inert.FInert = true;
    return &inert;
  }
  if (!Registry) Registry = std::make_unique<TRegistry>();
  auto& slot = Registry->Loggers[LowerCase(name)];
  if (!slot) slot = std::make_unique<TLogger>(name);
  return slot.get();
}

TLogger* TLog::GetGlobalLogger() { return GetLogger("Global"); }

void InitLogUnit() {
  State = TUnitState::Running;
  if (!Registry) Registry = std::make_unique<TRegistry>();
  TDebugHelper::Init();
}

void DoneLogUnit() {
  TDebugHelper::Done();
  // Loggers leave their appenders as they die (TLogger's destructor).
  Registry.reset();
  State = TUnitState::Finished;
}

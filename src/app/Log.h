#pragma once
// The process-wide registry of named loggers ("Global", "cmdline" ...). Names
// are looked up without regard to ASCII letter case; the registry owns the loggers.
#include <string>

#include "Logger.h"

class TLog {
public:
  // The logger registered under the name, created and registered when missing.
  // After DoneLogUnit it is an inert logger: logging there does nothing.
  static TLogger* GetLogger(const std::string& name);
  // GetLogger("Global").
  static TLogger* GetGlobalLogger();
};

// Unit start, called once by main before anything logs: creates the registry
// and the debug memory log on "Global" (TDebugHelper).
void InitLogUnit();
// Unit end, called by main after the application object is gone: frees the
// debug log and every logger. Later logging calls through TLog are no-ops.
void DoneLogUnit();

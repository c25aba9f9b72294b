#pragma once
// A request to end the run from outside (Ctrl-C, a scheduler's time-out):
// the command line turns SIGINT and SIGTERM into it; the converter stops at
// the next row boundary and the run reports the item as failed, with what
// was kept. A second signal ends the process at once.
#include <memory>
#include <string>

// Installs the handlers until the guard dies (the previous ones come back).
class TInterruptGuard {
public:
  TInterruptGuard();
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

private:
  struct TSaved;
  std::unique_ptr<TSaved> FSaved;
};

// A signal asked the run to end.
bool InterruptRequested();
// "Interrupted by SIGTERM." for the signal that asked.
std::string InterruptText();

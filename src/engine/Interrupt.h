#pragma once
// A request to end the run from outside (Ctrl-C, a scheduler's time-out):
// the command line turns SIGINT and SIGTERM into it; the converter stops at
// the next row boundary and the run reports the item as failed, with what
// was kept. A database call that keeps the run from that boundary (a
// statement waiting on another session's lock) is cancelled on the server
// by a watcher thread. A second signal ends the process at once, saying so
// on stderr and in the run's log, with the rows committed by then.
#include <chrono>
#include <cstdint>
#include <ctime>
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

// What the watcher does, every so often after the first signal, to free a
// run that waits: cancel the calls into a database that began before the
// signal arrived and still run the minimum after it, and those begun after
// it (the run's own ending work) and the commits whenever begun, once they
// have run for ending since the signal or their start. The database
// side registers it at start-up; none: nothing is cancelled.
using TInterruptCanceller = void (*)(std::chrono::steady_clock::time_point signalAt,
                                     std::chrono::milliseconds minimum, std::chrono::milliseconds ending);
void SetInterruptCanceller(TInterruptCanceller cancel);

// A signal asked the run to end.
bool InterruptRequested();
// The log a second signal writes its last line to (empty: none).
void SetInterruptLogFile(const std::string& fileName);
// The clock that line is stamped by (nullptr: the system's, CLOCK_REALTIME),
// so that a test can stamp it at a time of its own. Called in the handler:
// it must be async-signal-safe.
using TInterruptClock = timespec (*)();
void SetInterruptClock(TInterruptClock clock);
// The rows this process committed to its targets so far, and those of a
// commit under way (0: none), for the last words of a second signal.
void AddCommittedRows(int64_t rows);
void SetRowsBeingCommitted(int64_t rows);
int64_t CommittedRowsSoFar();
// "Interrupted by SIGTERM." for the signal that asked.
std::string InterruptText();

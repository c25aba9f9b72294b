#include "engine/Interrupt.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "app/DateUtils.h"

namespace {
// Set by the handler, read by the run and the watcher thread: a lock-free
// atomic is safe in both places.
std::atomic<int> Requested{0};
static_assert(std::atomic<int>::is_always_lock_free);
// When the first signal arrived, on the monotonic clock (nanoseconds): the
// handler may read that clock, not the steady clock of the library.
std::atomic<int64_t> RequestedAt{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

int64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The signal's arrival on the steady clock: as long ago as on the monotonic one.
std::chrono::steady_clock::time_point SignalArrival() {
  const auto ago = std::chrono::nanoseconds(MonotonicNanoseconds() - RequestedAt.load());
  return std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ago);
}

const int Signals[] = {SIGINT, SIGTERM};

// The handler only writes to this pipe; the watcher thread reads it and does
// what a handler may not (asks the database servers to cancel).
int WakeRead = -1, WakeWrite = -1;

std::atomic<TInterruptCanceller> Canceller{nullptr};

// A statement begun before the signal that still runs this long after it
// waits on something (a lock): it is cancelled. Shorter ones end by
// themselves, and the run stops at its next row.
constexpr std::chrono::milliseconds CancelAfter{250};
// The run's ending work (the commit of the rows written before the signal)
// may take a while to check, but not longer than this: a commit waiting on
// a lock (SQLite's reader) would keep the run from ending.
constexpr std::chrono::milliseconds EndingWorkCancelAfter{2000};

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// What the last words of a second signal tell, kept where its handler may read them.
std::atomic<int64_t> Committed{0};
std::atomic<int64_t> BeingCommitted{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);
// The log's name in one buffer while the other may be rewritten; -1: no log.
char LogFiles[2][4096];
std::atomic<int> LogFileAt{-1};
std::atomic<TInterruptClock> Clock{nullptr};
static_assert(std::atomic<TInterruptClock>::is_always_lock_free);
// The local time's offset from UTC when the log was named: the handler may
// not ask for it.
std::atomic<long> UtcOffset{0};
static_assert(std::atomic<long>::is_always_lock_free);

// A line built in a handler: no allocation, no locale.
struct TSignalText {
  char Text[512];
  size_t Size = 0;
  void Add(const char* s) {
    for (; *s && Size < sizeof Text; ++s) Text[Size++] = *s;
  }
  void AddNumber(int64_t n, int width = 0) {
    char digits[24];
    int count = 0;
    const bool negative = n < 0;
    uint64_t u = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    do {
      digits[count++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u > 0);
    while (count < width) digits[count++] = '0';
    if (negative) Add("-");
    while (count > 0 && Size < sizeof Text) Text[Size++] = digits[--count];
  }
};

// "[yyyy-mm-dd hh.nn.ss.zzz] " of the local time now, as the log writes its lines.
void AddLogStamp(TSignalText& line) {
  timespec now{};
  if (const TInterruptClock clock = Clock.load())
    now = clock();
  else
    ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t seconds = static_cast<int64_t>(now.tv_sec) + UtcOffset.load();
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  line.Add("[");
  line.AddNumber(year, 4);
  line.Add("-");
  line.AddNumber(month, 2);
  line.Add("-");
  line.AddNumber(day, 2);
  line.Add(" ");
  line.AddNumber(rest / 3600, 2);
  line.Add(".");
  line.AddNumber(rest / 60 % 60, 2);
  line.Add(".");
  line.AddNumber(rest % 60, 2);
  line.Add(".");
  line.AddNumber(now.tv_nsec / 1000000, 3);
  line.Add("] ");
}

// The last words of a second signal: on stderr and at the end of the log.
// Only async-signal-safe calls.
void SayEnding(int signal) {
  TSignalText message;
  message.Add(signal == SIGINT ? "Interrupted again by SIGINT" : "Interrupted again by SIGTERM");
  message.Add(": the program ends at once; the rows written since the last commit are not kept. Rows committed: ");
  message.AddNumber(Committed.load());
  message.Add(".");
  if (const int64_t pending = BeingCommitted.load(); pending > 0) {
    message.Add(" The commit of ");
    message.AddNumber(pending);
    message.Add(" more rows was under way: they may be kept as well.");
  }
  TSignalText err;
  err.Add("tallowin: ");
  WriteAll(STDERR_FILENO, err.Text, err.Size);
  WriteAll(STDERR_FILENO, message.Text, message.Size);
  WriteAll(STDERR_FILENO, "\n", 1);
  const int at = LogFileAt.load();
  if (at < 0) return;
  const int fd = ::open(LogFiles[at], O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  TSignalText stamp;
  AddLogStamp(stamp);
  WriteAll(fd, stamp.Text, stamp.Size);
  WriteAll(fd, message.Text, message.Size);
  WriteAll(fd, "\r\n", 2);
  ::close(fd);
}

void OnSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (Requested.compare_exchange_strong(none, signal)) {
    // Before the watcher wakes: the calls begun from here on are the run's ending work.
    RequestedAt.store(MonotonicNanoseconds());
    if (WakeWrite >= 0) {
      const char wake = 's';
      (void)!::write(WakeWrite, &wake, 1);
    }
    errno = savedErrno;
    return;
  }
  // A second signal (of either kind) ends the process at once: the servers
  // undo the open transactions, what was committed stays, and is told.
  SayEnding(signal);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int s : Signals) sigaction(s, &dfl, nullptr);
  // Delivered when the handler returns (the signal is blocked until then).
  ::raise(signal);
  errno = savedErrno;
}

// Waits for the first signal, then cancels the database calls that keep the
// run from reaching its next row, until the guard ends.
void Watch(int wake) {
  for (;;) {
    pollfd p{wake, POLLIN, 0};
    int timeout = Requested ? static_cast<int>(CancelAfter.count() / 2) : -1;
    int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      char c = 0;
      ssize_t n = ::read(wake, &c, 1);
      if (n == 0 || c == 'q') return;
    }
    if (Requested)
      if (TInterruptCanceller cancel = Canceller.load()) cancel(SignalArrival(), CancelAfter, EndingWorkCancelAfter);
  }
}
}  // namespace

struct TInterruptGuard::TSaved {
  struct sigaction Old[2];
  std::thread Watcher;
};

TInterruptGuard::TInterruptGuard() : FSaved(std::make_unique<TSaved>()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    WakeRead = fds[0];
    WakeWrite = fds[1];
    // The reading end blocks in poll; only the handler's end must never block.
    ::fcntl(WakeRead, F_SETFL, ::fcntl(WakeRead, F_GETFL) & ~O_NONBLOCK);
    // The watcher takes no signal itself: they reach the run's thread.
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : Signals) sigaddset(&block, s);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    FSaved->Watcher = std::thread(Watch, WakeRead);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on (a database query): the watcher
  // cancels one that waits, and the run stops at its next row boundary.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < 2; ++i) sigaction(Signals[i], &action, &FSaved->Old[i]);
}

TInterruptGuard::~TInterruptGuard() {
  for (size_t i = 0; i < 2; ++i) sigaction(Signals[i], &FSaved->Old[i], nullptr);
  if (FSaved->Watcher.joinable()) {
    const char quit = 'q';
    while (::write(WakeWrite, &quit, 1) < 0 && errno == EINTR) {
    }
    FSaved->Watcher.join();
  }
  if (WakeRead >= 0) ::close(WakeRead);
  if (WakeWrite >= 0) ::close(WakeWrite);
  WakeRead = WakeWrite = -1;
}

void SetInterruptCanceller(TInterruptCanceller cancel) { Canceller.store(cancel); }

void SetInterruptLogFile(const std::string& fileName) {
  if (fileName.empty() || fileName.size() >= sizeof LogFiles[0]) {
    LogFileAt.store(-1);
    return;
  }
  const int next = LogFileAt.load() == 0 ? 1 : 0;
  std::memcpy(LogFiles[next], fileName.c_str(), fileName.size() + 1);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local)) UtcOffset.store(local.tm_gmtoff);
  LogFileAt.store(next);
}

void SetInterruptClock(TInterruptClock clock) { Clock.store(clock); }

void AddCommittedRows(int64_t rows) { Committed.fetch_add(rows); }

void SetRowsBeingCommitted(int64_t rows) { BeingCommitted.store(rows); }

int64_t CommittedRowsSoFar() { return Committed.load(); }

bool InterruptRequested() { return Requested != 0; }

std::string InterruptText() {
  int signal = Requested;
  std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
  return "Interrupted by " + name + ".";
}

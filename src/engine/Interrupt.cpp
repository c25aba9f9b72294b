#include "engine/Interrupt.h"

#include <csignal>
#include <cstring>

#include <signal.h>

namespace {
volatile std::sig_atomic_t Requested = 0;

const int Signals[] = {SIGINT, SIGTERM};

void OnSignal(int signal) {
  Requested = signal;
  // The first signal asks; a second one (of either kind) ends the process at once.
  for (int s : Signals) std::signal(s, SIG_DFL);
}
}  // namespace

struct TInterruptGuard::TSaved {
  struct sigaction Old[2];
};

TInterruptGuard::TInterruptGuard() : FSaved(std::make_unique<TSaved>()) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on (a database query): the run stops at
  // its next row boundary.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < 2; ++i) sigaction(Signals[i], &action, &FSaved->Old[i]);
}

TInterruptGuard::~TInterruptGuard() {
  for (size_t i = 0; i < 2; ++i) sigaction(Signals[i], &FSaved->Old[i], nullptr);
}

bool InterruptRequested() { return Requested != 0; }

std::string InterruptText() {
  int signal = Requested;
  std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
  return "Interrupted by " + name + ".";
}

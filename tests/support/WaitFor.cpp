/*
 * Polls a condition every 5 ms until a steady-clock deadline. WaitForChild builds on it with a
 * non-blocking waitpid, and it kills and reaps a child that outlasts the deadline.
 */
#include "support/WaitFor.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/wait.h>

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WaitForChild(pid_t child, int& status, std::chrono::milliseconds deadline) {
  bool ended = WaitFor(
      [&] {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        // A waitpid error other than EINTR, such as there being no such child, also ends the wait.
        return done == child || (done < 0 && errno != EINTR);
      },
      deadline);
  if (ended) return true;
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

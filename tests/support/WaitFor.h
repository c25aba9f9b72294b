#pragma once
// Waits in tests that end: a condition another process or thread brings
// about is polled until it holds or its deadline passes, so that a fault
// fails the test within seconds, saying what did not happen, instead of
// hanging until the test runner's time-out.
#include <chrono>
#include <functional>

// The deadline of a wait for something that takes a moment when all is well.
inline constexpr std::chrono::milliseconds WaitDeadline{5000};

// Polls condition every few milliseconds; true as soon as it holds, false
// when it still does not after the deadline.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = WaitDeadline);

#include <sys/types.h>

// Waits for a child process to end and gives its wait status; a child still
// running after the deadline is killed (SIGKILL) and reaped, and the answer
// is false.
bool WaitForChild(pid_t child, int& status, std::chrono::milliseconds deadline);

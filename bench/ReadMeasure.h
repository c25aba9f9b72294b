#pragma once
// One read measured in the process that reads (see ChildRun.h): its wall
// and processor time, the process's peak memory, and what it gave.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

struct TReadResult {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system: a busy machine stretches the wall time, not this
  double PeakMiB = 0;
  char Outcome[160] = {};
};

// Runs read (which answers what it read, as a line) into the result; a
// failure of the read is its outcome.
template <class TRead>
int MeasureRead(TReadResult& r, TRead&& read) {
  const auto t0 = std::chrono::steady_clock::now();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  std::string outcome;
  try {
    outcome = read();
  } catch (const std::exception& e) {
    outcome = std::string("failed: ") + e.what();
  }
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  r.PeakMiB = static_cast<double>(u.ru_maxrss) / 1024.0;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  r.CpuSeconds = seconds(u.ru_utime) + seconds(u.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
  std::snprintf(r.Outcome, sizeof r.Outcome, "%s", outcome.c_str());
  return 0;
}

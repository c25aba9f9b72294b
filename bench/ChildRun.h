#pragma once
// Runs one measurement of a benchmark in a child process of its own, so that
// its peak memory is its own, and hands back the plain record it fills.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

// work(record) fills the record and answers 0, else the measurement failed.
template <class TRecord, class TWork>
bool RunInChild(TWork&& work, TRecord& record) {
  static_assert(std::is_trivially_copyable_v<TRecord>);
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    TRecord filled{};
    const bool ok = work(filled) == 0 && write(fds[1], &filled, sizeof filled) == static_cast<ssize_t>(sizeof filled);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  const bool got = read(fds[0], &record, sizeof record) == static_cast<ssize_t>(sizeof record);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

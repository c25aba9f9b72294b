/*
 * Runs a piece of work in a forked child with RLIMIT_FSIZE set to the given bytes. The parent
 * waits at most 60 s and gets back the child's exit code.
 */
#include "support/FileSizeLimit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/WaitFor.h"

int RunWithFileSizeLimit(size_t bytes, const std::function<int()>& work) {
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // When the limit cannot be set, the child ends with 99 without running the work.
    int code = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? work() : 99;
    ::_exit(code);
  }
  int status = 0;
  if (!WaitForChild(child, status, std::chrono::seconds(60))) {
    ADD_FAILURE() << "the work under a file size limit did not end within 60 s";
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

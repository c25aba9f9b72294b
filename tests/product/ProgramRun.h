#pragma once
// Starts the built program as a user does and collects what it did.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/TempDir.h"

struct TRunResult {
  int ExitStatus = -1;  // -1 when the program did not start or exit normally
  int Signal = 0;       // the signal that ended it, when one did
  long PeakRssKiB = 0;  // the most memory it held at once (its peak resident set)
  std::string Out;
  std::string Err;
};

// How the program is started besides its arguments and environment.
struct TRunLimits {
  // Files the program writes may grow to this size only (0: no limit); a
  // write beyond it fails with EFBIG, as on a full disk, even for root.
  size_t FileSizeLimit = 0;
};

// A started program: its output goes to files in a scratch folder of its
// own until Wait collects it.
class TProgramProcess {
public:
  // Runs the program (searched on PATH when it has no slash) with this
  // process's environment, each "NAME=value" of env replacing that variable.
  TProgramProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, TRunLimits limits = {});
  ~TProgramProcess();
  TProgramProcess(const TProgramProcess&) = delete;
  TProgramProcess& operator=(const TProgramProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Sends a signal to the running program (false when it has ended).
  bool Kill(int signal) const;
  // Whether the program has ended (its result then waits for Wait).
  bool Ended();
  // Whether the program ends within the deadline (polled; its result then waits for Wait).
  bool EndsWithin(std::chrono::milliseconds deadline);
  // Waits for the end and collects the result (once). A program still
  // running after RunDeadline is killed (SIGKILL), and the result says so in
  // Err: a hung program fails its test with a message, not at the test
  // runner's time-out.
  TRunResult Wait();
  static constexpr std::chrono::seconds RunDeadline{300};

private:
  TempDir FScratch{"tallowin-program-out"};
  pid_t FPid = -1;
  bool FReaped = false;
  int FStatus = 0;
  long FPeakRssKiB = 0;
  std::string FStartError;
};

// Runs the program to its end (see TProgramProcess).
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const TempDir& scratch);
// The built tallowin with TALLOWIN_HOME set to home.
TRunResult RunTallowin(const std::vector<std::string>& args, const std::string& home,
                       std::vector<std::string> env = {}, TRunLimits limits = {});
// The same, started without waiting.
std::unique_ptr<TProgramProcess> StartTallowin(const std::vector<std::string>& args, const std::string& home,
                                               std::vector<std::string> env = {}, TRunLimits limits = {});

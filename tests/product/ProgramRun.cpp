/*
 * Starts a program as a child process whose output goes to files in a scratch folder, then polls
 * or waits for its end and gathers exit status, signal, peak memory and output. The constructor
 * builds argv and the environment before forking and learns of a failed exec through a
 * close-on-exec pipe. Ended, EndsWithin and Wait share the reaped flag and status, so the child is
 * reaped once. The destructor kills and reaps a child that was never waited for.
 */
#include "product/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TProgramProcess::TProgramProcess(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, TRunLimits limits) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    // A variable is dropped when it starts with the same "NAME=" as an entry of env: "DISPLAY=:0"
    // matches "DISPLAY=", and the entry appended below takes its place.
    for (const auto& o : env) replaced |= var.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) envStore.push_back(var);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  // These pointers point into argStore and envStore, which stay alive through the fork and exec.
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  // Everything the child needs is made before the fork: between fork and
  // exec it only calls what is safe there.
  const std::string outFile = FScratch.File("stdout.txt"), errFile = FScratch.File("stderr.txt");
  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    FStartError = std::string("cannot start ") + program + ": " + std::strerror(errno);
    return;
  }
  const rlimit fileLimit{static_cast<rlim_t>(limits.FileSizeLimit), static_cast<rlim_t>(limits.FileSizeLimit)};
  FPid = ::fork();
  if (FPid == 0) {
    sigset_t none;
    // The signal mask is inherited across exec, so it is emptied here to keep signals blocked in
    // this process from staying blocked in the program.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed redirect exits with 127 without writing to the pipe: the parent then reads nothing,
    // leaves error at 0, and reports exit status 127 instead of a start error.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (limits.FileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // kept through exec: a write beyond the limit fails instead
      if (::setrlimit(RLIMIT_FSIZE, &fileLimit) != 0) ::_exit(127);
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    // The parent reads this errno as the start error.
    int error = errno;
    (void)!::write(errPipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(errPipe[1]);
  // The parent closed its write end first, so the read ends at end-of-file once the child's copy
  // closes on exec or exit.
  int error = 0;
  if (FPid < 0) {
    error = errno;
  } else if (::read(errPipe[0], &error, sizeof error) != sizeof error) {
    error = 0;  // the exec succeeded and closed the pipe
  }
  ::close(errPipe[0]);
  if (error != 0) {
    FStartError = std::string("cannot start ") + program + ": " + std::strerror(error);
    // Reaps the child that failed to exec. With FPid at -1, Wait returns only FStartError.
    if (FPid > 0) Wait();
    FPid = -1;
  }
}

TProgramProcess::~TProgramProcess() {
  if (FPid > 0 && !FReaped) {
    Kill(SIGKILL);
    Wait();
  }
}

bool TProgramProcess::Kill(int signal) const { return FPid > 0 && !FReaped && ::kill(FPid, signal) == 0; }

bool TProgramProcess::Ended() {
  if (FPid <= 0 || FReaped) return true;
  rusage usage{};
  // With WNOHANG, wait4 returns 0 while the child still runs.
  pid_t done = ::wait4(FPid, &FStatus, WNOHANG, &usage);
  if (done == FPid) {
    FReaped = true;
    FPeakRssKiB = usage.ru_maxrss;
  }
  return FReaped;
}

bool TProgramProcess::EndsWithin(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TRunResult TProgramProcess::Wait() {
  TRunResult result;
  if (FPid <= 0) {
    result.Err = FStartError;
    return result;
  }
  // Polls every 5 ms for up to RunDeadline.
  const bool hung = !EndsWithin(RunDeadline);
  if (hung) Kill(SIGKILL);
  // Retries only on EINTR; any other error leaves FStatus as it was.
  while (!FReaped) {
    rusage usage{};
    if (::wait4(FPid, &FStatus, 0, &usage) == FPid) {
      FReaped = true;
      FPeakRssKiB = usage.ru_maxrss;
    } else if (errno != EINTR) {
      break;
    }
  }
  result.PeakRssKiB = FPeakRssKiB;
  // A child ended by a signal keeps ExitStatus at -1.
  if (WIFEXITED(FStatus)) result.ExitStatus = WEXITSTATUS(FStatus);
  if (WIFSIGNALED(FStatus)) result.Signal = WTERMSIG(FStatus);
  result.Out = ReadFileText(FScratch.File("stdout.txt"));
  result.Err = ReadFileText(FScratch.File("stderr.txt"));
  if (hung)
    result.Err = "The program did not end within " + std::to_string(RunDeadline.count()) +
                 " s and was killed.\n" + result.Err;
  return result;
}

TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const TempDir&) {
  // The temporary is already reaped when it is destroyed, so its destructor kills nothing.
  return TProgramProcess(program, args, env).Wait();
}

std::unique_ptr<TProgramProcess> StartTallowin(const std::vector<std::string>& args, const std::string& home,
                                               std::vector<std::string> env, TRunLimits limits) {
  // Appended after the caller's entries, this replaces any TALLOWIN_HOME in this process's
  // environment.
  env.push_back("TALLOWIN_HOME=" + home);
  return std::make_unique<TProgramProcess>(TALLOWIN_EXE, args, env, limits);
}

TRunResult RunTallowin(const std::vector<std::string>& args, const std::string& home, std::vector<std::string> env,
                       TRunLimits limits) {
  return StartTallowin(args, home, std::move(env), limits)->Wait();
}

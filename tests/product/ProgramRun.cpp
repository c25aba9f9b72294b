#include "product/ProgramRun.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Runs the program (searched on PATH when it has no slash) with this
// process's environment, each "NAME=value" of env replacing that variable.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const TempDir& scratch) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    for (const auto& o : env) replaced |= var.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) envStore.push_back(var);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const std::string outFile = scratch.File("stdout.txt"), errFile = scratch.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  TRunResult result;
  if (rc != 0) {
    result.Err = "cannot start " + program + ": " + std::strerror(rc);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  result.Out = ReadFileText(outFile);
  result.Err = ReadFileText(errFile);
  return result;
}

TRunResult RunTallowin(const std::vector<std::string>& args, const std::string& home, std::vector<std::string> env) {
  TempDir scratch("tallowin-program-out");
  env.push_back("TALLOWIN_HOME=" + home);
  return RunProgram(TALLOWIN_EXE, args, env, scratch);
}

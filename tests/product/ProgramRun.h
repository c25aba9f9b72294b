#pragma once
// Starts the built program as a user does and collects what it did.
#include <string>
#include <vector>

#include "support/TempDir.h"

struct TRunResult {
  int ExitStatus = -1;  // -1 when the program did not start or exit normally
  std::string Out;
  std::string Err;
};

// Runs the program (searched on PATH when it has no slash) with this
// process's environment, each "NAME=value" of env replacing that variable.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const TempDir& scratch);
// The built tallowin with TALLOWIN_HOME set to home.
TRunResult RunTallowin(const std::vector<std::string>& args, const std::string& home,
                       std::vector<std::string> env = {});

#pragma once
// Starts another program with an argument list (never through a shell, so no
// argument is ever read as a command), waits for it and collects its output.
#include <string>
#include <vector>

// The full path of an executable file of that name on PATH (a name with a
// slash is taken as it is); "" when there is none.
std::string FindProgramOnPath(const std::string& name);

struct TProgramResult {
  bool Started = false;   // false: the program could not be started
  int ExitCode = -1;      // -1 when it did not end normally
  std::string Output;     // standard output and standard error together
  std::string Error;      // why it could not be started
};

// Runs the program with the arguments (argv[0] is the program's name) and
// waits for its end.
TProgramResult RunProgramAndWait(const std::string& program, const std::vector<std::string>& args);

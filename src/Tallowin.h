#pragma once
// This product: creates the single application instance.
#include "Corbelo.h"

class TTallowin : public TCorbelo {
public:
  // The singleton, created on the first call.
  static TTallowin* Instance();

private:
  TTallowin() = default;
};

// The whole run of the program: initialises the units in one explicit order,
// runs the application (the window without arguments, else the command
// line), finalises the units in reverse order; the exit status.
int TallowinMain(int argc, char** argv);

// Replaces this process by the window program of that name beside this
// program's own file, with the same arguments (argv[0] included, so that it
// goes by this program's name). Returns only when it cannot be started: then
// it has said why on stderr, and the exit status is 1.
int StartWindowProgram(const char* program, char** argv);

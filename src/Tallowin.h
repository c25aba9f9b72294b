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

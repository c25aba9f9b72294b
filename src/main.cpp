// The program: everything it does on start, in the window or on the command
// line, is TallowinMain's, which the window tests and the screenshot walk
// run as well. Where the window is a program of its own, the program started
// without arguments hands over to it.
#include "Tallowin.h"

int main(int argc, char** argv) {
#ifdef TALLOWIN_WINDOW_PROGRAM
  if (argc <= 1) return StartWindowProgram(TALLOWIN_WINDOW_PROGRAM, argv);
#endif
  return TallowinMain(argc, argv);
}

// The program: everything it does on start, in the window or on the command
// line, is TallowinMain's, which the window tests and the screenshot walk
// run as well.
#include "Tallowin.h"

int main(int argc, char** argv) { return TallowinMain(argc, argv); }

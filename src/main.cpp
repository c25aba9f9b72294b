// Start-up: initialise the units in one explicit order, run the application.
#include <clocale>
#include <cstdio>

#include "app/FormatSettings.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::setlocale(LC_ALL, "");
  InitDefaultFormatSettings();
  std::fprintf(stderr, "tallowin: not built yet\n");
  return 1;
}

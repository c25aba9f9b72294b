// Every test program starts with a private per-user folder and the C locale,
// so no test touches the real home folder or depends on the host's locale.
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"

int main(int argc, char** argv) {
  setenv("LC_ALL", "C", 1);
  std::setlocale(LC_ALL, "C");
  static TempDir home("tallowin-home");
  setenv("TALLOWIN_HOME", home.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

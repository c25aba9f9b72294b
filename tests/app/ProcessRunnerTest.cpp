// Starting another program with an argument list: no shell reads the arguments.
#include <gtest/gtest.h>

#include "app/ProcessRunner.h"

TEST(ProcessRunner, FindsProgramsOnPathAndRunsThemWithAnArgumentList) {
  EXPECT_EQ(FindProgramOnPath("sh").empty(), false);
  EXPECT_EQ(FindProgramOnPath("no-such-program-here"), "");
  TProgramResult run = RunProgramAndWait(FindProgramOnPath("sh"), {"-c", "printf '%s|' \"$0\" \"$1\"; exit 3", "a b", "$(x)"});
  ASSERT_TRUE(run.Started);
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Output, "a b|$(x)|");
  EXPECT_FALSE(RunProgramAndWait("/no/such/program", {}).Started);
}

// The last words of a second signal, which ends the process at once: its
// line at the end of the log is stamped as the log's other lines are.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/Interrupt.h"
#include "support/TempDir.h"

TEST(InterruptSecondSignal, TheLogLineIsStampedWithEveryFieldZeroPadded) {
  // At 04:05:06.007 on 5 March 2024 (UTC) every field of the stamp but the
  // year is shorter than its width: each is padded with zeros.
  TempDir dir("tallowin-interrupt");
  const std::string log = dir.File("run.log");
  WriteFileText(log, "[2024-03-05 04.05.05.999] A line before.\r\n");
  // The second signal kills the process: a child of this test's own takes it.
  EXPECT_EXIT(
      {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        SetInterruptClock([] { return timespec{1709611506, 7000000}; });
        TInterruptGuard guard;
        SetInterruptLogFile(log);
        AddCommittedRows(12);
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "tallowin: Interrupted again by SIGTERM: the program ends at once");
  EXPECT_EQ(ReadFileText(log),
            "[2024-03-05 04.05.05.999] A line before.\r\n"
            "[2024-03-05 04.05.06.007] Interrupted again by SIGTERM: the program ends at once; the rows written since "
            "the last commit are not kept. Rows committed: 12.\r\n");
}

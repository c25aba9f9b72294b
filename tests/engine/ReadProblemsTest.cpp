// What reading dropped, made short for the run's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ReadProblems.h"

TEST(ReadProblems, LinesDifferingInNumbersCellsAndQuotedTextsAreOfOneKind) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Lines are of one kind when they differ only in numbers, cell references or quoted texts: B3
  // and XFD1048576, or x and a date text, all match. Another message after the cell, or a changed
  // plain word, keeps them apart.
  const Case cases[] = {
      {"Error reading cell B3: Failure to convert \"x\" to number.",
       "Error reading cell XFD1048576: Failure to convert \"2024-13-45\" to number.", true},
      {"Row 12 is beyond the grid", "Row 2147483648 is beyond the grid", true},
      {"Error reading cell B3: Failure to convert \"x\" to number.", "Error reading cell B3: Unknown style 7", false},
      {"Invalid print range.", "Invalid print range.", true},
      {"Found unknown encryption algorithm \"a\" for worksheet protection",
       "Found unknown encryption algorithm \"b\" for workbook protection", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemKind(c.a) == ProblemKind(c.b), c.same) << c.a << " / " << c.b;
}

TEST(ReadProblems, TheFirstFewOfAKindInFullThenACount) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 6; ++i) lines.push_back("cell A" + std::to_string(i) + ": bad \"v" + std::to_string(i) + "\"");
  lines.insert(lines.begin() + 1, "Invalid print range.");
  // With a limit of 3, the first three of the cell kind keep their places among the others. The
  // three left become one count line quoting the kind's first line.
  EXPECT_EQ(SummarizeProblems(lines, 3),
            (std::vector<std::string>{"cell A1: bad \"v1\"", "Invalid print range.", "cell A2: bad \"v2\"",
                                      "cell A3: bad \"v3\"", "3 more like: cell A1: bad \"v1\""}));
  EXPECT_EQ(SummarizeProblems({}, 3), std::vector<std::string>{});
  // A limit above every kind's count keeps all the lines.
  EXPECT_EQ(SummarizeProblems(lines, 10).size(), lines.size());
}

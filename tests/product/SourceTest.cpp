// What a load reads of its workbooks: the columns a session selects, the
// files of a folder, and sheets and keys named in any letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product/LoadRun.h"

TEST(Source, AColumnBeyondTheSheetIsNamedWithTheSheetsWidth) {
  // badrows.xlsx has two columns; the session selects a ninth.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT, other TEXT);");
  const std::string file = ProductData("badrows.xlsx");
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file +
                                                                   "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\nColumns=1|2|9\r\n"
                                                                   "DestFields=id***|code***|other***\r\n")});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  const std::string message = "Column 9 is selected, but the source has only 2 columns (" + file + " sheet: Data).";
  EXPECT_NE(run.Log().find(message), std::string::npos) << run.Log();
  EXPECT_EQ(run.Log().find("_M_range_check"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
}

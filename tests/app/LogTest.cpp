/*
 * Tests the logging unit: loggers looked up by name regardless of case, appenders that each
 * receive only lines at or above their own level, the memory appender that trims itself to a
 * maximum size, the file appender and the shared line writer, and how appenders leave loggers when
 * freed, removed or removed during a log call. A logger passes each appender a "[tag]<TAB>text"
 * line; the memory and file appenders add their own time stamp and line end. Tests on the LogUnit
 * fixture need the global logger and debug helper made by InitLogUnit and freed by DoneLogUnit;
 * the rest build standalone TLogger objects.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/DebugHelper.h"
#include "app/FileLogAppender.h"
#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "app/SysUtils.h"
#include "support/TempDir.h"

namespace {
// Records what it receives, to see exactly which lines reach an appender.
class RecordingAppender : public TLogAppender {
public:
  // Keeps every line in arrival order, exactly as the logger formats it, so tests can compare
  // whole lines without a time stamp.
  void Append(const std::string& text) override { Received.push_back(text); }
  std::vector<std::string> Received;
};

class LogUnit : public ::testing::Test {
protected:
  // Each fixture test starts with a fresh global logger and debug log and ends by freeing them.
  void SetUp() override { InitLogUnit(); }
  void TearDown() override { DoneLogUnit(); }
};
}  // namespace

TEST_F(LogUnit, LoggerNamesIgnoreCase) {
  TLogger* global = TLog::GetGlobalLogger();
  EXPECT_EQ(TLog::GetLogger("global"), global);
  EXPECT_EQ(TLog::GetLogger("GLOBAL"), global);
  // The lookup ignores case, but the logger keeps its own spelling of the name.
  EXPECT_EQ(global->Name(), "Global");
  TLogger* cmd = TLog::GetLogger("cmdline");
  EXPECT_NE(cmd, global);
  EXPECT_EQ(TLog::GetLogger("CmdLine"), cmd);
}

TEST_F(LogUnit, EachAppenderGetsTheLevelsAtOrAboveItsOwn) {
  TLogger* logger = TLog::GetLogger("levels");
  RecordingAppender debug, info, error;
  debug.SetLevelDebug();
  // SetLevelInfo returns the appender itself, so setting the level can be chained.
  EXPECT_EQ(info.SetLevelInfo(), &info);
  error.SetLevelError();
  logger->AddAppender(&debug);
  logger->AddAppender(&info);
  logger->AddAppender(&error);

  logger->Debug("d");
  logger->Info("i");
  logger->Log(LogLevelWarn, "w");
  logger->Error("e");
  logger->Log(LogLevelFatal, "f");
  // Level 5 still reaches the error appender, so the filter compares the number, while the tag of
  // a level past fatal falls back to debug.
  logger->Log(5, "beyond");  // above fatal, but tagged as debug

  const std::vector<std::string> all = {"[debug]\td", "[info]\ti",  "[warn]\tw",
                                        "[error]\te", "[fatal]\tf", "[debug]\tbeyond"};
  EXPECT_EQ(debug.Received, all);
  // The info appender gets every line but the debug one.
  EXPECT_EQ(info.Received, std::vector<std::string>(all.begin() + 1, all.end()));
  EXPECT_EQ(error.Received, (std::vector<std::string>{"[error]\te", "[fatal]\tf", "[debug]\tbeyond"}));
}

TEST(LogLines, MemoryLineIsTimeTabTagTabText) {
  TMemoryLogAppender mem;
  TLogger logger("t");
  logger.AddAppender(&mem);
  logger.Info("hello world");
  logger.Error("second");
  // Each line: date, time with milliseconds after a colon, TAB, tag, TAB, text, LF.
  std::regex shape(
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\t\[info\]\thello world\n)"
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\t\[error\]\tsecond\n)");
  EXPECT_TRUE(std::regex_match(mem.GetText(), shape)) << mem.GetText();
  mem.Clear();
  EXPECT_EQ(mem.GetText(), "");
}

TEST(LogLines, MemoryLogIsCutToItsLastBytesEveryThousandAndFirstAppend) {
  struct Case { int maxSize; const char* text; };
  const Case cases[] = {
      {2000, "plain text of some length"},
      {2001, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 multi-byte"},  // never cut inside a character
      {3, "x"},                                                      // only the mark is left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxSize);
    TMemoryLogAppender mem;
    mem.SetMaxSize(c.maxSize);
    for (int round = 0; round < 3; ++round) {
      while (mem.AppendCount() < 1000) mem.Append(c.text);
      std::string before = mem.GetText();
      mem.Append(c.text);  // the size check
      // The last stored line is the one just added, time stamp included; whole is the text as it
      // would be with no cut.
      std::string whole = before + mem.Lines()[mem.Lines().Count() - 1] + "\n";
      std::string text = mem.GetText();
      // Six bytes are left for the "......" mark: a maximum of 2000 keeps 1994 bytes, and a
      // maximum of 3 keeps none.
      size_t keep = c.maxSize > 6 ? static_cast<size_t>(c.maxSize) - 6 : 0;
      // The tail starts keep bytes from the end, then moves forward past continuation bytes to the
      // next lead byte.
      size_t from = whole.size() - keep;
      while (from < whole.size() && !IsUtf8LeadByte(whole[from])) ++from;
      std::string expected = "......" + whole.substr(from);
      // With nothing kept, the mark still ends with a newline.
      if (expected.back() != '\n') expected += '\n';
      EXPECT_EQ(text, expected) << round;
      EXPECT_TRUE(IsValidUtf8(text));
      // The appends up to the next check only add to it.
      for (int i = 0; i < 3; ++i) mem.Append(c.text);
      // The text left by the cut must stay as the unchanged start of the log.
      EXPECT_EQ(mem.GetText().substr(0, text.size()), text) << round;
    }
  }
}

TEST(LogLines, FileLineIsBracketedTimeTagTabTextCrLfAndAppends) {
  TempDir dir;
  std::string path = dir.File("run.log");
  WriteFileText(path, "earlier line\r\n");
  TFileLogAppender file(path);
  TLogger logger("t");
  logger.AddAppender(&file);
  logger.Error("boom");
  AppendLogLine(path, "plain");
  std::regex shape(
      R"(earlier line\r\n)"
      R"(\[\d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2}\.\d{3}\] \[error\]\tboom\r\n)"
      R"(\[\d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2}\.\d{3}\] plain\r\n)");
  EXPECT_TRUE(std::regex_match(ReadFileText(path), shape)) << ReadFileText(path);
}

TEST(LogLines, EmptyFileNameWritesNothingAndRaisesNothing) {
  TempDir dir;
  TFileLogAppender file("");
  TLogger logger("t");
  logger.AddAppender(&file);
  EXPECT_NO_THROW(logger.Error("x"));
  EXPECT_NO_THROW(AppendLogLine("", "x"));
}

TEST(LogLines, UnwritableFileDropsTheLineAndSaysSoOnce) {
  TempDir dir;
  std::string path = dir.File("missing-folder/run.log");
  TFileLogAppender file(path);
  TMemoryLogAppender after;
  TLogger logger("t");
  logger.AddAppender(&file);
  logger.AddAppender(&after);

  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(logger.Error("first"));
  EXPECT_NO_THROW(logger.Error("second"));
  std::string err = ::testing::internal::GetCapturedStderr();
  // Two failing writes give exactly one line on stderr.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(path), std::string::npos) << err;
  // The appenders after the failing one still get every line.
  EXPECT_EQ(after.Lines().Count(), 2);

  // The shared writer itself still reports the failure to its callers.
  try {
    // The appender swallows the failure, but AppendLogLine throws EInOutError naming the path.
    AppendLogLine(path, "x");
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST(MemoryLog, NoMaximumKeepsEveryLine) {
  TMemoryLogAppender mem;
  std::string text(200, 'x');
  for (int i = 0; i < 2500; ++i) mem.Append(text);
  // With no maximum set, all 2500 lines of 200 bytes stay.
  EXPECT_EQ(mem.Lines().Count(), 2500);
}

TEST(MemoryLog, SizeIsCheckedOnEvery1001stAppendAndCutToTheMaximum) {
  TMemoryLogAppender mem;
  mem.SetMaxSize(1024);
  std::string text(100, 'x');
  for (int i = 0; i < 1000; ++i) mem.Append(text + std::to_string(i));
  EXPECT_EQ(mem.Lines().Count(), 1000);  // not checked yet
  mem.Append(text + "last");
  std::string after = mem.GetText();
  // 6 mark bytes plus a 1018-byte tail make exactly the maximum.
  EXPECT_EQ(after.size(), 1024u);
  EXPECT_EQ(after.substr(0, 6), "......");
  EXPECT_EQ(after.substr(after.size() - 5), "last\n");
  // The mark and the partial first line it leads form one stored line.
  EXPECT_EQ(mem.Lines()[0].substr(0, 6), "......");
  // The cut resets the append counter.
  EXPECT_EQ(mem.AppendCount(), 0);

  // The next check comes 1001 appends later again.
  for (int i = 0; i < 1000; ++i) mem.Append(text);
  // 1000 more appends grow the log past the maximum with no cut.
  EXPECT_GT(mem.GetText().size(), 1024u);
  mem.Append(text);
  EXPECT_EQ(mem.GetText().size(), 1024u);
}

TEST(MemoryLog, CutNeverSplitsAUtf8Sequence) {
  TMemoryLogAppender mem;
  // Lines are 145 bytes (23 time, TAB, 60 two-byte characters, LF); keeping
  // 990 bytes starts the cut on byte 25 of a line: the second byte of an é.
  mem.SetMaxSize(996);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "\xC3\xA9";  // é
  for (int i = 0; i < 1001; ++i) mem.Append(text);
  std::string after = mem.GetText();
  EXPECT_TRUE(IsValidUtf8(after));
  // The 990 kept bytes begin on a continuation byte, so one more is dropped: 6 + 989 = 995.
  EXPECT_EQ(after.size(), 995u);
  // The mark is followed at once by a whole two-byte character.
  EXPECT_EQ(after.substr(0, 8), "......\xC3\xA9");
}

TEST(LogDetach, AFreedAppenderLeavesEveryLogger) {
  TLogger a("a"), b("b");
  RecordingAppender stays;
  {
    TMemoryLogAppender gone;
    a.AddAppender(&gone);
    b.AddAppender(&gone);
    a.AddAppender(&stays);
    EXPECT_EQ(a.AppenderCount(), 2);
  }
  // Destroying gone removed it from both loggers it was added to.
  EXPECT_EQ(a.AppenderCount(), 1);
  EXPECT_EQ(b.AppenderCount(), 0);
  a.Info("after");  // would touch freed memory if the appender had stayed listed
  b.Info("after");
  // Only a's "after" reaches stays; b has no appenders left.
  EXPECT_EQ(stays.Received.size(), 1u);
}

TEST(LogDetach, RemovedAppenderGetsNothingMore) {
  TLogger logger("t");
  RecordingAppender rec;
  logger.AddAppender(&rec);
  logger.Info("one");
  logger.RemoveAppender(&rec);
  logger.Info("two");
  EXPECT_EQ(rec.Received, std::vector<std::string>{"[info]\tone"});
  EXPECT_FALSE(logger.HasAppender(&rec));
}

namespace {
// Records like RecordingAppender, then does something to the logger's list.
class ActingAppender : public RecordingAppender {
public:
  void Append(const std::string& text) override {
    RecordingAppender::Append(text);
    if (Act) Act();
  }
  std::function<void()> Act;
};
}  // namespace

TEST(LogDetach, AppendersChangingTheListWhileAppendingSkipNoOther) {
  // Three appenders a, b, c in that order; one of them acts on its first line.
  struct Case {
    const char* what;
    int actor;
    int target;  // the appender the actor detaches
    std::vector<size_t> counts;  // lines each of a, b, c received from two log calls
  };
  // In "first removes the next", a removes b during "one", so b gets nothing while c still gets
  // both lines; in "last removes the first", a already had "one" before c removed it.
  const Case cases[] = {
      {"first leaves", 0, 0, {1, 2, 2}},
      {"middle leaves", 1, 1, {2, 1, 2}},
      {"first removes the next", 0, 1, {2, 0, 2}},
      {"last removes the first", 2, 0, {1, 2, 2}},
  };
  for (const auto& c : cases) {
    TLogger logger("acting");
    ActingAppender apps[3];
    for (auto& a : apps) logger.AddAppender(&a);
    // The lambda refers to this iteration's logger and apps, and clears Act so that it acts on the
    // first line only.
    apps[c.actor].Act = [&] {
      logger.RemoveAppender(&apps[c.target]);
      apps[c.actor].Act = nullptr;
    };
    logger.Info("one");
    logger.Info("two");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(apps[i].Received.size(), c.counts[i]) << c.what << ", appender " << i;
  }
}

TEST(LogDetach, AnAppenderFreedByAnotherIsNotCalled) {
  TLogger logger("freeing");
  ActingAppender first;
  auto second = std::make_unique<RecordingAppender>();
  RecordingAppender third;
  logger.AddAppender(&first);
  logger.AddAppender(second.get());
  logger.AddAppender(&third);
  first.Act = [&] { second.reset(); };  // the freed appender leaves the logger
  logger.Info("x");
  EXPECT_EQ(third.Received, std::vector<std::string>{"[info]\tx"});
  // First and third stay listed; the freed second is gone.
  EXPECT_EQ(logger.AppenderCount(), 2);
}

TEST(LogDetach, AnAppenderThatRaisesStopsTheLoopAndTheCallerGetsTheError) {
  TLogger logger("raising");
  RecordingAppender before, after;
  ActingAppender raising;
  raising.Act = [] { throw EInOutError("disk full"); };
  logger.AddAppender(&before);
  logger.AddAppender(&raising);
  logger.AddAppender(&after);
  try {
    logger.Error("lost");
    FAIL() << "no error reached the caller";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(before.Received, std::vector<std::string>{"[error]\tlost"});
  // The throw leaves the loop, so later appenders miss the line.
  EXPECT_TRUE(after.Received.empty());
}

TEST(LogDetach, AppenderMayOutliveItsLoggers) {
  RecordingAppender rec;
  {
    TLogger logger("short");
    logger.AddAppender(&rec);
  }
  rec.DetachFromLoggers();  // nothing left to leave; must not touch the dead logger
  SUCCEED();
}

TEST(LogUnitLifetime, LoggingAfterTheUnitEndedDoesNothing) {
  InitLogUnit();
  RecordingAppender rec;
  TLog::GetGlobalLogger()->AddAppender(&rec);
  TLog::GetGlobalLogger()->Info("while running");
  DoneLogUnit();  // frees "Global" while rec still exists

  // After the unit has ended, the global logger can still be called but drops the line.
  EXPECT_NO_THROW(TLog::GetGlobalLogger()->Error("late"));
  // Adding an appender now has no effect, so rec gets nothing more.
  TLog::GetLogger("cmdline")->AddAppender(&rec);
  TLog::GetLogger("cmdline")->Info("late too");
  EXPECT_EQ(rec.Received, std::vector<std::string>{"[info]\twhile running"});
  EXPECT_EQ(TDebugHelper::GetLogText(), "");

  // A new start brings working loggers back.
  InitLogUnit();
  TLog::GetGlobalLogger()->AddAppender(&rec);
  TLog::GetGlobalLogger()->Info("again");
  EXPECT_EQ(rec.Received.back(), "[info]\tagain");
  DoneLogUnit();
}

TEST_F(LogUnit, DebugLogCollectsGlobalAtDebugLevel) {
  TMemoryLogAppender* mem = TDebugHelper::GetLogAppender();
  ASSERT_NE(mem, nullptr);
  // 524288 bytes is 512 × 1024.
  EXPECT_EQ(mem->MaxSize(), 524288);
  EXPECT_EQ(mem->Level(), LogLevelDebug);
  TLog::GetLogger("global")->Debug("Start tallowin");
  TLog::GetLogger("cmdline")->Info("not global");
  std::string text = TDebugHelper::GetLogText();
  // The debug log line has its time before the TAB, so the search starts at the TAB.
  EXPECT_NE(text.find("\t[debug]\tStart tallowin\n"), std::string::npos) << text;
  // Only the global logger feeds the debug log.
  EXPECT_EQ(text.find("not global"), std::string::npos) << text;
}

TEST_F(LogUnit, SeenKeysIgnoreCaseAndClearWithTheLog) {
  EXPECT_FALSE(TDebugHelper::IsSeen("/data/Book.xlsx"));
  TDebugHelper::MarkSeen("/data/Book.xlsx");
  EXPECT_TRUE(TDebugHelper::IsSeen("/data/Book.xlsx"));
  EXPECT_TRUE(TDebugHelper::IsSeen("/DATA/book.XLSX"));
  EXPECT_FALSE(TDebugHelper::IsSeen("/data/Other.xlsx"));
  TLog::GetGlobalLogger()->Info("x");
  // ClearLog empties both the log text and the set of seen keys.
  TDebugHelper::ClearLog();
  EXPECT_FALSE(TDebugHelper::IsSeen("/data/Book.xlsx"));
  EXPECT_EQ(TDebugHelper::GetLogText(), "");
}

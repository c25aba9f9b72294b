/*
 * Tests TConvertSession end to end: saving and reloading the ini-style session file, overwriting
 * with a backup, finding the session section, choosing the session kind by extension, selecting
 * items, tracking changes, the recent-task list and refusing to save over files that hold no
 * session. Each test builds sessions through the SessionTest helpers (NewSession, NewFileSession,
 * SourceOf, DestOf, FolderOf), and sources read their tables from the shared MemoryFiles map keyed
 * by path. Runs go through TConvertSessionExecutor with a TLogConvertOutputer, and the rows they
 * write are checked in the destination writer's Rows.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestSetOptions.h"
#include "engine/ItemMapOptions.h"
#include "engine/LogConvertOutputer.h"
#include "engine/SourceSetOptions.h"

namespace {
// Fixture whose SetUp puts a three-column table at in/a.xls; the reload test expects that table's
// header to be A, B, C.
class ConvertSessionTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    MemoryFiles()["in/a.xls"] = MakeTable(3, 4);
  }

  // A 1 To 1 session with a setting in every model.
  std::unique_ptr<TConvertSession> FilledSession() {
    // In-memory Columns hold 0-based indexes, but the file holds 1-based ones, so selecting C
    // (index 2) and then A (index 0) is saved as Columns=3|1 with SelectedColumnNames=C|A.
    auto session = NewFileSession("in/a.xls", {"X", "dY"});
    TMemorySourceOptions& source = SourceOf(*session);
    source.AddSelectedColumn(2, "C");
    source.AddSelectedColumn(0, "A");
    // Written as DestFields=X**|dY*yyyy-mm-dd*, one name*format* entry per field joined by "|",
    // with an empty format for X.
    DestOf(*session).DateFormats.SetValue("dY", "yyyy-mm-dd");
    session->RowsSelectOptions()->LoadRowsType = "Part";
    session->RowsSelectOptions()->LoadRows = 2;
    session->MiscOptions()->ErrorsToAllow = 7;
    session->MiscOptions()->LogFile = "run.log";
    return session;
  }
};
}  // namespace

TEST_F(ConvertSessionTest, SavedAndReloadedSessionIsEqual) {
  auto session = FilledSession();
  std::string file = Path("s.xlf");
  session->SaveToFile(file);
  // Every model writes into the single [Load] section: types first, then source, destination, rows
  // selection and misc options, in that order.
  EXPECT_EQ(ReadFileText(file),
            "[Load]\n"
            "ConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceStoreType=\n"
            "Columns=3|1\nSelectedColumnNames=C|A\nMapColumns=0\nSourceFile=in/a.xls\nHeader=1\n"
            "DestTable=T\nDestFields=X**|dY*yyyy-mm-dd*\n"
            "LoadRowsType=Part\nLoadRows=2\nSkipRows=0\n"
            "ErrorsToAllow=7\nLogFile=run.log\n");
  // Saving clears the modified state, so later changes are measured against what was just written.
  EXPECT_FALSE(session->IsModified());

  // The kind of session (1 To 1, Excel, .xlf) is read back from the file, and the file name,
  // extension and dialog filter follow from it.
  std::unique_ptr<TConvertSession> loaded = Factory.OpenConvertSession(file);
  EXPECT_TRUE(loaded->IsEqual(*session));
  EXPECT_EQ(loaded->FileName, file);
  EXPECT_EQ(loaded->DefaultExt, "xlf");
  EXPECT_EQ(loaded->Filter, "1 To 1 Excel Load Session (*.xlf)|*.xlf");
  EXPECT_EQ(SourceOf(*loaded).OriginColumnNames, (TStringList{"A", "B", "C"}));  // read while loading

  // SkipRows was 0 when saved, so setting it to 1 marks the session as modified and makes it
  // differ from the reloaded copy.
  session->RowsSelectOptions()->SkipRows = 1;
  EXPECT_TRUE(session->IsModified());
  EXPECT_FALSE(session->IsEqual(*loaded));
}

TEST_F(ConvertSessionTest, SavingOverAFileKeepsABackupAndTheOtherSections) {
  auto session = FilledSession();
  std::string file = Path("s.xlf");
  session->SaveToFile(file);
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));

  TIniFile(file).WriteString("TargetDB", "Server", "db1");
  std::string before = ReadFileText(file);
  session->MiscOptions()->ErrorsToAllow = 9;
  session->SaveToFile(file);
  EXPECT_EQ(ReadFileText(file + ".bak"), before);
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("TargetDB", "Server", ""), "db1");
  EXPECT_EQ(ini.ReadInteger("Load", "ErrorsToAllow", 0), 9);
}

// The section name matches in any letter case, and Load is preferred over Unload even though
// Unload comes first in the text; a key missing from the section falls back to its default, 50 for
// ErrorsToAllow.
TEST_F(ConvertSessionTest, TheSectionIsSearchedInTheFileText) {
  std::string file = Path("s.xlf");
  // "Unload" holds other types; "Load", searched first, decides.
  WriteFileText(file,
                "[Unload]\nConvertType=TableToTxt\nSourceType=Table\nDestType=Txt\n"
                "[LOAD]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=in/a.xls\n");
  auto session = Factory.OpenConvertSession(file);
  EXPECT_EQ(session->ConvertTypeOptions()->ConvertType, "ExcelToTable");
  EXPECT_EQ(SourceOf(*session).SourceFile, "in/a.xls");
  EXPECT_EQ(session->MiscOptions()->ErrorsToAllow, 50);  // missing: the older default
}

// With no known section, the .xln extension (in either letter case) picks the folder kind
// ExcelSetToTable and leaves SourceType and DestType empty; the [Other] section's ConvertType is
// ignored.
TEST_F(ConvertSessionTest, WithoutASectionTheExtensionGivesTheKind) {
  MemoryFiles()[""] = MakeTable(1, 1);  // the source an empty setting points at
  for (const char* name : {"s.xln", "S.XLN"}) {
    SCOPED_TRACE(name);
    std::string file = Path(name);
    WriteFileText(file, "[Other]\nConvertType=ExcelToTable\n");
    auto session = Factory.OpenConvertSession(file);
    TConvertTypeOptions* types = session->ConvertTypeOptions();
    EXPECT_EQ(types->ConvertType, "ExcelSetToTable");
    EXPECT_EQ(types->SourceType, "");
    EXPECT_EQ(types->DestType, "");
    EXPECT_NE(dynamic_cast<TNItemSourceSetOptions*>(session->SourceSetOptions()), nullptr);
    EXPECT_NE(dynamic_cast<TNTo1ItemMapOptions*>(session->ItemMapOptions()), nullptr);
  }
}

// SelectItem refuses a log file that resolves to the source file path, so "in/./a.xls" fails like
// "in/a.xls", while the source text with its sheet suffix, another file or an empty setting pass.
TEST_F(ConvertSessionTest, TheLogFileMustNotBeTheSourceFile) {
  auto session = FilledSession();
  struct Case {
    const char* logFile;
    bool fails;
  };
  // The source text carries " sheet: Sheet1"; only the file itself counts.
  const Case cases[] = {{"in/a.xls", true}, {"in/./a.xls", true}, {"in/a.xls sheet: Sheet1", false},
                        {"in/b.xls", false}, {"", false}};
  for (const auto& c : cases) {
    session->MiscOptions()->LogFile = c.logFile;
    if (c.fails) {
      try {
        session->SelectItem(0);
        ADD_FAILURE() << c.logFile;
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Log File can not set to Source Data File.");
      }
    } else {
      EXPECT_NO_THROW(session->SelectItem(0)) << c.logFile;
    }
  }
}

// In a 1 To 1 session, SelectItem(0) points the convert item at the session's own option objects
// (compared here by pointer) rather than at copies. The short names are the source file's stem "a"
// and the table name "T".
TEST_F(ConvertSessionTest, SelectItemFillsTheConvertItem) {
  auto session = FilledSession();
  session->SelectItem(0);
  TConvertItem* item = session->ConvertItem();
  EXPECT_FALSE(item->IsMultiItem);
  EXPECT_EQ(item->SourceOptions, session->CurrentSourceOptions());
  EXPECT_EQ(item->DestOptions, session->CurrentDestOptions());
  EXPECT_EQ(item->MiscOptions, session->MiscOptions());
  EXPECT_EQ(item->GetErrorsToAllow(), 7);
  std::vector<std::string> lines = LoggedLines(LogLevelDebug);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DataConvertModel class TConvertMiscOptions"), lines.end());
  EXPECT_EQ(session->GetSourceShortName(), "a");
  EXPECT_EQ(session->GetDestShortName(), "T");
  EXPECT_TRUE(session->NeedWriteData());
}

// A folder session whose source options are saved alongside the folder; the test checks which
// source edits count as changes.
TEST_F(ConvertSessionTest, FolderSessionCountsSourceSettingsAsChanges) {
  for (const char* name : {"in/a.xls", "in/b.xls"}) MemoryFiles()[name] = MakeTable(3, 2);
  auto session = NewSession("ExcelSetToTable");
  FolderOf(*session).DataFolder = "in";
  // AfterLoad lists the folder's files, which become the two items counted after reloading.
  FolderOf(*session).AfterLoad();
  DestOf(*session).Table = "T";
  SourceOf(*session).SourceFile = "in/a.xls";
  SourceOf(*session).AfterLoad();
  SourceOf(*session).AddSelectedColumn(1, "B");
  std::string file = Path("f.xln");
  session->SaveToFile(file);
  EXPECT_FALSE(session->IsModified());

  auto loaded = Factory.OpenConvertSession(file);
  // Column B was index 1 in in/a.xls when saved; on reload the name is looked up again in that
  // file's header.
  EXPECT_EQ(SourceOf(*loaded).Columns, (TStringList{"1"}));  // the selection, resolved by name
  EXPECT_EQ(loaded->ItemCount(), 2);
  EXPECT_EQ(loaded->SourceSetOptions()->GetSourceText(), "in");

  // Header and an extra selected column are real settings, so each one marks the session as
  // modified until it is restored.
  SourceOf(*session).Header = false;
  EXPECT_TRUE(session->IsModified());
  SourceOf(*session).Header = true;
  SourceOf(*session).AddSelectedColumn(2, "C");
  EXPECT_TRUE(session->IsModified());
  SourceOf(*session).ClearSelectedColumns();
  SourceOf(*session).AddSelectedColumn(1, "B");
  // Moving to another item of the folder is no change.
  SourceOf(*session).SourceFile = "in/b.xls";
  EXPECT_FALSE(session->IsModified());
  // The column numbers follow the names in every file: numbers alone are no change.
  SourceOf(*session).Columns = TStringList{"2"};
  EXPECT_FALSE(session->IsModified());
  // MapColumns is compared even though the column numbers are not.
  SourceOf(*session).MapColumns = true;
  EXPECT_TRUE(session->IsModified());
  // A selection held as numbers only has nothing else to compare.
  SourceOf(*session).SelectedColumnNames.Clear();
  session->SaveToFile(file);
  EXPECT_FALSE(session->IsModified());
  SourceOf(*session).Columns = TStringList{"1"};
  EXPECT_TRUE(session->IsModified());
}

// Each case saves a selection of C then A and checks that saving, and optionally a run under
// different headers, leaves the session unmodified.
TEST_F(ConvertSessionTest, AnUnchangedSessionIsNotModified) {
  const TStringList abc{"A", "B", "C"}, cab{"C", "A", "B"};
  struct Case {
    const char* what;
    const char* convertType;
    TStringList laterFileColumns;  // the columns of in/b.xls
    const char* selectedOn;        // the file the selection "C", "A" is made on
    TStringList runColumns;        // every file's columns when the session runs; empty: no run
    TSampleRow lastRowWritten;
  };
  // The expected rows come from the header used for the run: with C, A, B the columns C and A are
  // first and second, giving r2c1, r2c2; with A, B, C they are third and first, giving r2c3, r2c1.
  const Case cases[] = {
      {"folder, selection made on a later file with another column order", "ExcelSetToTable", cab, "in/b.xls", {}, {}},
      {"one file, run after the file was written with another column order", "ExcelToTable", abc, "in/a.xls", cab,
       {"r2c1", "r2c2"}},
      {"folder, run over files in the saved order", "ExcelSetToTable", abc, "in/a.xls", abc, {"r2c3", "r2c1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles()["in/a.xls"] = MakeTable(3, 2);
    MemoryFiles()["in/b.xls"] = MakeTable(3, 2);
    MemoryFiles()["in/b.xls"].Columns = c.laterFileColumns;
    auto session = NewSession(c.convertType);
    if (session->ConvertTypeOptions()->IsNTo1()) {
      FolderOf(*session).DataFolder = "in";
      FolderOf(*session).AfterLoad();
    }
    DestOf(*session).Table = "T";
    DestOf(*session).AddDestItem(TDestItemInfo{"X", "", "", false});
    DestOf(*session).AddDestItem(TDestItemInfo{"Y", "", "", false});
    TMemorySourceOptions& source = SourceOf(*session);
    source.SourceFile = c.selectedOn;
    source.AfterLoad();
    // The index is looked up in the header of the file named in selectedOn, so the selection
    // matches the file it was made on even when files order their columns differently.
    source.AddSelectedColumn(source.IndexOfOriginColumn("C"), "C");
    source.AddSelectedColumn(source.IndexOfOriginColumn("A"), "A");
    session->SaveToFile(Path("s.ses"));
    EXPECT_FALSE(session->IsModified()) << "right after saving";
    // Cases with no run columns stop after the check made on save.
    if (c.runColumns.Empty()) continue;

    // Rewrites every file's header after saving, so the run sees a column order different from the
    // one stored in the session.
    for (auto& file : MemoryFiles()) file.second.Columns = c.runColumns;
    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    ASSERT_TRUE(executor.Run());
    // The selection still takes the columns named C and A, wherever they are.
    ASSERT_FALSE(DestOf(*session).Writer()->Rows.empty());
    EXPECT_EQ(DestOf(*session).Writer()->Rows.back(), c.lastRowWritten);
    EXPECT_FALSE(session->IsModified()) << "after the run";
  }
}

// Three files in a folder, the last with header P, Q, which lacks the selected column C.
TEST_F(ConvertSessionTest, FolderItemsAndHeaders) {
  MemoryFiles()["in/a.xls"] = MakeTable(3, 2);
  MemoryFiles()["in/b.xls"] = MakeTable(3, 2);
  TMemoryTable other = MakeTable(2, 2);
  other.Columns = TStringList{"P", "Q"};
  MemoryFiles()["in/c.xls"] = other;
  auto session = NewSession("ExcelSetToTable");
  FolderOf(*session).DataFolder = "in";
  FolderOf(*session).AfterLoad();
  TMemorySourceOptions& source = SourceOf(*session);
  source.SourceFile = "in/a.xls";  // as the folder page leaves it
  source.AfterLoad();
  source.AddSelectedColumn(2, "C");
  // In a folder session the selected item is a multi item, and a later file with the same header
  // keeps the index selection.
  session->SelectItem(0);
  EXPECT_TRUE(session->ConvertItem()->IsMultiItem);
  EXPECT_EQ(source.Columns, (TStringList{"2"}));
  session->SelectItem(1);
  EXPECT_EQ(source.Columns, (TStringList{"2"}));  // same header: the selection stays
  // in/c.xls has no column C, so the selection is kept by name and the failure only appears when
  // the data reader is built.
  session->SelectItem(2);
  // Another header: the selection holds by its names, and a file that lacks
  // one fails when it is read.
  EXPECT_EQ(source.SelectedColumnNames, (TStringList{"C"}));
  EXPECT_EQ(source.SetType, "SetTypeNTo1");
  try {
    source.GetDataReader();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The selected column \"C\" is not in in/c.xls sheet: Sheet1.");
  }
}

// A one-file session whose selection names C at index 1 while the header there now says B; reading
// fails and names the missing column instead of loading empty values.
TEST_F(ConvertSessionTest, AOneFileSessionSelectingAColumnTheWorkbookLacksIsRefusedNamingIt) {
  // The workbook's second column was "C" when the session was saved; its
  // header now says "B": no column of empty values.
  MemoryFiles()["in/a.xls"] = MakeTable(2, 2);
  auto session = NewFileSession("in/a.xls", {"X", "Y"});
  TMemorySourceOptions& source = SourceOf(*session);
  source.AddSelectedColumn(0, "A");
  source.AddSelectedColumn(1, "C");
  session->SelectItem(0);
  try {
    source.PrepareConvert();
    source.GetDataReader();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The selected column \"C\" is not in in/a.xls sheet: Sheet1.");
  }
}

// Seven saves of six distinct files: re-saving s2 neither duplicates nor moves it, and s0 falls
// off the five-entry list, leaving s5, s4, s3, s2, s1 from newest to oldest.
TEST_F(ConvertSessionTest, RecentListTakesEachSavedFileOnce) {
  auto session = FilledSession();
  for (int i : {0, 1, 2, 3, 4, 2, 5}) session->SaveToFile(Path(Format("s%d.xlf", i)));
  TMRUListFileStore& recent = Manager->RecentTasks();
  ASSERT_EQ(recent.Count(), 5);
  EXPECT_EQ(recent.GetItem(0), Path("s5.xlf"));
  EXPECT_EQ(recent.GetItem(4), Path("s1.xlf"));
  EXPECT_EQ(recent.GetItem(3), Path("s2.xlf"));
}

// Entries are grouped here by extension, .xlf for file sessions and .xln for folder ones; each
// kind keeps its own five newest.
TEST_F(ConvertSessionTest, RecentListKeepsFiveSessionsOfEachKind) {
  // The first folder session stays however many file sessions follow it,
  // and the other way round.
  auto session = FilledSession();
  session->SaveToFile(Path("folder0.xln"));
  for (int i = 1; i <= 6; ++i) session->SaveToFile(Path(Format("file%d.xlf", i)));
  TMRUListFileStore& recent = Manager->RecentTasks();
  auto byKind = [&] {
    std::vector<std::string> files, folders;
    for (int i = 0; i < recent.Count(); ++i) {
      const std::string name = std::filesystem::path(recent.GetItem(i)).filename().string();
      (ExtractFileExt(name) == ".xlf" ? files : folders).push_back(name);
    }
    return std::pair{files, folders};
  };
  EXPECT_EQ(byKind().first,
            (std::vector<std::string>{"file6.xlf", "file5.xlf", "file4.xlf", "file3.xlf", "file2.xlf"}));
  EXPECT_EQ(byKind().second, (std::vector<std::string>{"folder0.xln"}));
  for (int i = 1; i <= 5; ++i) session->SaveToFile(Path(Format("folder%d.xln", i)));
  EXPECT_EQ(byKind().second,
            (std::vector<std::string>{"folder5.xln", "folder4.xln", "folder3.xln", "folder2.xln", "folder1.xln"}));
  EXPECT_EQ(byKind().first.size(), 5u);
  // Kept as saved, for the next start.
  TMRUListFileStore reread(recent.FileName(), recent.MaxCount());
  EXPECT_EQ(reread.Items(), recent.Items());
}

// A new session counts as empty until it has a destination, and as modified until it is saved. The
// display name is the summary (source and destination joined by CRLF) until a file name exists,
// and the path afterwards.
TEST_F(ConvertSessionTest, EmptySummaryAndDisplayName) {
  auto session = NewSession("ExcelToTable");
  EXPECT_TRUE(session->IsEmpty());  // no destination yet
  EXPECT_TRUE(session->IsModified());
  SourceOf(*session).SourceFile = "in/a.xls";
  DestOf(*session).Table = "T";
  EXPECT_FALSE(session->IsEmpty());
  EXPECT_EQ(session->GetSummary(), "From : in/a.xls sheet: Sheet1\r\nTo : Memory table: T");
  EXPECT_EQ(session->GetDisplayName(), session->GetSummary());
  session->SaveToFile(Path("s.xlf"));
  EXPECT_EQ(session->GetDisplayName(), Path("s.xlf"));

  // Clone copies only the convert type options; the other models start fresh.
  std::unique_ptr<TTaskSession> copy = session->Clone();
  auto* convertCopy = dynamic_cast<TConvertSession*>(copy.get());
  ASSERT_NE(convertCopy, nullptr);
  EXPECT_TRUE(convertCopy->ConvertTypeOptions()->IsEqual(*session->ConvertTypeOptions()));
  EXPECT_EQ(SourceOf(*convertCopy).SourceFile, "");  // the other models are not copied
}

// Deleting the source table after saving makes the session compare as modified, since the saved
// settings no longer load the same way.
TEST_F(ConvertSessionTest, AFileThatNoLongerLoadsCountsAsModified) {
  auto session = FilledSession();
  session->SaveToFile(Path("s.xlf"));
  MemoryFiles().erase("in/a.xls");
  EXPECT_TRUE(session->IsModified());
}

// For each case the test saves, runs, checks that the run selected columns without marking the
// session modified, and saves again to compare the stored selection.
TEST_F(ConvertSessionTest, ARunKeepsTheSavedSelectionApartFromItsOwn) {
  // The run selects columns of its own (every column of a file whose header
  // differs, of a source saved without a selection); the session stays as
  // saved, and saving it again writes the user's selection.
  struct Case {
    const char* what;
    const char* convertType;
    bool selectCA;  // the selection "C", "A" is saved; else none
  };
  const Case cases[] = {
      {"folder, a later file with another header", "ExcelSetToTable", true},
      {"folder saved without a selection", "ExcelSetToTable", false},
      {"one file saved without a selection", "ExcelToTable", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles().clear();
    MemoryFiles()["in/a.xls"] = MakeTable(3, 2);
    TMemoryTable other = MakeTable(2, 2);
    other.Columns = TStringList{"P", "Q"};
    MemoryFiles()["in/b.xls"] = other;
    auto session = NewSession(c.convertType);
    if (session->ConvertTypeOptions()->IsNTo1()) {
      FolderOf(*session).DataFolder = "in";
      FolderOf(*session).AfterLoad();
    }
    DestOf(*session).Table = "T";
    DestOf(*session).AddDestItem(TDestItemInfo{"X", "", "", false});
    DestOf(*session).AddDestItem(TDestItemInfo{"Y", "", "", false});
    TMemorySourceOptions& source = SourceOf(*session);
    source.SourceFile = "in/a.xls";
    source.AfterLoad();
    if (c.selectCA) {
      source.AddSelectedColumn(source.IndexOfOriginColumn("C"), "C");
      source.AddSelectedColumn(source.IndexOfOriginColumn("A"), "A");
    }
    session->SaveToFile(Path("s.ses"));
    // Reads both selection keys straight from the file, with "?" standing for a missing key.
    auto selection = [&] {
      TMemIniFile ini(Path("s.ses"));
      return ini.ReadString("Load", "Columns", "?") + " / " + ini.ReadString("Load", "SelectedColumnNames", "?");
    };
    std::string saved = selection();
    TConvertSessionExecutor executor;
    TLogConvertOutputer outputer;
    executor.SetSession(session.get());
    executor.SetOutputer(&outputer);
    ASSERT_TRUE(executor.Run());
    // The run leaves names in SelectedColumnNames, but they are its own selection and the next
    // save still writes the one first saved.
    EXPECT_FALSE(source.SelectedColumnNames.Empty()) << "the run selected columns";
    EXPECT_FALSE(session->IsModified());
    session->SaveToFile(Path("s.ses"));
    EXPECT_EQ(selection(), saved);
  }
}

TEST_F(ConvertSessionTest, ASessionIsNotSavedIntoAFileThatHoldsNoSession) {
  auto session = FilledSession();
  const std::string workbook = std::string("PK\x03\x04", 4) + std::string(40, '\0');
  // Files that are not session files are refused: a workbook, a CSV text, an ini file with only
  // another application's section, and a Load section holding a line with no key=value form.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"book.xlsx", workbook},
      {"data.csv", "id;name\n1;Ann\n"},
      {"settings.xlf", "[DBImport]\nTargetDBType=SQLite\n"},
      {"a.xlf", "[Load]\nConvertType=ExcelToTable\nnot a key\n"},
  };
  for (const auto& [name, text] : files) {
    std::string file = Path(name);
    WriteFileText(file, text);
    // A refused save must leave the file untouched, write no backup, add nothing to the recent
    // list and give the session no file name.
    EXPECT_THROW(session->SaveToFile(file), Exception) << name;
    EXPECT_EQ(ReadFileText(file), text) << name;
    EXPECT_FALSE(std::filesystem::exists(file + ".bak")) << name;
    EXPECT_FALSE(Manager->RecentTasks().Contains(file)) << name;
    EXPECT_TRUE(session->FileName.empty()) << name;
  }
  // A session of another section, an empty file, a file with comments: sessions.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"old.xlf", "; saved by hand\n[Unload]\nDestType=Txt\n"}, {"empty.xlf", ""}, {"blank.xlf", "\n \n"}}) {
    std::string file = Path(name);
    WriteFileText(file, text);
    EXPECT_NO_THROW(session->SaveToFile(file)) << name;
    EXPECT_TRUE(Manager->RecentTasks().Contains(file)) << name;
  }
}

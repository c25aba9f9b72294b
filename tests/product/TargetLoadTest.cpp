// Whole loads into every kind of target the tests have: the built program
// runs saved sessions (workbook files, a CSV file, a URL on a loopback
// server, a folder) into SQLite, PostgreSQL and MariaDB tables, and a
// PostgreSQL session ended in the middle of a load ends the run as failed
// with the committed rows kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/DBTypes.h"
#include "app/DateUtils.h"
#include "app/PasswordCipher.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/ServerTargets.h"
#include "db/TestTableName.h"
#include "files/HttpTestServer.h"
#include "product/ProgramRun.h"
#include "product/ShownCsv.h"
#include "support/TempDir.h"
#include "support/TestLocale.h"
#include "support/WaitFor.h"

namespace {
using TRows = std::vector<std::vector<std::string>>;

std::string Data(const std::string& name) { return std::string(TALLOWIN_TEST_DATA) + "/" + name; }

// An Excel 2003 XML workbook as its documentation writes one: each sheet's
// name and rows, a cell that reads as a whole number a Number, else a String.
std::string ExcelXmlWorkbook(const std::vector<std::pair<std::string, TRows>>& sheets) {
  std::string xml = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n";
  for (const auto& [name, rows] : sheets) {
    xml += "<Worksheet ss:Name=\"" + name + "\"><Table>";
    for (const auto& row : rows) {
      xml += "<Row>";
      for (const std::string& v : row) {
        const bool number = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
        xml += std::string("<Cell><Data ss:Type=\"") + (number ? "Number" : "String") + "\">" + v + "</Data></Cell>";
      }
      xml += "</Row>";
    }
    xml += "</Table></Worksheet>\n";
  }
  return xml + "</Workbook>\n";
}

// A fixture's rows as LibreOffice shows them, without the line of column
// names, in the order of their texts.
TRows ShownRows(const std::string& path) {
  TRows rows = ReadCsv(path);
  if (!rows.empty()) rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The section a user's saved session holds for a server target, its password
// saved; for SQLite the test database's file.
std::string TargetSection(const TDacTarget& target, const TDacTestDb* db = nullptr) {
  if (target.Name == "SQLite") return "[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + db->Folder.File("test.db") + "\r\n";
  auto setting = target.Name == "MySQL" ? MySqlSetting : PgSetting;
  return "[TargetDB]\r\nDBType=" + target.Name + "\r\nServer=" + setting("host") + "\r\nPort=" + setting("port") +
         "\r\nDatabase=" + setting("dbname") + "\r\nUsername=" + setting("user") +
         "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" + EncryptPassword(setting("password")) + "\r\n";
}

class TargetLoadTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    if (std::string why = DacTargetMissing(GetParam()); !why.empty()) GTEST_SKIP() << why;
    FDb = std::make_unique<TDacTestDb>(GetParam());
    FTable = TestTableName(GetParam());
    FDb->DropTable(FTable);
    FHome = FDir.File("home");
    std::filesystem::create_directory(FHome);
    WriteFileText(FHome + "/config.ini", "[DBImport]\r\nTargetDBType=" + GetParam().Name + "\r\n");
  }
  void TearDown() override {
    if (FDb) FDb->DropTable(FTable);
  }

  // The session's section for the target: SQLite's is the test database's file.
  std::string Target() const {
    if (GetParam().Name != "SQLite") return TargetSection(GetParam());
    return "[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + FDb->Folder.File("test.db") + "\r\n";
  }
  // A 1 To 1 session into this test's table.
  std::string Session(const std::string& keys) const {
    std::string file = FDir.File("load.xlf");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                            FTable + "\r\n" + keys + "\r\n" + Target());
    return file;
  }
  TRunResult Run(const std::string& session, std::vector<std::string> env = {}) const {
    return RunTallowin({"session=" + session, "logfile=" + FDir.File("run.log")}, FHome, std::move(env));
  }
  std::string Log() const { return ReadFileText(FDir.File("run.log")); }
  void Exec(const std::string& sql) { FDb->Connection.ExecSQL(sql); }
  // Every row of the query, each value as its text ("<null>" for NULL).
  TRows Query(const std::string& sql) {
    TRows rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
      rows.push_back(row);
    }
    return rows;
  }
  // The environment of a run under the locale ("C", or one built for the
  // test, such as "de_DE").
  std::vector<std::string> Under(const std::string& locale) {
    if (locale == "C") return {"LC_ALL=C"};
    EXPECT_TRUE(BuildTestLocale(locale, FLocales.Path())) << "no " << locale << " locale can be built here";
    // glibc's setlocale keeps the list it splits LOCPATH into (a leak report
    // under the sanitizers).
    WriteFileText(FLocales.File("lsan.supp"), "leak:__argz_add_sep\n");
    return {"LOCPATH=" + FLocales.Path(), "LC_ALL=" + locale + ".UTF-8",
            "LSAN_OPTIONS=print_suppressions=0:suppressions=" + FLocales.File("lsan.supp")};
  }
  // Rejected-rows files the run left in the per-user folder.
  std::vector<std::string> RejectedFiles() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(FHome))
      if (e.is_regular_file() && e.path().stem().string().ends_with("_bad")) found.push_back(e.path().string());
    return found;
  }

  // No "server" or "database" in the folder's name: in a parameter's text
  // either word takes the logon from the command line instead of the session.
  TempDir FDir{"tallowin-load-target"};
  TempDir FLocales{"tallowin-locales"};
  std::unique_ptr<TDacTestDb> FDb;
  std::string FTable, FHome;
};

const char* const FidelityFields = "DestFields=id***|big***|dec***|code***|born***|name***|amount***\r\n";

std::string FidelityColumns(const TDacTarget& t) {
  // "dec" is a reserved word of MariaDB.
  const std::string q = t.Name == "MySQL" ? "`" : "\"";
  std::string columns;
  for (const char* name : {"id", "big", "dec", "code", "born", "name", "amount"})
    columns += (columns.empty() ? " (" : ", ") + q + name + q + " " + t.VarChar;
  return columns + ")";
}
}  // namespace

TEST_P(TargetLoadTest, WorkbooksArriveAsTheyShow) {
  // 19-digit ids, 20-digit decimals, leading zeros, dates of both date
  // systems and texts beyond ASCII, from an xlsx and two xls files.
  for (const char* name : {"fidelity.xlsx", "fidelity97.xls", "fidelity1904.xls"}) {
    SCOPED_TRACE(name);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + FidelityColumns(GetParam()));
    TRunResult r = Run(Session("SourceFile=" + Data(name) + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=0\r\n" +
                               FidelityFields));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT * FROM " + FTable + " ORDER BY id"),
              ShownRows(Data(std::filesystem::path(name).stem().string() + ".shown.csv")));
    EXPECT_NE(Log().find("3 records    Elapsed: "), std::string::npos) << Log();
    EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
  }
}

TEST_P(TargetLoadTest, LoadTypesAppendReplaceUpdateAndUpsert) {
  // badrows.xlsx holds 1 a, 2 b, 1 dup, 3 c; the table starts with 1 old and
  // 9 keep. Upsert into MariaDB needs the key to be unique in the table.
  const std::string v = GetParam().VarChar;
  struct Case {
    int loadType;
    const char* key;
    bool unique;
    TRows expected;
  };
  const Case cases[] = {
      {0, "", false, {{"1", "a"}, {"1", "dup"}, {"1", "old"}, {"2", "b"}, {"3", "c"}, {"9", "keep"}}},
      {1, "", false, {{"1", "a"}, {"1", "dup"}, {"2", "b"}, {"3", "c"}}},
      {2, "id", false, {{"1", "dup"}, {"9", "keep"}}},
      {3, "id", true, {{"1", "dup"}, {"2", "b"}, {"3", "c"}, {"9", "keep"}}},
  };
  for (const auto& c : cases) {
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id " + v + (c.unique ? " UNIQUE" : "") + ", code " + v + ")");
    Exec("INSERT INTO " + FTable + " VALUES ('1','old'),('9','keep')");
    TRunResult r = Run(Session("SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" +
                               std::to_string(c.loadType) + "\r\nUpdateKey=" + c.key +
                               "\r\nDestFields=id***|code***\r\n"));
    EXPECT_EQ(r.ExitStatus, 0) << c.loadType << "\n" << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, code FROM " + FTable + " ORDER BY id, code"), c.expected) << "load type " << c.loadType;
  }
}

TEST_P(TargetLoadTest, AnUpdateTellsTheRowsWhoseKeyFoundNoRowApartFromThoseItUpdated) {
  // Order 2 changed, order 10 not in the table: one row updated, one that
  // found no row with its key, which is neither loaded nor rejected.
  Exec("CREATE TABLE " + FTable + " (order_id integer PRIMARY KEY, qty integer)");
  Exec("INSERT INTO " + FTable + " VALUES (1, 1), (2, 2), (3, 3)");
  WriteFileText(FDir.File("upd.csv"), "order_id;qty\n2;20\n10;100\n");
  TRunResult r = Run(Session("SourceFile=" + FDir.File("upd.csv") + "\r\nSheet=upd\r\nHeader=1\r\nLoadType=Update\r\n"
                             "UpdateKey=order_id\r\nDestFields=order_id***|qty***\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT order_id, qty FROM " + FTable + " ORDER BY order_id"),
            (TRows{{"1", "1"}, {"2", "20"}, {"3", "3"}}));
  EXPECT_NE(Log().find("1 records    Elapsed: "), std::string::npos) << Log();
  EXPECT_NE(Log().find("1 rows found no row with their key (nothing updated for them)."), std::string::npos) << Log();
  EXPECT_NE(Log().find("Total Convert Records: 1\r\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Total rows that found no row with their key: 1"), std::string::npos) << Log();
  EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
}

TEST_P(TargetLoadTest, RejectedRowsEndPartlyWithTheirFileAndStatus2) {
  // The second "1" breaks the primary key; the rows around it load.
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, code " + GetParam().VarChar + ")");
  TRunResult r = Run(Session("SourceFile=" + Data("badrows.xlsx") +
                             "\r\nSheet=Data\r\nHeader=1\r\nLoadType=0\r\nDestFields=id***|code***\r\n"));
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id, code FROM " + FTable + " ORDER BY id"), (TRows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  EXPECT_NE(Log().find("3 records    Elapsed: "), std::string::npos) << Log();
  EXPECT_NE(Log().find(".  1 rows can not convert."), std::string::npos) << Log();
  std::vector<std::string> rejected = RejectedFiles();
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(std::filesystem::path(rejected[0]).filename(), "badrows_bad.csv");
  EXPECT_NE(ReadFileText(rejected[0]).find("\"1\",\"dup\""), std::string::npos) << ReadFileText(rejected[0]);
}

TEST_P(TargetLoadTest, ARejectedRowIsToldByItsPlaceColumnValueAndTheDatabasesReason) {
  // A row the database refuses, in a batch (Append) and alone (Update): the
  // log names the file, sheet and row as the workbook shows them, the column
  // and value where the database names one, the database's own reason and
  // the rejected-rows file; never the statement with its parameters, nor
  // the program's inner names.
  struct TCase {
    const char* what;
    std::string create;
    std::string keys;
    std::string place;   // of the row the database refuses
    const char* column;  // as the database names it, or none
    const char* rows;    // the table holds before the load
  };
  const std::string varchar = GetParam().VarChar;
  WriteFileText(FDir.File("codes.csv"), "id;code\n1;a\n2;null\n3;c\n");
  WriteFileText(FDir.File("bare.csv"), "1;a\n2;null\n3;c\n");
  const TCase cases[] = {
      {"a batch", "(id integer PRIMARY KEY, code " + varchar + ")",
       "SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=0\r\nDestFields=id***|code***\r\n",
       "Row 4 of sheet Data in " + Data("badrows.xlsx"), GetParam().Name == "MySQL" ? nullptr : "column \"id\", value \"1\"",
       "(9, 'x')"},
      {"a row alone", "(id integer PRIMARY KEY, code " + varchar + " NOT NULL)",
       "SourceFile=" + FDir.File("codes.csv") +
           "\r\nSheet=codes\r\nHeader=1\r\nLoadType=2\r\nUpdateKey=id\r\nDestFields=id***|code***\r\n",
       "Row 3 of sheet codes in " + FDir.File("codes.csv"), "column \"code\", value \"null\"",
       "(1, 'x'), (2, 'y'), (3, 'z')"},
      // Without a header the first row's texts name no column: its number does.
      {"a row alone, no header", "(id integer PRIMARY KEY, code " + varchar + " NOT NULL)",
       "SourceFile=" + FDir.File("bare.csv") +
           "\r\nSheet=bare\r\nHeader=0\r\nLoadType=2\r\nUpdateKey=id\r\nDestFields=id***|code***\r\n",
       "Row 2 of sheet bare in " + FDir.File("bare.csv"), "column 2 (field code), value \"null\"",
       "(1, 'x'), (2, 'y'), (3, 'z')"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " " + c.create);
    Exec("INSERT INTO " + FTable + " VALUES " + c.rows);
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = Run(Session(c.keys));
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    const std::string log = Log();
    std::string told = c.place + " was rejected by the database";
    if (c.column) told += std::string(", ") + c.column;
    EXPECT_NE(log.find(told + ":\r\n"), std::string::npos) << told << "\n" << log;
    std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(log.find("\r\nThe row is in the rejected-rows file " + rejected[0] + ".\r\n"), std::string::npos) << log;
    for (const char* inner : {":p_", "insert into", "update ", "TBatchOperateExecutor", "TOneByOneExecutor", "At: ",
                              "Col: "})
      EXPECT_EQ(log.find(inner), std::string::npos) << inner << "\n" << log;
  }
}

TEST_P(TargetLoadTest, ACsvFile) {
  // A user's CSV (";" between fields), its texts as they are in the file.
  Exec("CREATE TABLE " + FTable + " (id " + GetParam().VarChar + ", name " + GetParam().VarChar + ", amount " +
       GetParam().VarChar + ")");
  const TRows rows = {{"1", "Ærøskøbing – Zürich", "12.5"}, {"2", "日本語", "-3"}, {"3", "plain \"quoted\" text", "0.25"}};
  std::string csv = "id;name;amount\r\n";
  for (const auto& row : rows) csv += row[0] + ";\"" + ReplaceAll(row[1], "\"", "\"\"") + "\";" + row[2] + "\r\n";
  WriteFileText(FDir.File("people.csv"), csv);
  TRunResult r = Run(Session("SourceFile=" + FDir.File("people.csv") +
                             "\r\nSheet=people\r\nHeader=1\r\nLoadType=0\r\nDestFields=id***|name***|amount***\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id, name, amount FROM " + FTable + " ORDER BY id"), rows);
  EXPECT_NE(Log().find("3 records    Elapsed: "), std::string::npos) << Log();
}

TEST_P(TargetLoadTest, AWorkbookFromAUrlOnALoopbackServer) {
  THttpTestServer server;
  server.File("/exports/fidelity.xlsx", ReadFileText(Data("fidelity.xlsx")));
  Exec("CREATE TABLE " + FTable + FidelityColumns(GetParam()));
  const std::string local = FDir.File("downloaded.xlsx");
  TRunResult r = Run(Session("SourceUrl=" + server.Url("/exports/fidelity.xlsx") + "\r\nSourceFile=" + local +
                             "\r\nSheet=Data\r\nHeader=1\r\nLoadType=0\r\n" + FidelityFields));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT * FROM " + FTable + " ORDER BY id"), ShownRows(Data("fidelity.shown.csv")));
  EXPECT_EQ(ReadFileText(local), ReadFileText(Data("fidelity.xlsx"))) << "the download is the session's source file";
  EXPECT_GE(server.Requests("GET", "/exports/fidelity.xlsx"), 1);

  // A URL that answers 404: the item fails, nothing is loaded, status 1.
  FDb->DropTable(FTable);
  Exec("CREATE TABLE " + FTable + FidelityColumns(GetParam()));
  std::filesystem::remove(local);
  r = Run(Session("SourceUrl=" + server.Url("/exports/none.xlsx") + "\r\nSourceFile=" + local +
                  "\r\nSheet=Data\r\nHeader=1\r\nLoadType=0\r\n" + FidelityFields));
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
  EXPECT_NE(Log().find("Download exception: "), std::string::npos) << Log();
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{"0"}}));
  EXPECT_FALSE(std::filesystem::exists(local));
}

TEST_P(TargetLoadTest, AFolderOfThreeWorkbooksIntoOneTable) {
  Exec("CREATE TABLE " + FTable + " (id " + GetParam().VarChar + ", code " + GetParam().VarChar + ")");
  std::string file = FDir.File("folder.xln");
  WriteFileText(file, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\nDataFolder=" +
                          Data("folder") + "\r\nFilter=*.*\r\nSheet=Data\r\nHeader=1\r\nDestTable=" + FTable +
                          "\r\nLoadType=0\r\nDestFields=id***|code***\r\n" + Target());
  TRunResult r = Run(file);
  TRows expected;
  for (const char* name : {"north", "south", "west"}) {
    TRows rows = ShownRows(Data(std::string("folder-") + name + ".shown.csv"));
    expected.insert(expected.end(), rows.begin(), rows.end());
  }
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id, code FROM " + FTable + " ORDER BY code"), expected);
  EXPECT_NE(Log().find("Succeeded 3 files"), std::string::npos) << Log();
}

TEST_P(TargetLoadTest, AnUpsertUpdatesTheKeysThatAreThereAndRejectsOnlyTheRowsThatCannotGoIn) {
  // A row of a new key whose name another row holds is rejected and that
  // row keeps its values; a source without a NOT NULL column updates the
  // keys that are there and rejects only the new key. Exit status 2.
  struct Case {
    const char* Table;
    const char* Rows;
    const char* Csv;
    const char* Fields;
    TRows Expected;
    const char* Rejected;
  };
  const Case cases[] = {
      {" (code varchar(5) PRIMARY KEY, name varchar(20) UNIQUE, qty integer)", "('A','alpha',1),('Z','zulu',9)",
       "code;name;qty\nA;alpha;10\nN;zulu;20\nC;gamma;3\n", "code***|name***|qty***",
       {{"A", "alpha", "10"}, {"C", "gamma", "3"}, {"Z", "zulu", "9"}}, "\"N\",\"zulu\",\"20\""},
      {" (code varchar(5) PRIMARY KEY, name varchar(20) NOT NULL, qty integer NOT NULL)",
       "('A','alpha',1),('B','beta',2)", "code;qty\nA;10\nB;20\nN;30\n", "code***|qty***",
       {{"A", "alpha", "10"}, {"B", "beta", "20"}}, "\"N\",\"30\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    FDb->DropTable(FTable);
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    Exec("CREATE TABLE " + FTable + c.Table);
    Exec("INSERT INTO " + FTable + " VALUES " + c.Rows);
    WriteFileText(FDir.File("su.csv"), c.Csv);
    TRunResult r = Run(Session("SourceFile=" + FDir.File("su.csv") +
                               "\r\nSheet=su\r\nHeader=1\r\nLoadType=Upsert\r\nUpdateKey=code\r\nDestFields=" +
                               c.Fields + "\r\n"));
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    EXPECT_EQ(Query("SELECT code, name, qty FROM " + FTable + " ORDER BY code"), c.Expected);
    std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(ReadFileText(rejected[0]).find(c.Rejected), std::string::npos) << ReadFileText(rejected[0]);
  }
}

TEST_P(TargetLoadTest, AReplaceEndedByItsErrorsToAllowFailsAndIsUndoneWhereTheServerCan) {
  // 3,000 new rows for a table of 3 old ones; rows 2,500-2,509 are no
  // integers, and 5 errors are allowed: the Replace stops at the sixth. It
  // fails (status 1, said on stderr) and is undone, or, on a MyISAM table
  // emptied before the load, says what the table now holds.
  std::string csv = "id;name\n";
  for (int i = 1; i <= 3000; ++i) csv += (i >= 2500 && i < 2510 ? "x" : std::to_string(i)) + ";n\n";
  WriteFileText(FDir.File("many.csv"), csv);
  const std::string item = FDir.File("many.csv") + " sheet: many";
  for (const char* engine : {"", " ENGINE=MyISAM"}) {
    if (*engine && GetParam().Name != "MySQL") continue;
    SCOPED_TRACE(*engine ? "MyISAM" : "");
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + GetParam().VarChar + ")" + engine);
    Exec("INSERT INTO " + FTable + " VALUES (-1, 'old'), (-2, 'old'), (-3, 'old')");
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = Run(Session("SourceFile=" + FDir.File("many.csv") + "\r\nSheet=many\r\nHeader=1\r\nLoadType=1\r\n"
                               "ErrorsToAllow=5\r\nDestFields=id***|name***\r\n"));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_NE(r.Err.find("tallowin: Maximum error count (5) exceeded.\n"), std::string::npos) << r.Err;
    const TRows count = Query("SELECT count(*) FROM " + FTable);
    const std::string rows = count.at(0).at(0);
    const std::string line = *engine ? " were deleted before the load; it now holds " + rows + " new rows.\r\n"
                                     : " keeps its previous rows: the Replace was undone.\r\n";
    if (*engine) {
      EXPECT_EQ(Query("SELECT count(*) FROM " + FTable + " WHERE id < 0"), (TRows{{"0"}}));
      EXPECT_GT(std::stoi(rows), 0);
    } else {
      EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id DESC"),
                (TRows{{"-1", "old"}, {"-2", "old"}, {"-3", "old"}}));
    }
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
      EXPECT_NE(text.find("Failed: " + item + ", rows committed before the failure: " + (*engine ? rows : "0") +
                          "\r\n"),
                std::string::npos)
          << text;
    }
  }
}

TEST_P(TargetLoadTest, AFolderReplaceWhoseFileCannotBeOpenedIsUndoneWhereTheServerCanAndLoadsNoFileAfterIt) {
  // a.csv loads, b.xlsx is a damaged ZIP that fails as it is opened, c.csv
  // would load: the Replace fails with b, is undone, and c is not loaded;
  // a MyISAM table emptied before the load says what it now holds.
  const std::string folder = FDir.File("in");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/a.csv", "id;name\n1;a\n2;a\n");
  WriteFileText(folder + "/b.xlsx", std::string("PK\x03\x04", 4) + std::string(200, '\0'));
  WriteFileText(folder + "/c.csv", "id;name\n3;c\n");
  const std::string session = FDir.File("folder.xln");
  WriteFileText(session, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
                         "DataFolder=" + folder + "\r\nFilter=*.csv,*.xlsx\r\nSheet=Data\r\nHeader=1\r\nDestTable=" +
                             FTable + "\r\nLoadType=Replace\r\nDestFields=id***|name***\r\n" + Target());
  for (const char* engine : {"", " ENGINE=MyISAM"}) {
    if (*engine && GetParam().Name != "MySQL") continue;
    SCOPED_TRACE(*engine ? "MyISAM" : "");
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + GetParam().VarChar + ")" + engine);
    Exec("INSERT INTO " + FTable + " VALUES (-1, 'old')");
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = Run(session);
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"),
              *engine ? (TRows{{"1", "a"}, {"2", "a"}}) : (TRows{{"-1", "old"}}));
    const std::string line = *engine ? " were deleted before the load; it now holds 2 new rows.\r\n"
                                     : " keeps its previous rows: the Replace was undone.\r\n";
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
      EXPECT_NE(text.find("The Replace failed: the remaining items are not converted.\r\n"), std::string::npos) << text;
      EXPECT_NE(text.find("Failed: " + folder + "/b.xlsx sheet: Data, rows committed before the failure: 0\r\n"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find(folder + "/c.csv"), std::string::npos) << "the file after it was loaded\n" << text;
      // The file that loaded is named as undone with the Replace, not as failed.
      EXPECT_EQ(text.find("Failed: " + folder + "/a.csv"), std::string::npos) << text;
      EXPECT_EQ(text.find("Loaded before the failure and undone with the Replace: " + folder + "/a.csv\r\n") !=
                    std::string::npos,
                !*engine)
          << text;
    }
  }
}

TEST_P(TargetLoadTest, AReplaceTellsTheRowsOfOtherTablesItsClearingRemoved) {
  // Two tables refer to the loaded one with ON DELETE CASCADE, one through
  // the other, and a third refers to it without: clearing the table for the
  // Replace removes the rows of the first two, which a warning names with
  // their counts, in the log and on stderr. (This program's SQLite
  // connections check no keys: there nothing else is removed.)
  const bool sqlite = GetParam().Name == "SQLite";
  const std::string child = FTable + "_c", grandchild = FTable + "_g", other = FTable + "_o";
  struct TDrop {
    TDacTestDb& Db;
    std::vector<std::string> Tables;
    ~TDrop() {
      for (const std::string& t : Tables) Db.DropTable(t);
    }
  } drop{*FDb, {grandchild, child, other}};
  for (const std::string& t : drop.Tables) FDb->DropTable(t);
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + GetParam().VarChar + ")");
  Exec("CREATE TABLE " + child + " (id integer PRIMARY KEY, pid integer, FOREIGN KEY (pid) REFERENCES " + FTable +
       " (id) ON DELETE CASCADE)");
  Exec("CREATE TABLE " + grandchild + " (cid integer, FOREIGN KEY (cid) REFERENCES " + child +
       " (id) ON DELETE CASCADE)");
  Exec("CREATE TABLE " + other + " (pid integer, FOREIGN KEY (pid) REFERENCES " + FTable + " (id) ON DELETE SET NULL)");
  Exec("INSERT INTO " + FTable + " VALUES (1, 'old'), (2, 'old')");
  Exec("INSERT INTO " + child + " VALUES (10, 1), (11, 1), (12, 2)");
  Exec("INSERT INTO " + grandchild + " VALUES (10), (12)");
  Exec("INSERT INTO " + other + " VALUES (1)");
  WriteFileText(FDir.File("new.csv"), "id;name\n1;new\n3;new\n");
  TRunResult r = Run(Session("SourceFile=" + FDir.File("new.csv") +
                             "\r\nSheet=new\r\nHeader=1\r\nLoadType=1\r\nDestFields=id***|name***\r\n"));
  const std::string log = Log();
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << log;
  EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), (TRows{{"1", "new"}, {"3", "new"}}));
  EXPECT_EQ(Query("SELECT count(*) FROM " + child), (TRows{{sqlite ? "3" : "0"}}));
  EXPECT_EQ(Query("SELECT count(*) FROM " + grandchild), (TRows{{sqlite ? "2" : "0"}}));
  const std::string q = GetParam().Name == "MySQL" ? "`" : "\"";
  const std::string warning = "Warning: Clearing table " + q + FTable + q +
                              " for the Replace also removed rows of the tables that refer to it with ON DELETE "
                              "CASCADE: " + q + child + q + " (3 rows), " + q + grandchild + q + " (2 rows).";
  if (sqlite) {
    EXPECT_EQ(log.find("ON DELETE CASCADE"), std::string::npos) << log;
    EXPECT_EQ(r.Err, "");
    return;
  }
  EXPECT_NE(log.find("] " + warning + "\r\n"), std::string::npos) << warning << "\n" << log;
  EXPECT_EQ(r.Err, "tallowin: " + warning + "\n");
}

TEST_P(TargetLoadTest, ADateTextIsReadOneWayOrRefusedWithItsRow) {
  // Under the C locale of a server no two-digit first field is a year and no
  // order of day and month is guessed: such a date is refused by the
  // program itself with its row, the same on every target. Under British
  // settings their own layout reads it.
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, d " + GetParam().Date + ")");
  WriteFileText(FDir.File("dates.csv"), "id;d\n1;2024-03-01\n2;01/03/24\n3;31/12/24\n4;Mar 1, 2024\n5;05/06/07\n");
  const std::string session = Session("SourceFile=" + FDir.File("dates.csv") +
                                      "\r\nSheet=dates\r\nHeader=1\r\nLoadType=1\r\nDestFields=id***|d***\r\n");
  TempDir locales("tallowin-locales");
  ASSERT_TRUE(BuildTestLocale("en_GB", locales.Path())) << "no British locale can be built here";
  // glibc's setlocale keeps the list it splits LOCPATH into (a leak report
  // under the sanitizers); only the British run sets LOCPATH.
  WriteFileText(locales.File("lsan.supp"), "leak:__argz_add_sep\n");
  struct TLocaleRun {
    std::vector<std::string> Env;
    int Status;
    std::vector<std::string> Loaded;   // id|date
    std::vector<std::string> Refused;  // the texts
  };
  const TLocaleRun runs[] = {
      {{"LC_ALL=C"}, 2, {"1|2024-03-01", "4|2024-03-01"}, {"01/03/24", "31/12/24", "05/06/07"}},
      {{"LOCPATH=" + locales.Path(), "LC_ALL=en_GB.UTF-8",
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" + locales.File("lsan.supp")},
       0,
       {"1|2024-03-01", "2|2024-03-01", "3|2024-12-31", "4|2024-03-01", "5|2007-06-05"},
       {}},
  };
  for (const TLocaleRun& l : runs) {
    SCOPED_TRACE(l.Env.back());
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    TRunResult r = Run(session, l.Env);
    EXPECT_EQ(r.ExitStatus, l.Status) << r.Err << Log();
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, d FROM " + FTable + " ORDER BY id");
    q.Open();
    std::vector<std::string> loaded;
    for (; !q.Eof(); q.Next())
      loaded.push_back(q.Fields(0).AsString() + "|" + FormatDateTime("yyyy-mm-dd", q.Fields(1).AsDateTime()));
    EXPECT_EQ(loaded, l.Loaded);
    std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), l.Refused.empty() ? 0u : 1u);
    for (const std::string& text : l.Refused) {
      EXPECT_NE(ReadFileText(rejected[0]).find("\"" + text + "\""), std::string::npos) << ReadFileText(rejected[0]);
      EXPECT_NE(Log().find("'" + text + "' is not a date for the field d: "), std::string::npos) << Log();
    }
  }
}

TEST_P(TargetLoadTest, ADateCellIsReadByItsOwnNumberFormat) {
  // Date cells shown day first, month first, and each with a time, where no
  // day is above 12: their number formats tell the dates, whatever the
  // running settings would guess, with or without a date format detected
  // for the field. The same texts in a CSV file tell nothing: refused.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, dmy " + t.Date + ", mdy " + t.Date + ", dmyt " +
       t.DateTime + ", mdyt " + t.DateTime + ")");
  // The cells' own date-times, also where their format shows the minutes only.
  const std::vector<std::string> dates = {
      "1|2024-03-05|2024-03-05|2024-03-05 10:11:12|2024-03-05 10:11:12",
      "2|2023-01-02|2023-01-02|2023-01-02 23:59:58|2023-01-02 23:59:58",
      "3|2022-11-12|2022-11-12|2022-11-12 00:00:01|2022-11-12 00:00:01"};
  auto loaded = [&] {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, dmy, mdy, dmyt, mdyt FROM " + FTable + " ORDER BY id");
    q.Open();
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "|" + FormatDateTime("yyyy-mm-dd", q.Fields(1).AsDateTime()) + "|" +
                     FormatDateTime("yyyy-mm-dd", q.Fields(2).AsDateTime()) + "|" +
                     FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(3).AsDateTime()) + "|" +
                     FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(4).AsDateTime()));
    return rows;
  };
  auto fields = [](const std::string& format) {
    std::string list = "DestFields=id***";
    for (const char* name : {"dmy", "mdy", "dmyt", "mdyt"}) list += std::string("|") + name + "**" + format + "*";
    return list + "\r\n";
  };
  TempDir locales("tallowin-locales");
  ASSERT_TRUE(BuildTestLocale("en_US", locales.Path())) << "no American locale can be built here";
  // glibc's setlocale keeps the list it splits LOCPATH into (a leak report
  // under the sanitizers); only the American run sets LOCPATH.
  WriteFileText(locales.File("lsan.supp"), "leak:__argz_add_sep\n");
  const std::vector<std::string> american = {"LOCPATH=" + locales.Path(), "LC_ALL=en_US.UTF-8",
                                             "LSAN_OPTIONS=print_suppressions=0:suppressions=" +
                                                 locales.File("lsan.supp")};
  struct TRun {
    const char* File;
    const char* Format;
    std::vector<std::string> Env;
  };
  const TRun runs[] = {{"datecells.xlsx", "", {"LC_ALL=C"}},
                       {"datecells.xlsx", "Auto Detect", {"LC_ALL=C"}},
                       {"datecells.xlsx", "Auto Detect", american},
                       {"datecells.xlsx", "", american},
                       {"datecells.xls", "", {"LC_ALL=C"}},
                       {"datecells.ods", "Auto Detect", {"LC_ALL=C"}}};
  for (const TRun& run : runs) {
    SCOPED_TRACE(std::string(run.File) + " [" + run.Format + "] " + run.Env.back());
    TRunResult r = Run(Session("SourceFile=" + Data(run.File) + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=1\r\n" +
                               fields(run.Format)),
                       run.Env);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(loaded(), dates);
    EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
  }

  // The texts as LibreOffice shows the cells, in a CSV file of a user's (";" between fields).
  WriteFileText(FDir.File("dates.csv"), ReplaceAll(ReadFileText(Data("datecells.shown.csv")), ",", ";"));
  for (const char* format : {"", "Auto Detect"}) {
    SCOPED_TRACE(std::string("CSV [") + format + "]");
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    TRunResult r = Run(Session("SourceFile=" + FDir.File("dates.csv") +
                               "\r\nSheet=dates\r\nHeader=1\r\nLoadType=1\r\n" + fields(format)),
                       {"LC_ALL=C"});
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    EXPECT_EQ(loaded(), std::vector<std::string>{});
    EXPECT_NE(Log().find("'05/03/2024' is not a date for the field dmy: "), std::string::npos) << Log();
    std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(ReadFileText(rejected[0]).find("12/11/2022"), std::string::npos) << ReadFileText(rejected[0]);
  }
}

TEST_P(TargetLoadTest, EachDateCellLoadsTheDateItHoldsWhateverItsNeighboursShow) {
  // One column's date cells shown day first, year first, month first and as
  // Excel's built-in short date; a date-time column whose cells show their
  // time to the minute, to the second or not at all; and a column all day
  // first whose field has the date format dd/mm/yyyy (which is for texts).
  // Each cell loads the date it holds, under any running settings, from
  // LibreOffice's xlsx, xls and ods and from openpyxl's xlsx.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, mixed " + t.Date + ", stamp " + t.DateTime +
       ", uniform " + t.Date + ")");
  const std::vector<std::string> expected = {"1|2024-03-05|2024-03-05 10:11:12|2024-03-05",
                                             "2|2024-04-06|2024-04-06 23:59:58|2024-04-06",
                                             "3|2024-07-08|2024-07-08 00:00:01|2024-07-08"};
  auto loaded = [&] {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, mixed, stamp, uniform FROM " + FTable + " ORDER BY id");
    q.Open();
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "|" + FormatDateTime("yyyy-mm-dd", q.Fields(1).AsDateTime()) + "|" +
                     FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(2).AsDateTime()) + "|" +
                     FormatDateTime("yyyy-mm-dd", q.Fields(3).AsDateTime()));
    return rows;
  };
  const std::pair<const char*, const char*> runs[] = {
      {"datemixed.xlsx", "C"},       {"datemixed.xlsx", "en_US"},   {"datemixed.xlsx", "en_GB"},
      {"datemixed.xlsx", "de_DE"},   {"datemixed14.xlsx", "en_US"}, {"datemixed14.xlsx", "de_DE"},
      {"datemixed.xls", "C"},        {"datemixed.ods", "de_DE"}};
  for (const auto& [file, locale] : runs) {
    SCOPED_TRACE(std::string(file) + " under " + locale);
    Exec("DELETE FROM " + FTable);
    for (const std::string& rejected : RejectedFiles()) std::filesystem::remove(rejected);
    TRunResult r = Run(Session("SourceFile=" + Data(file) + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=Append\r\n"
                               "DestFields=id***|mixed***|stamp***|uniform**dd/mm/yyyy*\r\n"),
                       Under(locale));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(loaded(), expected);
    EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
  }
}

TEST_P(TargetLoadTest, ANumberCellLoadsTheNumberItHoldsWhateverItsFormatShows) {
  // Number cells whose formats show fewer decimals than they hold, a
  // percentage, 0.1+0.2 and a fraction under "0" for an integer field, from
  // openpyxl's xlsx, LibreOffice's xls and ods, Gnumeric's Excel 95 file and
  // an Excel 2003 XML file, under the C, American and German settings (where
  // "1.234" groups thousands), by a batch (Append) and row by row (Upsert):
  // each numeric field gets the number its cell holds, the text field the
  // cell as LibreOffice shows it. The fraction is refused with its row, whose
  // line in the rejected-rows file holds each value as its field takes it.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, amount decimal(30,12), rate " + t.Float +
       ", qty integer, shown " + t.VarChar + ", day " + t.Date + ")");
  const TRows shown = ReadCsv(Data("numcells.shown.csv"));
  auto loaded = [&](bool withShown) {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, amount, rate, qty, shown, day FROM " + FTable + " ORDER BY id");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::string row = q.Fields(0).AsString();
      for (int i = 1; i <= 3; ++i) row += "|" + Format("%.15g", q.Fields(i).AsFloat());
      if (withShown) row += "|" + q.Fields(4).AsString();
      rows.push_back(row + "|" + FormatDateTime("yyyy-mm-dd", q.Fields(5).AsDateTime()));
    }
    return rows;
  };
  const char* const fields = "DestFields=id***|amount***|rate***|qty***|shown***|day***\r\n";
  const struct {
    const char* File;
    const char* Locale;
    const char* LoadType;
  } runs[] = {{"numcells.xlsx", "C", "Append"},     {"numcells.xlsx", "de_DE", "Upsert"},
              {"numcells.xls", "en_US", "Append"},  {"numcells95.xls", "C", "Upsert"},
              {"numcells.ods", "de_DE", "Append"},  {"numcells.xml", "C", "Append"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.File) + " under " + run.Locale + " by " + run.LoadType);
    Exec("DELETE FROM " + FTable);
    for (const std::string& rejected : RejectedFiles()) std::filesystem::remove(rejected);
    TRunResult r = Run(Session("SourceFile=" + Data(run.File) + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" +
                               run.LoadType + "\r\nUpdateKey=id\r\n" + fields),
                       Under(run.Locale));
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    const bool c = std::string(run.Locale) == "C";
    const std::vector<std::string> expected =
        c ? std::vector<std::string>{"1|1234.5678|0.075|3|" + shown[1][4] + "|2024-03-05",
                                     "2|0.3|1.234|-7|" + shown[2][4] + "|2023-01-02"}
          : std::vector<std::string>{"1|1234.5678|0.075|3|2024-03-05", "2|0.3|1.234|-7|2023-01-02"};
    EXPECT_EQ(loaded(c), expected);
    EXPECT_NE(Log().find("column \"qty\", value \"2.5\":\r\n'2.5' is not a valid integer value"), std::string::npos)
        << Log();
    const std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    const std::string text = ReadFileText(rejected[0]);
    // Under C the text field's value is LibreOffice's.
    EXPECT_NE(text.find("\r\n\"3\",\"99.9950\",\"2.5\",\"2.5\",\"" + (c ? shown[3][4] : std::string()) +
                        (c ? "\",\"2022-11-12\"\r\n" : "")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(",\"2022-11-12\"\r\n"), std::string::npos) << text;
  }

  // The row corrected in its rejected-rows file loads again as it is, its
  // day and numbers the same under the American and the German settings.
  const std::string bad = ReadFileText(RejectedFiles().at(0));
  ASSERT_NE(bad.find("\"2.5\",\"2.5\""), std::string::npos) << bad;
  WriteFileText(FDir.File("corrected.csv"), ReplaceAll(bad, "\"2.5\",\"2.5\"", "\"2.5\",\"2\""));
  for (const char* locale : {"en_US", "de_DE"}) {
    SCOPED_TRACE(std::string("corrected.csv under ") + locale);
    Exec("DELETE FROM " + FTable + " WHERE id = 3");
    TRunResult r = Run(Session("SourceFile=" + FDir.File("corrected.csv") +
                               "\r\nSheet=corrected\r\nHeader=1\r\nLoadType=Append\r\n" + fields),
                       Under(locale));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    const std::vector<std::string> rows = loaded(false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], "3|99.995|2.5|2|2022-11-12");
  }
}

TEST_P(TargetLoadTest, ARowTheDatabaseRefusesInABatchGoesToTheRejectedRowsFileAsItsFieldsTakeIt) {
  // The table's own check refuses row 3 (rate 2.5) among the batch's rows:
  // its line holds the numbers and the day its cells hold, not the texts
  // they show ("100.00", "12/11/2022").
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, amount decimal(30,12), rate " + t.Float +
       " CHECK (rate < 2), qty decimal(30,12), shown " + t.VarChar + ", day " + t.Date + ")");
  TRunResult r = Run(Session("SourceFile=" + Data("numcells.xlsx") +
                             "\r\nSheet=Data\r\nHeader=1\r\nLoadType=Append\r\n"
                             "DestFields=id***|amount***|rate***|qty***|shown***|day***\r\n"),
                     {"LC_ALL=C"});
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id FROM " + FTable + " ORDER BY id"), (TRows{{"1"}, {"2"}}));
  const std::vector<std::string> rejected = RejectedFiles();
  ASSERT_EQ(rejected.size(), 1u);
  const std::string text = ReadFileText(rejected[0]);
  EXPECT_NE(text.find("\r\n\"3\",\"99.9950\",\"2.5\",\"2.5\",\"" + ReadCsv(Data("numcells.shown.csv"))[3][4] +
                      "\",\"2022-11-12\"\r\n"),
            std::string::npos)
      << text;
}

TEST_P(TargetLoadTest, ARejectedRowKeepsItsDateTimeCellsTimeInTheRejectedRowsFile) {
  // Rows 1 and 2 hold the date-time 6 March 2024 09:15 (shown to the
  // minute): the program refuses row 1 (2.5 for an integer field), the
  // table's check row 2 (500). Their lines in the rejected-rows file hold the
  // day and the time to the second, by a batch (Append) and row by row
  // (Upsert); the file, its quantities corrected, loads the same time back.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, stamp " + t.DateTime + ", qty integer CHECK (qty < 100))");
  auto loaded = [&] {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, stamp FROM " + FTable + " ORDER BY id");
    q.Open();
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "|" + FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(1).AsDateTime()));
    return rows;
  };
  const char* const fields = "DestFields=id***|stamp***|qty***\r\n";
  std::string bad;
  for (const char* loadType : {"Append", "Upsert"}) {
    SCOPED_TRACE(loadType);
    Exec("DELETE FROM " + FTable);
    for (const std::string& rejected : RejectedFiles()) std::filesystem::remove(rejected);
    TRunResult r = Run(Session("SourceFile=" + Data("stamprows.xlsx") + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" +
                               loadType + "\r\nUpdateKey=id\r\n" + fields),
                       {"LC_ALL=C"});
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    EXPECT_EQ(loaded(), std::vector<std::string>{"3|2024-03-07 18:30:45"});
    const std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    bad = ReadFileText(rejected[0]);
    for (const char* line : {"\r\n\"1\",\"2024-03-06 09:15:00\",\"2.5\"\r\n", "\r\n\"2\",\"2024-03-06 09:15:00\",\"500\"\r\n"})
      EXPECT_NE(bad.find(line), std::string::npos) << line << "\n" << bad;
  }

  WriteFileText(FDir.File("corrected.csv"), ReplaceAll(ReplaceAll(bad, "\"2.5\"", "\"2\""), "\"500\"", "\"50\""));
  TRunResult r = Run(Session("SourceFile=" + FDir.File("corrected.csv") +
                             "\r\nSheet=corrected\r\nHeader=1\r\nLoadType=Append\r\n" + fields),
                     {"LC_ALL=C"});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(loaded(), (std::vector<std::string>{"1|2024-03-06 09:15:00", "2|2024-03-06 09:15:00",
                                                "3|2024-03-07 18:30:45"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetLoadTest, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

namespace {
// How long a wait for a load to get somewhere may take: each such wait
// also ends when the run ends, so the program, not a clock, bounds it (a
// busy machine's slow load is no failure; the test runner's time-out ends
// one that hangs).
constexpr auto WhileTheRunLasts = std::chrono::hours(1);

// A load long enough to be caught in the middle, of a CSV file of Rows rows.
struct TBreakLoad {
  static constexpr int Rows = 200000;
  TempDir Dir{"tallowin-load-break"};
  std::string Home = Dir.File("home");
  TDacTarget Target;
  TDacTestDb Db;
  std::string Table;

  explicit TBreakLoad(const TDacTarget& target) : Target(target), Db(target), Table(TestTableName(target)) {
    std::filesystem::create_directory(Home);
    WriteFileText(Home + "/config.ini", "[DBImport]\r\nTargetDBType=" + target.Name + "\r\n");
    std::string csv = "id;name\n";
    for (int i = 1; i <= Rows; ++i) csv += std::to_string(i) + ";row " + std::to_string(i) + "\n";
    WriteFileText(Dir.File("many.csv"), csv);
  }
  ~TBreakLoad() { Db.DropTable(Table); }
  // A fresh table (id with the given key words) and the session into it.
  std::string Session(const std::string& loadType, const std::string& idKey = std::string()) {
    Db.DropTable(Table);
    Db.Connection.ExecSQL("CREATE TABLE " + Table + " (id integer" + idKey + ", name varchar(100))");
    const std::string session = Dir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
                           "SourceFile=" + Dir.File("many.csv") + "\r\nSheet=many\r\nHeader=1\r\nDestTable=" + Table +
                               "\r\n" + loadType + "\r\nDestFields=id***|name***\r\n" + TargetSection(Target, &Db));
    std::filesystem::remove(Dir.File("run.log"));
    return session;
  }
  int64_t Count() {
    TDacQuery q(&Db.Connection);
    q.SetSQL("SELECT count(*) FROM " + Table);
    q.Open();
    return q.Fields(0).AsLargeInt();
  }
  // Ends the program's server session from this test's own; false while it
  // cannot be found (MariaDB shows it only while a statement on the table runs).
  bool EndSession(const std::string& appName) {
    TDacQuery q(&Db.Connection);
    if (Target.Name == "PostgreSQL") {
      q.SetSQL("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = '" + appName +
               "'");
      q.Open();
      return q.Fields(0).AsLargeInt() > 0;
    }
    q.SetSQL("SELECT id FROM information_schema.processlist WHERE id <> CONNECTION_ID() AND info LIKE '%" + Table +
             "%'");
    q.Open();
    if (q.Eof()) return false;
    const std::string id = q.Fields(0).AsString();
    q.Close();
    Db.Connection.ExecSQL("KILL CONNECTION " + id);
    return true;
  }
  std::string Log() const { return ReadFileText(Dir.File("run.log")); }
};

// The lines a failed run ends with: the rows each failed item kept, and the total.
void ExpectKeptRowsReported(const std::string& text, const std::string& item, int64_t rows) {
  EXPECT_NE(text.find("Failed: " + item + ", rows committed before the failure: " + std::to_string(rows) + "\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Rows committed in total: " + std::to_string(rows) + "\r\n"), std::string::npos) << text;
}
}  // namespace

TEST(TargetLoadBreak, AConnectionEndedMidLoadFailsTheRunAndReportsTheCommittedRows) {
  // Once some rows are committed the server ends the program's session, as
  // when it is stopped. Upsert writes row by row (a commit every 1000 rows on
  // PostgreSQL, every 50 on MariaDB), Append in batches (a commit every
  // 100,000 rows). The run says how many rows it kept, which the table holds.
  struct Case {
    const char* target;
    const char* loadType;
  };
  const Case cases[] = {
      {"PostgreSQL", "LoadType=3\r\nUpdateKey=id"},
      {"PostgreSQL", "LoadType=0"},
      {"MySQL", "LoadType=3\r\nUpdateKey=id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.loadType);
    const TDacTarget target = DacTargetNamed(c.target);
    if (std::string why = DacTargetMissing(target); !why.empty()) {
      ADD_FAILURE() << why;
      continue;
    }
    TBreakLoad load(target);
    // Upsert into MariaDB needs a unique key.
    const bool unique = target.Name == "MySQL" && std::string(c.loadType).find("UpdateKey") != std::string::npos;
    const std::string session = load.Session(c.loadType, unique ? " UNIQUE" : "");
    const std::string appName = "tallowin_break_" + std::to_string(::getpid());
    auto run = StartTallowin({"session=" + session, "logfile=" + load.Dir.File("run.log")}, load.Home,
                             {"PGAPPNAME=" + appName});
    int64_t before = 0;
    bool ended = false;
    const bool tried = WaitFor(
        [&] {
          if (run->Ended()) return true;
          if ((before = load.Count()) == 0) return false;
          return ended = load.EndSession(appName);
        },
        WhileTheRunLasts);
    ASSERT_TRUE(tried) << "the load committed no row, or its server session was not found, in an hour";
    ASSERT_TRUE(run->EndsWithin(std::chrono::seconds(30))) << "the load went on after its server session ended";
    TRunResult r = run->Wait();
    const std::string log = load.Log();
    ASSERT_TRUE(ended) << "the load ended before it could be interrupted\n" << log;
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_NE(log.find("Convert Failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("rows can not convert"), std::string::npos) << "no row is blamed for the lost server\n" << log;
    const int64_t after = load.Count();
    EXPECT_GE(after, before) << "committed rows stay";
    EXPECT_LT(after, TBreakLoad::Rows);
    EXPECT_FALSE(std::filesystem::exists(load.Home + "/many_bad.txt")) << ReadFileText(load.Home + "/many_bad.txt");
    ExpectKeptRowsReported(log, load.Dir.File("many.csv") + " sheet: many", after);
    ExpectKeptRowsReported(ReplaceAll(r.Err, "\n", "\r\n"), load.Dir.File("many.csv") + " sheet: many", after);
    EXPECT_NE(log.find("Total Convert Records: " + std::to_string(after) + "\r\n"), std::string::npos) << log;
  }
}

TEST(TargetLoadBreak, TheFirstSignalCancelsAStatementWaitingOnALockAndTheRunEndsAtOnce) {
  // Another session holds a lock the load needs: on PostgreSQL and MariaDB
  // the row of key 1500 (SELECT ... FOR UPDATE), which the Upsert reaches
  // after committing 1000 rows; the whole table, which the Append's first
  // batch waits for; or the key 1500 it inserted, which the Append's second
  // batch waits for while the first is written and not committed yet. On
  // SQLite a report reading the file (a read transaction) holds up the
  // load's next commit. The signal comes once the server shows the load
  // waiting for the lock. The first SIGTERM cancels the waiting statement:
  // the run ends at once with status 1 and reports the rows it committed
  // (the batches before the one cancelled among them), which the table
  // holds; no row is blamed. The commit of the rows written before the
  // signal is the run's own: it is not cancelled however long it takes (a
  // check at commit that takes a second).
  struct Case {
    const char* target;
    const char* loadType;
    const char* hold;   // what the other session runs in its transaction ("": read the table)
    int64_t committed;  // -1: whatever was committed when the reader came
    bool slowCommit = false;
    bool oldRow = true;  // the table holds a row of key 1500 before the load
  };
  const char* const upsert = "LoadType=3\r\nUpdateKey=id";
  const char* const row = "SELECT * FROM %s WHERE id = 1500 FOR UPDATE";
  const Case cases[] = {{"PostgreSQL", upsert, row, 1499},
                        {"PostgreSQL", upsert, row, 1499, true},
                        {"PostgreSQL", "LoadType=0", "LOCK TABLE %s IN EXCLUSIVE MODE", 0},
                        {"PostgreSQL", "LoadType=0", "INSERT INTO %s VALUES (1500, 'held')", 1000, false, false},
                        {"MySQL", upsert, row, 1499},
                        {"SQLite", upsert, "", -1}};
  // Ends while the lock is still held: the statement waiting on it was
  // cancelled (however slow the machine, the deadline is no part of that).
  constexpr auto Deadline = std::chrono::seconds(60);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.loadType + " [" + c.hold + "]" + (c.slowCommit ? " slow commit" : ""));
    const TDacTarget target = DacTargetNamed(c.target);
    if (std::string why = DacTargetMissing(target); !why.empty()) {
      ADD_FAILURE() << why;
      continue;
    }
    TBreakLoad load(target);
    const std::string session = load.Session(c.loadType, " PRIMARY KEY");
    if (c.slowCommit) {
      // Checked at commit: the row of key 1200, written after the last commit
      // before the lock, takes a second.
      load.Db.Connection.ExecSQL("CREATE OR REPLACE FUNCTION " + load.Table +
                                 "_slow() RETURNS trigger AS $$ BEGIN IF NEW.id = 1200 THEN PERFORM pg_sleep(1); "
                                 "END IF; RETURN NULL; END $$ LANGUAGE plpgsql");
      load.Db.Connection.ExecSQL("CREATE CONSTRAINT TRIGGER slow AFTER INSERT OR UPDATE ON " + load.Table +
                                 " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + load.Table +
                                 "_slow()");
    }
    struct TDropFunction {
      TBreakLoad& Load;
      bool Made;
      ~TDropFunction() {
        if (Made) Load.Db.Connection.ExecSQL("DROP FUNCTION IF EXISTS " + Load.Table + "_slow() CASCADE");
      }
    } dropFunction{load, c.slowCommit};
    const bool server = *c.hold != 0;
    TDacConnection holder;
    target.Setup(holder, load.Db.Folder.Path());
    holder.Connect();
    if (server) {
      if (c.oldRow) load.Db.Connection.ExecSQL("INSERT INTO " + load.Table + " VALUES (1500, 'old')");
      holder.StartTransaction();
      holder.ExecSQL(Format(c.hold, load.Table));
    }
    const int64_t holderId = server ? SessionIdOf(holder) : 0;
    auto run = StartTallowin({"session=" + session, "logfile=" + load.Dir.File("run.log")}, load.Home);
    if (server) {
      ASSERT_TRUE(WaitFor([&] { return LockWaitOnTable(load.Db.Connection, load.Table, holderId) || run->Ended(); },
                          WhileTheRunLasts))
          << "the load did not reach the locked row in an hour";
    } else {
      ASSERT_TRUE(WaitFor([&] { return run->Ended() || load.Count() > 0; }, WhileTheRunLasts))
          << "the load committed no row in an hour";
      holder.StartTransaction();
      holder.ExecSQL("SELECT count(*) FROM " + load.Table);
    }
    ASSERT_TRUE(run->Kill(SIGTERM)) << "the load ended before it was interrupted";
    const bool inTime = run->EndsWithin(Deadline);
    // Whatever happened, the lock goes, so that the program can end.
    holder.Rollback();
    if (!inTime) {
      ADD_FAILURE() << "the load did not end within 60 s of SIGTERM while the lock was held: the statement "
                       "waiting on it was not cancelled";
      continue;  // the program is killed with its handle
    }
    TRunResult r = run->Wait();
    const std::string log = load.Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_NE(log.find("Interrupted by SIGTERM.\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("rows can not convert"), std::string::npos) << "no row is blamed for the interrupt\n" << log;
    const int64_t committed = load.Count() - (server && c.oldRow ? 1 : 0);
    if (c.committed >= 0) {
      EXPECT_EQ(committed, c.committed);
    } else {
      EXPECT_GT(committed, 0);
      EXPECT_LT(committed, TBreakLoad::Rows);
    }
    ExpectKeptRowsReported(log, load.Dir.File("many.csv") + " sheet: many", committed);
    ExpectKeptRowsReported(ReplaceAll(r.Err, "\n", "\r\n"), load.Dir.File("many.csv") + " sheet: many", committed);
  }
}

TEST(TargetLoadBreak, AFolderReplaceStoppedInItsSecondFileTellsOnceHowTheTableStands) {
  // A folder of a small file and a large one replaces a table's rows; the
  // first SIGTERM comes while the large one loads. On PostgreSQL the one
  // transaction of both files is undone: the table keeps its old row, said
  // once for the work. A MyISAM table was cleared before the load and keeps
  // what was written: the run says it holds the rows of both files.
  // A MyISAM table also keeps the rows a statement of many rows wrote before
  // it was cancelled: a trigger makes the row of key 1500 (in the second
  // batch of the large file) wait on a row this test holds locked, so that
  // the signal surely cancels that batch part-way; the run counts its 499
  // rows before it as the table does, for a Replace and for an Append.
  struct Case {
    const char* target;
    const char* engine;
    const char* loadType = "LoadType=1";  // Replace
    bool gate = false;                    // the row of key 1500 waits on this test's lock
  };
  const Case cases[] = {{"PostgreSQL", ""},
                        {"MySQL", " ENGINE=MyISAM"},
                        {"MySQL", " ENGINE=MyISAM", "LoadType=1", true},
                        {"MySQL", " ENGINE=MyISAM", "LoadType=0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + c.engine + " " + c.loadType + (c.gate ? " gated" : ""));
    const TDacTarget target = DacTargetNamed(c.target);
    if (std::string why = DacTargetMissing(target); !why.empty()) {
      ADD_FAILURE() << why;
      continue;
    }
    const bool replace = std::string(c.loadType) == "LoadType=1";
    TBreakLoad load(target);
    load.Db.DropTable(load.Table);
    load.Db.Connection.ExecSQL("CREATE TABLE " + load.Table + " (id integer, name varchar(100))" + c.engine);
    load.Db.Connection.ExecSQL("INSERT INTO " + load.Table + " VALUES (-1, 'old')");
    const std::string gate = load.Table + "_gate";
    struct TDropGate {
      TBreakLoad& Load;
      std::string Gate;
      ~TDropGate() {
        if (!Gate.empty()) Load.Db.DropTable(Gate);
      }
    } dropGate{load, c.gate ? gate : std::string()};
    TDacConnection holder;
    if (c.gate) {
      load.Db.DropTable(gate);
      load.Db.Connection.ExecSQL("CREATE TABLE " + gate + " (id integer PRIMARY KEY) ENGINE=InnoDB");
      load.Db.Connection.ExecSQL("INSERT INTO " + gate + " VALUES (1)");
      load.Db.Connection.ExecSQL("CREATE TRIGGER " + gate + " BEFORE INSERT ON " + load.Table +
                                 " FOR EACH ROW BEGIN IF NEW.id = 1500 THEN SELECT id INTO @gate FROM " + gate +
                                 " WHERE id = 1 FOR UPDATE; END IF; END");
      target.Setup(holder, load.Db.Folder.Path());
      holder.Connect();
      holder.StartTransaction();
      holder.ExecSQL("SELECT id FROM " + gate + " WHERE id = 1 FOR UPDATE");
    }
    const std::string folder = load.Dir.File("in");
    std::filesystem::create_directory(folder);
    WriteFileText(folder + "/a.csv", "id;name\n0;first\n-2;first\n-3;first\n-4;first\n-5;first\n");
    std::filesystem::copy_file(load.Dir.File("many.csv"), folder + "/b.csv",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string session = load.Dir.File("folder.xln");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
                           "DataFolder=" + folder + "\r\nFilter=*.csv\r\nHeader=1\r\nDestTable=" + load.Table +
                               "\r\n" + c.loadType + "\r\nDestFields=id***|name***\r\n" +
                               TargetSection(target, &load.Db));
    auto run = StartTallowin({"session=" + session, "logfile=" + load.Dir.File("run.log")}, load.Home);
    // The second file is loading: its rows are in the table (MyISAM), or
    // their pages in its file (PostgreSQL, whose transaction hides them);
    // gated, the row of key 1500 waits on this test's lock.
    TDacQuery q(&load.Db.Connection);
    q.SetSQL(target.Name == "PostgreSQL" ? "SELECT pg_relation_size('" + load.Table + "') > 262144"
                                         : "SELECT count(*) > 6 FROM " + load.Table);
    ASSERT_TRUE(WaitFor(
        [&] {
          if (c.gate) return LockWaitOnTable(load.Db.Connection, gate, 0) || run->Ended();
          q.Open();
          const bool loading = q.Fields(0).AsBoolean();
          q.Close();
          return loading || run->Ended();
        },
        WhileTheRunLasts))
        << "the second file did not begin to load in an hour";
    ASSERT_TRUE(run->Kill(SIGTERM)) << "the load ended before it was interrupted";
    // A deadline for a busy machine, not a measure: the load ends at once.
    const bool inTime = run->EndsWithin(std::chrono::seconds(30));
    if (c.gate) holder.Rollback();
    ASSERT_TRUE(inTime) << "the load did not end within 30 s of SIGTERM";
    TRunResult r = run->Wait();
    const std::string log = load.Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    // The rows the load added (an Append keeps the old one).
    const int64_t rows = load.Count() - (replace ? 0 : 1);
    if (c.gate) {
      EXPECT_EQ(rows, 5 + 1499);
    }
    const std::string line =
        target.Name == "PostgreSQL"
            ? " keeps its previous rows: the Replace was undone.\r\n"
            : " were deleted before the load; it now holds " + std::to_string(rows) + " new rows.\r\n";
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      const size_t at = text.find(line);
      if (replace) {
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "told once\n" << text;
      } else {
        EXPECT_EQ(text.find(" new rows."), std::string::npos) << text;
      }
      if (target.Name == "PostgreSQL") {
        EXPECT_EQ(rows, 1);
        // The first file loaded: the undone Replace took it back, it did not fail.
        EXPECT_EQ(text.find("Failed: " + folder + "/a.csv"), std::string::npos) << text;
        EXPECT_NE(text.find("Loaded before the failure and undone with the Replace: " + folder + "/a.csv\r\n"),
                  std::string::npos)
            << text;
      } else {
        EXPECT_GT(rows, 5);
        EXPECT_LT(rows, TBreakLoad::Rows + 5);
        EXPECT_NE(text.find("Failed: " + folder + "/b.csv, rows committed before the failure: " +
                            std::to_string(rows - 5) + "\r\n"),
                  std::string::npos)
            << text;
      }
      EXPECT_NE(
          text.find("Rows committed in total: " + std::to_string(target.Name == "PostgreSQL" ? 0 : rows) + "\r\n"),
          std::string::npos)
          << text;
    }
  }
}

namespace {
// The same loads through every target kind the data-access tests reach:
// the servers themselves and, through Debian's ODBC drivers, SQLite and
// PostgreSQL as ODBC data sources.
class TargetFieldsTest : public TargetLoadTest {
protected:
  std::string OdbcTarget() const {
    if (GetParam().Name == "OdbcSQLite")
      return "[TargetDB]\r\nDBType=ODBC\r\nDatabase=Driver={SQLite3};Database=" + FDb->Folder.File("test.db") + ";\r\n";
    return "[TargetDB]\r\nDBType=ODBC\r\nServer=Driver={PostgreSQL Unicode};Server=" + PgSetting("host") +
           ";Port=" + PgSetting("port") + ";Database=" + PgSetting("dbname") + ";BoolsAsChar=0\r\nUsername=" +
           PgSetting("user") + "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" +
           EncryptPassword(PgSetting("password")) + "\r\n";
  }
  bool Odbc() const { return GetParam().Name.starts_with("Odbc"); }
  std::string FieldsSession(const std::string& keys) const {
    std::string file = FDir.File("load.xlf");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                            FTable + "\r\n" + keys + "\r\n" + (Odbc() ? OdbcTarget() : Target()));
    return file;
  }
  // An N To 1 session over the folder into this test's table.
  std::string FolderFieldsSession(const std::string& folder, const std::string& keys) const {
    std::string file = FDir.File("folder.xln");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
                        "DataFolder=" + folder + "\r\nDestTable=" + FTable + "\r\n" + keys + "\r\n" +
                            (Odbc() ? OdbcTarget() : Target()));
    return file;
  }
  // A folder of the test's own holding the files (name, text or the fixture
  // to copy when the text names one: "@columns.xlsx"); its path.
  std::string FolderOf(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) const {
    const std::string folder = FDir.File(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    for (const auto& [file, text] : files) {
      if (text.starts_with("@"))
        std::filesystem::copy_file(Data(text.substr(1)), folder + "/" + file);
      else
        WriteFileText(folder + "/" + file, text);
    }
    return folder;
  }
  // The statements the 1 To 1 session writes into an SQL script instead of
  // the table (the run ends with status 0).
  std::string ScriptOf(const std::string& keys) const {
    const std::string script = FDir.File("load.sql");
    std::filesystem::remove(script);
    TRunResult r = RunFields(FieldsSession(keys + "SaveTo=SQL File\r\nSaveToSqlFile=" + script + "\r\n"));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    return ReadFileText(script);
  }
  TRunResult RunFields(const std::string& session) const {
    std::vector<std::string> env;
    if (Odbc()) env = {"ODBCSYSINI=" TALLOWIN_ODBC_SYSINI, "ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini"};
    return Run(session, env);
  }
  // RunFields under the locale ("C", or one built for the test).
  TRunResult RunFieldsUnder(const std::string& session, const std::string& locale) {
    std::vector<std::string> env = Under(locale);
    if (Odbc()) env.insert(env.end(), {"ODBCSYSINI=" TALLOWIN_ODBC_SYSINI, "ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini"});
    return Run(session, env);
  }
  // Every row of the query, its values joined by "|": a number as its 15
  // significant digits, a date-time year first, NULL as "<null>".
  std::vector<std::string> Values(const std::string& sql) {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i) {
        const TDacField& f = q.Fields(i);
        std::string text = f.IsNull() ? "<null>" : f.AsString();
        if (!f.IsNull() && (IsNumericFieldType(f.DataType()) || f.DataType() == ftFMTBcd))
          text = Format("%.15g", f.AsFloat());
        else if (!f.IsNull() && IsDateTimeFieldType(f.DataType()))
          text = FormatDateTime("yyyy-mm-dd hh:nn:ss", f.AsDateTime());
        row += (i ? "|" : "") + text;
      }
      rows.push_back(row);
    }
    return rows;
  }
};
}  // namespace

TEST_P(TargetFieldsTest, WithoutAMapTheFieldsPastTheColumnsKeepTheirDefaultsAndValues) {
  // A CSV of the table's first three fields: every load type writes those
  // and leaves the others out, so a new row takes their defaults and an
  // updated row keeps them; an SQL script names them nowhere either.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("xu.csv"), "id;name;qty\n1;Zoë;10\n2;Bo;20\n");
  struct TCase {
    const char* loadType;
    const char* before;
    TRows after;
  };
  const TRows untouched{{"9", "nine", "9", "gone", "nine's"}};
  const TCase cases[] = {
      {"Append", "(9, 'nine', 9, 'gone', 'nine''s')",
       {{"1", "Zoë", "10", "new", "<null>"}, {"2", "Bo", "20", "new", "<null>"}, untouched[0]}},
      {"Replace", "(9, 'nine', 9, 'gone', 'nine''s')",
       {{"1", "Zoë", "10", "new", "<null>"}, {"2", "Bo", "20", "new", "<null>"}}},
      {"Update", "(1, 'old', 1, 'active', 'keep me'), (9, 'nine', 9, 'gone', 'nine''s')",
       {{"1", "Zoë", "10", "active", "keep me"}, untouched[0]}},
      {"Upsert", "(1, 'old', 1, 'active', 'keep me'), (9, 'nine', 9, 'gone', 'nine''s')",
       {{"1", "Zoë", "10", "active", "keep me"}, {"2", "Bo", "20", "new", "<null>"}, untouched[0]}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.loadType);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + v + ", qty integer, status " + v +
         " DEFAULT 'new', note " + v + ")");
    Exec("INSERT INTO " + FTable + " VALUES " + c.before);
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys = "SourceFile=" + FDir.File("xu.csv") + "\r\nSheet=xu\r\nHeader=1\r\nLoadType=" +
                             c.loadType + "\r\nUpdateKey=id\r\n";
    TRunResult r = RunFields(FieldsSession(keys));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, name, qty, status, note FROM " + FTable + " ORDER BY id"), c.after);
    EXPECT_NE(Log().find(FDir.File("xu.csv") + " has 3 columns and table " + FTable +
                         " has 5 fields: the fields status, note get no column and are left out of the load (a new "
                         "row takes their defaults, an updated row keeps their values).\r\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(r.Err, "");
    // The same load into an SQL script.
    const std::string statements = ScriptOf(keys);
    EXPECT_NE(statements.find("Zo"), std::string::npos) << statements;
    EXPECT_EQ(statements.find("status"), std::string::npos) << statements;
    EXPECT_EQ(statements.find("note"), std::string::npos) << statements;
  }
}

TEST_P(TargetFieldsTest, ATextFilesFieldLoadsAsTheFileWritesItAndANumericFieldTheNumberItWrites) {
  // The fields of a CSV file, a wiki table and an HTML table under the C
  // and the German settings: a text field takes each as the file writes it
  // (a text file has no number formats), an empty one as an empty text; a numeric field the
  // number it writes, a percentage as its fraction, with a currency sign
  // before or after it, and NULL for the texts that stand for no number,
  // counted once in the log. A text of no number is refused quoting it as
  // written; its row, corrected in the rejected-rows file, loads again with
  // its text unchanged under the other settings.
  const TDacTarget& t = GetParam();
  struct TCase {
    const char* Text;    // into the text field
    const char* Amount;  // into the numeric field
    const char* Loaded;  // the number it loads
  };
  const TCase cases[] = {
      {"1.10", "1.10", "1.1"},          {"2.00", "2.00", "2"},
      {"12.3%", "12.3%", "0.123"},      {"-42.50", "-42.50", "-42.5"},
      {"1E5", "1E5", "100000"},         {"12E4", "12E4", "120000"},
      {"+5", "+5", "5"},                {".5", ".5", "0.5"},
      {"'0123", "'0123", "123"},        {"12 %", "12 %", "0.12"},
      {"€ 12,50", "€ 12,50", "12.5"},   {"12,50 €", "12,50 €", "12.5"},
      {"$1,234.50", "$1,234.50", "1234.5"}, {"(1,234.50)", "(1,234.50)", "-1234.5"},
      {"1.234,50", "1.234,50", "1234.5"}, {"7.5%", "7.5%", "0.075"},
      {"0012", "0012", "12"},           {"1,5", "1,5", "1.5"},
      {"05.03.2024", "", "<null>"},     {"TRUE", "", "<null>"},
      {"1/2", "", "<null>"},            {"2024-03-05 14:30", "", "<null>"},
      {"Zoë", "", "<null>"},            {"", "", "<null>"},
      {"NA", "NA", "<null>"},           {"a", "N/A", "<null>"},
      {"n/a", "n/a", "<null>"},         {"-", "-", "<null>"},
      {"--", "--", "<null>"},           {"b", "null", "<null>"},
  };
  std::string csv = "id;shown;amount\n", wiki = "|id|shown|amount\n",
              html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n"
                     "<tr><td>id</td><td>shown</td><td>amount</td></tr>\n";
  std::vector<std::string> expected;
  int id = 0;
  auto add = [&](const std::string& number, const std::string& text, const std::string& amount) {
    csv += number + ";" + text + ";" + amount + "\n";
    wiki += "|" + number + "|" + text + "|" + amount + "\n";
    html += "<tr><td>" + number + "</td><td>" + text + "</td><td>" + amount + "</td></tr>\n";
  };
  for (const TCase& c : cases) {
    add(std::to_string(++id), c.Text, c.Amount);
    expected.push_back(std::to_string(id) + "|" + c.Text + "|" + c.Loaded);
  }
  // The row refused for its amount.
  add("99", "+5.10", "12 apples");
  WriteFileText(FDir.File("texts.csv"), csv);
  WriteFileText(FDir.File("texts.wikitable_pipes"), wiki);
  WriteFileText(FDir.File("texts.html"), html + "</table></body></html>\n");
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, shown " + t.VarChar + ", amount " + t.Float + ")");
  const std::string fields = "\r\nHeader=1\r\nUpdateKey=id\r\nDestFields=id***|shown***|amount***\r\n";
  struct TRun {
    const char* File;
    const char* Sheet;
    const char* Locale;
    const char* LoadType;
  };
  const TRun runs[] = {{"texts.csv", "texts", "C", "Append"},
                       {"texts.csv", "texts", "de_DE", "Upsert"},
                       {"texts.wikitable_pipes", "Table", "C", "Append"},
                       {"texts.html", "Table #1", "de_DE", "Append"}};
  for (const TRun& run : runs) {
    SCOPED_TRACE(std::string(run.File) + " under " + run.Locale + " by " + run.LoadType);
    Exec("DELETE FROM " + FTable);
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = RunFieldsUnder(FieldsSession("SourceFile=" + FDir.File(run.File) + "\r\nSheet=" + run.Sheet +
                                                "\r\nLoadType=" + run.LoadType + fields),
                                  run.Locale);
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    EXPECT_EQ(Values("SELECT id, shown, amount FROM " + FTable + " ORDER BY id"), expected);
    EXPECT_NE(Log().find("'12 apples' is not a valid number"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Column \"amount\": 6 cells held a text for no number (NA, N/A, -, --, null) and were read "
                         "as NULL.\r\n"),
              std::string::npos)
        << Log();
    const std::vector<std::string> rejected = RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_NE(ReadFileText(rejected[0]).find("\r\n\"99\",\"+5.10\",\"12 apples\"\r\n"), std::string::npos)
        << ReadFileText(rejected[0]);
  }

  // The refused row corrected in its file loads again under the other
  // settings, its text as the file writes it.
  const std::string bad = ReadFileText(RejectedFiles().at(0));
  WriteFileText(FDir.File("corrected.csv"), ReplaceAll(bad, "12 apples", "12"));
  TRunResult r = RunFieldsUnder(
      FieldsSession("SourceFile=" + FDir.File("corrected.csv") + "\r\nSheet=corrected\r\nLoadType=Append" + fields),
      "de_DE");
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Values("SELECT id, shown, amount FROM " + FTable + " WHERE id = 99"),
            std::vector<std::string>{"99|+5.10|12"});
}

TEST_P(TargetFieldsTest, ADateGoesIntoTheRejectedRowsFileYearFirstWhateverRefusedItAndWhateverItsFieldsFormat) {
  // Row 2 is refused by the table's key (a row of its id is there, in a
  // batch) or by the table's check (row by row). Its dates go into the
  // rejected-rows file year first, each date-time with its time: date cells
  // whatever date format their fields have, the texts of a German CSV, and
  // texts of the fields' formats. The file loads again without a date
  // format under the C settings.
  const TDacTarget& t = GetParam();
  const std::string reload = FTable + "_r";
  auto create = [&](const std::string& table, const std::string& check) {
    FDb->DropTable(table);
    Exec("CREATE TABLE " + table + " (id integer PRIMARY KEY" + check + ", dmy " + t.Date + ", mdy " + t.Date +
         ", dmyt " + t.DateTime + ", mdyt " + t.DateTime + ")");
  };
  WriteFileText(FDir.File("german.csv"), "id;dmy;mdy;dmyt;mdyt\n"
                                         "1;05.03.2024;05.03.2024;05.03.2024 10:11:12;05.03.2024 10:11:12\n"
                                         "2;02.01.2023;02.01.2023;02.01.2023 23:59:58;02.01.2023 23:59:58\n");
  WriteFileText(FDir.File("formats.csv"), "id;dmy;mdy;dmyt;mdyt\n"
                                          "1;05-03-2024;03/05/2024;05/03/2024 10:11:12;05.03.2024 10:11:12\n"
                                          "2;02-01-2023;01/02/2023;02/01/2023 23:59:58;02.01.2023 23:59:58\n");
  const std::string formats =
      "DestFields=id***|dmy**dd-mm-yyyy*|mdy**mm/dd/yyyy*|dmyt**dd/mm/yyyy hh24:mi:ss*|mdyt**dd.mm.yyyy hh24:mi:ss*\r\n";
  struct TRun {
    std::string Source;
    std::string Sheet;
    std::string Fields;
    const char* Locale;
  };
  const TRun runs[] = {
      {Data("datecells.xlsx"), "Data", formats, "C"},
      {Data("datecells.xlsx"), "Data", "DestFields=id***|dmy***|mdy***|dmyt***|mdyt***\r\n", "de_DE"},
      {Data("datecells.ods"), "Data", formats, "de_DE"},
      {FDir.File("german.csv"), "german", "DestFields=id***|dmy***|mdy***|dmyt***|mdyt***\r\n", "de_DE"},
      {FDir.File("formats.csv"), "formats", formats, "C"},
  };
  const std::string line = "\r\n\"2\",\"2023-01-02\",\"2023-01-02\",\"2023-01-02 23:59:58\",\"2023-01-02 23:59:58\"\r\n";
  for (const TRun& run : runs) {
    for (const char* loadType : {"Append", "Upsert"}) {
      SCOPED_TRACE(run.Source + " " + run.Fields + " under " + run.Locale + " by " + loadType);
      const bool batch = std::string(loadType) == "Append";
      create(FTable, batch ? "" : " CHECK (id <> 2)");
      if (batch) Exec("INSERT INTO " + FTable + " (id) VALUES (2)");
      for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
      TRunResult r = RunFieldsUnder(FieldsSession("SourceFile=" + run.Source + "\r\nSheet=" + run.Sheet +
                                                  "\r\nHeader=1\r\nLoadType=" + loadType + "\r\nUpdateKey=id\r\n" +
                                                  run.Fields),
                                    run.Locale);
      EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
      EXPECT_EQ(Values("SELECT id, dmy, dmyt FROM " + FTable + " WHERE id = 1"),
                std::vector<std::string>{"1|2024-03-05 00:00:00|2024-03-05 10:11:12"});
      const std::vector<std::string> rejected = RejectedFiles();
      ASSERT_EQ(rejected.size(), 1u);
      const std::string text = ReadFileText(rejected[0]);
      EXPECT_NE(text.find(line), std::string::npos) << text;

      // Loaded again as it is, without a date format, under the C settings.
      create(reload, "");
      const std::string copy = FDir.File("rejected.csv");
      std::filesystem::copy_file(rejected[0], copy, std::filesystem::copy_options::overwrite_existing);
      std::string session = FDir.File("reload.xlf");
      WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                                 reload + "\r\nSourceFile=" + copy + "\r\nSheet=rejected\r\nHeader=1\r\nLoadType=Append\r\n" +
                                 (Odbc() ? OdbcTarget() : Target()));
      r = RunFieldsUnder(session, "C");
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(Values("SELECT id, dmy, mdy, dmyt, mdyt FROM " + reload),
                std::vector<std::string>{"2|2023-01-02 00:00:00|2023-01-02 00:00:00|2023-01-02 23:59:58|2023-01-02 23:59:58"});
    }
  }
  FDb->DropTable(reload);
}

TEST_P(TargetFieldsTest, AFieldsDateFormatIsReadAsItsCodesMeanElseRefusedBeforeAnyRowNamingASpellingThatReadsIt) {
  // Texts without leading zeros (5.3.2024, 3/5/2024) and times with their
  // minutes, replacing a table of one row. A format of the codes loads each
  // text as the codes mean, in any letter case (dd and mm read a day and a
  // month without their zero); one the target would read otherwise (mm
  // for the minutes, a spreadsheet's d and m, hh without AM, a time
  // without a date for a field of dates) fails the run before any row is
  // read, naming the format and the spelling that reads its dates, into
  // the table and into an SQL script alike: the table keeps its row.
  const TDacTarget& t = GetParam();
  WriteFileText(FDir.File("dates.csv"), "id;ts;d\n1;2024-11-20 09:05:30;5.3.2024\n2;2024-03-05 10:03:00;17.11.2024\n");
  WriteFileText(FDir.File("us.csv"), "id;ts;d\n1;03/05/2024 01:05 PM;3/5/2024\n2;11/20/2024 09:05 AM;11/17/2024\n");
  const std::string refused = "The session key \"DestFields\" gives the field ";
  const std::string otherwise = ", so its dates would be read otherwise. Write it ";
  const std::vector<std::string> dates = {"1|2024-11-20 09:05:30|2024-03-05 00:00:00",
                                          "2|2024-03-05 10:03:00|2024-11-17 00:00:00"},
                                 us = {"1|2024-03-05 13:05:00|2024-03-05 00:00:00",
                                       "2|2024-11-20 09:05:00|2024-11-17 00:00:00"};
  struct TCase {
    const char* File;
    const char* Ts;
    const char* D;
    std::vector<std::string> Loaded;  // empty: refused
    std::string Refusal;
  };
  const TCase cases[] = {
      {"dates", "yyyy-mm-dd hh24:mi:ss", "dd.mm.yyyy", dates, ""},
      {"dates", "YYYY-MM-DD HH24:MI:SS", "DD.MM.YYYY", dates, ""},
      {"dates", "yyyy-mm-dd hh:mm:ss", "dd.mm.yyyy", {},
       refused + "\"ts\" the date format \"yyyy-mm-dd hh:mm:ss\": the month is given twice (\"mm\" and \"mm\")" +
           otherwise + "\"yyyy-mm-dd hh24:mi:ss\", which reads them."},
      {"dates", "yyyy-mm-dd hh24:mi:ss", "d.m.yyyy", {},
       refused + "\"d\" the date format \"d.m.yyyy\": \"d\" is no code of a date format" + otherwise +
           "\"dd.mm.yyyy\", which reads them."},
      {"dates", "hh24:mi:ss", "dd.mm.yyyy", {},
       refused + "\"ts\" the date format \"hh24:mi:ss\": it reads a time without a date, which a field of dates "
                 "does not take (a time field does). Give it the day, month and year of the field's texts, such as "
                 "\"yyyy-mm-dd hh24:mi:ss\"."},
      {"us", "mm/dd/yyyy hh:mi AM", "mm/dd/yyyy", us, ""},
      {"us", "mm/dd/yyyy hh:mi AM", "m/d/yyyy", {},
       refused + "\"d\" the date format \"m/d/yyyy\": \"m\" is no code of a date format" + otherwise +
           "\"mm/dd/yyyy\", which reads them."},
      {"us", "mm/dd/yyyy hh:mi", "mm/dd/yyyy", {},
       refused + "\"ts\" the date format \"mm/dd/yyyy hh:mi\": \"hh\" is the hour of a 12-hour clock, which needs "
                 "\"AM\" after it" + otherwise + "\"mm/dd/yyyy hh24:mi\", which reads them."},
  };
  const std::string script = FDir.File("dates.sql");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + ": " + c.Ts + ", " + c.D);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, ts " + t.DateTime + ", d " + t.Date + ")");
    Exec("INSERT INTO " + FTable + " (id) VALUES (9)");
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    const std::string keys = "SourceFile=" + FDir.File(std::string(c.File) + ".csv") + "\r\nSheet=" + c.File +
                             "\r\nHeader=1\r\nLoadType=Replace\r\nDestFields=id***|ts**" + c.Ts + "*|d**" + c.D +
                             "*\r\n";
    TRunResult r = RunFields(FieldsSession(keys));
    const std::vector<std::string> rows = Values("SELECT id, ts, d FROM " + FTable + " ORDER BY id");
    if (c.Refusal.empty()) {
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(rows, c.Loaded) << Log();
    } else {
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
      EXPECT_EQ(rows, std::vector<std::string>{"9|<null>|<null>"});
      EXPECT_NE(r.Err.find("tallowin: " + c.Refusal + "\n"), std::string::npos) << r.Err;
      EXPECT_NE(Log().find(c.Refusal), std::string::npos) << Log();
      EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
    }
    // The same session writing an SQL script instead.
    std::filesystem::remove(script);
    r = RunFields(FieldsSession(keys + "SaveTo=SQL File\r\nSaveToSqlFile=" + script + "\r\n"));
    EXPECT_EQ(r.ExitStatus, c.Refusal.empty() ? 0 : 1) << r.Err << Log();
    if (!c.Refusal.empty()) {
      EXPECT_NE(r.Err.find(c.Refusal), std::string::npos) << r.Err;
      EXPECT_FALSE(std::filesystem::exists(script) && !ReadFileText(script).empty()) << ReadFileText(script);
    }
  }
}

TEST_P(TargetFieldsTest, ANullIfTextNullsANumberOrDateCellThatShowsIt) {
  // Zeros shown "0.00" and as an accounting "-", a placeholder date shown
  // 31.12.9999, beside cells of other values, from openpyxl's xlsx and
  // LibreOffice's xls and ods: each field's NULLIF text is compared with
  // what its cell shows (under German settings "0,00"). The texts for no
  // number of the qty column load NULL, counted once in the log.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, zero " + t.Float + ", acct " + t.Float +
       ", qty integer, day " + t.Date + ")");
  const TRows shown = ReadCsv(Data("nullcells.shown.csv"));
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(Trim(shown[1][2]), "-");
  struct TRun {
    const char* File;
    const char* Locale;
    const char* Zero;
  };
  const TRun runs[] = {{"nullcells.xlsx", "C", "0.00"},
                       {"nullcells.xls", "C", "0.00"},
                       {"nullcells.ods", "C", "0.00"},
                       {"nullcells.xlsx", "de_DE", "0,00"}};
  for (const TRun& run : runs) {
    SCOPED_TRACE(std::string(run.File) + " under " + run.Locale);
    Exec("DELETE FROM " + FTable);
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = RunFieldsUnder(FieldsSession("SourceFile=" + Data(run.File) +
                                                "\r\nSheet=Data\r\nHeader=1\r\nLoadType=Append\r\nDestFields=id***|zero***" +
                                                run.Zero + "|acct***-|qty***|day***31.12.9999\r\n"),
                                  run.Locale);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Values("SELECT id, zero, acct, qty, day FROM " + FTable + " ORDER BY id"),
              (std::vector<std::string>{"1|<null>|<null>|<null>|<null>", "2|1.5|12.5|3|2024-03-05 00:00:00",
                                        "3|<null>|<null>|<null>|<null>", "4|2.25|-4|<null>|2023-01-02 00:00:00"}));
    EXPECT_NE(Log().find("Column \"qty\": 3 cells held a text for no number (NA, N/A, -, --, null) and were read as "
                         "NULL.\r\n"),
              std::string::npos)
        << Log();
  }
}

TEST_P(TargetFieldsTest, ANullWordInAnyLetterCaseLoadsNullIntoNumberDateAndBooleanFields) {
  // Database exports write NULL as "NULL" or "Null": into numeric, date,
  // date-time and boolean fields it loads NULL in any letter case, by every
  // load type and into an SQL script. A text field takes only "null" so: a
  // name "Null" stays a name.
  const TDacTarget& t = GetParam();
  WriteFileText(FDir.File("nulls.csv"), "id;amount;qty;day;stamp;flag;name\n"
                                        "1;NULL;NULL;NULL;NULL;NULL;NULL\n"
                                        "2;Null;Null;Null;Null;Null;Null\n"
                                        "3;(NULL);(Null);(NULL);nULL;(null);null\n"
                                        "4;1.5;2;2024-03-05;2024-03-05 10:00:00;true;x\n");
  const std::string keys = "SourceFile=" + FDir.File("nulls.csv") + "\r\nSheet=nulls\r\nHeader=1\r\nUpdateKey=id\r\n";
  for (const char* loadType : {"Append", "Replace", "Update", "Upsert"}) {
    SCOPED_TRACE(loadType);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, amount " + t.Float + ", qty integer, day " + t.Date +
         ", stamp " + t.DateTime + ", flag " + t.Bool + ", name " + t.VarChar + ")");
    // Update finds each row; Upsert finds two of them.
    const int before = std::string(loadType) == "Update" ? 4 : std::string(loadType) == "Upsert" ? 2 : 0;
    for (int id = 1; id <= before; ++id)
      Exec("INSERT INTO " + FTable + " (id, amount, qty, name) VALUES (" + std::to_string(id) + ", 9, 9, 'old')");
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = RunFields(FieldsSession(keys + "LoadType=" + loadType + "\r\n"));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id FROM " + FTable + " WHERE amount IS NULL AND qty IS NULL AND day IS NULL AND stamp "
                    "IS NULL AND flag IS NULL ORDER BY id"),
              (TRows{{"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(Query("SELECT name FROM " + FTable + " ORDER BY id"), (TRows{{"NULL"}, {"Null"}, {"<null>"}, {"x"}}));
    EXPECT_EQ(Values("SELECT amount, qty, day, stamp FROM " + FTable + " WHERE id = 4"),
              (std::vector<std::string>{"1.5|2|2024-03-05 00:00:00|2024-03-05 10:00:00"}));
  }
  // The script writes NULL for them; only the names are quoted texts.
  const std::string script = ScriptOf(keys + "LoadType=Append\r\n");
  EXPECT_EQ(script.find("'(NULL)'"), std::string::npos) << script;
  EXPECT_EQ(script.find("'(null)'"), std::string::npos) << script;
  EXPECT_EQ(script.find("'nULL'"), std::string::npos) << script;
  for (const char* name : {"'NULL'", "'Null'"}) {
    const size_t at = script.find(name);
    EXPECT_NE(at, std::string::npos) << script;
    EXPECT_EQ(script.find(name, at + 1), std::string::npos) << name << " only as a name\n" << script;
  }
}

TEST_P(TargetFieldsTest, SelectedColumnNamesAloneLoadTheColumnsTheyNameAndAMisspeltOneIsRefused) {
  // id;name;phone;email, a selection of id, name and email: phone is not
  // loaded and note keeps its default or value, with and without a map, in
  // another order, from CSV and xlsx, by every load type and into an SQL
  // script; a misspelt name fails before any row, naming it.
  const std::string v = GetParam().VarChar;
  const std::string csv = FDir.File("Data.csv");
  WriteFileText(csv, "id;name;phone;email\n1;Ann;+47 555 0101;ann@example.org\n2;Bo;+47 555 0202;bo@example.org\n");
  const std::string xlsx = Data("contacts.xlsx");
  const TRows shown = ShownRows(Data("contacts.shown.csv"));
  ASSERT_EQ(shown.size(), 2u);
  const std::vector<std::string> nine{"9", "nine", "nine@example.org", "kept"};
  // Ann and Bo as the load gives them: a new row takes note's default.
  auto loaded = [&](size_t i, const char* note) { return std::vector<std::string>{shown[i][0], shown[i][1], shown[i][3], note}; };
  struct TCase {
    const char* what;
    std::string file;
    const char* loadType;
    const char* keys;
    int status;
    TRows after;
  };
  const char* names = "SelectedColumnNames=id|name|email\r\n";
  const TCase cases[] = {
      {"names alone", csv, "Append", names, 0, {loaded(0, "none"), loaded(1, "none"), nine}},
      {"names alone, Replace", csv, "Replace", names, 0, {loaded(0, "none"), loaded(1, "none")}},
      {"names alone, Update", csv, "Update", names, 0, {loaded(0, "kept"), nine}},
      {"names alone, Upsert", csv, "Upsert", names, 0, {loaded(0, "kept"), loaded(1, "none"), nine}},
      {"names alone, xlsx", xlsx, "Append", names, 0, {loaded(0, "none"), loaded(1, "none"), nine}},
      {"names in another order", csv, "Append", "SelectedColumnNames=email|id|name\r\n", 0,
       {loaded(0, "none"), loaded(1, "none"), nine}},
      {"names and a map", csv, "Append", "SelectedColumnNames=id|name|email\r\nDestFields=id***|name***|email***\r\n",
       0, {loaded(0, "none"), loaded(1, "none"), nine}},
      {"a misspelt name", csv, "Append", "SelectedColumnNames=id|name|emial\r\n", 1, {nine}},
      {"a misspelt name and a map", csv, "Append",
       "SelectedColumnNames=id|name|emial\r\nDestFields=id***|name***|email***\r\n", 1, {nine}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + v + ", email " + v + ", note " + v +
         " DEFAULT 'none')");
    const bool updates = std::string(c.loadType) == "Update" || std::string(c.loadType) == "Upsert";
    Exec("INSERT INTO " + FTable + " VALUES " + (updates ? "(1, 'old', 'old@example.org', 'kept'), " : "") +
         "(9, 'nine', 'nine@example.org', 'kept')");
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys = "SourceFile=" + c.file + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" + c.loadType +
                             "\r\nUpdateKey=id\r\n" + c.keys;
    TRunResult r = RunFields(FieldsSession(keys));
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, name, email, note FROM " + FTable + " ORDER BY id"), c.after);
    if (c.status != 0) {
      const std::string message = "The selected column \"emial\" is not in " + c.file + " sheet: Data.";
      EXPECT_NE(Log().find(message), std::string::npos) << Log();
      EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
      continue;
    }
    if (std::string(c.what) != "names alone") continue;
    // The same load into an SQL script.
    const std::string statements = ScriptOf(keys);
    EXPECT_NE(statements.find("ann@example.org"), std::string::npos) << statements;
    EXPECT_EQ(statements.find("+47"), std::string::npos) << statements;
    EXPECT_EQ(statements.find("note"), std::string::npos) << statements;
  }
}

TEST_P(TargetFieldsTest, HeaderNamesWithBlanksAroundThemNameTheirColumnsAsTheyRead) {
  // " name ; id " names the fields name and id as a user reads it (blanks,
  // tabs, no-break and ideographic spaces alike): without
  // a map each column loads into the field of its name, a selection by
  // names finds them, and a folder file or a sheet (Sheet=ALL) whose header
  // has other blanks around the same names loads by them too.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("blanks.csv"), " name ; id \nbob;1\nann;2\n");
  WriteFileText(FDir.File("tight.csv"), "name ;id \nbob;1\nann;2\n");
  const std::string folder = FolderOf("blanks", {{"a.csv", "id;name\n1;bob\n"}, {"b.csv", " name ;\tid\nann;2\n"}});
  // Two sheets, the second naming the first's columns with blanks, in another order.
  WriteFileText(FDir.File("blanks.xml"), ExcelXmlWorkbook({{"Mon", {{"id", "name"}, {"1", "bob"}}},
                                                           {"Tue", {{" name ", "id "}, {"ann", "2"}}}}));
  // The same with no-break and ideographic spaces, as exports from other
  // systems and East Asian keyboards write them.
  const std::string nb = "\xC2\xA0", ideo = "\xE3\x80\x80";
  WriteFileText(FDir.File("spaces.csv"), nb + "name" + nb + ";" + ideo + "id" + nb + "\nbob;1\nann;2\n");
  const std::string spaced =
      FolderOf("spaces", {{"a.csv", "id;name\n1;bob\n"}, {"b.csv", ideo + "name" + ideo + ";" + nb + " id\nann;2\n"}});
  WriteFileText(FDir.File("spaces.xml"), ExcelXmlWorkbook({{"Mon", {{"id", "name"}, {"1", "bob"}}},
                                                           {"Tue", {{nb + "name", ideo + "id"}, {"ann", "2"}}}}));
  struct TCase {
    const char* what;
    std::string keys;
    bool inFolder = false;
    std::string folder = "";
  };
  const TCase cases[] = {
      {"blanks around", "SourceFile=" + FDir.File("blanks.csv") + "\r\nSheet=blanks\r\n"},
      {"blanks after", "SourceFile=" + FDir.File("tight.csv") + "\r\nSheet=tight\r\n"},
      {"selected by names", "SourceFile=" + FDir.File("blanks.csv") + "\r\nSheet=blanks\r\nSelectedColumnNames=id|name\r\n"},
      {"selected by names with blanks", "SourceFile=" + FDir.File("tight.csv") +
                                            "\r\nSheet=tight\r\nSelectedColumnNames= id | name \r\n"},
      {"a folder", "Filter=*.csv\r\n", true},
      {"all sheets", "SourceFile=" + FDir.File("blanks.xml") + "\r\nSheet=ALL\r\n"},
      {"no-break and ideographic spaces", "SourceFile=" + FDir.File("spaces.csv") + "\r\nSheet=spaces\r\n"},
      {"selected by names with such spaces", "SourceFile=" + FDir.File("spaces.csv") +
                                                 "\r\nSheet=spaces\r\nSelectedColumnNames=" + ideo + "id|name" + nb +
                                                 "\r\n"},
      {"mapped by names with such spaces",
       "SourceFile=" + FDir.File("spaces.csv") + "\r\nSheet=spaces\r\nSelectedColumnNames=name|id" +
           "\r\nDestFields=" + nb + "name***|id" + ideo + "***\r\n"},
      {"a folder with such spaces", "Filter=*.csv\r\n", true, spaced},
      {"all sheets with such spaces", "SourceFile=" + FDir.File("spaces.xml") + "\r\nSheet=ALL\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + v + ")");
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys = c.keys + "Header=1\r\nLoadType=Append\r\n";
    TRunResult r =
        RunFields(c.inFolder ? FolderFieldsSession(c.folder.empty() ? folder : c.folder, keys) : FieldsSession(keys));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), (TRows{{"1", "bob"}, {"2", "ann"}}));
  }
}

TEST_P(TargetFieldsTest, AnEmptyCellLoadsNullIntoABooleanFieldAlsoWhereTheDriverHandsItOverAsText) {
  // psqlodbc hands a boolean column over as text unless told otherwise
  // (BoolsAsChar, on by default): its field still takes words for true and
  // false, and an empty cell loads NULL, by every load type, as natively.
  WriteFileText(FDir.File("flags.csv"), "id;flag\n1;true\n2;\n3;false\n4;yes\n");
  std::vector<bool> boolsAsChar{false};
  if (GetParam().Name == "OdbcPostgreSQL") boolsAsChar.push_back(true);
  for (bool asChar : boolsAsChar) {
    for (const char* loadType : {"Append", "Replace", "Upsert"}) {
      SCOPED_TRACE(std::string(loadType) + (asChar ? " BoolsAsChar" : ""));
      FDb->DropTable(FTable);
      Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, flag boolean)");
      std::filesystem::remove(FDir.File("run.log"));
      const std::string session = FieldsSession("SourceFile=" + FDir.File("flags.csv") +
                                                "\r\nSheet=flags\r\nHeader=1\r\nUpdateKey=id\r\nLoadType=" + loadType +
                                                "\r\n");
      if (asChar) WriteFileText(session, ReplaceAll(ReadFileText(session), ";BoolsAsChar=0", ""));
      TRunResult r = RunFields(session);
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(Query("SELECT id FROM " + FTable + " WHERE flag IS NULL"), (TRows{{"2"}}));
      EXPECT_EQ(Query("SELECT id FROM " + FTable + " WHERE flag ORDER BY id"), (TRows{{"1"}, {"4"}}));
    }
  }
}

TEST_P(TargetFieldsTest, ADestTableInAnotherLetterCaseFindsTheTableAndOneOfTwoSuchTablesIsRefusedNamingBoth) {
  // DestTable in capitals names the table the database writes in small
  // letters, by every load type, as a field of the column map is matched.
  // Where the database has the name in two letter cases, neither of them
  // the one written, the session is refused naming both.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("lc.csv"), "id;name\n1;Zoë\n2;Bo\n");
  const std::string upper = UpperCase(FTable);
  // The session of the load type into the table named in capitals.
  auto session = [&](const char* loadType) {
    const std::string file = FieldsSession("SourceFile=" + FDir.File("lc.csv") +
                                           "\r\nSheet=lc\r\nHeader=1\r\nUpdateKey=id\r\nLoadType=" + loadType + "\r\n");
    WriteFileText(file, ReplaceAll(ReadFileText(file), "DestTable=" + FTable + "\r\n", "DestTable=" + upper + "\r\n"));
    return file;
  };
  for (const char* loadType : {"Append", "Replace", "Upsert"}) {
    SCOPED_TRACE(loadType);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + v + ")");
    TRunResult r = RunFields(session(loadType));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), (TRows{{"1", "Zoë"}, {"2", "Bo"}}));
  }
  // SQLite's names are one in every letter case; through ODBC the server
  // folds the unquoted name to the small letters' table.
  if (GetParam().Name.find("SQLite") != std::string::npos || Odbc()) return;
  const std::string q = GetParam().Name == "MySQL" ? "`" : "\"";
  const std::string other = "T" + FTable.substr(1);
  FDb->DropTable(q + other + q);
  Exec("CREATE TABLE " + q + other + q + " (id integer, name " + v + ")");
  TRunResult r = RunFields(session("Append"));
  FDb->DropTable(q + other + q);
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
  EXPECT_NE(r.Err.find("The session key \"DestTable\" (\"" + upper + "\") names no table in that letter case; the "
                       "database has the tables "),
            std::string::npos)
      << r.Err;
  for (const std::string& name : {other, FTable})
    EXPECT_NE(r.Err.find(" " + name), std::string::npos) << name << "\n" << r.Err;
}

TEST_P(TargetFieldsTest, ASchemaNamedInAnotherLetterCaseFindsItsSchemaAndOneOfTwoSuchIsRefusedNamingBoth) {
  // The schema part of DestTable, and DestSchema, in capitals name the
  // schema (a MariaDB database) the database writes in small letters, as
  // the table's name is matched; where the database has the name in two
  // other letter cases, the session is refused naming both.
  const std::string target = GetParam().Name;
  if (target.find("SQLite") != std::string::npos) GTEST_SKIP() << "SQLite's schema names are one in every case";
  const bool mysql = target == "MySQL";
  const std::string q = mysql ? "`" : "\"";
  const std::string base = FTable + "_s";  // as the database writes it
  const std::string capital = UpperCase(base.substr(0, 1)) + base.substr(1), upper = UpperCase(base);
  const auto drop = [&] {
    for (const std::string& schema : {base, capital, upper})
      Exec(std::string(mysql ? "DROP DATABASE IF EXISTS " : "DROP SCHEMA IF EXISTS ") + q + schema + q +
           (mysql ? "" : " CASCADE"));
  };
  const auto make = [&](const std::string& schema) {
    Exec(std::string(mysql ? "CREATE DATABASE " : "CREATE SCHEMA ") + q + schema + q);
    Exec("CREATE TABLE " + q + schema + q + "." + FTable + " (id integer, name " + GetParam().VarChar + ")");
  };
  drop();
  make(base);
  WriteFileText(FDir.File("sc.csv"), "id;name\n1;a\n");
  const auto session = [&](const std::string& keys) {
    return FieldsSession("SourceFile=" + FDir.File("sc.csv") + "\r\nSheet=sc\r\nHeader=1\r\nLoadType=Append\r\n" +
                         "DestFields=id***|name***\r\n" + keys);
  };
  const auto withTable = [&](const std::string& file, const std::string& table) {
    WriteFileText(file, ReplaceAll(ReadFileText(file), "DestTable=" + FTable + "\r\n", "DestTable=" + table + "\r\n"));
    return file;
  };
  // Each case's DestSchema and DestTable.
  const std::pair<std::string, std::string> cases[] = {
      {"", upper + "." + FTable}, {upper, FTable}, {capital, UpperCase(FTable)}};
  int rows = 0;
  for (const auto& [schema, table] : cases) {
    SCOPED_TRACE(schema + " " + table);
    TRunResult r = RunFields(withTable(session("DestSchema=" + schema + "\r\n"), table));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT count(*) FROM " + q + base + q + "." + FTable), (TRows{{std::to_string(++rows)}}));
  }
  drop();
  make(capital);
  make(upper);
  TRunResult r = RunFields(session("DestSchema=" + base + "\r\n"));
  drop();
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
  EXPECT_NE(r.Err.find("The session key \"DestSchema\" names the schema \"" + base +
                       "\", which the database has in no such letter case; it has the schemas "),
            std::string::npos)
      << r.Err;
  for (const std::string& name : {capital, upper}) EXPECT_NE(r.Err.find(" " + name), std::string::npos) << r.Err;
}

TEST_P(TargetFieldsTest, WithoutAMapAHeaderOfTheTablesFieldNamesLoadsEachColumnIntoTheFieldOfItsName) {
  // Table (id, code, name, email, qty, created): a header whose every name
  // is a field's (in any letter case and order) loads each column into the
  // field of its name, by every load type and into an SQL script; a header
  // with a name of none goes in order, unless a column names another field
  // than the one at its place: that fails naming both, before any row.
  const std::string v = GetParam().VarChar;
  struct TCase {
    const char* what;
    const char* csv;
    const char* loadType;
    int status;
    TRows after;
    std::string message;
  };
  const std::vector<std::string> old{"3", "keep", "old", "old@example.org", "9", "then"};
  const TCase cases[] = {
      {"the fields after the first", "code;name;qty\nA;alpha;1\n", "Append", 0,
       {{"<null>", "A", "alpha", "<null>", "1", "new"}, old},
       "%s has 3 columns and table %t has 6 fields: the fields id, email, created get no column and are left out of "
       "the load"},
      {"another order and letter case", "QTY;Code;id\n2;B;7\n", "Append", 0,
       {{"7", "B", "<null>", "<null>", "2", "new"}, old}, ""},
      {"two texts the other way round", "id;email;name\n4;d@example.org;delta\n", "Append", 0,
       {{"4", "<null>", "delta", "d@example.org", "<null>", "new"}, old}, ""},
      {"Replace", "id;email;name\n3;c@example.org;gamma\n4;d@example.org;delta\n", "Replace", 0,
       {{"3", "<null>", "gamma", "c@example.org", "<null>", "new"}, {"4", "<null>", "delta", "d@example.org", "<null>", "new"}},
       ""},
      {"Update", "id;email;name\n3;c@example.org;gamma\n", "Update", 0,
       {{"3", "keep", "gamma", "c@example.org", "9", "then"}}, ""},
      {"Upsert", "id;email;name\n3;c@example.org;gamma\n4;d@example.org;delta\n", "Upsert", 0,
       {{"4", "<null>", "delta", "d@example.org", "<null>", "new"}, {"3", "keep", "gamma", "c@example.org", "9", "then"}},
       ""},
      {"a name of no field", "id;code;label\n5;E;epsilon\n", "Append", 0,
       {{"5", "E", "epsilon", "<null>", "<null>", "new"}, old}, ""},
      {"a name of another field than its place's", "id;label;code\n6;x;F\n", "Append", 1, {old},
       "The column \"code\" of %s would go to the field \"name\" by its place, but table %t has a field \"code\": "
       "without DestFields the columns go to the fields of their names only when every column names one of its own "
       "(\"label\" names none), else to the fields in order."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer UNIQUE, code " + v + ", name " + v + ", email " + v +
         ", qty integer, created " + v + " DEFAULT 'new')");
    Exec("INSERT INTO " + FTable + " VALUES (3, 'keep', 'old', 'old@example.org', 9, 'then')");
    const std::string csv = FDir.File("Data.csv");
    WriteFileText(csv, c.csv);
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys =
        "SourceFile=" + csv + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" + c.loadType + "\r\nUpdateKey=id\r\n";
    TRunResult r = RunFields(FieldsSession(keys));
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, code, name, email, qty, created FROM " + FTable + " ORDER BY created, id"), c.after);
    if (!c.message.empty()) {
      const std::string message = ReplaceAll(ReplaceAll(c.message, "%s", csv), "%t", FTable);
      EXPECT_NE(Log().find(message), std::string::npos) << message << "\n" << Log();
      if (c.status != 0) {
        EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
      }
    }
    if (std::string(c.what) != "two texts the other way round") continue;
    // The same load into an SQL script: the texts go to the fields of their names there too.
    const std::string statements = ScriptOf(keys);
    EXPECT_NE(statements.find("email"), std::string::npos) << statements;
    EXPECT_LT(statements.find("email"), statements.find("name")) << statements;
    EXPECT_LT(statements.find("d@example.org"), statements.find("delta")) << statements;
    EXPECT_EQ(statements.find("code"), std::string::npos) << statements;
  }
}

TEST_P(TargetFieldsTest, AFolderFileOfAColumnMoreThanTheFirstFailsAloneAndAnUndoneReplaceNamesOnlyIt) {
  // a (id, name, qty) and b (the same in another order) load; c has a note
  // more: it fails alone, naming the column, with and without a map, from
  // CSV and xlsx. A Replace is undone: a and b are named as undone with it,
  // not as failed (where the table was emptied first, they stay loaded).
  const std::string v = GetParam().VarChar;
  const std::string csv = FolderOf("csv", {{"a.csv", "id;name;qty\n1;north;10\n2;south;20\n"},
                                           {"b.csv", "qty;id;name\n30;3;east\n"},
                                           {"c.csv", "id;name;qty;note\n4;west;40;new\n"}});
  const std::string xlsx = FolderOf("xlsx", {{"a.xlsx", "@columns.xlsx"}, {"c.xlsx", "@morecolumns.xlsx"}});
  const TRows csvRows{{"1", "north", "10", "none"}, {"2", "south", "20", "none"}, {"3", "east", "30", "none"}};
  TRows xlsxRows;
  for (const auto& row : ShownRows(Data("columns.shown.csv"))) xlsxRows.push_back({row[0], row[1], row[2], "none"});
  struct TCase {
    std::string folder;
    const char* ext;
    const char* loadType;
    const char* fields;
  };
  const char* map = "DestFields=id***|name***|qty***\r\n";
  const TCase cases[] = {
      {csv, "csv", "Append", ""},     {csv, "csv", "Append", map},     {xlsx, "xlsx", "Append", ""},
      {csv, "csv", "Replace", ""},    {xlsx, "xlsx", "Replace", map},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.loadType + " " + c.fields);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + v + ", qty integer, note " + v + " DEFAULT 'none')");
    Exec("INSERT INTO " + FTable + " VALUES (-1, 'old', 0, 'kept')");
    std::filesystem::remove(FDir.File("run.log"));
    TRunResult r = RunFields(FolderFieldsSession(
        c.folder, std::string("Filter=*.") + c.ext + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=" + c.loadType + "\r\n" +
                      c.fields));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    const bool csvFiles = std::string(c.ext) == "csv";
    const std::string sheet = csvFiles ? "" : " sheet: Data";
    const TRows& files = csvFiles ? csvRows : xlsxRows;
    const bool replace = std::string(c.loadType) == "Replace";
    // Where a Replace empties the table first (ODBC), what the first files loaded stays.
    TRows after;
    if (!replace) after.push_back({"-1", "old", "0", "kept"});
    if (!replace || Odbc()) after.insert(after.end(), files.begin(), files.end());
    if (replace && !Odbc()) after.push_back({"-1", "old", "0", "kept"});
    EXPECT_EQ(Query("SELECT id, name, qty, note FROM " + FTable + " ORDER BY id"), after);
    const std::string refused = c.folder + "/c." + c.ext + sheet +
                                " has the column \"note\", which the first source of the load does not have: every "
                                "source of the load gives the columns of the first (id, name, qty).";
    const std::string loadedFirst = c.folder + "/a." + c.ext + sheet + (csvFiles ? ", " + c.folder + "/b.csv" : "");
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      EXPECT_NE(text.find(refused), std::string::npos) << refused << "\n" << text;
      EXPECT_NE(text.find("Failed: " + c.folder + "/c." + c.ext + sheet + ", rows committed before the failure: 0"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find("Failed: " + c.folder + "/a."), std::string::npos) << text;
      if (replace && !Odbc()) {
        EXPECT_NE(text.find(" keeps its previous rows: the Replace was undone.\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Loaded before the failure and undone with the Replace: " + loadedFirst + "\r\n"),
                  std::string::npos)
            << text;
      } else {
        EXPECT_EQ(text.find("undone with the Replace"), std::string::npos) << text;
      }
    }
  }
}

TEST_P(TargetFieldsTest, AllSheetsLoadUnderTheFirstSheetsColumnsAndASheetOfOtherColumnsFailsNamingIt) {
  // sheetcolumns: Sheet1 (id, name, qty, start, finish), Sheet2 with a
  // note more, Sheet3 of id and name, Sheet4 Sheet1's names in another
  // order and letter case (its times into text fields as they show),
  // Sheet5 empty. Sheet1 and Sheet4 load (Sheet4 by its names), Sheet2 and
  // Sheet3 fail naming their columns; the run fails after the other sheets
  // loaded, and a Replace is undone where the server can.
  const std::string v = GetParam().VarChar;
  TRows shown;
  for (const auto& row : ShownRows(Data("sheetcolumns.shown.csv")))
    shown.push_back({row[0], row[1], row[2], row[3], row[4], "none"});
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
  const char* map = "DestFields=id***|name***|qty***|start***|finish***\r\n";
  struct TCase {
    const char* ext;
    const char* loadType;
    const char* fields;
  };
  const TCase cases[] = {{"xlsx", "Append", ""}, {"xls", "Append", ""},     {"ods", "Append", ""},
                         {"xlsx", "Append", map}, {"xlsx", "Replace", ""}, {"ods", "Replace", map}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.loadType + " " + c.fields);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + v + ", qty integer, start " + v + ", finish " + v +
         ", note " + v + " DEFAULT 'none')");
    Exec("INSERT INTO " + FTable + " VALUES (-1, 'old', 0, '-', '-', 'kept')");
    std::filesystem::remove(FDir.File("run.log"));
    const std::string file = Data(std::string("sheetcolumns.") + c.ext);
    TRunResult r = RunFields(FieldsSession("SourceFile=" + file + "\r\nSheet=ALL\r\nHeader=1\r\nLoadType=" +
                                           c.loadType + "\r\n" + c.fields));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    const bool replace = std::string(c.loadType) == "Replace";
    TRows after;
    if (!replace || !Odbc()) after.push_back({"-1", "old", "0", "-", "-", "kept"});
    if (!replace || Odbc()) after.insert(after.end(), shown.begin(), shown.end());
    EXPECT_EQ(Query("SELECT id, name, qty, start, finish, note FROM " + FTable + " ORDER BY id"), after);
    const std::string tail = ". With Sheet=ALL every sheet gives the first sheet's columns.";
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      EXPECT_NE(text.find("Sheet \"Sheet2\" of " + file + " was not loaded: its columns (id, name, qty, start, "
                          "finish, note) are not those of the first sheet, \"Sheet1\" (id, name, qty, start, finish)" +
                          tail),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("Sheet \"Sheet3\" of " + file + " was not loaded: its columns (id, name) are not those of "
                          "the first sheet, \"Sheet1\" (id, name, qty, start, finish)" + tail),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find("Sheet4"), std::string::npos) << text;
      EXPECT_EQ(text.find("Sheet5"), std::string::npos) << text;
      EXPECT_NE(text.find("Failed: " + file + " sheet: ALL, rows committed before the failure: " +
                          (replace && !Odbc() ? "0" : std::to_string(shown.size()))),
                std::string::npos)
          << text;
      if (replace && !Odbc()) {
        EXPECT_NE(text.find(" keeps its previous rows: the Replace was undone."), std::string::npos) << text;
      }
    }
  }
}

namespace {
// The rows of the two-ways file: each column's texts read two ways ("1.234",
// "1,250"), and after 1,100 rows, past the first batch, one text that shows
// the column's decimal mark; the column "open" shows none.
struct TTwoWaysFile {
  static constexpr int Rows = 1101;
  std::string Csv() const {
    std::string csv = "id;i;d;f;m;open\n";
    for (int id = 1; id < Rows; ++id) csv += std::to_string(id) + ";1.234;1,250;2.000;1.234 €;3.500\n";
    return csv + std::to_string(Rows) + ";2.000.000;0.075;2,5;12,50 €;3.500\n";
  }
  // The rows as loaded, "open" read with the decimal mark given.
  std::vector<std::string> Loaded(bool openByPoint) const {
    const std::string open = openByPoint ? "3.5" : "3500";
    std::vector<std::string> rows;
    for (int id = 1; id < Rows; ++id) rows.push_back(std::to_string(id) + "|1234|1250|2000|1234|" + open);
    rows.push_back(std::to_string(Rows) + "|2000000|0.075|2.5|12.5|" + open);
    return rows;
  }
};
}  // namespace

TEST_P(TargetFieldsTest, ATextThatReadsTwoWaysReadsAsItsColumnShowsUnderEveryLocaleWhereverTheTellingValueStands) {
  // A German column ("1.234", then "2,5" in its last row) loads 1234 and
  // 2.5 under every locale, an American one ("1,250", then "0.075") 1250
  // and 0.075: integer, decimal, double and money fields alike, though the
  // rows before the telling value were written in earlier batches. A column
  // whose values show no mark is read by the running settings, and the log
  // says how once; the session's DecimalSeparator pins it, and no log line
  // is needed.
  const TDacTarget& t = GetParam();
  const bool pg = t.Name.find("PostgreSQL") != std::string::npos, mysql = t.Name.find("MySQL") != std::string::npos;
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, i integer, d decimal(12,3), f " + t.Float + ", m " +
       (mysql ? "decimal(12,2)" : "money") + ", open " + t.Float + ")");
  const TTwoWaysFile file;
  WriteFileText(FDir.File("twoways.csv"), file.Csv());
  const std::string keys = "SourceFile=" + FDir.File("twoways.csv") + "\r\nSheet=twoways\r\nHeader=1\r\n"
                           "LoadType=Append\r\nDestFields=id***|i***|d***|f***|m***|open***\r\n";
  const std::string query = "SELECT id, i, d, f, " + std::string(pg ? "m::numeric" : "m") + ", open FROM " + FTable +
                            " ORDER BY id";
  struct TRun {
    const char* Locale;
    const char* Session;  // the session's DecimalSeparator
    bool OpenByPoint;
  };
  const TRun runs[] = {{"C", "", true},     {"en_US", "", true}, {"de_DE", "", false},
                       {"fr_FR", "", false}, {"C", ",", false},   {"fr_FR", ".", true}};
  for (const TRun& run : runs) {
    SCOPED_TRACE(std::string(run.Locale) + " with DecimalSeparator=" + run.Session);
    Exec("DELETE FROM " + FTable);
    std::filesystem::remove(FDir.File("run.log"));
    const std::string session = *run.Session ? keys + "DecimalSeparator=" + run.Session + "\r\n" : keys;
    TRunResult r = RunFieldsUnder(FieldsSession(session), run.Locale);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Values(query), file.Loaded(run.OpenByPoint));
    const std::string line = std::string("Column \"open\": ") + std::to_string(TTwoWaysFile::Rows) +
                             " values such as \"3.500\" were read with \".\" as the " +
                             (run.OpenByPoint ? "decimal" : "thousands") +
                             " separator, by the running settings; set DecimalSeparator to read them otherwise.\r\n";
    if (*run.Session)
      EXPECT_EQ(Log().find("such as"), std::string::npos) << Log();
    else
      EXPECT_NE(Log().find(line), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Column \"f\""), std::string::npos) << Log();
  }
}

TEST_P(TargetFieldsTest, TextsThatReadTwoWaysReadAsTheirColumnShowsInEverySourceOfTexts) {
  // The same column of a CSV file, an HTML table, a wiki table and text
  // cells of a workbook: "1.234", "2.000" and "3.500" read as the last
  // row's "2,5" shows, under the C and the German settings; a number cell
  // of the workbook loads the number it holds.
  if (GetParam().Name != "SQLite") GTEST_SKIP() << "the reading is the same for every target";
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, amount " + GetParam().Float + ")");
  const std::vector<std::string> rows = {"1.234", "2.000", "7", "3.500", "2,5"};
  std::string csv = "id;amount\n", wiki = "|id|amount\n",
              html = "<html><body><table>\n<tr><td>id</td><td>amount</td></tr>\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    csv += id + ";" + rows[i] + "\n";
    wiki += "|" + id + "|" + rows[i] + "\n";
    html += "<tr><td>" + id + "</td><td>" + rows[i] + "</td></tr>\n";
  }
  WriteFileText(FDir.File("amounts.csv"), csv);
  WriteFileText(FDir.File("amounts.wikitable_pipes"), wiki);
  WriteFileText(FDir.File("amounts.html"), html + "</table></body></html>\n");
  const std::pair<std::string, const char*> sources[] = {{FDir.File("amounts.csv"), "amounts"},
                                                         {FDir.File("amounts.html"), "Table #1"},
                                                         {FDir.File("amounts.wikitable_pipes"), "Table"},
                                                         {Data("numtexts.xlsx"), "Data"}};
  for (const auto& [file, sheet] : sources) {
    for (const char* locale : {"C", "de_DE"}) {
      SCOPED_TRACE(file + " under " + locale);
      Exec("DELETE FROM " + FTable);
      TRunResult r = RunFieldsUnder(FieldsSession("SourceFile=" + file + "\r\nSheet=" + sheet +
                                                  "\r\nHeader=1\r\nLoadType=Append\r\nDestFields=id***|amount***\r\n"),
                                    locale);
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(Values("SELECT id, amount FROM " + FTable + " ORDER BY id"),
                (std::vector<std::string>{"1|1234", "2|2000", "3|7", "4|3500", "5|2.5"}));
      EXPECT_EQ(Log().find("such as"), std::string::npos) << Log();
    }
  }
}

TEST_P(TargetFieldsTest, ARejectedRowHoldsTheNumbersItsFieldsReadAndLoadsAgainTheSameUnderAnyLocale) {
  // A German CSV under German settings: row 2 is refused by the table's key
  // (in its batch), row 3 for its "12 apples". The rejected-rows file holds
  // each number text as its field read it, with a point and no grouping
  // ("2.500" as 2500, "1,5" as 1.5), so that the corrected rows load the
  // same numbers under the C and American settings, where "2.500" would be
  // 2.5. A date text for no date loads NULL and is counted in the log.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, f " + t.Float + ", i integer, born " + t.Date + ")");
  WriteFileText(FDir.File("german.csv"), "id;f;i;born\n1;1.234;1.000;2024-03-05\n1;2.500;7;1900-01-01\n"
                                         "3;1,5;12 apples;\n");
  const std::string keys = "\r\nHeader=1\r\nLoadType=Append\r\nDestFields=id***|f***|i***|born***\r\n";
  TRunResult r = RunFieldsUnder(FieldsSession("SourceFile=" + FDir.File("german.csv") + "\r\nSheet=german" + keys),
                                "de_DE");
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
  EXPECT_EQ(Values("SELECT id, f, i, born FROM " + FTable + " ORDER BY id"),
            std::vector<std::string>{"1|1234|1000|2024-03-05 00:00:00"});
  EXPECT_NE(Log().find("Column \"born\": 1 cell held a text for no date, such as \"1900-01-01\", and was read as "
                       "NULL.\r\n"),
            std::string::npos)
      << Log();
  const std::vector<std::string> rejected = RejectedFiles();
  ASSERT_EQ(rejected.size(), 1u);
  const std::string bad = ReadFileText(rejected[0]);
  // The writer took the date text for no date as the null word, which loads NULL again.
  EXPECT_NE(bad.find("\r\n\"1\",\"2500\",\"7\",\"null\"\r\n"), std::string::npos) << bad;
  EXPECT_NE(bad.find("\r\n\"3\",\"1.5\",\"12 apples\",\"\"\r\n"), std::string::npos) << bad;

  // Corrected (a free key, a number of apples), the file loads again.
  WriteFileText(FDir.File("corrected.csv"),
                ReplaceAll(ReplaceAll(bad, "12 apples", "12"), "\"1\",\"2500\"", "\"2\",\"2500\""));
  for (const char* locale : {"C", "en_US"}) {
    SCOPED_TRACE(locale);
    Exec("DELETE FROM " + FTable + " WHERE id <> 1");
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    r = RunFieldsUnder(FieldsSession("SourceFile=" + FDir.File("corrected.csv") + "\r\nSheet=corrected" + keys), locale);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Values("SELECT id, f, i, born FROM " + FTable + " ORDER BY id"),
              (std::vector<std::string>{"1|1234|1000|2024-03-05 00:00:00", "2|2500|7|<null>", "3|1.5|12|<null>"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetFieldsTest, ::testing::ValuesIn(DacTargets()), DBServerTargetName);

TEST_P(TargetFieldsTest, ColumnMapNamesFindTheTablesFieldsInAnyLetterCaseAndANameTheTableLacksFailsBeforeAnyRow) {
  // The map writes the fields in other letter cases: every load type loads
  // them as the table writes them, and so does an SQL script. A name the
  // table lacks, and one field named twice in two letter cases, fail the
  // run at once, naming it, with the table as it was (a Replace too) and no
  // rejected row.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("lc.csv"), "id;name;qty\n1;Zoë;10\n2;Bo;20\n");
  const std::string script = FDir.File("lc.sql");
  const std::string table = FTable;
  struct TCase {
    const char* loadType;
    const char* fields;
    TRows after;       // empty: refused
    std::string error;
  };
  const TRows old{{"1", "old", "1"}, {"9", "nine", "9"}};
  const std::string lacks = "The session key \"DestFields\" names the field \"emial\", which table " + table +
                            " does not have (its fields: id, name, qty).";
  const TCase cases[] = {
      {"Append", "ID***|Name***|QTY***", {{"1", "old", "1"}, {"1", "Zoë", "10"}, {"2", "Bo", "20"}, {"9", "nine", "9"}}, ""},
      {"Replace", "Id***|NAME***|Qty***", {{"1", "Zoë", "10"}, {"2", "Bo", "20"}}, ""},
      {"Update", "ID***|Name***|qty***", {{"1", "Zoë", "10"}, {"9", "nine", "9"}}, ""},
      {"Upsert", "id***|nAmE***|QTY***", {{"1", "Zoë", "10"}, {"2", "Bo", "20"}, {"9", "nine", "9"}}, ""},
      {"Append", "id***|emial***|qty***", {}, lacks},
      {"Replace", "id***|emial***|qty***", {}, lacks},
      {"Update", "id***|emial***|qty***", {}, lacks},
      {"Upsert", "id***|emial***|qty***", {}, lacks},
      {"Replace", "id***|name***|Name***", {},
       "The session key \"DestFields\" names the field \"name\" twice (as \"Name\"): each field of the table takes "
       "one column. Name it once."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.loadType) + " " + c.fields);
    FDb->DropTable(FTable);
    // Without a key of its own the table takes the Append's second row 1.
    Exec("CREATE TABLE " + FTable + " (id integer" + (std::string(c.loadType) == "Append" ? "" : " PRIMARY KEY") +
         ", name " + v + ", qty integer)");
    Exec("INSERT INTO " + FTable + " VALUES (1, 'old', 1), (9, 'nine', 9)");
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys = "SourceFile=" + FDir.File("lc.csv") + "\r\nSheet=lc\r\nHeader=1\r\nLoadType=" +
                             c.loadType + "\r\nUpdateKey=id\r\nDestFields=" + c.fields + "\r\n";
    TRunResult r = RunFields(FieldsSession(keys));
    const TRows rows = Query("SELECT id, name, qty FROM " + FTable + " ORDER BY id, qty");
    if (c.error.empty()) {
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(rows, c.after);
      EXPECT_EQ(r.Err, "");
    } else {
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
      EXPECT_EQ(rows, old);
      EXPECT_NE(r.Err.find("tallowin: " + c.error + "\n"), std::string::npos) << r.Err;
      EXPECT_NE(Log().find(c.error), std::string::npos) << Log();
    }
    EXPECT_EQ(RejectedFiles(), std::vector<std::string>{});
    // The same map into an SQL script names the fields as the table does.
    std::filesystem::remove(script);
    r = RunFields(FieldsSession(keys + "SaveTo=SQL File\r\nSaveToSqlFile=" + script + "\r\n"));
    if (c.error.empty()) {
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      const std::string statements = ReadFileText(script);
      // The name as a word of its own, in whatever quotes the kind writes.
      auto names = [&](const std::string& word) {
        auto part = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
        for (size_t at = statements.find(word); at != std::string::npos; at = statements.find(word, at + 1))
          if ((at == 0 || !part(statements[at - 1])) &&
              (at + word.size() == statements.size() || !part(statements[at + word.size()])))
            return true;
        return false;
      };
      for (const char* field : {"id", "name", "qty"}) EXPECT_TRUE(names(field)) << field << "\n" << statements;
      for (const char* other : {"ID", "Id", "NAME", "Name", "nAmE", "QTY", "Qty"})
        EXPECT_FALSE(names(other)) << other << "\n" << statements;
    } else {
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
      EXPECT_NE(r.Err.find(c.error), std::string::npos) << r.Err;
    }
  }
}

TEST_P(TargetFieldsTest, FieldsThatDifferOnlyInLetterCaseAreEachLoadedAndANameOfBothIsRefused) {
  // Fields the table holds apart ("straße" and "STRASSE", "ä" and "Ä", "ı"
  // and "I") each take their own column; a map name that is two of them in
  // other letter cases names neither. MariaDB holds column names in any
  // letter case as one: such a table cannot be made there.
  if (GetParam().Name == "MySQL") GTEST_SKIP() << "MariaDB column names are one in every letter case";
  // Debian's SQLite ODBC driver does not give the column name "ı" (a letter
  // beyond Latin-1) back as it is: that pair is left out there.
  const bool latin1 = GetParam().Name == "OdbcSQLite";
  const std::string v = GetParam().VarChar;
  FDb->DropTable(FTable);
  Exec("CREATE TABLE " + FTable + " (\"straße\" " + v + ", \"STRASSE\" " + v + ", \"ä\" " + v + ", \"Ä\" " + v +
       (latin1 ? std::string() : ", \"ı\" " + v + ", \"I\" " + v) + ")");
  WriteFileText(FDir.File("uc.csv"), latin1 ? "a;b;c;d\n1;2;3;4\n" : "a;b;c;d;e;f\n1;2;3;4;5;6\n");
  const std::string keys = "SourceFile=" + FDir.File("uc.csv") + "\r\nSheet=uc\r\nHeader=1\r\nLoadType=Append\r\n";
  const std::string select = std::string("SELECT \"straße\", \"STRASSE\", \"ä\", \"Ä\"") +
                             (latin1 ? "" : ", \"ı\", \"I\"") + " FROM " + FTable + " ORDER BY 1";
  TRunResult r = RunFields(FieldsSession(keys + "DestFields=straße***|STRASSE***|ä***|Ä***" +
                                         (latin1 ? "" : "|ı***|I***") + "\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  TRows expected{{"1", "2", "3", "4", "5", "6"}};
  if (latin1) expected[0].resize(4);
  EXPECT_EQ(Query(select), expected);
  // In another order, each name still finds its own field.
  r = RunFields(FieldsSession(keys + "DestFields=" + (latin1 ? "" : "I***|ı***|") + "Ä***|ä***|STRASSE***|straße***\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  expected.push_back(latin1 ? std::vector<std::string>{"4", "3", "2", "1"}
                            : std::vector<std::string>{"6", "5", "4", "3", "2", "1"});
  EXPECT_EQ(Query(select), expected);
  r = RunFields(FieldsSession(keys + "DestFields=Strasse***|ä***\r\n"));
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
  EXPECT_NE(r.Err.find("names the field \"Strasse\", which table " + FTable +
                       " does not have in that letter case; it has \"straße\" and \"STRASSE\": name the one meant as "
                       "the table writes it."),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{"2"}}));
}

TEST_P(TargetFieldsTest, FieldsWhoseNamesHoldQuoteCharactersLoadByEveryLoadType) {
  // Each name holds some target's quote characters, or is written in them:
  // every statement names the field whole, never the name inside its quotes.
  if (GetParam().Name == "OdbcSQLite") GTEST_SKIP() << "names through ODBC to SQLite stay unquoted";
  const bool mysql = GetParam().Name == "MySQL";
  const auto quoted = [&](const std::string& name) {
    return mysql ? "`" + ReplaceAll(name, "`", "``") + "`" : "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
  };
  const std::vector<std::string> names = {"\"x\"", "[a]", "b`c", "d\"e", "f]g", "`h`"};
  const std::string v = GetParam().VarChar;
  FDb->DropTable(FTable);
  std::string columns = "id integer not null primary key", select = "SELECT id";
  std::string fields = "DestFields=id***";
  for (const std::string& name : names) {
    columns += ", " + quoted(name) + " " + v;
    select += ", " + quoted(name);
    fields += "|" + name + "***";
  }
  Exec("CREATE TABLE " + FTable + " (" + columns + ")");
  select += " FROM " + FTable + " ORDER BY id";
  const auto load = [&](const std::string& loadType, const std::string& rows) {
    WriteFileText(FDir.File("q.csv"), "id;p;q;r;s;t;u\n" + rows);
    TRunResult r = RunFields(FieldsSession("SourceFile=" + FDir.File("q.csv") + "\r\nSheet=q\r\nHeader=1\r\nLoadType=" +
                                           loadType + "\r\nUpdateKey=id\r\n" + fields + "\r\n"));
    EXPECT_EQ(r.ExitStatus, 0) << loadType << ": " << r.Err << Log();
  };
  load("Append", "1;a;b;c;d;e;f\n2;g;h;i;j;k;l\n");
  EXPECT_EQ(Query(select), (TRows{{"1", "a", "b", "c", "d", "e", "f"}, {"2", "g", "h", "i", "j", "k", "l"}}));
  load("Update", "1;A;B;C;D;E;F\n");
  load("Upsert", "2;G;H;I;J;K;L\n3;m;n;o;p;q;r\n");
  EXPECT_EQ(Query(select), (TRows{{"1", "A", "B", "C", "D", "E", "F"},
                                  {"2", "G", "H", "I", "J", "K", "L"},
                                  {"3", "m", "n", "o", "p", "q", "r"}}));
  load("Replace", "4;s;t;u;v;w;x\n");
  EXPECT_EQ(Query(select), (TRows{{"4", "s", "t", "u", "v", "w", "x"}}));
}

TEST_P(TargetFieldsTest, FileNamesOfAnOlderSystemsCodePageLoadAndLogAsTheyShowThere) {
  // Latin-1 names, as a Windows share or an old archive writes them, beside
  // a UTF-8 one: each row's FileName is the name as it shows there, names
  // that differ stay apart, and the log shows them so.
  FDb->DropTable(FTable);
  Exec("CREATE TABLE " + FTable + " (code " + GetParam().VarChar + ", FileName " + GetParam().VarChar + ")");
  const std::string folder = FolderOf("names", {{"caf\xE9.csv", "code\nA\n"}, {"caf\xE8.csv", "code\nB\n"},
                                                {"na\xC3\xAFve.csv", "code\nC\n"}});
  TRunResult r = RunFields(FolderFieldsSession(
      folder, "Filter=*.csv\r\nFileNameAsColumn=1\r\nWithoutFileExt=0\r\nColumns=1|2\r\nSelectedColumnNames=code|FileName\r\n"
              "MapColumns=1\r\nHeader=1\r\nLoadType=0\r\nDestFields=code***|FileName***\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT code, FileName FROM " + FTable + " ORDER BY code"),
            (TRows{{"A", "caf\u00e9.csv"}, {"B", "caf\u00e8.csv"}, {"C", "na\u00efve.csv"}}));
  const std::string log = Log();
  EXPECT_TRUE(IsValidUtf8(log));
  for (const char* name : {"/caf\u00e9.csv", "/caf\u00e8.csv", "/na\u00efve.csv"})
    EXPECT_NE(log.find("From File: " + folder + name), std::string::npos) << name << "\n" << log;
}

TEST_P(TargetFieldsTest, AReplaceFromASourceWithoutRowsSaysTheTableIsNowEmpty) {
  // A header-only CSV file, an xlsx sheet of its header only, an empty sheet
  // named by Sheet and a folder of header-only files: the Replace empties
  // the table, as asked, and says so in the log and on stderr, with exit
  // status 0. An Append of no row, and a Replace of rows, say nothing.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("empty.csv"), "id;name\n");
  WriteFileText(FDir.File("rows.csv"), "id;name\n1;a\n");
  const std::string folder = FDir.File("in");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/a.csv", "id;name\n");
  WriteFileText(folder + "/b.csv", "id;name\r\n");
  struct TCase {
    std::string what, source, loadType;
    bool folder = false;
    bool told = true;
    TRows after{};
  };
  const TCase cases[] = {
      {"a header-only CSV file", "SourceFile=" + FDir.File("empty.csv") + "\r\nSheet=empty", "Replace"},
      {"an xlsx sheet of its header only", "SourceFile=" + Data("headeronly.xlsx") + "\r\nSheet=Data", "Replace"},
      {"an empty sheet named by Sheet", "SourceFile=" + Data("emptysheets.xlsx") + "\r\nSheet=Sheet2", "Replace"},
      {"a folder of header-only files", "DataFolder=" + folder + "\r\nFilter=*.csv\r\nSheet=Data", "Replace", true},
      {"an Append of no row", "SourceFile=" + FDir.File("empty.csv") + "\r\nSheet=empty", "Append", false, false,
       {{"7", "old"}, {"8", "old"}}},
      {"a Replace of a row", "SourceFile=" + FDir.File("rows.csv") + "\r\nSheet=rows", "Replace", false, false,
       {{"1", "a"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + v + ")");
    Exec("INSERT INTO " + FTable + " VALUES (7, 'old'), (8, 'old')");
    std::filesystem::remove(FDir.File("run.log"));
    std::string session = FieldsSession(c.source + "\r\nHeader=1\r\nLoadType=" + c.loadType + "\r\n");
    if (c.folder) {
      const std::string text = ReadFileText(session);
      session = FDir.File("load.xln");
      WriteFileText(session, ReplaceAll(ReplaceAll(text, "ConvertType=ExcelToTable", "ConvertType=ExcelSetToTable"),
                                        "SourceType=Excel\r\n", "SourceType=ExcelSet\r\n"));
    }
    TRunResult r = RunFields(session);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), c.after);
    const std::string warning = "Warning: the Replace loaded no row: table ";
    if (c.told) {
      const size_t at = r.Err.find("tallowin: " + warning);
      ASSERT_NE(at, std::string::npos) << r.Err;
      const std::string line = r.Err.substr(at + 10, r.Err.find('\n', at) - at - 10);
      EXPECT_NE(line.find(FTable), std::string::npos) << line;
      EXPECT_TRUE(line.ends_with(" is now empty.")) << line;
      EXPECT_EQ(r.Err.find(warning, at + 10 + warning.size()), std::string::npos) << "told once\n" << r.Err;
      EXPECT_NE(Log().find(line + "\r\n"), std::string::npos) << Log();
    } else {
      EXPECT_EQ(r.Err.find(warning), std::string::npos) << r.Err;
      EXPECT_EQ(Log().find(warning), std::string::npos) << Log();
    }
  }
}

TEST_P(TargetFieldsTest, RowsTheDatabaseRefusesCountTowardTheErrorsToAllow) {
  // Ten rows whose last six repeat a key: the database refuses those six,
  // in a batch written at the end (Append, Replace) or row by row (Upsert
  // by a second unique key). Past the errors to allow the item stops at the
  // row that passed them, also within a batch written again row by row, and
  // fails: a Replace is undone where the server can; an Append or Upsert
  // keeps the rows before that row, says so and where it stopped. Within
  // them, or with 0, nothing stops. A row the program refuses itself (an id
  // written "x") before them leaves the database what is left of the errors
  // to allow, not all of them again.
  const std::string v = GetParam().VarChar;
  WriteFileText(FDir.File("dup.csv"), "id;name\n1;a\n2;b\n3;c\n4;d\n1;e\n1;f\n2;g\n2;h\n3;i\n3;j\n");
  WriteFileText(FDir.File("ups.csv"), "id;name\n1;a\n2;b\n3;c\n4;d\n5;a\n6;a\n7;b\n8;b\n9;c\n10;c\n");
  WriteFileText(FDir.File("mix.csv"), "id;name\n1;a\n2;b\nx;c\n4;d\n1;e\n5;f\n2;g\n6;h\n3;i\n7;j\n");
  struct TCase {
    const char* loadType;
    const char* source;
    int allowed;
    int status;
    TRows after;
    int rejected = 6;
    int stopRow = 7;
    int committed = 4;
  };
  const TRows old{{"100", "x"}, {"101", "y"}};
  const TRows four{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}};
  TRows appended = four;
  appended.insert(appended.end(), old.begin(), old.end());
  const TRows mixed{{"1", "a"}, {"2", "b"}, {"4", "d"}, {"5", "f"}, {"100", "x"}, {"101", "y"}};
  const TCase cases[] = {
      {"Replace", "dup", 1, 1, old, 2},
      {"Replace", "dup", 6, 2, four},
      {"Replace", "dup", 0, 2, four},
      {"Append", "dup", 1, 1, appended, 2},  // stopped at the second, the rest of the batch unwritten
      {"Append", "dup", 0, 2, appended},
      {"Upsert", "ups", 1, 1, appended, 2},  // stopped at the second
      {"Append", "mix", 2, 1, mixed, 3, 8, 4},  // "x", then stopped at the second refused by the database
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.loadType) + " " + c.source + " " + std::to_string(c.allowed));
    const std::string limit = "Maximum error count (" + std::to_string(c.allowed) + ") exceeded.";
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + v + " UNIQUE)");
    Exec("INSERT INTO " + FTable + " VALUES (100, 'x'), (101, 'y')");
    std::filesystem::remove(FDir.File("run.log"));
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    const std::string csv = FDir.File(std::string(c.source) + ".csv");
    TRunResult r = RunFields(FieldsSession("SourceFile=" + csv + "\r\nSheet=" + c.source + "\r\nHeader=1\r\nLoadType=" +
                                           c.loadType + "\r\nUpdateKey=id\r\nErrorsToAllow=" +
                                           std::to_string(c.allowed) + "\r\nDestFields=id***|name***\r\n"));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << log;
    const bool stops = c.status == 1;
    EXPECT_EQ(log.find(stops ? limit : "Maximum error count") != std::string::npos, stops) << log;
    // Where the server cannot undo the clearing, the table holds the rows the Replace wrote.
    const bool replace = std::string(c.loadType) == "Replace";
    const bool undone = !Odbc();
    if (c.status == 1) {
      EXPECT_NE(r.Err.find("tallowin: " + limit + "\n"), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("tallowin: The load stopped at row " + std::to_string(c.stopRow) + " of sheet " +
                           std::string(c.source) + " in " + csv +
                           ", the row past the errors to allow: the rows after it are not loaded.\n"),
                std::string::npos)
          << r.Err;
      EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), !replace ? c.after : undone ? old : four);
      if (replace) {
        EXPECT_NE(log.find(undone ? " keeps its previous rows: the Replace was undone.\r\n"
                                  : " were deleted before the load; it now holds 4 new rows.\r\n"),
                  std::string::npos)
            << log;
      } else {
        EXPECT_NE(r.Err.find("tallowin: Failed: " + csv + " sheet: " + c.source +
                             ", rows committed before the failure: " + std::to_string(c.committed) + "\n"),
                  std::string::npos)
            << r.Err;
      }
    } else {
      EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), c.after);
      EXPECT_NE(log.find(".  " + std::to_string(c.rejected) + " rows can not convert."), std::string::npos) << log;
    }
    // The rows refused up to the stop are in the rejected-rows file (after
    // its line of names), no more.
    const std::vector<std::string> files = RejectedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadCsv(files[0]).size(), static_cast<size_t>(c.rejected) + 1) << ReadFileText(files[0]);
  }
}

TEST_P(TargetFieldsTest, RowsRefusedWhenWrittenAgainAfterARefusedCommitCountTowardTheErrorsToAllow) {
  // Ten rows whose last six repeat a name under a unique key checked at
  // commit: the commit is refused, and the rows are written again one by
  // one, where the database refuses those six. Past the errors to allow the
  // rows stop at the row that passed them, for every load type, and the
  // item fails as where the rows are refused at once: an Append, Upsert or
  // Update keeps the rows before that row and says where it stopped; a
  // Replace is undone (through ODBC it cleared the table first). With 0
  // nothing stops. A row the program refuses itself (an id written "x")
  // before them leaves the rows written again what is left of the errors to
  // allow, not all of them again.
  if (GetParam().Name != "PostgreSQL" && GetParam().Name != "OdbcPostgreSQL")
    GTEST_SKIP() << "MariaDB checks its keys at each statement, and SQLite none of this program's connections";
  WriteFileText(FDir.File("ups.csv"), "id;name\n1;a\n2;b\n3;c\n4;d\n5;a\n6;a\n7;b\n8;b\n9;c\n10;c\n");
  WriteFileText(FDir.File("mix.csv"), "id;name\n1;a\n2;b\nx;c\n4;d\n5;a\n6;e\n7;b\n8;f\n9;c\n10;g\n");
  const TRows old{{"100", "x"}, {"101", "y"}};
  const TRows four{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}};
  TRows appended = four;
  appended.insert(appended.end(), old.begin(), old.end());
  TRows updated = four;
  for (int i = 5; i <= 10; ++i) updated.push_back({std::to_string(i), "x" + std::to_string(i)});
  struct TCase {
    const char* loadType;
    int allowed;
    int status;
    TRows after;
    int rejected = 2;
    const char* source = "ups";
    int stopRow = 7;
    int committed = 4;
  };
  const TRows mixed{{"1", "a"}, {"2", "b"}, {"4", "d"}, {"6", "e"}, {"100", "x"}, {"101", "y"}};
  const TCase cases[] = {
      {"Append", 1, 1, appended},  {"Upsert", 1, 1, appended}, {"Update", 1, 1, updated},
      {"Replace", 1, 1, Odbc() ? four : old}, {"Upsert", 0, 2, appended, 6},
      {"Append", 2, 1, mixed, 3, "mix", 8, 4},  // "x", then stopped at the second refused at commit
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.loadType) + " " + c.source + " " + std::to_string(c.allowed));
    const std::string csv = FDir.File(std::string(c.source) + ".csv");
    const std::string limit = "Maximum error count (" + std::to_string(c.allowed) + ") exceeded.";
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name varchar(20) UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    if (std::string(c.loadType) == "Update") {
      for (int i = 1; i <= 10; ++i)
        Exec("INSERT INTO " + FTable + " VALUES (" + std::to_string(i) + ", 'x" + std::to_string(i) + "')");
    } else {
      Exec("INSERT INTO " + FTable + " VALUES (100, 'x'), (101, 'y')");
    }
    std::filesystem::remove(FDir.File("run.log"));
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    TRunResult r = RunFields(FieldsSession("SourceFile=" + csv + "\r\nSheet=" + c.source + "\r\nHeader=1\r\nLoadType=" +
                                           c.loadType + "\r\nUpdateKey=id\r\nErrorsToAllow=" +
                                           std::to_string(c.allowed) + "\r\nDestFields=id***|name***\r\n"));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << log;
    EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), c.after);
    if (c.status == 1) {
      for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
        EXPECT_NE(text.find(limit + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("The load stopped at row " + std::to_string(c.stopRow) + " of sheet " + c.source + " in " +
                            csv + ", the row past the errors to allow: the rows after it are not loaded.\r\n"),
                  std::string::npos)
            << text;
      }
      if (std::string(c.loadType) == "Replace") {
        EXPECT_NE(log.find(Odbc() ? " were deleted before the load; it now holds 4 new rows.\r\n"
                                  : " keeps its previous rows: the Replace was undone.\r\n"),
                  std::string::npos)
            << log;
      } else {
        EXPECT_NE(r.Err.find("tallowin: Failed: " + csv + " sheet: " + c.source +
                             ", rows committed before the failure: " + std::to_string(c.committed) + "\n"),
                  std::string::npos)
            << r.Err;
      }
    } else {
      EXPECT_EQ(log.find("Maximum error count"), std::string::npos) << log;
      EXPECT_NE(log.find(".  6 rows can not convert."), std::string::npos) << log;
    }
    // The rows refused up to the stop are in the rejected-rows file (after
    // its line of names), no more.
    const std::vector<std::string> files = RejectedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadCsv(files[0]).size(), static_cast<size_t>(c.rejected) + 1) << ReadFileText(files[0]);
  }
}

TEST_P(TargetFieldsTest, TheDefaultErrorsToAllowEndEveryLoadAsAFailureThatSaysWhereItStoppedAndWhatWasCommitted) {
  // Without ErrorsToAllow 50 rows may be rejected. Re-appending an export
  // that overlaps the table (keys 1-1,000 there, 1-3,000 in the file): the
  // 51st refused row, within the first batch, stops the load; the rows
  // after it are neither written nor rejected, and the run fails saying so.
  // A file whose every 10th value is no number stops at the 51st such row
  // with the good rows before it committed. In a folder the file stopped
  // so fails and the files after it load; under Sheet=ALL the sheets after
  // the one stopped so do not.
  std::string overlap = "k;v\n", every10th = "k;v\n";
  for (int i = 1; i <= 3000; ++i) overlap += std::to_string(i) + ";" + std::to_string(i) + "\n";
  for (int i = 1; i <= 1000; ++i) every10th += std::to_string(i) + ";" + (i % 10 ? std::to_string(i) : "x") + "\n";
  WriteFileText(FDir.File("ov.csv"), overlap);
  WriteFileText(FDir.File("tenth.csv"), every10th);
  std::string b = "k;v\n";
  for (int i = 10; i < 30; ++i) b += std::to_string(i) + ";" + (i % 2 ? "x" : std::to_string(i)) + "\n";
  const std::string folder = FolderOf("fold", {{"a.csv", "k;v\n1;1\n2;2\n"}, {"b.csv", b}, {"c.csv", "k;v\n3;3\n"}});
  // Under Sheet=ALL the sheets after the one stopped so are not loaded.
  const std::string sheets = FDir.File("sheets.xml");
  WriteFileText(sheets, ExcelXmlWorkbook({{"a", {{"k", "v"}, {"1", "1"}, {"2", "2"}}},
                                          {"b", {{"k", "v"}, {"10", "x"}, {"11", "x"}, {"12", "x"}, {"13", "13"}}},
                                          {"c", {{"k", "v"}, {"20", "20"}}}}));
  struct TCase {
    std::string name;
    std::string keys;
    int tableRows;      // before the load
    std::string stop;   // where the run says it stopped
    std::string item;   // the item that failed
    int committed;      // by the item that failed
    int total;          // committed by the run
    int rows;           // in the table after
    size_t rejected;    // rows in the rejected-rows file
    std::string limit = "50";
  };
  const TCase cases[] = {
      {"overlap", "SourceFile=" + FDir.File("ov.csv") + "\r\nSheet=ov\r\n", 1000,
       "row 52 of sheet ov in " + FDir.File("ov.csv"), FDir.File("ov.csv") + " sheet: ov", 0, 0, 1000, 51},
      {"every 10th", "SourceFile=" + FDir.File("tenth.csv") + "\r\nSheet=tenth\r\n", 0,
       "row 511 of sheet tenth in " + FDir.File("tenth.csv"), FDir.File("tenth.csv") + " sheet: tenth", 459, 459,
       459, 51},
      {"folder", "Filter=*.csv\r\nErrorsToAllow=3\r\n", 0, "row 9 of sheet b in " + folder + "/b.csv",
       folder + "/b.csv", 4, 7, 7, 4, "3"},
      {"all sheets", "SourceFile=" + sheets + "\r\nSheet=ALL\r\nErrorsToAllow=2\r\n", 0, "row 4 of sheet b in " + sheets,
       sheets + " sheet: ALL", 2, 2, 2, 3, "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (k integer PRIMARY KEY, v integer)");
    if (c.tableRows > 0) {
      std::string values;
      for (int i = 1; i <= c.tableRows; ++i) values += (i > 1 ? ", (" : "(") + std::to_string(i) + ", 0)";
      Exec("INSERT INTO " + FTable + " VALUES " + values);
    }
    std::filesystem::remove(FDir.File("run.log"));
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    const std::string keys = c.keys + "Header=1\r\nLoadType=Append\r\n";
    TRunResult r = RunFields(c.name == "folder" ? FolderFieldsSession(folder, keys) : FieldsSession(keys));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{std::to_string(c.rows)}}));
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      for (const std::string& line :
           {"Maximum error count (" + c.limit + ") exceeded.\r\n",
            "The load stopped at " + c.stop + ", the row past the errors to allow: the rows after it are not loaded.\r\n",
            "Failed: " + c.item + ", rows committed before the failure: " + std::to_string(c.committed) + "\r\n",
            "Rows committed in total: " + std::to_string(c.total) + "\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
      EXPECT_EQ(text.find("Failed: " + folder + "/a.csv"), std::string::npos) << text;
      EXPECT_EQ(text.find("Failed: " + folder + "/c.csv"), std::string::npos) << text;
    }
    size_t rejected = 0;  // each file's rows after its line of names
    for (const std::string& file : RejectedFiles()) rejected += ReadCsv(file).size() - 1;
    EXPECT_EQ(rejected, c.rejected);
  }
}

TEST_P(TargetFieldsTest, AFileStoppedAtItsErrorsToAllowFailsAloneAndTheFilesAfterItLoadAndMove) {
  // Daily exports: b re-exports keys the table has (its second value
  // unique), or writes them as no number, past the errors to allow (2) at
  // its row 5; its row 1 goes in, its row 6 is not loaded. The stop ends b
  // alone, whoever refused its rows and however they are written (a batch
  // of an Append, rows of an Upsert, a workspace of sessions): the files
  // after it load and move, and the log counts each file's rows and the
  // run's as they went in. A Replace is one: it is undone where the server
  // can, and the files after b are named as not loaded, not moved.
  auto csv = [](const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "k;v\n";
    for (const auto& [k, v] : rows) text += k + ";" + v + "\n";
    return text;
  };
  auto workbook = [](const std::string& sheet, const std::vector<std::pair<std::string, std::string>>& rows) {
    TRows cells{{"k", "v"}};
    for (const auto& [k, v] : rows) cells.push_back({k, v});
    return ExcelXmlWorkbook({{sheet, cells}});
  };
  const std::vector<std::pair<std::string, std::string>> a{{"1", "a1"}, {"2", "a2"}, {"3", "a3"}, {"4", "a4"}},
      byDatabase{{"11", "b11"}, {"12", "a1"}, {"13", "a2"}, {"14", "a3"}, {"15", "b15"}},
      byProgram{{"11", "b11"}, {"x", "b12"}, {"x", "b13"}, {"x", "b14"}, {"15", "b15"}},
      c{{"21", "c21"}, {"22", "c22"}}, d{{"31", "d31"}};
  struct TCase {
    std::string name;
    const char* loadType;
    bool workbooks;  // Excel 2003 XML workbooks, each of one sheet of its own name, else CSV files
    bool workspace;  // a session for each file, run as a workspace
    const std::vector<std::pair<std::string, std::string>>* b;
    std::vector<std::string> keys;      // in the table after, besides 100 there before
    std::vector<std::string> records;   // each file's "N records", in order
    int total;                          // "Total Convert Records: "
    std::vector<std::string> remaining; // files in the folder after
  };
  const std::vector<std::string> loaded{"1", "2", "3", "4", "11", "21", "22", "31"};
  const std::vector<std::string> loadedRecords{"4", "1", "2", "1"};
  const TCase cases[] = {
      {"Append of rows the database refuses", "Append", false, false, &byDatabase, loaded, loadedRecords, 8, {"b.csv"}},
      {"Append of rows the program refuses", "Append", false, false, &byProgram, loaded, loadedRecords, 8, {"b.csv"}},
      {"Upsert of rows the database refuses", "Upsert", false, false, &byDatabase, loaded, loadedRecords, 8, {"b.csv"}},
      {"Append of workbooks", "Append", true, false, &byDatabase, loaded, loadedRecords, 8, {"b.xml"}},
      {"workspace", "Append", false, true, &byDatabase, loaded, loadedRecords, 8, {"a.csv", "b.csv", "c.csv", "d.csv"}},
      {"Replace", "Replace", false, false, &byDatabase, {}, {"4", "1"}, 0, {"a.csv", "b.csv", "c.csv", "d.csv"}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string ext = t.workbooks ? ".xml" : ".csv";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& [name, rows] : {std::pair{"a", &a}, {"b", t.b}, {"c", &c}, {"d", &d}})
      files.emplace_back(name + ext, t.workbooks ? workbook(name, *rows) : csv(*rows));
    const std::string folder = FolderOf("daily", files);
    const std::string done = FolderOf("done", {});
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (k integer PRIMARY KEY, v varchar(20) UNIQUE)");
    Exec("INSERT INTO " + FTable + " VALUES (100, 'z')");
    std::filesystem::remove(FDir.File("run.log"));
    const std::string keys =
        "Header=1\r\nErrorsToAllow=2\r\nUpdateKey=k\r\nLoadType=" + std::string(t.loadType) + "\r\n";
    TRunResult r;
    if (t.workspace) {
      std::string list;
      for (const auto& [name, text] : files) {
        const std::string session = FDir.File(name + ".xlf");
        std::filesystem::copy_file(FieldsSession("SourceFile=" + folder + "/" + name + "\r\n" + keys), session,
                                   std::filesystem::copy_options::overwrite_existing);
        list += session + "\r\n";
      }
      WriteFileText(FDir.File("daily.txt"), list);
      std::vector<std::string> env;
      if (Odbc()) env = {"ODBCSYSINI=" TALLOWIN_ODBC_SYSINI, "ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini"};
      r = RunTallowin({"workspace=" + FDir.File("daily.txt"), "session=" + FDir.File("a.csv.xlf"),
                       "logfile=" + FDir.File("run.log")},
                      FHome, env);
    } else {
      r = RunFields(FolderFieldsSession(folder, "Filter=*" + ext + "\r\nMoveFiles=1\r\nMoveToFolder=" + done + "\r\n" +
                                                    keys));
    }
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    std::vector<std::string> expected = t.keys;
    const bool replace = std::string(t.loadType) == "Replace";
    // Through ODBC a Replace's clearing is committed before its rows.
    if (replace && Odbc()) expected = {"1", "2", "3", "4", "11"};
    if (!replace || !Odbc()) expected.push_back("100");
    std::vector<std::string> keysAfter;
    for (const auto& row : Query("SELECT k FROM " + FTable + " ORDER BY k")) keysAfter.push_back(row[0]);
    std::sort(expected.begin(), expected.end(),
              [](const std::string& x, const std::string& y) { return std::stoi(x) < std::stoi(y); });
    EXPECT_EQ(keysAfter, expected) << log;
    std::vector<std::string> records;
    for (size_t at = log.find(" records    Elapsed: "); at != std::string::npos;
         at = log.find(" records    Elapsed: ", at + 1)) {
      const size_t start = log.find_last_not_of("0123456789", at - 1) + 1;
      records.push_back(log.substr(start, at - start));
    }
    EXPECT_EQ(records, t.records) << log;
    EXPECT_NE(log.find("The load stopped at row 5 of sheet b in " + folder + "/b" + ext +
                       ", the row past the errors to allow: the rows after it are not loaded.\r\n"),
              std::string::npos)
        << log;
    std::vector<std::string> remaining;
    for (const auto& e : std::filesystem::directory_iterator(folder)) remaining.push_back(e.path().filename().string());
    std::sort(remaining.begin(), remaining.end());
    // Where the Replace cannot be undone, the file loaded before b is in the table, and moves.
    const std::vector<std::string> notMoved = replace && Odbc() ? std::vector<std::string>{"b.csv", "c.csv", "d.csv"}
                                                                 : t.remaining;
    EXPECT_EQ(remaining, notMoved);
    if (t.workspace) {
      EXPECT_NE(log.find("Failed: " + folder + "/b.csv, rows committed before the failure: 1\r\n"),
                std::string::npos)
          << log;
      continue;
    }
    EXPECT_NE(log.find("Total Convert Records: " + std::to_string(replace && Odbc() ? 5 : t.total) + "\r\n"),
              std::string::npos)
        << log;
    if (replace) {
      EXPECT_NE(log.find("The Replace failed: the remaining items are not converted.\r\n"), std::string::npos) << log;
      EXPECT_NE(log.find("Converted 2 files\r\n"), std::string::npos) << log;
      EXPECT_NE(log.find(Odbc() ? "Succeeded 1 files\r\n" : "Succeeded 0 files\r\n"), std::string::npos) << log;
      continue;
    }
    for (const std::string& line :
         {std::string("Succeeded 3 files\r\n"), std::string("Failed (partly) 1 files\r\n"),
          "Failed: " + folder + "/b" + ext + ", rows committed before the failure: 1\r\n",
          std::string("Rows committed in total: 8")})
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_P(TargetFieldsTest, ARowTheDatabaseRefusesAloneInItsBatchIsRejectedForItsOwnReasonAndTheRowsAfterItLoad) {
  // A batch of one row (a file's or a sheet's only row, the last of 1,001)
  // that the database refuses (a check, a NOT NULL field given no value) is
  // undone alone: the rows of the files or sheets after it load, and the row
  // is rejected with its own reason, never with one of an undone transaction.
  std::string big = "c1;n\n";
  for (int i = 1; i <= 1000; ++i) big += "r" + std::to_string(i) + ";" + std::to_string(i) + "\n";
  big += "bad;1001\n";
  const std::string folder = FolderOf("one", {{"a.csv", "c1;n\naa;1\n"},
                                              {"b.csv", "c1;n\nbad;2\n"},
                                              {"c.csv", "c1;n\ncc;3\nc2;4\n"},
                                              {"d.csv", "c1;n\ndd;5\n"},
                                              {"e.csv", "c1;n\nee;\n"},
                                              {"f.csv", "c1;n\nff;6\n"}});
  const std::string bigFolder = FolderOf("big", {{"big.csv", big}, {"g.csv", "c1;n\ngg;2000\n"}});
  // The same as the sheets of one workbook loaded with Sheet=ALL.
  const std::string sheets = FDir.File("sheets.xml");
  WriteFileText(sheets, ExcelXmlWorkbook({{"a", {{"c1", "n"}, {"aa", "1"}}},
                                          {"b", {{"c1", "n"}, {"bad", "2"}}},
                                          {"c", {{"c1", "n"}, {"cc", "3"}, {"c2", "4"}}},
                                          {"d", {{"c1", "n"}, {"dd", "5"}}},
                                          {"e", {{"c1", "n"}, {"ee", ""}}},
                                          {"f", {{"c1", "n"}, {"ff", "6"}}}}));
  struct TCase {
    std::string folder;
    const char* loadType;
    int rows;  // in the table after
    std::vector<std::string> rejected;  // the rows' places
  };
  const TCase cases[] = {
      {folder, "Replace", 5, {"Row 2 of sheet b in " + folder + "/b.csv", "Row 2 of sheet e in " + folder + "/e.csv"}},
      {folder, "Append", 5, {"Row 2 of sheet b in " + folder + "/b.csv", "Row 2 of sheet e in " + folder + "/e.csv"}},
      {bigFolder, "Replace", 1001, {"Row 1002 of sheet big in " + bigFolder + "/big.csv"}},
      {bigFolder, "Upsert", 1001, {"Row 1002 of sheet big in " + bigFolder + "/big.csv"}},
      {sheets, "Replace", 5, {"Row 2 of sheet b in " + sheets, "Row 2 of sheet e in " + sheets}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.loadType);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (c1 varchar(10) CHECK (c1 <> 'bad'), n integer NOT NULL UNIQUE)");
    Exec("INSERT INTO " + FTable + " VALUES ('old', 0)");
    std::filesystem::remove(FDir.File("run.log"));
    for (const std::string& file : RejectedFiles()) std::filesystem::remove(file);
    const std::string keys = "Header=1\r\nErrorsToAllow=0\r\nUpdateKey=n\r\nLoadType=" + std::string(c.loadType) + "\r\n";
    TRunResult r = RunFields(c.folder == sheets ? FieldsSession("SourceFile=" + sheets + "\r\nSheet=ALL\r\n" + keys)
                                                : FolderFieldsSession(c.folder, "Filter=*.csv\r\n" + keys));
    const std::string log = Log();
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << log;
    const bool replace = std::string(c.loadType) == "Replace";
    EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{std::to_string(c.rows + (replace ? 0 : 1))}})) << log;
    for (const std::string& place : c.rejected)
      EXPECT_NE(log.find(place + " was rejected by the database"), std::string::npos) << place << "\n" << log;
    size_t rejected = 0;  // each file's rows after its line of names
    for (const std::string& file : RejectedFiles()) rejected += ReadCsv(file).size() - 1;
    EXPECT_EQ(rejected, c.rejected.size());
    EXPECT_EQ(log.find("aborted"), std::string::npos) << log;
  }
}

TEST_P(TargetLoadTest, APasswordWrittenWithoutSavePasswordIsNamedWhenTheLogonFails) {
  // A session written by hand often holds the password beside no
  // SavePassword=1: the program does not read it, and the failed logon says
  // so; with SavePassword=1 the same password logs on.
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "SQLite has no password";
  auto setting = GetParam().Name == "MySQL" ? MySqlSetting : PgSetting;
  Exec("CREATE TABLE " + FTable + " (id integer, name varchar(20))");
  WriteFileText(FDir.File("pw.csv"), "id;name\n1;a\n");
  const std::string logon = "[TargetDB]\r\nDBType=" + GetParam().Name + "\r\nServer=" + setting("host") +
                            "\r\nPort=" + setting("port") + "\r\nDatabase=" + setting("dbname") +
                            "\r\nUsername=" + setting("user") + "\r\nPassword=" + setting("password") + "\r\n";
  const auto session = [&](const std::string& saved) {
    const std::string file = FDir.File("pw.xlf");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                            FTable + "\r\nSourceFile=" + FDir.File("pw.csv") +
                            "\r\nSheet=pw\r\nHeader=1\r\nLoadType=Append\r\n" + logon + saved);
    return file;
  };
  TRunResult r = Run(session(""));
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
  EXPECT_NE(r.Err.find("The section [TargetDB] of " + FDir.File("pw.xlf") +
                       " holds a Password, which is not read without SavePassword=1 in that section (the window's "
                       "\"Save Password\" writes both, the password encrypted); the logon went without it."),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find(setting("password")), std::string::npos) << "the password is never shown";
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{"0"}}));
  r = Run(session("SavePassword=1\r\n"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{"1"}}));
}

TEST_P(TargetLoadTest, ASchemaBeforeTheTablesNameIsItsSchemaAndATableWhoseNameHoldsADotIsStillFound) {
  // DestTable=schema.table without DestSchema loads that schema's table
  // (SQLite's schema "main", MariaDB's database, a PostgreSQL schema). A
  // table whose own name holds a dot is loaded when named quoted, and when
  // named bare where no schema's table is meant; where both are there the
  // run is refused naming both. With a DestSchema, DestTable is one name.
  const std::string target = GetParam().Name;
  const std::string q = target == "MySQL" ? "`" : "\"";
  const std::string schema = target == "SQLite" ? "main" : target == "MySQL" ? MySqlSetting("dbname") : FTable + "_s";
  const std::string dotted = FTable + ".x";  // the table's own name
  const std::string both = schema + "." + FTable;
  auto drop = [&] {
    FDb->DropTable(q + dotted + q);
    FDb->DropTable(q + both + q);
    if (target == "PostgreSQL") Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
  };
  drop();
  if (target == "PostgreSQL") Exec("CREATE SCHEMA " + schema);
  if (target == "PostgreSQL") Exec("CREATE TABLE " + schema + "." + FTable + " (id integer, name varchar(20))");
  else Exec("CREATE TABLE " + FTable + " (id integer, name varchar(20))");
  Exec("CREATE TABLE " + q + dotted + q + " (id integer, name varchar(20))");
  WriteFileText(FDir.File("sc.csv"), "id;name\n1;a\n");
  auto session = [&](const std::string& destTable, const std::string& destSchema) {
    std::string file = FDir.File("schema.xlf");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                            destTable + "\r\nDestSchema=" + destSchema + "\r\nSourceFile=" + FDir.File("sc.csv") +
                            "\r\nSheet=sc\r\nHeader=1\r\nLoadType=Append\r\nDestFields=id***|name***\r\n" + Target());
    return file;
  };
  auto count = [&](const std::string& table) { return Query("SELECT count(*) FROM " + table).at(0).at(0); };
  struct TCase {
    std::string what, destTable, destSchema;
    std::string loaded;  // the table that gets the row; empty: refused with the error
    std::string error;
  };
  const std::string schemaTable = schema + "." + FTable;
  const TCase cases[] = {
      {"schema and table", schemaTable, "", schemaTable, ""},
      {"a quoted name holding a dot", q + dotted + q, "", q + dotted + q, ""},
      {"a bare name holding a dot that no schema has", dotted, "", q + dotted + q, ""},
      {"a name of both readings", both, "", "",
       "The session key \"DestTable\" (\"" + both + "\") names two tables: table " + FTable + " of schema " + schema +
           ", and a table of that whole name. Set DestSchema=" + schema + " and DestTable=" + FTable +
           " for the first, or quote the name (\"" + both + "\") for the second."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == "a name of both readings") Exec("CREATE TABLE " + q + both + q + " (id integer, name varchar(20))");
    const std::string before = c.loaded.empty() ? std::string() : count(c.loaded);
    TRunResult r = Run(session(c.destTable, c.destSchema));
    if (c.error.empty()) {
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(std::stoi(count(c.loaded)), std::stoi(before) + 1) << c.loaded;
    } else {
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
      EXPECT_NE(r.Err.find(c.error), std::string::npos) << r.Err;
      EXPECT_EQ(count(schemaTable), "1");
      EXPECT_EQ(count(q + both + q), "0");
    }
  }
  // A DestSchema of its own: DestTable is the one table of that schema, and
  // one that is not there says what DestTable names.
  if (target == "PostgreSQL") {
    FDb->DropTable(q + both + q);
    TRunResult r = Run(session(schemaTable, "public"));
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
    EXPECT_NE(r.Err.find("DestTable (\"" + schemaTable + "\") names one table of the schema DestSchema names "
                         "(\"public\"): a table of another schema takes that schema in DestSchema and its name alone "
                         "in DestTable."),
              std::string::npos)
        << r.Err;
  }
  drop();
}

namespace {
// The loads of values a cell holds beyond what it shows, through every
// target kind the data-access tests reach and MariaDB through its ODBC
// driver too.
class TargetValuesTest : public TargetFieldsTest {
protected:
  void SetUp() override {
    TargetFieldsTest::SetUp();
    if (GetParam().Name == "OdbcMySQL") WriteFileText(FHome + "/config.ini", "[DBImport]\r\nTargetDBType=ODBC\r\n");
  }
  std::string Section() const {
    if (GetParam().Name != "OdbcMySQL") return Odbc() ? OdbcTarget() : Target();
    return "[TargetDB]\r\nDBType=ODBC\r\nServer=Driver={MariaDB Unicode};Server=" + MySqlSetting("host") +
           ";Port=" + MySqlSetting("port") + ";Database=" + MySqlSetting("dbname") + "\r\nUsername=" +
           MySqlSetting("user") + "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" +
           EncryptPassword(MySqlSetting("password")) + "\r\n";
  }
  // A load of the file's sheet Data into this test's table.
  TRunResult Load(const std::string& file, const std::string& keys = "", std::vector<std::string> env = {"LC_ALL=C"}) {
    std::filesystem::remove(FDir.File("run.log"));
    const std::string session = FDir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                               FTable + "\r\nSourceFile=" + file + "\r\nSheet=Data\r\nHeader=1\r\nLoadType=Append\r\n" +
                               keys + Section());
    if (Odbc()) {
      env.push_back("ODBCSYSINI=" TALLOWIN_ODBC_SYSINI);
      env.push_back("ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini");
    }
    return Run(session, env);
  }
  bool MySqlKind() const { return GetParam().Name == "MySQL" || GetParam().Name == "OdbcMySQL"; }
  bool PostgresKind() const { return GetParam().Name == "PostgreSQL" || GetParam().Name == "OdbcPostgreSQL"; }
  // The rows of the columns as texts, each as the server writes it: a
  // time or date-time without its fraction where that is all zeros.
  TRows Texts(const std::vector<std::string>& columns) {
    std::string list;
    for (const std::string& c : columns)
      list += (list.empty() ? "" : ", ") + (PostgresKind() ? c + "::text" : "CAST(" + c + " AS CHAR)");
    TRows rows = Query("SELECT " + list + " FROM " + FTable + " ORDER BY id");
    for (auto& row : rows)
      for (auto& v : row)
        if (v.size() > 4 && v.ends_with(".000")) v.resize(v.size() - 4);
    return rows;
  }
};
}  // namespace

TEST_P(TargetValuesTest, ATimeCellLoadsTheTimeItHoldsAndAnElapsedTimeWhereTheFieldHoldsIt) {
  // Times whose formats hide their seconds and milliseconds (14:30:45.123
  // shows 14:30) and elapsed times of 1:30, 25:30 and 838:59:59 hours, as
  // LibreOffice, openpyxl, xlwt, Gnumeric and Excel 2003 XML write them: a
  // time field gets the time each cell holds; MariaDB's holds the elapsed
  // times, the others' refuse those of a day or more, saying so.
  const TDacTarget& t = GetParam();
  const std::string time = t.Name.find("SQLite") != std::string::npos ? "time" : "time(3)";
  const TRows shown = ReadCsv(Data("timecells.shown.csv"));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1][1], "14:30");  // what LibreOffice shows of 14:30:45.123
  const std::string holds = MySqlKind()      ? ""
                            : PostgresKind() ? "from 00:00:00 to 24:00:00"
                                             : "from 00:00:00 to 23:59:59";
  std::vector<std::string> files = {"timecells.xlsx", "timecells.ods"};
  if (!Odbc())
    files.insert(files.end(), {"timecells.xls", "timecells95.xls", "timecells-openpyxl.xlsx", "timecells-xlwt.xls",
                               "timecells.xml"});
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, clock " + time + ", span " + time + ")");
    TRunResult r = Load(Data(file));
    if (holds.empty()) {
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      EXPECT_EQ(Texts({"id", "clock", "span"}), (TRows{{"1", "14:30:45.123", "01:30:00"},
                                                       {"2", "23:59:59", "25:30:00"},
                                                       {"3", "00:00:00", "838:59:59"}}));
      continue;
    }
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
    EXPECT_EQ(Texts({"id", "clock", "span"}), (TRows{{"1", "14:30:45.123", "01:30:00"}}));
    for (const char* span : {"25:30:00", "838:59:59"})
      EXPECT_NE(Log().find(std::string("'") + span + "' is an elapsed time that the time field span does not hold: "
                           "it holds times " + holds + "."),
                std::string::npos)
          << Log();
  }
  // A timestamp field is handed no time without a date: its rows are
  // refused, saying what they hold.
  FDb->DropTable(FTable);
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, clock " + t.DateTime + ", span " + time + ")");
  TRunResult r = Load(Data("timecells.xlsx"));
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id FROM " + FTable), TRows{});
  EXPECT_NE(Log().find("'14:30' is not a date for the field clock: it is a time of day without a date, which loads "
                       "into a time field."),
            std::string::npos)
      << Log();
}

TEST_P(TargetValuesTest, ATimeWithoutADateIsRefusedByDateFieldsAsItIsHeldAndAsItIsShown) {
  // The time cells of timecells.xlsx and .ods, and the texts they show as a
  // CSV file writes them (LibreOffice's "as shown" export): a date or a
  // timestamp field refuses each row saying what it holds, and loads none
  // on 1899-12-30, with or without its time of day.
  const TDacTarget& t = GetParam();
  std::string csv = ReplaceAll(ReadFileText(Data("timecells.shown.csv")), ",", ";");
  WriteFileText(FDir.File("Data.csv"), csv);
  for (const std::string& type : {t.DateTime, t.Date}) {
    for (const std::string& file : {Data("timecells.xlsx"), Data("timecells.ods"), FDir.File("Data.csv")}) {
      SCOPED_TRACE(file + " into " + type);
      FDb->DropTable(FTable);
      Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, clock " + type + ", span " + t.VarChar + ")");
      TRunResult r = Load(file);
      EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
      EXPECT_EQ(Query("SELECT id, clock FROM " + FTable), TRows{});
      for (const char* clock : {"14:30", "23:59:59", "00:00:00"})
        EXPECT_NE(Log().find(std::string("'") + clock + "' is not a date for the field clock: it is a time of day "
                             "without a date, which loads into a time field."),
                  std::string::npos)
            << Log();
    }
  }
  // Times shown by formats that show a date too (09:15 under yyyy-mm-dd
  // hh:mm shows 1899-12-30 09:15): their texts read as dates, so only the
  // time each cell holds tells them apart. Every reader's time is refused
  // the same, whatever date format the field has.
  const TRows stamps = ReadCsv(Data("clockstamps.shown.csv"));
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_EQ(stamps[1][1], "1899-12-30 09:15");
  std::vector<std::string> files = {"clockstamps.xlsx", "clockstamps.ods"};
  if (!Odbc()) files.insert(files.end(), {"clockstamps.xls", "clockstamps95.xls", "clockstamps.xml"});
  for (const std::string& type : {t.DateTime, t.Date}) {
    for (const std::string& file : files) {
      for (const char* format : {"", "yyyy-mm-dd hh24:mi"}) {
        SCOPED_TRACE(file + " into " + type + " of the format " + format);
        FDb->DropTable(FTable);
        Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, clock " + type + ")");
        TRunResult r = Load(Data(file), std::string("DestFields=id***|clock**") + format + "*\r\n");
        EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
        EXPECT_EQ(Query("SELECT id, clock FROM " + FTable), TRows{});
        for (size_t row = 1; row < stamps.size(); ++row)
          EXPECT_NE(Log().find("'" + stamps[row][1] + "' is not a date for the field clock: it is a time of day "
                               "without a date, which loads into a time field."),
                    std::string::npos)
              << Log();
      }
    }
  }
}

TEST_P(TargetValuesTest, ADateCellLoadsTheDateItHoldsWhateverDateFormatItsFieldHas) {
  // The cells of dateformats: 17.11.2024 under d.m.yyyy, a date-time with
  // milliseconds shown as its day, 1850-09-18 12:00 shown with a two-digit
  // year (Excel writes no day before 1900: its file has none), 23:59:59
  // shown without its seconds on a 12-hour clock. Under a field's date
  // format of any layout a timestamp field gets each date with its time to
  // the millisecond, and a date field its day, from every reader; where
  // the database converts by the format's mask, one that ends in its AM/PM
  // word holds the seconds, not their fraction.
  const TDacTarget& t = GetParam();
  const bool converts = t.Name == "PostgreSQL" || t.Name == "MySQL";
  const TRows shown = ReadCsv(Data("dateformats.shown.csv"));
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[1][1], "17.11.2024");
  EXPECT_EQ(shown[3][1], "18.09.50");
  const std::vector<std::string> held = {"1|2024-11-17 00:00:00.000", "2|2024-03-05 14:07:09.250",
                                         "3|1850-09-18 12:00:00.000", "4|2024-01-31 23:59:59.000"};
  // Each row as the server holds it, to the millisecond.
  auto stamps = [&](const std::string& column) {
    std::vector<std::string> rows;
    TDacQuery q(&FDb->Connection);
    q.SetSQL("SELECT id, " + column + " FROM " + FTable + " ORDER BY id");
    q.Open();
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "|" +
                     (q.Fields(1).IsNull() ? "<null>" : FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields(1).AsDateTime())));
    return rows;
  };
  const char* formats[] = {"",           "dd.mm.yyyy",          "DD.MM.YYYY",    "dd.mm.yy",
                           "yyyy-mm",    "mm/dd/yyyy hh:mi:ss AM", "dd mon yyyy hh24:mi:ss:fff",
                           "yyyy-mm-ddThh24:mi:ss.ffffffZ", "Excel Date", "ISODate"};
  std::vector<std::string> files = {"dateformats.xlsx", "dateformats.ods"};
  if (!Odbc()) files.insert(files.end(), {"dateformats.xls", "dateformats95.xls", "dateformats.xml"});
  for (const std::string& file : files) {
    for (const char* format : formats) {
      for (const bool day : {false, true}) {
        // A field of days from one file: its days are the timestamps'.
        if (day && file != "dateformats.xlsx") continue;
        SCOPED_TRACE(file + (day ? " into a date field" : " into a timestamp field") + " of the format " + format);
        FDb->DropTable(FTable);
        Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, day " + (day ? t.Date : t.DateTime) + ")");
        TRunResult r = Load(Data(file), std::string("DestFields=id***|day**") + format + "*\r\n");
        EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
        std::vector<std::string> expected;
        for (const std::string& row : held) {
          if (file == "dateformats.xml" && row.starts_with("3|")) continue;
          std::string e = day ? row.substr(0, 12) + " 00:00:00.000" : row;
          if (converts && std::string(format).ends_with("AM") && !day) e = e.substr(0, e.size() - 3) + "000";
          expected.push_back(e);
        }
        EXPECT_EQ(stamps("day"), expected) << Log();
      }
    }
  }
}

TEST_P(TargetValuesTest, AllSheetsLoadTheTimeCellsOfEachSheetFromItsOwnColumns) {
  // sheetcolumns' Sheet4 names Sheet1's columns in another order, its
  // start and finish times swapped: under Sheet=ALL each time field gets
  // the time of the column of its name in every sheet (the sheets of other
  // columns fail the run after the others loaded).
  const std::string time = GetParam().Name.find("SQLite") != std::string::npos ? "time" : "time(3)";
  TRows expected;
  for (const auto& row : ShownRows(Data("sheetcolumns.shown.csv"))) expected.push_back({row[0], row[3] + ":00", row[4] + ":00"});
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
  ASSERT_EQ(expected.back(), (std::vector<std::string>{"5", "09:15:00", "18:30:00"}));
  for (const char* ext : {"xlsx", "xls", "ods"}) {
    SCOPED_TRACE(ext);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer, name " + GetParam().VarChar + ", qty integer, start " + time +
         ", finish " + time + ")");
    std::filesystem::remove(FDir.File("run.log"));
    const std::string session = FDir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                               FTable + "\r\nSourceFile=" + Data(std::string("sheetcolumns.") + ext) +
                               "\r\nSheet=ALL\r\nHeader=1\r\nLoadType=Append\r\n" + Section());
    std::vector<std::string> env{"LC_ALL=C"};
    if (Odbc()) env.insert(env.end(), {"ODBCSYSINI=" TALLOWIN_ODBC_SYSINI, "ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini"});
    TRunResult r = Run(session, env);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
    EXPECT_EQ(Texts({"id", "start", "finish"}), expected) << Log();
  }
}

TEST_P(TargetValuesTest, ADateCellLoadsTheDateItHoldsOnThePlaceholderDaysAndBefore1900) {
  // 1900-01-01 (a placeholder of exports), Excel's last serial before its
  // 1900-02-29 and its first after it, 1850-09-18 12:00 under d-mmm-yy
  // ("18-Sep-50") and LibreOffice's 1899-12-31: each loads the day (and
  // time) its cell holds, never NULL, never the year 2050. openpyxl and
  // xlwt write Excel's serials, which count 1 as 1900-01-01; LibreOffice
  // shows those one day earlier (its serials count from 1899-12-30), so
  // LibreOffice's xls holds only the dates it writes as Excel does.
  const TDacTarget& t = GetParam();
  const TRows early{{"1", "1900-01-01 00:00:00"}, {"2", "1900-02-28 00:00:00"}, {"3", "1900-03-01 00:00:00"},
                    {"4", "1850-09-18 12:00:00"}, {"5", "1899-12-31 00:00:00"}};
  const struct {
    const char* File;
    std::vector<int> Rows;
  } files[] = {{"earlydates.xlsx", {1, 2, 3, 4}},   {"earlydates-xlwt.xls", {1, 2, 3}},
               {"earlydates-lo.xls", {3, 4}},       {"earlydates95.xls", {3, 4}},
               {"earlydates.ods", {1, 2, 3, 4, 5}}, {"earlydates.xml", {1, 2, 3}}};
  const TRows shown = ReadCsv(Data("earlydates.shown.csv"));
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[4][1], "18-Sep-50");
  for (const auto& f : files) {
    if (Odbc() && std::string(f.File) != "earlydates.xlsx" && std::string(f.File) != "earlydates.ods") continue;
    for (const bool dateOnly : {false, true}) {
      SCOPED_TRACE(std::string(f.File) + (dateOnly ? " into a date field" : " into a date-time field"));
      FDb->DropTable(FTable);
      Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, day " + (dateOnly ? t.Date : t.DateTime) + ")");
      TRunResult r = Load(Data(f.File));
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      TRows expected;
      for (int row : f.Rows) {
        TRows::value_type e = early[static_cast<size_t>(row - 1)];
        if (dateOnly) e[1].resize(10);
        expected.push_back(e);
      }
      TRows loaded = Texts({"id", "day"});
      // SQLite keeps a date-time at midnight as it was written.
      for (auto& row : loaded)
        if (!dateOnly && row[1].size() == 10) row[1] += " 00:00:00";
      EXPECT_EQ(loaded, expected);
    }
  }
}

TEST_P(TargetValuesTest, ADateTextPastTheFirstRowsKeepsItsTimeAndOneItsFormatDoesNotReadIsRefused) {
  // Ten dates without a time of day, then one with it and one written day
  // first, in a CSV file and as a workbook's text cells, into a table that
  // is there (no Create Table, which reads every row): under the Date Format the window's map proposes from the first
  // ten rows, under "Auto Detect" and under none, a timestamp field keeps
  // the later time and a date field takes its day; the day-first text is
  // refused with its row, never stored as it is or read another way. A
  // format no target reads as its codes mean (mm for the minutes) loads
  // nothing on any target, whether the database converts by it or not.
  const TDacTarget& t = GetParam();
  const std::string mapped = t.Name == "PostgreSQL" ? "YYYY-MM-DD" : t.Name == "MySQL" ? "%Y-%m-%d" : "yyyy-mm-dd";
  TRows rows = {{"id", "ts", "d"}};
  for (int i = 1; i <= 10; ++i) rows.push_back({IntToStr(i), Format("2024-01-%02d", i), Format("2024-01-%02d", i)});
  rows.push_back({"11", "2024-01-11 13:45:10", "2024-01-11 13:45:10"});
  rows.push_back({"12", "25.03.2024", "25.03.2024"});
  std::string text;
  for (const auto& row : rows) text += row[0] + ";" + row[1] + ";" + row[2] + "\n";
  WriteFileText(FDir.File("Data.csv"), text);
  WriteFileText(FDir.File("Data.xml"), ExcelXmlWorkbook({{"Data", rows}}));
  const std::string notOfFormat = "'25.03.2024' is not a date of the format " + mapped + " of the field ts.";
  const struct {
    const char* Name;
    std::string Fields, Reason;
  } sessions[] = {
      {"the map's format", "DestFields=id***|ts**" + mapped + "*|d**" + mapped + "*\r\n", notOfFormat},
      {"Auto Detect", "DestFields=id***|ts**Auto Detect*|d**Auto Detect*\r\n", notOfFormat},
      {"no format", "DestFields=id***|ts***|d***\r\n",
       "'25.03.2024' is not a date for the field ts: it is neither written year first (2024-03-05)"},
  };
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, ts " + t.DateTime + ", d " + t.Date + ")");
  for (const char* file : {"Data.csv", "Data.xml"}) {
    for (const auto& session : sessions) {
      SCOPED_TRACE(std::string(file) + ", " + session.Name);
      Exec("DELETE FROM " + FTable);
      for (const std::string& rejected : RejectedFiles()) std::filesystem::remove(rejected);
      TRunResult r = Load(FDir.File(file), session.Fields);
      EXPECT_EQ(r.ExitStatus, 2) << r.Err << Log();
      TRows loaded = Texts({"id", "ts", "d"});
      // In the order of the ids as numbers (PostgreSQL orders the texts).
      std::sort(loaded.begin(), loaded.end(),
                [](const auto& a, const auto& b) { return StrToInt(a[0]) < StrToInt(b[0]); });
      for (auto& row : loaded) {
        if (row[1].size() == 10) row[1] += " 00:00:00";  // SQLite keeps a midnight as written
        row[2].resize(std::min<size_t>(row[2].size(), 10));  // ODBC's SQLite keeps what it is handed
      }
      ASSERT_EQ(loaded.size(), 11u) << Log();
      EXPECT_EQ(loaded[9], (std::vector<std::string>{"10", "2024-01-10 00:00:00", "2024-01-10"}));
      EXPECT_EQ(loaded[10], (std::vector<std::string>{"11", "2024-01-11 13:45:10", "2024-01-11"})) << Log();
      EXPECT_NE(Log().find(session.Reason), std::string::npos) << Log();
      const std::vector<std::string> rejected = RejectedFiles();
      ASSERT_EQ(rejected.size(), 1u);
      EXPECT_NE(ReadFileText(rejected[0]).find("\"25.03.2024\""), std::string::npos) << ReadFileText(rejected[0]);
    }
  }
  for (const char* file : {"Data.csv", "Data.xml"}) {
    SCOPED_TRACE(std::string(file) + ", a format of mm for the minutes");
    Exec("DELETE FROM " + FTable);
    TRunResult r = Load(FDir.File(file), "DestFields=id***|ts**yyyy-mm-dd hh:mm:ss*|d**yyyy-mm-dd hh:mm:ss*\r\n");
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id FROM " + FTable), TRows{});
    EXPECT_NE(r.Err.find("the date format \"yyyy-mm-dd hh:mm:ss\": the month is given twice"), std::string::npos)
        << r.Err;
  }
}

TEST_P(TargetValuesTest, ACellLoadsItsNumberAndItsDateWhateverSectionOfItsFormatShowsIt) {
  // A date format's number section ('yyyy-mm-dd;0.00' of -1234.5678 shows
  // 1234.57, '[>=45000]yyyy-mm-dd;0.00' of 30 shows 30.00), an elapsed
  // time's ('[h]:mm;0' of -7.25 shows 7), a date-time shown as elapsed hours
  // ('[h]:mm:ss' of 1964-03-28 01:00 shows 563137:00:00) and a number
  // format's date section ('[<45000]0.00;yyyy-mm-dd hh:mm' of 45000.5 shows
  // 2023-03-15 12:00): a numeric field gets the number the cell holds, a
  // timestamp field its date with its time of day, in every container.
  const TDacTarget& t = GetParam();
  const bool sqlite = t.Name.find("SQLite") != std::string::npos;  // its real 30 reads back "30.0"
  const TRows shown = ReadCsv(Data("sectionvalues.shown.csv"));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], (std::vector<std::string>{"1", "1234.57", "7", "563137:00:00", "2023-03-15 12:00"}));
  std::vector<std::string> files = {"sectionvalues.xlsx", "sectionvalues.ods"};
  if (!Odbc()) files.insert(files.end(), {"sectionvalues.xls", "sectionvalues95.xls", "sectionvalues.xml"});
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    FDb->DropTable(FTable);
    Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, qty " + t.Float + ", hours " + t.Float + ", stamp " +
         t.DateTime + ", at " + t.DateTime + ")");
    TRunResult r = Load(Data(file));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Texts({"id", "qty", "hours", "stamp", "at"}),
              (TRows{{"1", "-1234.5678", "-7.25", "1964-03-28 01:00:00", "2023-03-15 12:00:00"},
                     {"2", sqlite ? "30.0" : "30", "-1.5", "2023-03-15 18:00:00", "2023-03-16 06:00:00"}}));
  }
}

TEST_P(TargetValuesTest, ANumberCellLoadsItsValueIntoEveryFieldItsTargetDeclaresNumeric) {
  // PostgreSQL's money and SQLite's money, currency, decimal(10,2) and
  // number(10,2) (declared types its ODBC driver reports as texts) take the
  // number a cell holds, also under German settings, where the cell shows
  // "1.234,57": never the shown text, which the server would read by its
  // own monetary settings ("1,50" as 150) or keep as it is.
  const TDacTarget& t = GetParam();
  if (MySqlKind()) GTEST_SKIP() << "MariaDB has no money type; its decimals load numbers already";
  const bool pg = PostgresKind();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, amount " + (pg ? "money" : "decimal(10,2)") +
       ", rate " + (pg ? "money" : "number(10,2)") + ", qty money, shown " + (pg ? "money" : "currency") +
       ", day " + t.Date + ")");
  for (const char* locale : {"C", "de_DE"}) {
    for (const char* file : {"numcells.xlsx", "numcells.ods"}) {
      SCOPED_TRACE(std::string(file) + " under " + locale);
      Exec("DELETE FROM " + FTable);
      TRunResult r = Load(Data(file), "", Under(locale));
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
      if (pg) {
        // Money keeps two decimals: each value rounded from the number the
        // cell holds. PostgreSQL's ODBC driver reports money as a float: 0.075
        // goes as the double nearest it (0.07499...), which rounds down.
        const std::string r = t.Name == "OdbcPostgreSQL" ? "0.07" : "0.08";
        EXPECT_EQ(Query("SELECT id, amount::numeric, rate::numeric, qty::numeric, shown::numeric FROM " + FTable +
                        " ORDER BY id"),
                  (TRows{{"1", "1234.57", r, "3.00", "1234.57"},
                         {"2", "0.30", "1.23", "-7.00", r},
                         {"3", "100.00", "2.50", "2.50", "100.00"}}));
      } else {
        EXPECT_EQ(Query("SELECT id, typeof(amount), CAST(amount AS TEXT), CAST(rate AS TEXT), CAST(qty AS TEXT), "
                        "CAST(shown AS TEXT) FROM " + FTable + " ORDER BY id"),
                  (TRows{{"1", "real", "1234.5678", "0.075", "3", "1234.5678"},
                         {"2", "real", "0.3", "1.234", "-7", "0.075"},
                         {"3", "real", "99.995", "2.5", "2.5", "99.995"}}));
      }
    }
  }
}

TEST_P(TargetValuesTest, TextsWithEveryCharacterArriveAsWritten) {
  // Characters whose UTF-16 low byte is 0xD8, which MariaDB's ODBC driver
  // stored with a NUL or U+FFFF after them when handed as UTF-16.
  const TDacTarget& t = GetParam();
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name " + t.VarChar + ")" +
       (MySqlKind() ? " DEFAULT CHARSET=utf8mb4" : ""));
  const std::vector<std::string> names = {"Ø", "Ә", "ǘ", "aØb€", "Zoë"};
  std::string csv = "id;name\n";
  for (size_t i = 0; i < names.size(); ++i) csv += std::to_string(i + 1) + ";" + names[i] + "\n";
  WriteFileText(FDir.File("Data.csv"), csv);
  TRunResult r = Load(FDir.File("Data.csv"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  if (MySqlKind()) {
    // Byte for byte, as the server holds them: nothing after the character.
    EXPECT_EQ(Query("SELECT id, HEX(name) FROM " + FTable + " ORDER BY id"),
              (TRows{{"1", "C398"}, {"2", "D398"}, {"3", "C798"}, {"4", "61C39862E282AC"}, {"5", "5A6FC3AB"}}));
    return;
  }
  TRows expected;
  for (size_t i = 0; i < names.size(); ++i) expected.push_back({std::to_string(i + 1), names[i]});
  EXPECT_EQ(Query("SELECT id, name FROM " + FTable + " ORDER BY id"), expected);
}

TEST_P(TargetValuesTest, RowsAsTheTableHoldsThemAreFoundByUpsertAndUpdateThroughEveryMariaDbPath) {
  // 100 rows that hold what the table holds, then one changed and (for
  // Upsert) one new: natively and through MariaDB's ODBC driver, whose row
  // counts are of the rows changed unless it is asked for those found,
  // Upsert loads every row and Update finds every row but the one missing.
  if (!MySqlKind()) GTEST_SKIP() << "the row counts of MariaDB's paths";
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, name varchar(20))");
  std::string csv = "id;name\n";
  for (int id = 1; id <= 100; ++id) {
    Exec("INSERT INTO " + FTable + " VALUES (" + std::to_string(id) + ", 'same')");
    csv += std::to_string(id) + ";same\n";
  }
  WriteFileText(FDir.File("Data.csv"), csv + "101;new\n7;changed\n");
  const auto run = [&](const char* loadType) {
    std::filesystem::remove(FDir.File("run.log"));
    const std::string session = FDir.File("rows.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nDestTable=" +
                               FTable + "\r\nSourceFile=" + FDir.File("Data.csv") +
                               "\r\nSheet=Data\r\nHeader=1\r\nUpdateKey=id\r\nLoadType=" + loadType + "\r\n" +
                               Section());
    return Run(session, {"ODBCSYSINI=" TALLOWIN_ODBC_SYSINI, "ODBCINI=" TALLOWIN_ODBC_SYSINI "/odbc.ini"});
  };
  TRunResult r = run("Upsert");
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable), (TRows{{"101"}}));
  EXPECT_EQ(Query("SELECT count(*) FROM " + FTable + " WHERE name = 'same'"), (TRows{{"99"}}));
  EXPECT_EQ(Query("SELECT name FROM " + FTable + " WHERE id IN (7, 101) ORDER BY id"), (TRows{{"changed"}, {"new"}}));
  Exec("UPDATE " + FTable + " SET name = 'same' WHERE id = 7");
  Exec("DELETE FROM " + FTable + " WHERE id = 101");
  r = run("Update");
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT name FROM " + FTable + " WHERE id = 7"), (TRows{{"changed"}}));
  EXPECT_NE(Log().find("Total rows that found no row with their key: 1\r\n"), std::string::npos) << Log();
}

TEST_P(TargetValuesTest, LogicalFormulasLoadTheirWordsAndFormulasSavedWithoutValuesAreLogged) {
  // LibreOffice keeps an xlsx's booleans in its ods as =TRUE() and =FALSE()
  // formulas (and a comparison as a formula giving one): a text field gets
  // TRUE and FALSE as LibreOffice shows them, not 1 and 0. openpyxl saves
  // its formulas without values but marks them to be calculated on opening:
  // they load calculated, as LibreOffice shows them. xlwt's are saved without
  // values and without the mark: they load empty, and the log says so once
  // per sheet, naming the first.
  if (GetParam().Name != "SQLite") GTEST_SKIP() << "the reading is the same for every target";
  const std::string v = GetParam().VarChar;
  Exec("CREATE TABLE " + FTable + " (id integer PRIMARY KEY, flag " + v + ", twice " + v + ")");
  for (const char* file : {"formulas.ods", "formulas.xlsx"}) {
    SCOPED_TRACE(file);
    Exec("DELETE FROM " + FTable);
    TRunResult r = Load(Data(file));
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
    EXPECT_EQ(Query("SELECT id, flag, twice FROM " + FTable + " ORDER BY id"), ShownRows(Data("formulas.shown.csv")));
    EXPECT_EQ(Log().find("saved without"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("the file holds for"), std::string::npos) << Log();
  }
  Exec("DELETE FROM " + FTable);
  TRunResult r = Load(Data("formulas-xlwt.xls"));
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << Log();
  EXPECT_EQ(Query("SELECT id, flag FROM " + FTable + " WHERE flag <> '' ORDER BY id"),
            (TRows{{"1", "TRUE"}, {"2", "FALSE"}}));
  const std::string line = "Sheet \"Data\": 4 formula cells are saved without their values (the first C2), so they "
                           "load empty: open the file in a spreadsheet program that calculates formulas and save it "
                           "there to keep their values.";
  const size_t at = Log().find(line);
  EXPECT_NE(at, std::string::npos) << Log();
  EXPECT_EQ(Log().find(line, at + 1), std::string::npos) << Log();
}

namespace {
std::vector<TDacTarget> ValueTargets() {
  std::vector<TDacTarget> targets = DacTargets();
  targets.push_back(DacTargetNamed("OdbcMySQL"));
  return targets;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Targets, TargetValuesTest, ::testing::ValuesIn(ValueTargets()), DBServerTargetName);

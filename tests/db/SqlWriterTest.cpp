// The SQL script writer: its script, run on SQLite, gives the same table as
// the database writer given the same rows.
#include <gtest/gtest.h>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "db/DacSqlExecutor.h"
#include "db/SqlWriter.h"
#include "db/WriteTestSupport.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"

namespace {

// The table used by most of these tests: id is the key that Update and Replace match on.
const char* const CreateTable = "create table t (id bigint primary key, name varchar(20), amount text, d datetime)";

struct TScriptCase {
  const char* LoadType;
  std::vector<TRow> Rows;
};

// Both sides of a comparison are filled the same way: load type as given, with key id.
void Fill(TDBTableStruct& s, TWriteDb& db, const char* loadType) {
  s.SetDBObjectFactory(&db.Factory);
  s.TableName = "t";
  s.FillStruct();
  s.LoadType = loadType;
  s.Key = "id";
}

// Drives the script writer as the converter does.
void WriteScript(TSqlWriter& script, const std::vector<TRow>& rows) {
  script.BeforeWork();
  for (const auto& row : rows) {
    script.BeginRow();
    for (size_t i = 0; i < row.size(); ++i) script.SetValue(static_cast<int>(i), row[i]);
    script.Write();
  }
  script.AfterWork();
}

TEST(SqlWriter, ScriptGivesTheSameTableAsTheDatabaseWriter) {
  // Each load type runs on two identical SQLite databases seeded with ids 1 and 2. The script's
  // database and the writer's database must end with the same rows. Update's id 9 matches nothing
  // on either side.
  const TScriptCase cases[] = {
      {"Append", {{"3", "it's", "1.25", "2024-03-05 10:11:12"}, {"4", "null", "(7)", ""}}},
      {"Replace", {{"1", "again", "N/A", "1900-01-01"}, {"5", "new", "-2.5", "2024-12-31 00:00:00"}}},
      {"Update", {{"2", "changed", "9.75", "2024-01-02 03:04:05"}, {"9", "absent", "1", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LoadType);
    TWriteDb byScript(DacTargetNamed("SQLite"));
    TWriteDb byWriter(DacTargetNamed("SQLite"));
    for (TWriteDb* db : {&byScript, &byWriter}) {
      db->Exec(CreateTable);
      db->Exec("insert into t values (1, 'one', '1.00', '2020-01-01 00:00:00')");
      db->Exec("insert into t values (2, 'two', '2.00', null)");
    }
    TDBTableStruct scriptStruct;
    Fill(scriptStruct, byScript, c.LoadType);
    TSqlWriter script;
    script.SetFileName(byScript.Folder.Path() + "/out.sql");
    script.SetTableStruct(&scriptStruct);
    WriteScript(script, c.Rows);
    std::string text = LoadFileText(byScript.Folder.Path() + "/out.sql");
    // Only Replace starts its script by emptying the table.
    EXPECT_EQ(text.find("delete from [t];\r\n") == 0, std::string(c.LoadType) == "Replace") << text;
    ASSERT_TRUE(byScript.Factory.GetSqlExecutor()->Execute(text)) << text;

    TDBTableStruct writerStruct;
    Fill(writerStruct, byWriter, c.LoadType);
    TDacDBWriter writer;
    writer.SetConnection(&byWriter.Connection());
    writer.SetTableStruct(&writerStruct);
    writer.SetModeByLoadType(true);
    TWriteResult r = WriteRows(writer, c.Rows);
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];

    const char* select = "select id, name, amount, d from t order by id";
    EXPECT_EQ(byScript.Rows(select), byWriter.Rows(select));
  }
}

// A short script stays in the write buffer until the file is closed: a full
// disk shows only then.
TEST(SqlWriter, AFailedCloseRaisesCannotWriteTheFile) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec(CreateTable);
  TDBTableStruct s;
  Fill(s, db, "Append");
  const std::string file = db.Folder.Path() + "/out.sql";
  // The limit is 100 bytes. The outcome maps to 0 when the error starts with "Cannot write the
  // file", 1 when there is no error, and 2 for any other error.
  int result = RunWithFileSizeLimit(100, [&] {
    TSqlWriter script;
    script.SetFileName(file);
    script.SetTableStruct(&s);
    std::string error = ErrorOf([&] { WriteScript(script, {{"1", "one", "1", ""}, {"2", "two", "2", ""}}); });
    return error.starts_with("Cannot write the file") ? 0 : error == "(no error)" ? 1 : 2;
  });
  EXPECT_EQ(result, 0) << "1: no error, 2: another error";
}

// The script's numeric fields take a source's numbers (a number cell goes
// as the number it holds, never as its shown text); its text, date and
// boolean fields do not. The number's plain text is a literal of the script.
TEST(SqlWriter, NumericFieldsTakeTheNumbersASourceHolds) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec("create table t (id bigint primary key, name varchar(20), amount decimal(30,12), rate double, d datetime, "
          "ok boolean, qty integer)");
  TDBTableStruct s;
  Fill(s, db, "Append");
  TSqlWriter script;
  script.SetFileName(db.Folder.Path() + "/out.sql");
  script.SetTableStruct(&s);
  script.BeforeWork();
  std::vector<bool> takes;
  // The numeric columns id, amount, rate and qty take numbers. The text, date-time and boolean
  // columns (name, d, ok) do not.
  for (int i = 0; i < 7; ++i) takes.push_back(script.TakesNumberValue(i));
  EXPECT_EQ(takes, (std::vector<bool>{true, false, true, true, false, false, true}));
  script.BeginRow();
  for (auto [i, value] : std::vector<std::pair<int, std::string>>{
           {0, "1"}, {1, "one"}, {2, "1234.5678"}, {3, "0.075"}, {4, ""}, {5, ""}, {6, "3"}})
    script.SetValue(i, value);
  script.Write();
  script.AfterWork();
  const std::string text = ReadFileText(db.Folder.Path() + "/out.sql");
  // The numbers are written unquoted as their plain text, and the empty date and boolean become
  // null.
  EXPECT_NE(text.find("values (1,'one',1234.5678,0.075,null,null,3)"), std::string::npos) << text;
}

TEST(SqlWriter, EncodingsStartWithTheirMarkAndHoldTheScript) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec(CreateTable);
  TDBTableStruct s;
  Fill(s, db, "Append");
  auto write = [&](const std::string& encoding) {
    const std::string file = db.Folder.Path() + "/" + encoding + ".sql";
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding(encoding);
    script.SetTableStruct(&s);
    WriteScript(script, {{"1", "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD", "1.5", ""}});
    return ReadFileText(file);
  };
  const std::string plain = write("UTF-8");
  EXPECT_NE(plain.find("'Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD'"), std::string::npos) << plain;
  EXPECT_EQ(plain.substr(0, 12), "insert into ") << "plain UTF-8 has no mark";
  // The BOM variant is the plain UTF-8 bytes with EF BB BF in front.
  EXPECT_EQ(write("UTF-8 + BOM"), "\xEF\xBB\xBF" + plain);
  const std::string wide = write("Unicode");
  ASSERT_EQ(wide.size() % 2, 0u);
  ASSERT_EQ(wide.substr(0, 2), "\xFF\xFE");
  std::u16string units;
  for (size_t i = 2; i < wide.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(wide[i]) | static_cast<unsigned char>(wide[i + 1]) << 8);
  EXPECT_EQ(Utf16ToUtf8(units), plain);
}

TEST(SqlExecutor, StopsAtTheFailingStatementAndKeepsWhatRanBefore) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec("create table s (a integer)");
  try {
    // The executor runs the statements in order and stops at the one that fails. Its exception
    // names the missing table.
    db.Factory.GetSqlExecutor()->Execute("insert into s values (1);\ninsert into nowhere values (2);\ninsert into s values (3);");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("nowhere"), std::string::npos) << e.Message();
  }
  // The first insert is kept and the third never runs, and the executor still works afterwards.
  EXPECT_EQ(db.Rows("select a from s"), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(db.Factory.GetSqlExecutor()->Execute("insert into s values (4)"));
}

}  // namespace

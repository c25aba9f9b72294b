// The SQL script writer: its script, run on SQLite, gives the same table as
// the database writer given the same rows.
#include <gtest/gtest.h>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "db/DacSqlExecutor.h"
#include "db/SqlWriter.h"
#include "db/WriteTestSupport.h"

namespace {

const char* const CreateTable = "create table t (id bigint primary key, name varchar(20), amount text, d datetime)";

struct TScriptCase {
  const char* LoadType;
  std::vector<TRow> Rows;
};

TEST(SqlWriter, ScriptGivesTheSameTableAsTheDatabaseWriter) {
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
    auto fill = [&](TDBTableStruct& s, TWriteDb& db) {
      s.SetDBObjectFactory(&db.Factory);
      s.TableName = "t";
      s.FillStruct();
      s.LoadType = c.LoadType;
      s.Key = "id";
    };
    TDBTableStruct scriptStruct;
    fill(scriptStruct, byScript);
    TSqlWriter script;
    script.SetFileName(byScript.Folder.Path() + "/out.sql");
    script.SetTableStruct(&scriptStruct);
    script.BeforeWork();
    for (const auto& row : c.Rows) {
      script.BeginRow();
      for (size_t i = 0; i < row.size(); ++i) script.SetValue(static_cast<int>(i), row[i]);
      script.Write();
    }
    script.AfterWork();
    std::string text = LoadFileText(byScript.Folder.Path() + "/out.sql");
    EXPECT_EQ(text.find("delete from [t];\r\n") == 0, std::string(c.LoadType) == "Replace") << text;
    ASSERT_TRUE(byScript.Factory.GetSqlExecutor()->Execute(text)) << text;

    TDBTableStruct writerStruct;
    fill(writerStruct, byWriter);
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

TEST(SqlExecutor, StopsAtTheFailingStatementAndKeepsWhatRanBefore) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec("create table s (a integer)");
  try {
    db.Factory.GetSqlExecutor()->Execute("insert into s values (1);\ninsert into nowhere values (2);\ninsert into s values (3);");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("nowhere"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(db.Rows("select a from s"), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(db.Factory.GetSqlExecutor()->Execute("insert into s values (4)"));
}

}  // namespace

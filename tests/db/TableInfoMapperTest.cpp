// A table's definition carried from one database kind to another.
#include <gtest/gtest.h>

#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/TableInfo.h"
#include "db/TableInfoMapper.h"
#include "support/TempDir.h"

namespace {

// Wrapping parentheses and quotes, a "::" cast and an N prefix are peeled off and a nextval
// sequence default becomes empty, while function calls stay as given; "'it''s'" gives "its", so a
// doubled inner quote is dropped, not kept as one.
TEST(TableInfoMapper, SimplifyDefaultValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"((0))", "0"},          {"(('x'))", "x"},       {"'abc'::text", "abc"}, {"nextval('s_seq'::regclass)", ""},
      {"N'name'", "name"},     {"now()", "now()"},     {"'it''s'", "its"},     {"42", "42"},
      {"(getdate())", "(getdate())"}};
  for (const auto& [from, to] : cases) EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(from), to) << from;
}

// Builds table s.t whose field names are the names of the "name=type" entries, in order.
TTableInfo Info(TStringList types, TStringList defaults) {
  TTableInfo info("s", "t");
  for (int i = 0; i < types.Count(); ++i) info.FieldNames.Add(types.Names(i));
  info.FieldTypes = std::move(types);
  info.DefaultValues = std::move(defaults);
  return info;
}

// Each case maps one column "a" between two kinds and checks type and default together: MySQL bit
// with b'1' becomes boolean with 1, a quoted "5" loses its quotes, NULL gives 0 for a MySQL int
// but empty for an Oracle nvarchar2, a text default is dropped when the column becomes longtext,
// and decimal(38,4) becomes double on DB2 while decimal(31,4) stays.
TEST(TableInfoMapper, DefaultsFollowBothKinds) {
  struct TCase {
    const char* From;
    const char* To;
    const char* Type;
    const char* Default;
    const char* ExpectedType;
    const char* ExpectedDefault;
  } cases[] = {
      {"MySQL", "PostgreSQL", "bit", "b'1'", "boolean", "1"},
      {"MySQL", "PostgreSQL", "int", "\"5\"", "bigint", "5"},
      {"PostgreSQL", "MySQL", "integer", "nextval('t_id_seq')", "int", ""},
      {"SQLite", "MySQL", "boolean", "TRUE", "boolean", "1"},
      {"SQLite", "MySQL", "boolean", "0", "boolean", "0"},
      {"SQLite", "MySQL", "text", "'x'", "longtext", ""},
      {"PostgreSQL", "MySQL", "integer", "NULL", "int", "0"},
      {"PostgreSQL", "Oracle", "varchar(10)", "null", "nvarchar2(10)", ""},
      {"SQL Server", "DB2", "decimal(38,4)", "((1))", "double", "1"},
      {"SQL Server", "DB2", "decimal(31,4)", "", "decimal(31,4)", ""},
  };
  for (const auto& c : cases) {
    TTableInfo info = Info({std::string("a=") + c.Type}, {std::string("a=") + c.Default});
    TTableInfoMapper mapper;
    mapper.Adapt(info, c.From, c.To);
    EXPECT_EQ(info.FieldTypes.Values("a"), c.ExpectedType) << c.From << " " << c.Type << " to " << c.To;
    EXPECT_EQ(info.DefaultValues.Values("a"), c.ExpectedDefault) << c.From << " " << c.Default << " to " << c.To;
  }
}

// body becomes longtext, so pk_t, which covers it, is dropped and id and body lose their key flags
// ("false"); n, an auto-increment column, is marked as key ("True"); ix_code stays.
TEST(TableInfoMapper, IndexesOverLargeObjectsAreDropped) {
  TTableInfo info = Info({"id=integer", "body=text", "code=varchar(10)", "n=integer"}, {});
  info.PrimaryKeys = {"id=-1", "body=-1", "n=0"};
  info.AutoIncrements = {"id=0", "n=-1"};
  info.IndexColumns = {"pk_t=id,body", "ix_code=code"};
  info.IndexKinds = {"pk_t=UNIQUE", "ix_code=NON_UNIQUE"};
  TTableInfoMapper mapper;
  mapper.Adapt(info, "SQLite", "MySQL");
  EXPECT_EQ(info.FieldTypes.Values("body"), "longtext");
  EXPECT_EQ(info.IndexColumns.Text(), TStringList({"ix_code=code"}).Text());
  EXPECT_EQ(info.IndexKinds.Text(), TStringList({"ix_code=NON_UNIQUE"}).Text());
  EXPECT_EQ(info.PrimaryKeys.Values("id"), "false");
  EXPECT_EQ(info.PrimaryKeys.Values("body"), "false");
  EXPECT_EQ(info.PrimaryKeys.Values("n"), "True");  // auto-increment
}

// The whole way from a real SQLite table: read, renamed, retyped.
TEST(TableInfoMapper, MapsATableReadFromTheSourceDatabase) {
  // The source table lives in a temporary SQLite file; Map reads it through the source dictionary
  // and returns it renamed to HR.PEOPLE with Oracle types, varchar(300) becoming clob and datetime
  // date.
  TempDir folder;
  TDBObjectFactory source("SQLite");
  source.GetConnection()->SetDatabase(folder.File("source.db"));
  source.GetConnection()->Connect();
  source.GetConnection()->ExecSQL("create table people (id integer primary key, name varchar(300), born datetime)");
  TTableInfoMapper mapper;
  mapper.SetSourceDictionary(source.GetDictionary());
  auto info = mapper.Map("SQLite", "", "people", "Oracle", "HR", "PEOPLE");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->SchemaName, "HR");
  EXPECT_EQ(info->TableName, "PEOPLE");
  EXPECT_EQ(info->FieldTypes.Values("id"), "number");
  EXPECT_EQ(info->FieldTypes.Values("name"), "clob");
  EXPECT_EQ(info->FieldTypes.Values("born"), "date");
}

}  // namespace

// A database table as a session's source: its session keys (with the older
// ones), and on SQLite, PostgreSQL and MySQL the table's columns, sample rows
// and the rows of the selected columns.
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBHelper.h"
#include "db/DBTableStruct.h"
#include "db/ServerTargets.h"
#include "db/TableSourceOptions.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"
#include "engine/DBReader.h"
#include "support/TempDir.h"

namespace {

// An Unload section is matched in any letter case. Its older UnloadFields list, comma-separated
// and quoted, sets UsedOlderFieldsKey; SelectedFields or the "|"-separated SelectedColumnNames
// take precedence over it, and in a Load section it is not read.
TEST(TableSourceOptions, OlderFieldListsOfAnUnloadSection) {
  struct Case {
    const char* section;
    const char* keys;
    TStringList expected;
    bool older;
  };
  const Case cases[] = {
      {"Unload", "UnloadFields=\"A\",\"B\"\n", {"A", "B"}, true},
      {"UNLOAD", "SelectedFields=x,\"y\"\nUnloadFields=z\n", {"x", "y"}, false},
      {"unload", "SelectedColumnNames=p|q\nUnloadFields=z\n", {"p", "q"}, false},  // the newer key wins
      {"Load", "UnloadFields=\"A\",\"B\"\n", {}, false},                             // only an Unload section
      {"Unload", "", {}, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string file = dir.File("s.xlf");
    WriteFileText(file, std::string("[") + c.section + "]\nSourceTable=t\n" + c.keys);
    TTableSourceOptions options;
    options.LoadFromFile(file, c.section);
    EXPECT_EQ(options.SelectedColumnNames, c.expected) << c.keys;
    EXPECT_EQ(options.UsedOlderFieldsKey, c.older) << c.keys;
  }
}

// SourceSchema and SourceTable win; an empty SourceSchema falls back to Schema, and with neither
// both are empty. The table options repeat the chosen schema, and ShowViews is the same in both
// option groups.
TEST(TableSourceOptions, SchemaAndTableFallBackToTheOlderKeys) {
  struct Case {
    const char* keys;
    const char* schema;
    const char* table;
  };
  const Case cases[] = {
      {"SourceSchema=s\nSchema=old\nSourceTable=t\nTable=old\n", "s", "t"},
      {"SourceSchema=\nSchema=old\nTable=tt\n", "old", "tt"},
      {"ShowViews=1\n", "", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string file = dir.File("s.xlf");
    WriteFileText(file, std::string("[Src]\n") + c.keys);
    TTableSourceOptions options;
    options.LoadFromFile(file, "Src");
    EXPECT_EQ(options.SourceSchemaOptions.SourceSchema, c.schema) << c.keys;
    EXPECT_EQ(options.SourceTableOptions.SourceTable, c.table) << c.keys;
    EXPECT_EQ(options.SourceTableOptions.Schema, c.schema) << c.keys;
    EXPECT_EQ(options.SourceTableOptions.ShowViews, options.SourceSchemaOptions.ShowViews) << c.keys;
  }
}

// Columns are saved as one-based indexes in the order added, so b then a gives "2|1"; ShowViews is
// saved as "1", and IsEqual compares both the table and ShowViews.
TEST(TableSourceOptions, SavedKeysLoadBackEqual) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TTableSourceOptions saved;
  saved.SourceSchemaOptions.SourceSchema = "sales";
  saved.SourceSchemaOptions.ShowViews = true;
  saved.SetSourceItem("orders");
  saved.AddSelectedColumn(1, "b");
  saved.AddSelectedColumn(0, "a");
  saved.SaveToFile(file, "Src");
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Src", "SourceSchema", ""), "sales");
  EXPECT_EQ(ini.ReadString("Src", "ShowViews", ""), "1");
  EXPECT_EQ(ini.ReadString("Src", "SourceTable", ""), "orders");
  EXPECT_EQ(ini.ReadString("Src", "Columns", ""), "2|1");

  TTableSourceOptions loaded;
  loaded.LoadFromFile(file, "Src");
  EXPECT_TRUE(loaded.IsEqual(saved));
  loaded.SourceTableOptions.SourceTable = "other";
  EXPECT_FALSE(loaded.IsEqual(saved));
  loaded.SourceTableOptions.SourceTable = "orders";
  loaded.SourceSchemaOptions.ShowViews = false;
  EXPECT_FALSE(loaded.IsEqual(saved));
}

// SetSourceItem keeps the name as given, while the short name and source text are trimmed and the
// schema is prefixed with "." once set; with no source database the DB part is empty and
// FillTableStructFields throws.
TEST(TableSourceOptions, TextsNameTheTableWithoutASourceDatabase) {
  TTableSourceOptions options;
  options.SetSourceItem(" orders ");
  EXPECT_EQ(options.SourceName, " orders ");
  EXPECT_EQ(options.ItemName, " orders ");
  EXPECT_EQ(options.GetSourceShortName(), "orders");
  EXPECT_EQ(options.GetSourceText(), "DB: , Table: orders");
  options.SourceSchemaOptions.SourceSchema = " s ";
  EXPECT_EQ(options.GetSourceText(), "DB: , Table: s.orders");
  EXPECT_THROW(options.FillTableStructFields(), Exception);
}

// The source side's factories published for one test.
struct TPublishedSource {
  // Publishes the test database's factory as the source, with a convert factory on the same
  // connection; the destructor publishes nulls so no later test sees this one's factories.
  explicit TPublishedSource(TWriteDb& db) {
    Convert.SetConnection(&db.Connection());
    PublishDBFactories(&db.Factory, nullptr, &Convert, nullptr);
  }
  ~TPublishedSource() { PublishDBFactories(nullptr, nullptr, nullptr, nullptr); }
  TDBConvertObjectFactory Convert;
};

class TableSourceOnServer : public TServerTableTest {
protected:
  // A skipped target has no table to make. Row 2's null name reads back as an empty value.
  void SetUp() override {
    TServerTableTest::SetUp();
    if (IsSkipped()) return;
    Db->Exec("create table " + Name + " (id integer, name varchar(10), amount decimal(10,2))");
    Db->Exec("insert into " + Name + " values (1, 'one', 1.25)");
    Db->Exec("insert into " + Name + " values (2, null, 2.25)");
  }
  // Every row the converter would read, values joined by "|".
  static std::vector<std::string> ReadAll(TDataReader& reader) {
    std::vector<std::string> rows;
    // The reader is opened before the first HasNext and closed after the last row.
    reader.Open();
    while (reader.HasNext()) {
      reader.Next();
      std::string line;
      for (int c = 0; c < reader.GetColumnCount(); ++c) line += (c ? "|" : "") + reader.GetValue(c);
      rows.push_back(line);
    }
    reader.Close();
    return rows;
  }
};

// With no columns selected PrepareConvert takes every column in table order and two sample rows;
// after amount then id are selected, the select lists them in that order, quoted and qualified by
// the dialect's helper.
TEST_P(TableSourceOnServer, ReadsTheSelectedColumnsOfTheTable) {
  TPublishedSource source(*Db);
  TTableSourceOptions options;
  options.SetSourceItem(Name);
  const std::string schema = options.SourceSchemaOptions.SourceSchema;
  // SetSourceItem fills ObjectNames with the current schema's tables.
  EXPECT_NE(options.SourceSchemaOptions.ObjectNames.IndexOf(Name), -1) << "tables of the current schema";
  options.PrepareConvert();
  EXPECT_EQ(options.OriginColumnNames, (TStringList{"id", "name", "amount"}));
  ASSERT_EQ(options.SampleRows.size(), 2u);
  EXPECT_EQ(options.SampleRows[0][1], "one");
  EXPECT_EQ(options.GetDBTableStruct()->FieldNames, (TStringList{"id", "name", "amount"}));
  EXPECT_EQ(options.GetDBTableStruct()->FieldNativeTypes.Count(), 3);
  EXPECT_EQ(ReadAll(*options.GetDataReader()), (std::vector<std::string>{"1|one|1.25", "2||2.25"}));

  options.ClearSelectedColumns();
  options.AddSelectedColumn(2, "amount");
  options.AddSelectedColumn(0, "id");
  options.PrepareConvert();
  // The schema read after SetSourceItem qualifies the expected table name.
  const std::string table = options.GetDBHelper().QualifiedName(schema, Name);
  const std::string select = "select " + options.GetDBHelper().QuoteName("amount") + "," +
                             options.GetDBHelper().QuoteName("id") + " from " + table;
  EXPECT_EQ(options.GetSelectText(), select);
  EXPECT_EQ(options.GetDBReader()->GetQueryText(), select);
  EXPECT_EQ(options.GetDBReader()->GetSourceKind(), "Table");
  EXPECT_EQ(options.GetDBTableStruct()->FieldNames, (TStringList{"amount", "id"}));
  EXPECT_EQ(ReadAll(*options.GetDataReader()), (std::vector<std::string>{"1.25|1", "2.25|2"}));
  // The description includes the columns' database types.
  EXPECT_NE(options.Describe().find("Field DB Types:"), std::string::npos);
}

// Each instance is named after its server target.
INSTANTIATE_TEST_SUITE_P(Targets, TableSourceOnServer, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace

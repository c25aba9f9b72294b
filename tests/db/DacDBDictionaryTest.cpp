// The dictionary over the catalog reads, on every test database.
#include <gtest/gtest.h>

#include "db/DBDictionary.h"
#include "db/TableInfo.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"

namespace {

// Each instance runs against one target from DacTargets(). SetUp gives the target its own test
// table, which has a unique index, a two-column index and a view, and each test reads those back
// through the dictionary.
class DacDBDictionaryTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    // A non-empty message means the target can't be reached, so the test is skipped before Db is
    // made. TearDown relies on that null Db.
    if (!missing.empty()) GTEST_SKIP() << missing;
    Db = std::make_unique<TWriteDb>(GetParam());
    Name = TestTableName(GetParam());
    // Clean runs first so that a table or view left by an earlier run can't make the creates below
    // fail.
    Clean();
    Db->Exec("create table " + Name + " (id integer not null primary key, code varchar(12) not null, price decimal(10,2), "
             "note varchar(30) default 'x', a integer, b integer)");
    Db->Exec("create unique index " + Name + "_code on " + Name + " (code)");
    Db->Exec("create index " + Name + "_ab on " + Name + " (a, b)");
    Db->Exec("create view " + Name + "_v as select id from " + Name);
  }
  void TearDown() override {
    if (Db) Clean();
  }
  void Clean() {
    try {
      // The view selects from the table, so it goes first. Its drop fails when there is no view,
      // and that error is ignored.
      Db->Exec("drop view " + Name + "_v");
    } catch (const std::exception&) {
    }
    Db->DropTable(Name);
  }
  TDBDictionary& Dictionary() { return *Db->Factory.GetDictionary(); }
  std::string Name;
  std::unique_ptr<TWriteDb> Db;
};

TEST_P(DacDBDictionaryTest, DescribesColumnsIndexesAndObjects) {
  std::string schema = Dictionary().GetCurrentSchema();
  auto info = Dictionary().GetTableInfo(schema, Name);
  EXPECT_EQ(info->FieldNames, (TStringList{"id", "code", "price", "note", "a", "b"}));
  // NotNulls holds "-1" for a NOT NULL column and "0" for a nullable one.
  EXPECT_EQ(info->NotNulls.Values("code"), "-1");
  EXPECT_EQ(info->NotNulls.Values("price"), "0");
  // Precision and scale as the catalog gives them (the SQLite ODBC driver gives none).
  std::string price = info->FieldTypes.Values("price");
  // Any of the three spellings passes. The driver decides which one comes back.
  EXPECT_TRUE(price == "decimal(10,2)" || price == "numeric(10,2)" || price == "decimal") << price;
  EXPECT_NE(info->DefaultValues.Values("note").find("x"), std::string::npos);
  EXPECT_EQ(info->IndexColumns.Values(Name + "_ab"), "a,b");
  EXPECT_EQ(info->IndexKinds.Values(Name + "_ab"), "NON_UNIQUE");
  EXPECT_EQ(info->IndexKinds.Values(Name + "_code"), "UNIQUE");
  TStringList unique = Dictionary().GetUniqueColumns(schema, Name);
  EXPECT_TRUE(unique.Contains("code"));
  // The two-column index is not unique, so its "a,b" must not count as a unique key.
  EXPECT_FALSE(unique.Contains("a,b"));
  EXPECT_TRUE(Dictionary().GetTables(schema).Contains(Name));
  // GetTables lists tables only, and the view shows up only under GetViews.
  EXPECT_FALSE(Dictionary().GetTables(schema).Contains(Name + "_v"));
  EXPECT_TRUE(Dictionary().GetViews(schema).Contains(Name + "_v"));
  TStringList types = Dictionary().GetDBFieldTypes(schema, Name);
  EXPECT_EQ(types.Values("code"), "varchar(12)");
}

TEST_P(DacDBDictionaryTest, NamesAreLookedUpAsValuesNeverAsSql) {
  // A quote, a quote with a second statement, and a LIKE wildcard. Each must match no table and so
  // give no fields.
  for (const std::string& name : {Name + "' or '1'='1", Name + "\"; drop table " + Name + "; --", Name + "%"}) {
    auto info = Dictionary().GetTableInfo("", name);
    EXPECT_TRUE(info->FieldNames.Empty()) << name;
  }
  // The table still answers a count of 0, so none of the names ran as SQL.
  EXPECT_EQ(Db->Count(Name), 0);
}

TEST_P(DacDBDictionaryTest, ANumberWithoutPrecisionShowsItsBareType) {
  const std::string table = Name + "_n";
  Db->DropTable(table);
  Db->Exec("create table " + table + " (plain numeric, whole numeric(10), part numeric(10,2))");
  auto info = Dictionary().GetTableInfo(Dictionary().GetCurrentSchema(), table);
  // Dropped before the asserts, so a failing assert can't leave the table behind.
  Db->DropTable(table);
  ASSERT_EQ(info->FieldNames.Count(), 3);
  for (const std::string& name : info->FieldNames) {
    std::string type = info->FieldTypes.Values(name);
    // A missing precision or scale must not leave an empty slot such as "(," or ",)".
    EXPECT_EQ(type.find("(,"), std::string::npos) << name << ": " << type;
    EXPECT_EQ(type.find(",)"), std::string::npos) << name << ": " << type;
  }
}

TEST(DBDictionary, NumberTypeTexts) {
  struct Case { const char* precision; const char* scale; bool star; const char* text; };
  // Blank parts give the bare type. A scale of "0" alone also gives the bare type unless the star
  // flag is set, which gives "(*,0)". Spaces around the numbers are trimmed.
  for (const Case& c : {Case{"", "", false, "numeric"}, Case{"10", "", false, "numeric(10)"},
                        Case{"10", "2", false, "numeric(10,2)"}, Case{"", "0", false, "numeric"},
                        Case{"", "0", true, "numeric(*,0)"}, Case{" 12 ", " 3 ", false, "numeric(12,3)"}})
    EXPECT_EQ(TDBDictionary::NumberTypeText("numeric", c.precision, c.scale, c.star), c.text)
        << c.precision << "," << c.scale;
}

INSTANTIATE_TEST_SUITE_P(Targets, DacDBDictionaryTest, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

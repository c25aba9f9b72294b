// The dictionary over the catalog reads, on every test database.
#include <gtest/gtest.h>

#include "db/DBDictionary.h"
#include "db/TableInfo.h"
#include "db/WriteTestSupport.h"

namespace {

class DacDBDictionaryTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    Db = std::make_unique<TWriteDb>(GetParam());
    Clean();
    Db->Exec("create table dt (id integer not null primary key, code varchar(12) not null, price decimal(10,2), "
             "note varchar(30) default 'x', a integer, b integer)");
    Db->Exec("create unique index dt_code on dt (code)");
    Db->Exec("create index dt_ab on dt (a, b)");
    Db->Exec("create view dv as select id from dt");
  }
  void TearDown() override {
    if (Db) Clean();
  }
  void Clean() {
    try {
      Db->Exec("drop view dv");
    } catch (const std::exception&) {
    }
    Db->DropTable("dt");
  }
  TDBDictionary& Dictionary() { return *Db->Factory.GetDictionary(); }
  std::unique_ptr<TWriteDb> Db;
};

TEST_P(DacDBDictionaryTest, DescribesColumnsIndexesAndObjects) {
  std::string schema = Dictionary().GetCurrentSchema();
  auto info = Dictionary().GetTableInfo(schema, "dt");
  EXPECT_EQ(info->FieldNames, (TStringList{"id", "code", "price", "note", "a", "b"}));
  EXPECT_EQ(info->NotNulls.Values("code"), "-1");
  EXPECT_EQ(info->NotNulls.Values("price"), "0");
  // Precision and scale as the catalog gives them (the SQLite ODBC driver gives none).
  std::string price = info->FieldTypes.Values("price");
  EXPECT_TRUE(price == "decimal(10,2)" || price == "numeric(10,2)" || price == "decimal(,)") << price;
  EXPECT_NE(info->DefaultValues.Values("note").find("x"), std::string::npos);
  EXPECT_EQ(info->IndexColumns.Values("dt_ab"), "a,b");
  EXPECT_EQ(info->IndexKinds.Values("dt_ab"), "NON_UNIQUE");
  EXPECT_EQ(info->IndexKinds.Values("dt_code"), "UNIQUE");
  TStringList unique = Dictionary().GetUniqueColumns(schema, "dt");
  EXPECT_TRUE(unique.Contains("code"));
  EXPECT_FALSE(unique.Contains("a,b"));
  EXPECT_TRUE(Dictionary().GetTables(schema).Contains("dt"));
  EXPECT_FALSE(Dictionary().GetTables(schema).Contains("dv"));
  EXPECT_TRUE(Dictionary().GetViews(schema).Contains("dv"));
  TStringList types = Dictionary().GetDBFieldTypes(schema, "dt");
  EXPECT_EQ(types.Values("code"), "varchar(12)");
}

TEST_P(DacDBDictionaryTest, NamesAreLookedUpAsValuesNeverAsSql) {
  for (const char* name : {"dt' or '1'='1", "dt\"; drop table dt; --", "dt%"}) {
    auto info = Dictionary().GetTableInfo("", name);
    EXPECT_TRUE(info->FieldNames.Empty()) << name;
  }
  EXPECT_EQ(Db->Count("dt"), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, DacDBDictionaryTest, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

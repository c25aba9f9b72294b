// Table creation: the Oracle creator's names, checks and statements, and the
// creators of the other kinds run on the test databases.
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "db/DBDictionary.h"
#include "db/DBImportSettings.h"
#include "db/DacSqlExecutor.h"
#include "db/DacTableCreator.h"
#include "db/DataStructUtil.h"
#include "db/OracleTableCreator.h"
#include "db/TableInfo.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"

namespace {

// The cases cover upper-casing, separators and brackets folding into single underscores (none left
// at the end of a plain ASCII name), surrounding quotes and blanks dropped, "<br>" read as one
// separator, and a 33-character name cut to its first 30.
TEST(TableCreator, OracleNamesAreNormalisedAndChecked) {
  TOracleTableCreator creator;
  const std::pair<const char*, const char*> tables[] = {
      {"sales data (2024)", "SALES_DATA_2024"},
      {" \"Quoted\" ", "QUOTED"},
      {"a/b.c,d;e:f-g+h|i\tj", "A_B_C_D_E_F_G_H_I_J"},
      {"line<br>two", "LINE_TWO"},
      {"x\xEF\xBC\x88y\xEF\xBC\x89", "X_Y_"},
      {"abcdefghijabcdefghijabcdefghijXYZ", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ"},
  };
  for (const auto& [name, normal] : tables) EXPECT_EQ(creator.NormalizeTableName(name), normal) << name;
  // For a dotted path only the last two parts are kept ("items.item.price" gives "ITEM_PRICE"), a
  // hyphen becomes an underscore, and "$" and "#" are dropped.
  const std::pair<const char*, const char*> fields[] = {
      {"items.item.price", "ITEM_PRICE"}, {"line-item.item", "LINE_ITEM"}, {"a.b", "A_B"}, {"$cost#", "COST"}};
  for (const auto& [name, normal] : fields) EXPECT_EQ(creator.NormalizeFieldName(name), normal) << name;

  // CheckTableName returns an empty string for an accepted name and otherwise a message listing
  // the characters it found, so the raw name fails while its normalised form passes.
  EXPECT_EQ(creator.CheckTableName("sales data (2024)"), "Table Name can not contain char \" ( )    \".");
  EXPECT_EQ(creator.CheckTableName("SALES_DATA_2024"), "");
  // 31 characters pass the 30-character limit by one.
  EXPECT_EQ(creator.CheckFieldName(std::string(31, 'A')), "Field Name length can not > 30.");
  EXPECT_EQ(creator.CheckIndexName("IX.A"), "Index Name can not contain char \" .  \".");
}

// With no configured default the Oracle creator reports nvarchar2(255); a creator made after
// SetDefaultFieldType reports the configured type instead.
TEST(TableCreator, OracleListsAndDefaults) {
  TDBImportSettings::SetDefaultFieldType("");
  TOracleTableCreator creator;
  EXPECT_EQ(creator.GetDefaultFieldType(), "nvarchar2(255)");
  EXPECT_EQ(creator.GetFieldTypeModes(), (TStringList{"nvarchar2(255)", "clob"}));
  EXPECT_EQ(creator.GetLobTypeNames(), (TStringList{"blob", "clob", "long", "long raw", "nclob"}));
  EXPECT_EQ(creator.GetFieldTypeNames().Count(), 16);
  TDBImportSettings::SetDefaultFieldType("varchar2(255)");
  TOracleTableCreator configured;
  EXPECT_EQ(configured.GetDefaultFieldType(), "varchar2(255)");
  // The setting is process-wide, so it is cleared for the tests that follow.
  TDBImportSettings::SetDefaultFieldType("");
}

// NAME has no type entry and so takes the default type; D has a meaningless default on a date
// column, FLAG a boolean text, NAME a quote; IX_ID covers only the key column.
TTableInfo SalesInfo() {
  TTableInfo info("S", "sales");
  info.FieldNames = {"ID", "NAME", "D", "FLAG", "CODE"};
  info.FieldTypes = {"ID=number(10)", "D=date", "FLAG=number(1)", "CODE=varchar2(10)"};
  info.PrimaryKeys = {"ID=-1"};
  info.DefaultValues = {"D=whatever", "FLAG=TRUE", "NAME=O'Brien"};
  info.NotNulls = {"NAME=-1"};
  info.IndexColumns = {"IX_ID=ID", "UX_CODE=CODE", "IX_NAME=NAME,CODE"};
  info.IndexKinds = {"IX_ID=UNIQUE", "UX_CODE=UNIQUE", "IX_NAME=NON_UNIQUE"};
  return info;
}

// The expected text shows D's default written as sysdate, TRUE as 1 and the quote doubled; CODE is
// not null through its one-column unique index, the key constraint is "pk_" plus the table name,
// and each index name gets "_" plus the table name.
TEST(TableCreator, OracleBuildsTheTableAndItsIndexes) {
  TOracleTableCreator creator;
  TTableInfo info = SalesInfo();
  creator.SetTableInfo(&info);
  creator.BuildSql();
  EXPECT_EQ(creator.GetTableSql(),
            "create table \"S\".\"sales\" (\r\n"
            "\"ID\" number(10) not null ,\r\n"
            "\"NAME\" nvarchar2(255) DEFAULT 'O''Brien'  not null ,\r\n"
            "\"D\" date DEFAULT sysdate ,\r\n"
            "\"FLAG\" number(1) DEFAULT 1 ,\r\n"
            "\"CODE\" varchar2(10) not null ,\r\n"
            "CONSTRAINT pk_sales PRIMARY KEY(\"ID\")\r\n)");
  // The key's own index is left out; each statement ends with ";" so a
  // script runs every one of them.
  EXPECT_EQ(creator.GetSqlText(), creator.GetTableSql() +
                                      ";\r\ncreate unique index UX_CODE_sales on \"S\".\"sales\" (\"CODE\");\r\n"
                                      "create index IX_NAME_sales on \"S\".\"sales\" (\"NAME\",\"CODE\");");
}

TEST(TableCreator, NotNullChosenForAnyColumnIsKept) {
  // Besides the key and a one-column unique index, a column marked NOT NULL
  // in the design keeps it; one marked "0" or not at all stays nullable.
  TOracleTableCreator creator;
  // With an empty schema the statement names only the quoted table.
  TTableInfo info("", "T");
  info.FieldNames = {"ID", "A", "B", "C", "U"};
  info.FieldTypes = {"ID=number", "A=number", "B=number", "C=number", "U=number"};
  // "1" counts as a key flag as well as "-1"; ID's NotNulls entry of "0" does not take away the
  // not null its key gives it.
  info.PrimaryKeys = {"ID=1", "A=0", "B=0", "C=0", "U=0"};
  info.NotNulls = {"ID=0", "A=1", "B=0"};
  info.IndexColumns = {"UX=U"};
  info.IndexKinds = {"UX=UNIQUE"};
  creator.SetTableInfo(&info);
  creator.BuildSql();
  EXPECT_EQ(creator.GetTableSql(),
            "create table \"T\" (\r\n"
            "\"ID\" number not null ,\r\n"
            "\"A\" number not null ,\r\n"
            "\"B\" number,\r\n"
            "\"C\" number,\r\n"
            "\"U\" number not null ,\r\n"
            "CONSTRAINT pk_T PRIMARY KEY(\"ID\")\r\n)");
}

// Both 31-character names cut to 30 would be equal: the first keeps its 30, the second is cut to
// 28 and ends in "_2", staying at 30.
TEST(TableCreator, LongColumnNamesStayUnique) {
  TOracleTableCreator creator;
  TTableInfo info("", "T");
  std::string a = std::string(30, 'A') + "1", b = std::string(30, 'A') + "2";
  info.FieldNames = {a, b};
  creator.SetTableInfo(&info);
  creator.BuildSql();
  EXPECT_EQ(creator.GetUniqueFieldNames(), (TStringList{std::string(30, 'A'), std::string(28, 'A') + "_2"}));
}

// A name without a counter gets "_001"; one already ending in "_001" has it raised to "_002" (26 +
// 4 = 30 fits). DequoteAll strips a leading and a trailing quote each on its own and turns a
// doubled quote inside into one.
TEST(TableCreator, UniqueNamesAndDequoting) {
  EXPECT_EQ(MakeUniqueName("CITY", 30, 4), "CITY_001");
  EXPECT_EQ(MakeUniqueName(std::string(26, 'C') + "_001", 30, 4), std::string(26, 'C') + "_002");
  TStringList list{"\"a\"\"b\"", "\"c", "d\"", "e"};
  DequoteAll(list, '"');
  EXPECT_EQ(list, (TStringList{"a\"b", "c", "d", "e"}));
}

class TableCreatorOnTargets : public TServerTableTest {};

// The creator is chosen by the target's factory kind and runs its statements through the target's
// executor; the dictionary then reads the table back to check the columns, the unique index and
// the non-unique one.
TEST_P(TableCreatorOnTargets, CreatesTheTableWithEveryIndexAndKeepsWideDecimals) {
  std::string kind = FactoryKindOf(GetParam());
  auto creator = TDBObjectFactory::NewTableCreator(kind);
  ASSERT_TRUE(creator);
  TTableInfo info("", Name);
  const std::string unique = "ux_" + Name + "_code", nonUnique = "ix_" + Name + "_name";
  info.FieldNames = {"id", "amount", "code", "name"};
  info.FieldTypes = {"id=bigint", "amount=decimal(22,2)", "code=varchar(10)", "name=varchar(50)"};
  info.PrimaryKeys = {"id=-1"};
  info.IndexColumns = {unique + "=code", nonUnique + "=name"};
  info.IndexKinds = {unique + "=UNIQUE", nonUnique + "=NON_UNIQUE"};
  creator->SetTableInfo(&info);
  creator->SetSqlExecutor(Db->Factory.GetSqlExecutor());
  creator->BuildSql();
  // On failure the whole SQL text is shown.
  ASSERT_TRUE(creator->Execute(creator->GetSqlText())) << creator->GetSqlText();

  auto read = Db->Factory.GetDictionary()->GetTableInfo("", Name);
  EXPECT_EQ(read->FieldNames, (TStringList{"id", "amount", "code", "name"}));
  EXPECT_EQ(read->IndexKinds.Values(unique), "UNIQUE");
  EXPECT_EQ(read->IndexColumns.Values(nonUnique), "name");
  // code is listed through its unique index.
  EXPECT_EQ(Db->Factory.GetDictionary()->GetUniqueColumns("", Name).Contains("code"), true);

  // Through ODBC the creator does not know the database behind it.
  Db->Exec("insert into " + Name + " (id, amount, code) values (1, '12345678901234567890.12', 'a')");
  // The 22-digit value reads back exactly only where the target has exact decimals, or on SQLite,
  // whose creator gives decimal(22,2) a TEXT column.
  if (GetParam().ExactDecimalColumn || kind == "SQLite") {
    EXPECT_EQ(Db->Rows("select amount from " + Name), (std::vector<std::string>{"12345678901234567890.12"}));
  }
  if (kind == "SQLite") {
    EXPECT_EQ(creator->FormatFieldType("decimal(22,2)"), "TEXT");
  }
}

// Each instance is named after its target.
INSTANTIATE_TEST_SUITE_P(Targets, TableCreatorOnTargets, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

// Column types of a new table from the field kinds guessed for a source.
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "db/DBImportSettings.h"
#include "db/FieldKindTypeMap.h"
#include "db/TableCreateHelper.h"

namespace {

TEST(FieldKindTypeMap, MapsEachKindForTheSelectedDatabaseKind) {
  struct TCase {
    const char* DBType;
    const char* FieldKind;
    const char* Type;
  };
  const TCase cases[] = {
      {"Oracle", "ftString", "varchar2(255)"},     {"Oracle", "ftWideString", "nvarchar2(255)"},
      {"Oracle", "ftSmallint", "varchar2(255)"},   // not in the list: the kind's "unknown" type
      {"Oracle", "ftGuid", "varchar2(255)"},       // no type for the kind: "unknown" too
      {"SQL Server", "ftGuid", "uniqueidentifier"}, {"PostgreSQL", "ftFloat", "numeric"},
      {"PostgreSQL", "ftDateTime", "timestamp"},   {"SQLite", "ftLargeint", "bigint"},
      {"MySQL", "ftMemo", "longtext"},             {"DBF", "ftFloat", "numeric(15,4)"},
      {"Access", "ftBoolean", "yesno"},            {"DB2", "ftBlob", "blob"},
      // A number of 15 digits keeps them all.
      {"MySQL", "ftFloat", "double"},              {"SQLite", "ftFloat", "double"},
      {"PostgreSQL", "ftDate", "date"},            {"SQLite", "ftDate", "date"},
  };
  TDBImportSettings::SetDefaultFieldType("");
  for (const auto& c : cases) {
    TFieldKindTypeMap map;
    map.SetDBType(c.DBType);
    EXPECT_EQ(map.Map(c.FieldKind), c.Type) << c.DBType << " " << c.FieldKind;
  }
}

TEST(FieldKindTypeMap, NoKindSelectedAnUnknownKindNameAndTheConfiguredDefault) {
  TDBImportSettings::SetDefaultFieldType("");
  TFieldKindTypeMap map;
  EXPECT_EQ(map.Map("ftString"), "");
  map.SetDBType("Oracle");
  map.SetDBType("Nonesuch");  // keeps Oracle
  EXPECT_EQ(map.DBType(), "Oracle");
  EXPECT_EQ(map.Map("ftInteger"), "number");
  TDBImportSettings::SetDefaultFieldType("nvarchar2(100)");
  EXPECT_EQ(map.Map("ftString"), "nvarchar2(100)");
  EXPECT_EQ(map.Map("ftMemo"), "clob");
  TDBImportSettings::SetDefaultFieldType("");
}

TEST(TableCreateHelper, PrepareMapsEveryFieldAndLetsTheDialectCorrectTypes) {
  TDBImportSettings::SetDefaultFieldType("");
  TTableCreateHelper helper;
  helper.Prepare({"id=ftInteger", "name=ftString", "when=ftDateTime", "note=ftMemo"}, "PostgreSQL");
  EXPECT_EQ(helper.FieldTypes, (TStringList{"id=integer", "name=varchar(255)", "when=timestamp", "note=text"}));

  // MySQL cannot hold a row of too many wide varchar columns: they become text.
  TStringList kinds;
  for (int i = 0; i < 100; ++i) kinds.Add("c" + IntToStr(i) + "=ftString");
  helper.Prepare(kinds, "MySQL");
  ASSERT_EQ(helper.FieldTypes.Count(), 100);
  EXPECT_EQ(helper.FieldTypes[0], "c0=text");
  helper.Prepare({"a=ftString"}, "MySQL");
  EXPECT_EQ(helper.FieldTypes, (TStringList{"a=varchar(255)"}));
}

}  // namespace

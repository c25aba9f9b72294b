// The column types carried from one database kind to another.
#include <gtest/gtest.h>

#include "db/DBFieldTypeMap.h"

namespace {

// One conversion: the source kind, the destination kind, a type written in the source kind's
// words, and the expected text.
struct TTypeCase {
  const char* From;
  const char* To;
  const char* Type;
  const char* Expected;
};

TEST(DBFieldTypeMap, TypesGoThroughTheirCommonType) {
  // The cases pin the edges. Oracle "number(10,0)" gives bigint but "NUMBER(10,0)" gives decimal.
  // SQLite varchar(100) stays varchar2 on Oracle while varchar(300) becomes clob. MySQL
  // varchar(2000) stays nvarchar2 while 2001 becomes nclob. Empty sizes such as "(,)" and "(0)"
  // still map.
  const TTypeCase cases[] = {
      {"SQL Server", "Oracle", "decimal(18,0)", "number"},
      {"SQL Server", "MySQL", "decimal(18,0)", "bigint"},
      {"SQL Server", "PostgreSQL", "varchar(MAX)", "text"},
      {"SQL Server", "Oracle", "nvarchar(MAX)", "nclob"},
      {"Oracle", "SQL Server", "number(10,0)", "bigint"},
      {"Oracle", "SQL Server", "NUMBER(10,0)", "decimal"},
      {"Oracle", "SQL Server", "varchar2(4000)", "varchar(4000)"},
      {"Oracle", "SQL Server", "number(,)", "bigint"},
      {"Oracle", "MySQL", "timestamp(6)", "timestamp"},
      // LONG holds text, LONG RAW bytes.
      {"Oracle", "PostgreSQL", "long", "text"},
      {"Oracle", "PostgreSQL", "long raw", "bytea"},
      {"Oracle", "MySQL", "LONG RAW", "longblob"},
      {"Oracle", "SQL Server", "long", "varchar(MAX)"},
      // SQLite's and DBF's float and decimal are theirs, not "other" texts.
      {"SQLite", "Oracle", "float", "number"},
      {"SQLite", "MySQL", "decimal(10,2)", "decimal(10,2)"},
      {"SQLite", "PostgreSQL", "decimal", "decimal"},
      {"DBF", "MySQL", "float", "float"},
      {"SQLite", "Oracle", "varchar(100)", "varchar2(100)"},
      {"SQLite", "Oracle", "varchar(300)", "clob"},
      {"SQLite", "Oracle", "varchar", "varchar2(255)"},
      {"PostgreSQL", "Oracle", "numeric(,)", "number"},
      {"PostgreSQL", "Access", "numeric(12,2)", "numeric"},
      {"PostgreSQL", "MySQL", "character varying(0)", "nvarchar(255)"},
      {"PostgreSQL", "SQL Server", "uuid", "varchar(255)"},
      {"MySQL", "SQL Server", "varchar(30000)", "nvarchar(MAX)"},
      {"MySQL", "Oracle", "varchar(2000)", "nvarchar2(2000)"},
      {"MySQL", "Oracle", "varchar(2001)", "nclob"},
      {"MySQL", "DB2", "varchar(5000)", "vargraphic(5000)"},
      {"MySQL", "Access", "varchar(300)", "longchar"},
      {"MySQL", "PostgreSQL", "varbinary(16)", "bytea"},
      {"MySQL", "DBF", "tinyint(1)", "integer(1)"},
      {"Access", "SQLite", "counter", "integer"},
      {"DB2", "MySQL", "long varchar", "longtext"},
      {"DB2", "Oracle", "varchar(2001)", "clob"},
  };
  for (const auto& c : cases) {
    // A fresh map for each case, so no kind chosen by an earlier case carries over.
    TDBFieldTypeMap map;
    map.SelectSourceDBType(c.From);
    map.SelectDestDBType(c.To);
    // The failure message names the case, because the loop gives no other way to tell them apart.
    EXPECT_EQ(map.ConvertType(c.Type), c.Expected) << c.From << " " << c.Type << " to " << c.To;
  }
}

TEST(DBFieldTypeMap, KindsAndSameKindLists) {
  TDBFieldTypeMap map;
  // Before any kind is chosen, every type converts to "".
  EXPECT_EQ(map.ConvertType("int"), "");  // no kinds chosen
  map.SelectSourceDBType("MySQL");
  map.SelectDestDBType("MySQL");
  // Kind names are matched by case, so "mysql" is ignored and MySQL stays chosen.
  map.SelectDestDBType("mysql");  // not a kind name: the choice stays
  EXPECT_EQ(map.DestDBType(), "MySQL");
  TStringList types{"a=enum", "b=int(11)"};
  // Even between the same kind, enum becomes varchar while int(11) passes through. Comparing
  // Text() checks the whole list at once.
  EXPECT_EQ(map.MapFieldTypes(types).Text(), TStringList({"a=varchar", "b=int(11)"}).Text());
  map.SelectSourceDBType("PostgreSQL");
  map.SelectDestDBType("PostgreSQL");
  TStringList pg{"a=numeric(,)", "b=character varying()", "c=character", "d=text"};
  // Empty precisions are dropped, and character types with no length or an empty one get 255.
  EXPECT_EQ(map.MapFieldTypes(pg).Text(),
            TStringList({"a=numeric", "b=character varying(255)", "c=character(255)", "d=text"}).Text());
  map.SelectDestDBType("SQL Server");
  // Choosing SQL Server as the destination sets major version 12.
  EXPECT_EQ(map.SqlServerMajorVersion(), 12);
  // With PostgreSQL as the source, "text" becomes varchar(MAX) at that version.
  EXPECT_EQ(map.ConvertType("text"), "varchar(MAX)");
}

}  // namespace

// The database reader over a SQLite table: names, rows, the first rows only.
#include <gtest/gtest.h>

#include "db/DBConvertObjectFactory.h"
#include "db/DacDBReader.h"
#include "db/WriteTestSupport.h"

namespace {

TEST(DacDBReader, ReadsATableAndItsFirstRows) {
  TWriteDb db(DacTargetNamed("SQLite"));
  db.Exec("create table r (id integer, name varchar(10))");
  db.Exec("insert into r values (1, 'one'), (2, null), (3, 'three')");
  TDBConvertObjectFactory factory;
  factory.SetConnection(&db.Connection());
  auto made = factory.NewDataReader();
  // Throws std::bad_cast if the factory makes any other reader type.
  auto& reader = dynamic_cast<TDacDBReader&>(*made);
  reader.SetSourceKind("Table");
  reader.SetTableName("r");
  reader.Open();
  EXPECT_EQ(reader.GetRowCount(), 3);
  EXPECT_EQ(reader.ColumnNames(), (TStringList{"id", "name"}));
  std::vector<std::string> rows;
  while (reader.HasNext()) {
    reader.Next();
    // Row 2's name is NULL; FilteredValue turns it into "", so the row reads "2|".
    rows.push_back(reader.GetValue(0) + "|" + reader.FilteredValue(1));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1|one", "2|", "3|three"}));
  reader.Close();

  // After Close the same reader opens again, limited to its first two rows of the three.
  reader.OpenFirst(2);
  int n = 0;
  while (reader.HasNext()) {
    reader.Next();
    ++n;
  }
  EXPECT_EQ(n, 2);
}

}  // namespace

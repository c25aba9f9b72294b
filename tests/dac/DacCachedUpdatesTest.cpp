// Cached updates of a query: changes kept in memory, written by key with
// bound parameters in one transaction, or put back as they were read.
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/TestTableName.h"

namespace {

class DacCachedUpdates : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    // A target whose database is not available skips the test instead of failing it.
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    Db = std::make_unique<TDacTestDb>(GetParam());
    Table = TestTableName(GetParam());
    // A table left by an earlier run is dropped first so that CREATE TABLE does not fail.
    Db->DropTable(Table);
  }
  void TearDown() override {
    // The query goes first so that it is not still open on the connection while its changes are
    // rolled back and the table dropped.
    Query.reset();
    if (Db && Db->Connection.Connected()) {
      Db->Connection.Rollback();
      Db->DropTable(Table);
    }
  }
  TDacConnection& Conn() { return Db->Connection; }
  // id key, name text, qty number; rows (1,a,10) (2,b,20) (3,c,30).
  void CreateTable(bool withKey = true) {
    // Without the key, id may repeat, which the tests without a key rely on.
    Conn().ExecSQL("CREATE TABLE " + Table + " (id integer " + (withKey ? "not null primary key" : "") +
                   ", name varchar(100), qty integer)");
    for (int i = 1; i <= 3; ++i)
      Conn().ExecSQL(Format("INSERT INTO %s VALUES (%d, '%s', %d)", Table, i, std::string(1, char('a' + i - 1)),
                            i * 10));
  }
  TDacQuery& OpenQuery(const std::string& sql) {
    Query = std::make_unique<TDacQuery>(&Conn());
    // Records are fetched as they are needed; the tests move to the last record before changing
    // the database behind the query.
    Query->SpecificOptions().SetValue("FetchAll", "False");
    Query->SetCachedUpdates(true);
    Query->SetSQL(sql);
    Query->Open();
    return *Query;
  }
  // "id:name:qty" of every row in the database, by id.
  std::string DbRows() {
    // The rows are read through a query of their own, so they show what the database holds, not
    // the cached buffer.
    TDacQuery q(&Conn());
    q.SetSQL("SELECT id, name, qty FROM " + Table + " ORDER BY id");
    q.Open();
    std::string r;
    for (; !q.Eof(); q.Next())
      r += (r.empty() ? "" : " ") + q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" +
           q.Fields(2).AsString();
    return r;
  }
  // The same of the query's buffer, in its order.
  static std::string BufferRows(TDacQuery& q) {
    std::string r;
    // Only fetched records are listed, and a null qty shows as an empty text, as in "4:d:".
    for (int i = 0; i < q.FetchedCount(); ++i)
      r += (r.empty() ? "" : " ") + q.RecordValue(i, 0).AsText() + ":" + q.RecordValue(i, 1).AsText() + ":" +
           q.RecordValue(i, 2).AsText();
    return r;
  }
  std::unique_ptr<TDacTestDb> Db;
  std::unique_ptr<TDacQuery> Query;
  std::string Table;
};

TEST_P(DacCachedUpdates, ChangesStayInMemoryUntilAppliedByKey) {
  CreateTable();
  TDacQuery& q = OpenQuery("select * from " + Table + " order by id");
  ASSERT_TRUE(q.CanModify());
  ASSERT_TRUE(q.SetRecNo(2));
  q.Edit();
  q.FieldByName("name").SetAsString("b2");
  q.Post();
  q.Append();
  q.FieldByName("id").SetAsInteger(4);
  q.FieldByName("name").SetAsString("d");
  q.Post();
  ASSERT_TRUE(q.SetRecNo(1));
  // Record 1 here is still id 1, because deleting happens last; the buffer then holds ids 2, 3 and
  // the new 4.
  q.Delete();
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(DbRows(), "1:a:10 2:b:20 3:c:30");
  EXPECT_EQ(BufferRows(q), "2:b2:20 3:c:30 4:d:");
  EXPECT_EQ(q.RecordCount(), 3);

  q.ApplyUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_EQ(DbRows(), "2:b2:20 3:c:30 4:d:");
  // The writes run in a transaction of their own that is ended once they are done.
  EXPECT_FALSE(Conn().InTransaction());
  // Applied changes are not written twice.
  q.ApplyUpdates();
  EXPECT_EQ(DbRows(), "2:b2:20 3:c:30 4:d:");
}

TEST_P(DacCachedUpdates, CancelPutsEveryRecordBackAsRead) {
  CreateTable();
  TDacQuery& q = OpenQuery("SELECT id, name, qty FROM " + Table + " ORDER BY id");
  ASSERT_TRUE(q.SetRecNo(3));
  q.Edit();
  q.FieldByName("qty").SetAsInteger(99);
  q.Post();
  q.Delete();  // changed, then deleted
  ASSERT_TRUE(q.SetRecNo(1));
  q.Delete();
  q.Append();
  q.FieldByName("id").SetAsInteger(7);
  q.Post();
  // After id 1 was deleted, record 1 is id 2, so id 2 gets the new name.
  ASSERT_TRUE(q.SetRecNo(1));
  q.Edit();
  q.FieldByName("name").SetAsString("x");
  q.Post();
  EXPECT_EQ(BufferRows(q), "2:x:20 7::");

  q.CancelUpdates();
  EXPECT_FALSE(q.UpdatesPending());
  // Cancel restores every record as read: id 3 comes back with qty 30 despite being edited before
  // its delete, id 1 returns, and id 7 is gone.
  EXPECT_EQ(BufferRows(q), "1:a:10 2:b:20 3:c:30");
  EXPECT_EQ(q.RecordCount(), 3);
  q.ApplyUpdates();
  // Nothing is pending after the cancel, so this apply writes nothing.
  EXPECT_EQ(DbRows(), "1:a:10 2:b:20 3:c:30");
}

TEST_P(DacCachedUpdates, TableWithoutKeyRefusesEditsInsteadOfMatchingEveryTwin) {
  CreateTable(false);
  Conn().ExecSQL("INSERT INTO " + Table + " VALUES (1, 'a', 10)");  // a twin of row 1
  TDacQuery& q = OpenQuery("select * from " + Table);
  ASSERT_TRUE(q.CanModify());
  try {
    q.Edit();
    FAIL() << "edit allowed";
  } catch (const EDacError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Table " + Table + " has no primary key, so its records cannot be updated or deleted here.");
  }
  // The refused edit leaves the query browsing rather than half in edit mode.
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_THROW(q.Delete(), EDacError);
  EXPECT_FALSE(q.UpdatesPending());
  // New records need no key to be written.
  q.Append();
  q.FieldByName("id").SetAsInteger(5);
  q.Post();
  // 'I' marks a record inserted in the cache and not yet written.
  EXPECT_EQ(q.RecordUpdateMark(q.RecNo() - 1), 'I');
  q.Edit();  // still unwritten: no key needed to change it
  q.FieldByName("name").SetAsString("e");
  q.Post();
  q.ApplyUpdates();
  // Both copies of row 1 survive, since no update or delete was allowed to match them.
  EXPECT_EQ(DbRows(), "1:a:10 1:a:10 2:b:20 3:c:30 5:e:");
}

TEST_P(DacCachedUpdates, ExplicitKeyFieldsAndAKeyMissingFromTheFields) {
  CreateTable(false);
  TDacQuery& q = OpenQuery("select name, qty from " + Table);
  q.SetKeyFields("id");
  try {
    // A key field the query does not select cannot locate a row, so the edit is refused at once.
    q.Edit();
    FAIL() << "edit allowed";
  } catch (const EDacError& e) {
    EXPECT_EQ(std::string(e.what()), "The key field id of table " + Table +
                                         " is not among the query's fields, so its records cannot be updated "
                                         "or deleted here.");
  }
  q.Close();
  q.SetSQL("select * from " + Table + " order by id");
  q.Open();
  // Spaces around the names are ignored and ";" separates them, so row 2 is found by name b and
  // qty 20 and gets id 20.
  q.SetKeyFields(" name ; qty ");
  ASSERT_TRUE(q.SetRecNo(2));
  q.Edit();
  q.FieldByName("id").SetAsInteger(20);
  q.Post();
  q.ApplyUpdates();
  EXPECT_EQ(DbRows(), "1:a:10 3:c:30 20:b:20");
}

TEST_P(DacCachedUpdates, AFailedApplyWritesNothingAndKeepsTheChanges) {
  CreateTable();
  TDacQuery& q = OpenQuery("select * from " + Table + " order by id");
  // With nothing moved, the query stands on its first record, id 1.
  q.Edit();
  q.FieldByName("name").SetAsString("first");
  q.Post();
  q.Append();
  q.FieldByName("id").SetAsInteger(2);  // the key of an existing row
  q.Post();
  // The insert clashes with the primary key on id 2, so the whole apply fails and the earlier name
  // change to "first" is not written either.
  EXPECT_THROW(q.ApplyUpdates(), EDacError);
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(DbRows(), "1:a:10 2:b:20 3:c:30");
  EXPECT_FALSE(Conn().InTransaction());
  // Mended, the same changes go through.
  q.Last();
  q.Edit();
  q.FieldByName("id").SetAsInteger(8);
  q.Post();
  q.ApplyUpdates();
  EXPECT_EQ(DbRows(), "1:first:10 2:b:20 3:c:30 8::");
}

TEST_P(DacCachedUpdates, ARecordGoneMeanwhileFailsTheApply) {
  CreateTable();
  TDacQuery& q = OpenQuery("select * from " + Table + " order by id");
  ASSERT_TRUE(q.SetRecNo(3));  // every record read, the connection free
  q.Edit();
  q.FieldByName("qty").SetAsInteger(1);
  q.Post();
  ASSERT_TRUE(q.SetRecNo(1));
  q.Delete();
  // Row 3 is removed behind the query, so the update of row 3 matches 0 rows.
  Conn().ExecSQL("DELETE FROM " + Table + " WHERE id = 3");
  try {
    q.ApplyUpdates();
    FAIL() << "applied";
  } catch (const EDacError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Update failed: 0 records of table " + Table + " match the record's key instead of one; nothing was written.");
  }
  // The delete of id 1 is not written either: the apply is all or nothing.
  EXPECT_EQ(DbRows(), "1:a:10 2:b:20");
  EXPECT_TRUE(q.UpdatesPending());
}

TEST_P(DacCachedUpdates, ValuesTravelAsParametersNotAsText) {
  CreateTable();
  TDacQuery& q = OpenQuery("select * from " + Table + " where id = 1");
  // The text holds a quote, a semicolon and a comment marker; it must be stored as written, and
  // the table must keep all its rows.
  const std::string evil = "x'); DELETE FROM " + Table + "; --";
  q.Edit();
  q.FieldByName("name").SetAsString(evil);
  q.Post();
  q.Append();
  q.FieldByName("id").SetAsInteger(4);
  // A placeholder-like name and quotes inside a value must also arrive unchanged.
  q.FieldByName("name").SetAsString(":p0 'quoted'");
  q.Post();
  q.ApplyUpdates();
  EXPECT_EQ(DbRows(), "1:" + evil + ":10 2:b:20 3:c:30 4::p0 'quoted':");
}

TEST_P(DacCachedUpdates, QueriesThatCannotBeWrittenBackAreReadOnly) {
  CreateTable();
  for (const std::string& sql :
       {"select count(*) from " + Table, "select a.id from " + Table + " a join " + Table + " b on a.id = b.id",
        "select id from " + Table + " union select id from " + Table}) {
    SCOPED_TRACE(sql);
    TDacQuery& q = OpenQuery(sql);
    // A count names one table, but not its key.
    EXPECT_THROW(q.Edit(), EDacError);
    EXPECT_THROW(q.Delete(), EDacError);
    EXPECT_FALSE(q.UpdatesPending());
  }
  TDacQuery plain(&Conn());
  plain.SetSQL("select * from " + Table);
  plain.Open();
  // Without cached updates, the query cannot modify at all, whatever its SQL.
  EXPECT_FALSE(plain.CanModify());  // cached updates off
  EXPECT_THROW(plain.Edit(), EDacError);
}

INSTANTIATE_TEST_SUITE_P(Targets, DacCachedUpdates,
                         ::testing::Values(DacTargetNamed("SQLite"), DacTargetNamed("PostgreSQL")),
                         [](const auto& info) { return info.param.Name; });

struct TSelectedTableCase {
  const char* Sql;
  const char* Table;
};

TEST(DacSelectedTable, FindsTheOneTableOfAPlainSelect) {
  // The one table is returned as written, quotes and schema included. Subqueries in the column
  // list or WHERE do not count. Joins, more than one table, DISTINCT, GROUP BY, UNION, derived
  // tables, WITH, statements other than SELECT, a SELECT with no FROM and more than one statement
  // all give "".
  const TSelectedTableCase cases[] = {
      {"select * from t", "t"},
      {"  SELECT a, b FROM s.t WHERE a = 1 ORDER BY b;", "s.t"},
      {"select * from \"My Table\" x where x.a > 0", "\"My Table\""},
      {"select * from [dbo].[T 1] as q", "[dbo].[T 1]"},
      {"select (select max(id) from u) from t limit 5", "t"},
      {"select * from t where id in (select id from u join v on u.a = v.a)", "t"},
      {"select * from t a, u b", ""},
      {"select * from t join u on t.id = u.id", ""},
      {"select distinct a from t", ""},
      {"select a, count(*) from t group by a", ""},
      {"select * from t union select * from u", ""},
      {"select * from (select * from t) s", ""},
      {"with c as (select 1) select * from c", ""},
      {"update t set a = 1", ""},
      {"select 1", ""},
      {"select * from t; delete from t", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DacSelectedTable(c.Sql, TDacSqlDialect()), c.Table) << c.Sql;
}

TEST(DacSelectedTable, SplitsQualifiedNamesWithoutTheirQuotes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitDacQualifiedName("t", TDacSqlDialect()), V{"t"});
  // Quotes are removed from each part, and a doubled quote inside becomes one.
  EXPECT_EQ(SplitDacQualifiedName("\"My \"\"Big\"\" Schema\".t", TDacSqlDialect()), (V{"My \"Big\" Schema", "t"}));
  EXPECT_EQ(SplitDacQualifiedName("[dbo].[T 1]", TDacSqlDialect()), (V{"dbo", "T 1"}));
}

}  // namespace

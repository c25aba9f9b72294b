// The same cases on every database the layer reaches: types, NULLs,
// Unicode, dates, array execution, transactions, scripts, metadata, bulk load.
#include <gtest/gtest.h>

#include <functional>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacLoader.h"
#include "dac/DacMetaData.h"
#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "dac/DacTestSupport.h"
#include "dac/VirtualTable.h"

namespace {

// Runs each case below once per target from DacTargets(). SetUp skips a target that
// DacTargetMissing reports as unavailable, then gives the case its own empty table. TearDown ends
// any open transaction and drops that table.
class DacCases : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    // Db is created only after the skip check. For a skipped target it stays null, and TearDown
    // checks for that before touching the connection.
    Db = std::make_unique<TDacTestDb>(GetParam());
    Table = "t_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name is cut at the first '/', which drops the target suffix gtest adds to parameterized
    // test names. Dashes become underscores and the text is lowercased, then the target name is
    // appended. For example, "TypedValuesRoundTripWithoutLoss/PostgreSQL" becomes
    // "t_typedvaluesroundtripwithoutloss_postgresql".
    Table = LowerCase(ReplaceAll(Table.substr(0, Table.find('/')), "-", "_")) + "_" + LowerCase(GetParam().Name);
    // Drops any table of the same name left behind by an earlier run, so the CREATE TABLE in each
    // case starts clean.
    Db->DropTable(Table);
  }
  void TearDown() override {
    // A case may leave the connection closed or never reach SetUp's connection, so the cleanup
    // runs only when there is a live connection.
    if (Db && Db->Connection.Connected()) {
      // Ends any transaction a case left open, so the drop does not run inside it and take its
      // uncommitted rows with it.
      Db->Connection.Rollback();
      Db->DropTable(Table);
    }
  }
  TDacConnection& Conn() { return Db->Connection; }
  const TDacTarget& T() { return GetParam(); }
  // id, i64, price, f, b, name, memo, d, dt, bin
  void CreateTypesTable() {
    // Column types come from the target's own type names, so one statement creates the same ten
    // columns on every server. The other cases use the column order given in the comment above.
    Conn().ExecSQL("CREATE TABLE " + Table + " (id integer not null primary key, i64 " + T().BigInt + ", price " +
                   T().Decimal + ", f " + T().Float + ", b " + T().Bool + ", name " + T().VarChar + ", memo " +
                   T().Text + ", d " + T().Date + ", dt " + T().DateTime + ", bin " + T().Blob + ")");
  }
  // id (key), code (unique), v
  void CreateKeyedTable() {
    // code carries no unique constraint here. The only key is id, so every duplicate in the cases
    // below is a duplicate id.
    Conn().ExecSQL("CREATE TABLE " + Table + " (id integer not null primary key, code " + T().VarChar +
                   " not null, v " + T().VarChar + ")");
  }
  std::unique_ptr<TDacTestDb> Db;
  std::string Table;
};

// Shared UTF-8 text used as a parameter, a memo suffix and a loaded value. Every use compares it
// byte for byte after the round trip.
const std::string kUnicode = "Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80";

TEST_P(DacCases, TypedValuesRoundTripWithoutLoss) {
  CreateTypesTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, i64, price, f, b, name, memo, d, dt, bin) "
           "VALUES (:id, :i64, :price, :f, :b, :name, :memo, :d, :dt, :bin)");
  // Ten distinct names, one per column, so each placeholder is a parameter of its own.
  ASSERT_EQ(q.Params().Count(), 10);
  // Over 65535 bytes of memo, followed by the multibyte text.
  std::string memo(70000, 'x');
  memo += kUnicode;
  // The explicit length of 8 keeps the leading and embedded NUL bytes; without it the string would
  // stop at the first byte. The literal is split before "abc" so the hex escape cannot take in the
  // letters that follow.
  std::string bytes("\x00\x01\xFF\x7F" "abc\x00", 8);
  struct TRow {
    int64_t I64;
    std::string Dec;
  };
  // Both ends of the 64-bit range, and decimals with eighteen integer digits. These are compared
  // as text at the read, so the trailing zero of ".10" must come back as well.
  const TRow rows[] = {{INT64_MAX, "123456789012345678.91"}, {INT64_MIN, "-987654321098765432.10"}};
  // A leap day with 123 ms. Only the formatted text is compared, so the milliseconds must survive
  // exactly.
  TDateTime dt = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 123);
  for (int i = 0; i < 2; ++i) {
    q.ParamByName("id").SetAsInteger(i + 1);
    q.ParamByName("i64").SetAsLargeInt(rows[i].I64);
    q.ParamByName("price").SetAsDecimalText(rows[i].Dec);
    q.ParamByName("f").SetAsFloat(3.141592653589793);
    q.ParamByName("b").SetAsBoolean(i == 0);
    q.ParamByName("name").SetAsWideString(kUnicode);
    q.ParamByName("memo").SetAsWideMemo(memo);
    q.ParamByName("d").SetAsDate(EncodeDate(1999, 12, 31));
    q.ParamByName("dt").SetAsDateTime(dt);
    q.ParamByName("bin").SetAsBytes(bytes);
    q.Execute();
    EXPECT_EQ(q.RowsAffected(), 1);
  }

  q.SetSQL("SELECT id, i64, price, f, b, name, memo, d, dt, bin FROM " + Table + " ORDER BY id");
  q.Open();
  EXPECT_TRUE(IsDacIntegerKind(q.FieldByName("i64").DataType()));
  EXPECT_EQ(q.FieldByName("f").DataType(), ftFloat);
  EXPECT_TRUE(IsDacDateTimeKind(q.FieldByName("dt").DataType()));
  EXPECT_TRUE(IsDacBytesKind(q.FieldByName("bin").DataType()));
  // Only targets flagged ExactDecimalColumn must report a decimal kind for price. Its text is
  // compared on every target.
  if (T().ExactDecimalColumn) {
    EXPECT_TRUE(IsDacDecimalKind(q.FieldByName("price").DataType()));
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("i64").AsLargeInt(), rows[i].I64);
    EXPECT_EQ(q.FieldByName("price").AsString(), rows[i].Dec);
    // Targets without ExactDoubles may return pi off by up to 1e-14. The others must return the
    // same double.
    if (T().ExactDoubles) {
      EXPECT_EQ(q.FieldByName("f").AsFloat(), 3.141592653589793);
    } else {
      EXPECT_NEAR(q.FieldByName("f").AsFloat(), 3.141592653589793, 1e-14);
    }
    EXPECT_EQ(q.FieldByName("b").AsBoolean(), i == 0);
    EXPECT_EQ(q.FieldByName("name").AsString(), kUnicode);
    EXPECT_EQ(q.FieldByName("memo").AsString(), memo);
    EXPECT_EQ(q.FieldByName("d").AsDateTime(), EncodeDate(1999, 12, 31));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.FieldByName("dt").AsDateTime()), "2024-02-29 23:59:58.123");
    EXPECT_EQ(q.FieldByName("bin").AsBytes(), bytes);
    q.Next();
  }
  EXPECT_TRUE(q.Eof());
}

TEST_P(DacCases, NullsOfEveryTypeReadAsNull) {
  CreateTypesTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " VALUES (1, :i64, :price, :f, :b, :name, :memo, :d, :dt, :bin)");
  // One type per parameter, in placeholder order after the literal id. The type is set before
  // Clear so each NULL is sent with a type.
  const TFieldType types[] = {ftLargeint, ftFMTBcd, ftFloat, ftBoolean, ftWideString, ftWideMemo, ftDate, ftDateTime, ftBlob};
  for (int i = 0; i < q.Params().Count(); ++i) {
    q.Params()[i].SetDataType(types[i]);
    q.Params()[i].Clear();
  }
  q.Execute();
  q.SetSQL("SELECT * FROM " + Table);
  q.Open();
  ASSERT_EQ(q.FieldCount(), 10);
  // Starts at 1 because column 0 is the literal id, which is not NULL.
  for (int i = 1; i < q.FieldCount(); ++i) {
    SCOPED_TRACE(q.Fields(i).FieldName());
    EXPECT_TRUE(q.Fields(i).IsNull());
    EXPECT_EQ(q.Fields(i).AsString(), "");
  }
}

TEST_P(DacCases, UnicodeParameterFindsItsRow) {
  CreateKeyedTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code, v) VALUES (:id, :code, :code)");
  ASSERT_EQ(q.Params().Count(), 2);  // a name used twice is one parameter
  q.ParamByName("id").SetAsInteger(1);
  q.ParamByName("code").SetAsString("plain");
  q.Execute();
  q.Params()[0].SetAsInteger(2);  // by position
  q.Params()[1].SetAsWideString(kUnicode);
  q.Execute();
  q.SetSQL("SELECT id, v FROM " + Table + " WHERE code = :c");
  q.ParamByName("c").SetAsWideString(kUnicode);
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("v").AsString(), kUnicode);
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// The array holds 2500 rows, one of which repeats a key. The whole execution must fail and leave
// no row. The same array then runs in two slices, and a slice reaching past the end is refused.
TEST_P(DacCases, ArrayExecutionIsAllOrNothing) {
  CreateKeyedTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code, v) VALUES (:id, :code, :v)");
  // Prepared before any parameter has a type; the types and array items are set afterwards.
  q.Prepare();
  const int n = 2500;
  q.ParamByName("id").SetDataType(ftInteger);
  q.ParamByName("code").SetDataType(ftString);
  q.ParamByName("v").SetDataType(ftString);
  q.Params().SetArraySize(n);
  for (int k = 0; k < n; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 1);
    q.ParamByName("code").Item(k).SetText("c" + std::to_string(k));
    // k = 0, 7, 14 and so on keep v unset and so NULL. That is the count checked at the end.
    if (k % 7) q.ParamByName("v").Item(k).SetText(kUnicode);  // every 7th stays NULL
  }
  // Item 1700 gets id 3, which item 2 already carries.
  q.ParamByName("id").Item(1700).SetInteger(3);  // a duplicate key
  EXPECT_THROW(q.Execute(n), EDacError);
  EXPECT_EQ(Db->Count(Table), 0) << "a failing row must leave none of the array's rows";

  q.ParamByName("id").Item(1700).SetInteger(1701);
  // Runs items 0 to 999 only.
  q.Execute(1000);
  EXPECT_EQ(q.RowsAffected(), 1000);
  // The arguments are count, then offset: 1500 rows starting at item 1000, so items 1000 to 2499.
  q.Execute(n - 1000, 1000);
  EXPECT_EQ(q.RowsAffected(), n - 1000);
  EXPECT_EQ(Db->Count(Table), n);
  // Offset 2499 plus 2 rows would need item 2500, one past the last item.
  EXPECT_THROW(q.Execute(2, n - 1), EDacError) << "beyond the arrays";

  TDacQuery check(&Conn());
  check.SetSQL("SELECT COUNT(*) FROM " + Table + " WHERE v IS NULL");
  check.Open();
  // NULL rows are the k in 0..2499 divisible by 7: 2499/7 = 357, plus k = 0, gives 358, which
  // equals (2500+6)/7.
  EXPECT_EQ(check.Fields(0).AsInteger(), (n + 6) / 7);
}

// Arrays of a few hundred rows: with expressions around the parameters, and
// with a parameter used twice; every row arrives with its own values.
TEST_P(DacCases, ArrayRowsOfAnyStatementShape) {
  // v is nullable and has no key, so NULLIF and repeated-parameter results can both be stored.
  Conn().ExecSQL("CREATE TABLE " + Table + " (id integer not null primary key, code " + T().VarChar + ", v " +
                 T().VarChar + ")");
  struct Case {
    std::string Sql;
    std::vector<std::string> Expected;  // rows 1, 2, 101 and 257
  };
  const Case cases[] = {
      {"INSERT INTO " + Table + " (id, code, v) VALUES (:id, COALESCE(:code, 'none'), NULLIF(:v, 'empty'))",
       {"1|none|NULL", "2|c1|v1", "101|none|v100", "257|c256|v256"}},
      {"INSERT INTO " + Table + " (id, code, v) VALUES (:id, :code, :code)",
       {"1|NULL|NULL", "2|c1|c1", "101|NULL|NULL", "257|c256|c256"}},
  };
  // Each case empties the table first, so the count and the four sampled rows belong to that case
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sql);
    Conn().ExecSQL("DELETE FROM " + Table);
    TDacQuery q(&Conn());
    q.SetSQL(c.Sql);
    const int n = 257;
    q.Params().SetArraySize(n);
    // FindParam returns null when the statement has no :v. In the second case the only parameters
    // are id and code.
    TDacParam* v = q.Params().FindParam("v");
    for (int k = 0; k < n; ++k) {
      q.ParamByName("id").Item(k).SetInteger(k + 1);
      // Every fifth row (k = 0, 100, ...) leaves code NULL. In the first case this gives 'none'
      // through COALESCE for ids 1 and 101; in the second it gives NULL in both columns.
      if (k % 5) q.ParamByName("code").Item(k).SetText("c" + std::to_string(k));
      // Rows with k divisible by 3 get "empty", which NULLIF turns into NULL. So id 1 (k = 0) has
      // v NULL, while id 101 (k = 100) gets v100 and id 257 (k = 256) gets v256.
      if (v) v->Item(k).SetText(k % 3 ? "v" + std::to_string(k) : "empty");
    }
    q.Execute(n);
    EXPECT_EQ(q.RowsAffected(), n);
    TDacQuery check(&Conn());
    check.SetSQL("SELECT id, code, v FROM " + Table + " WHERE id IN (1, 2, 101, 257) ORDER BY id");
    check.Open();
    std::vector<std::string> rows;
    for (; !check.Eof(); check.Next()) {
      std::string line = check.Fields(0).AsString();
      // NULL is written out as the word so it cannot be mistaken for an empty string.
      for (int i = 1; i < 3; ++i) line += "|" + (check.Fields(i).IsNull() ? std::string("NULL") : check.Fields(i).AsString());
      rows.push_back(line);
    }
    EXPECT_EQ(rows, c.Expected);
    EXPECT_EQ(Db->Count(Table), n);
  }
}

TEST_P(DacCases, ArraysOfWideValuesRunFromAnOffset) {
  CreateTypesTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, i64, price, d, dt) VALUES (:id, :i64, :price, :d, :dt)");
  const int n = 40;
  q.Params().SetArraySize(n);
  const TFieldType types[] = {ftInteger, ftLargeint, ftFMTBcd, ftDate, ftDateTime};
  // Types are set by position, matching the order of the placeholders.
  for (int i = 0; i < 5; ++i) q.Params()[i].SetDataType(types[i]);
  // k = 5 gives "12345678901234567.15". The fraction stays two digits for every k below 90, so the
  // text must come back unchanged.
  auto price = [](int k) { return "12345678901234567." + std::to_string(10 + k); };
  auto stamp = [](int k) { return EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 100 + k); };
  for (int k = 0; k < n; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 1);
    // A 64-bit value set through SetInteger on a parameter typed ftLargeint.
    q.ParamByName("i64").Item(k).SetInteger(INT64_MAX - k);
    q.ParamByName("price").Item(k).SetText(price(k));
    q.ParamByName("d").Item(k).SetDateTime(EncodeDate(2000, 1, 1) + k);
    q.ParamByName("dt").Item(k).SetDateTime(stamp(k));
  }
  // Count 10 at offset 5: items 5 to 14, stored as ids 6 to 15.
  q.Execute(10, 5);
  EXPECT_EQ(q.RowsAffected(), 10);
  q.ParamByName("id").Item(20).SetInteger(7);  // a key rows 5..14 wrote
  // Items 15 to 24 (ids 16 to 25), with item 20 repeating id 7. None of the ten may stay, so the
  // count remains 10.
  EXPECT_THROW(q.Execute(10, 15), EDacError);
  EXPECT_EQ(Db->Count(Table), 10) << "none of the failing array's rows stays";
  q.ParamByName("id").Item(20).SetInteger(21);
  // With item 20 restored to id 21, the same slice succeeds: 10 + 10 = 20 rows.
  q.Execute(10, 15);
  EXPECT_EQ(Db->Count(Table), 20);

  TDacQuery check(&Conn());
  check.SetSQL("SELECT id, i64, price, d, dt FROM " + Table + " WHERE id IN (6, 21, 25) ORDER BY id");
  check.Open();
  // Items 5, 20 and 24 are ids 6, 21 and 25. Item 20 is the one that was changed and then
  // restored.
  for (int k : {5, 20, 24}) {
    SCOPED_TRACE(k);
    ASSERT_FALSE(check.Eof());
    EXPECT_EQ(check.FieldByName("id").AsInteger(), k + 1);
    EXPECT_EQ(check.FieldByName("i64").AsLargeInt(), INT64_MAX - k);
    EXPECT_EQ(check.FieldByName("price").Value().AsText(), price(k));
    EXPECT_EQ(check.FieldByName("d").AsDateTime(), EncodeDate(2000, 1, 1) + k);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", check.FieldByName("dt").AsDateTime()),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", stamp(k)));
    check.Next();
  }
}

TEST_P(DacCases, FailedArrayInsideATransactionKeepsEarlierWork) {
  // Targets that cannot set a savepoint inside the caller's transaction are skipped; the skip
  // message states what happens there instead.
  if (!T().SavepointInTransaction) GTEST_SKIP() << "no savepoints through ODBC: the caller rolls back";
  CreateKeyedTable();
  Conn().StartTransaction();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (100, 'before')");
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code) VALUES (:id, :code)");
  q.Params().SetArraySize(3);
  for (int k = 0; k < 3; ++k) {
    // The third item repeats id 100 from the row inserted before the array.
    q.ParamByName("id").Item(k).SetInteger(k == 2 ? 100 : k + 1);
    q.ParamByName("code").Item(k).SetText("x");
  }
  EXPECT_THROW(q.Execute(3), EDacError);
  Conn().Commit();
  // Only the earlier 'before' row survives the commit. The two valid rows of the failed array are
  // undone with it.
  EXPECT_EQ(Db->Count(Table), 1);
}

TEST_P(DacCases, ArraysInsideATransactionEachApplyWhollyOrNotAtAll) {
  // Arrays of many-row statements and single leftovers, one after the other
  // in the caller's transaction: the failing one leaves nothing, and the
  // transaction goes on for the next one and the work before.
  if (!T().SavepointInTransaction) GTEST_SKIP() << "no savepoints through ODBC: the caller rolls back";
  CreateKeyedTable();
  Conn().StartTransaction();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1000, 'before')");
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code) VALUES (:id, :code)");
  const int n = 250;
  q.Params().SetArraySize(n);
  struct Case {
    int FirstId;
    int DuplicateAt;  // the row given the key written before, or -1
  };
  // The first and last arrays succeed. The middle one (ids 251 to 500) fails at its 171st item,
  // which is given id 1000.
  for (const Case& c : {Case{1, -1}, Case{251, 170}, Case{501, -1}}) {
    SCOPED_TRACE(c.FirstId);
    for (int k = 0; k < n; ++k) {
      q.ParamByName("id").Item(k).SetInteger(k == c.DuplicateAt ? 1000 : c.FirstId + k);
      q.ParamByName("code").Item(k).SetText("x" + std::to_string(c.FirstId + k));
    }
    if (c.DuplicateAt >= 0) {
      EXPECT_THROW(q.Execute(n), EDacError);
    } else {
      q.Execute(n);
      EXPECT_EQ(q.RowsAffected(), n);
    }
    // After a failing array the caller's transaction must still be open, so later work and the
    // commit can follow.
    EXPECT_TRUE(Conn().InTransaction());
  }
  Conn().Commit();
  // 1 earlier row + 250 + 250 = 501. The middle array contributes nothing, which the count of ids
  // 251..500 then confirms.
  EXPECT_EQ(Db->Count(Table), 1 + 2 * n);
  TDacQuery check(&Conn());
  check.SetSQL("SELECT COUNT(*) FROM " + Table + " WHERE id BETWEEN 251 AND 500");
  check.Open();
  EXPECT_EQ(check.Fields(0).AsInteger(), 0);
}

TEST_P(DacCases, RollbackUndoesAndCommitKeeps) {
  CreateKeyedTable();
  Conn().StartTransaction();
  EXPECT_TRUE(Conn().InTransaction());
  // A second StartTransaction while one is open throws, and leaves the open one as it was.
  EXPECT_THROW(Conn().StartTransaction(), EDacError);
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1, 'a')");
  Conn().Rollback();
  EXPECT_FALSE(Conn().InTransaction());
  EXPECT_EQ(Db->Count(Table), 0);

  Conn().StartTransaction();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (2, 'b')");
  Conn().Commit();
  EXPECT_EQ(Db->Count(Table), 1);

  // Work not committed is never committed by a disconnection.
  Conn().StartTransaction();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (3, 'c')");
  Conn().Disconnect();
  Conn().Connect();
  // Row 3 was never committed, so only row 2 remains after reconnecting.
  EXPECT_EQ(Db->Count(Table), 1);
}

TEST_P(DacCases, TransactionsBegunOrEndedBySqlTextAreKnown) {
  if (!T().SqlTextTransactions) GTEST_SKIP() << "through ODBC a transaction is the driver's commit mode";
  CreateKeyedTable();
  Conn().StartTransaction();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1, 'a')");
  // The connection must notice a COMMIT sent as plain SQL text and stop reporting a transaction.
  Conn().ExecSQL("COMMIT");
  EXPECT_FALSE(Conn().InTransaction());
  Conn().Rollback();  // nothing left to undo
  EXPECT_EQ(Db->Count(Table), 1);

  // A BEGIN sent as text must count as a transaction: StartTransaction is then refused as nested.
  Conn().ExecSQL("BEGIN");
  EXPECT_TRUE(Conn().InTransaction());
  EXPECT_THROW(Conn().StartTransaction(), EDacError);
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (2, 'b')");
  // An array execution inside the caller's transaction neither commits nor ends it.
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code) VALUES (:id, 'c')");
  q.Params().SetArraySize(2);
  q.ParamByName("id").Item(0).SetInteger(3);
  q.ParamByName("id").Item(1).SetInteger(4);
  q.Execute(2);
  EXPECT_TRUE(Conn().InTransaction());
  Conn().Rollback();
  EXPECT_FALSE(Conn().InTransaction());
  // Only id 1, committed by the text COMMIT, remains. Ids 2 to 4 are undone by the Rollback.
  EXPECT_EQ(Db->Count(Table), 1);
}

TEST_P(DacCases, ScriptStopsAtTheFailingStatement) {
  CreateKeyedTable();
  // The semicolons inside the comment and inside 'a;b' must not split statements. The script is
  // three INSERTs, and the second one repeats id 1.
  std::string script = "-- a comment; with a semicolon\n"
                       "INSERT INTO " + Table + " (id, code) VALUES (1, 'a;b');\n"
                       "INSERT INTO " + Table + " (id, code) VALUES (1, 'duplicate');\n"
                       "INSERT INTO " + Table + " (id, code) VALUES (3, 'never');\n";
  TDacScript s(&Conn());
  s.SetSQL(script);
  std::vector<int64_t> counts;
  s.AfterExecute = [&](TDacScript&, const std::string&, int64_t rows) { counts.push_back(rows); };
  EXPECT_THROW(s.Execute(), EDacError);
  // AfterExecute runs only for statements that succeeded. The duplicate throws before the third
  // statement is reached.
  EXPECT_EQ(counts, std::vector<int64_t>{1});
  EXPECT_EQ(Db->Count(Table), 1);

  // The handler decides: go on past the failure.
  Conn().ExecSQL("DELETE FROM " + Table);
  std::string failed;
  // With eaContinue the failed statement is skipped and the run goes on. The handler receives that
  // statement's text.
  s.OnError = [&](TDacScript&, const EDacError& e, const std::string& statement, TErrorAction& action) {
    EXPECT_FALSE(e.Message().empty());
    failed = statement;
    action = eaContinue;
  };
  s.Execute();
  EXPECT_NE(failed.find("'duplicate'"), std::string::npos);
  // Statements one and three ran, so two rows.
  EXPECT_EQ(Db->Count(Table), 2);

  // Or stop quietly.
  Conn().ExecSQL("DELETE FROM " + Table);
  // With eaAbort, Execute stops at the failure without throwing, leaving the first row only.
  s.OnError = [&](TDacScript&, const EDacError&, const std::string&, TErrorAction& action) { action = eaAbort; };
  EXPECT_NO_THROW(s.Execute());
  EXPECT_EQ(Db->Count(Table), 1);
}

// Scripts as the servers' own tools write them: PostgreSQL transactions
// begun with their modes, MySQL dumps' executable comments and "--" that is
// arithmetic.
TEST_P(DacCases, ScriptsInTheServersOwnHabits) {
  std::string script;
  std::vector<int> ids;
  if (T().Name == "PostgreSQL") {
    // The transaction modes after BEGIN must not hide the transaction start from the script. The
    // connection must end outside a transaction, as the last check requires. :id is 7, so the rows
    // are 7 and 8.
    script = "BEGIN ISOLATION LEVEL SERIALIZABLE;\n"
             "INSERT INTO " + Table + " (id, code) VALUES (:id, 'serializable');\n"
             "COMMIT;\n"
             "BEGIN READ WRITE, NOT DEFERRABLE;\n"
             "INSERT INTO " + Table + " (id, code) VALUES (:id + 1, 'read write');\n"
             "COMMIT;\n";
    ids = {7, 8};
  } else if (T().Name == "MySQL") {
    // The first two statements are MySQL executable comments, so the server runs their content.
    // They set the user variable to 5 and insert id 5. In ":id--1" the "--" has no space after it,
    // so it is subtraction: 7 - (-1) = 8. Only the "-- a comment" after the statement is a
    // comment.
    script = "/*!40101 SET @tw_first := 5 */;\n"
             "/*!40000 INSERT INTO " + Table + " (id, code) VALUES (@tw_first, 'executable comment') */;\n"
             "INSERT INTO " + Table + " (id, code) VALUES (:id--1, 'arithmetic'); -- a comment\n";
    ids = {5, 8};
  } else {
    GTEST_SKIP() << "no habits of its own";
  }
  CreateKeyedTable();
  TDacScript s(&Conn());
  s.SetSQL(script);
  // :id appears in several statements but counts as one parameter of the script. MySQL's @tw_first
  // is not a parameter.
  ASSERT_EQ(s.Params().Count(), 1);
  s.Params().ParamByName("id").SetAsInteger(7);
  s.Execute();
  TDacQuery q(&Conn());
  q.SetSQL("SELECT id FROM " + Table + " ORDER BY id");
  q.Open();
  std::vector<int> got;
  for (; !q.Eof(); q.Next()) got.push_back(q.Fields(0).AsInteger());
  EXPECT_EQ(got, ids);
  EXPECT_FALSE(Conn().InTransaction());
}

TEST_P(DacCases, ScriptParametersAndResultSet) {
  CreateKeyedTable();
  TDacScript s(&Conn());
  s.SetSQL("INSERT INTO " + Table + " (id, code) VALUES (:id, :code);\n"
           "UPDATE " + Table + " SET v = :code WHERE id = :id;\n"
           "SELECT id, v FROM " + Table + " ORDER BY id;");
  ASSERT_EQ(s.Params().Count(), 2);
  s.Params().ParamByName("id").SetAsInteger(7);
  s.Params().ParamByName("code").SetAsWideString(kUnicode);
  TDacQuery result;
  // The result set of the script's SELECT is handed to this query.
  s.SetDataSet(&result);
  std::vector<int64_t> counts;
  s.AfterExecute = [&](TDacScript&, const std::string&, int64_t rows) { counts.push_back(rows); };
  s.Execute();
  // The INSERT and the UPDATE each report one row. The SELECT reports -1.
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 1, -1}));
  ASSERT_TRUE(result.Active());
  EXPECT_EQ(result.FieldByName("id").AsInteger(), 7);
  EXPECT_EQ(result.FieldByName("v").AsString(), kUnicode);
}

TEST_P(DacCases, MetadataOfKeysAndUniqueIndex) {
  Conn().ExecSQL("CREATE TABLE " + Table + " (id " + T().BigInt + " not null, code " + T().VarChar +
                 " not null, part integer not null, note " + T().Decimal + ", PRIMARY KEY (id))");
  // Column order part, code is deliberate: the IndexColumns check expects exactly that order back.
  Conn().ExecSQL("CREATE UNIQUE INDEX " + Table + "_uq ON " + Table + " (part, code)");
  std::string schema = Conn().GetCurrentSchema();
  EXPECT_FALSE(schema.empty());

  TDacMetaData md(&Conn());
  md.SetMetaDataKind("Tables");
  // As the dictionary asks: the connection's database as catalog, the current schema.
  md.Restrictions().SetValue("TABLE_CATALOG", Conn().Database() + Conn().Server());
  md.Restrictions().SetValue("TABLE_SCHEMA", schema);
  md.Restrictions().SetValue("TABLE_NAME", Table);
  md.Open();
  ASSERT_FALSE(md.Eof());
  EXPECT_EQ(md.FieldByName("TABLE_NAME").AsString(), Table);
  EXPECT_EQ(md.FieldByName("TABLE_TYPE").AsString(), "TABLE");
  md.Close();

  md.SetMetaDataKind("Columns");
  md.Open();
  std::vector<std::string> names;
  for (; !md.Eof(); md.Next()) {
    names.push_back(md.FieldByName("COLUMN_NAME").AsString());
    if (names.back() == "code") {
      EXPECT_EQ(md.FieldByName("NULLABLE").AsInteger(), 0);
      EXPECT_TRUE(ContainsText(md.FieldByName("DATA_TYPE").AsString(), "char"));
      // Expected to be 100 on every target.
      EXPECT_EQ(md.FieldByName("DATA_LENGTH").AsInteger(), 100);
    }
    if (names.back() == "note") {
      EXPECT_EQ(md.FieldByName("NULLABLE").AsInteger(), 1);
    }
  }
  // Columns come back in the order the CREATE TABLE gave them.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "code", "part", "note"}));
  md.Close();

  md.SetMetaDataKind("Indexes");
  md.Open();
  int unique = 0;
  bool found = false;
  for (; !md.Eof(); md.Next()) {
    unique += md.FieldByName("UNIQUE").AsInteger();
    found = found || md.FieldByName("INDEX_NAME").AsString() == Table + "_uq";
  }
  EXPECT_TRUE(found);
  // UNIQUE is summed as an integer over all index rows: the primary key's index and the unique
  // index each add 1.
  EXPECT_EQ(unique, 2) << "the primary key's index and the unique index";
  md.Close();

  md.SetMetaDataKind("IndexColumns");
  // The IndexColumns query also keeps the earlier TABLE_* restrictions, with the index name added.
  md.Restrictions().SetValue("INDEX_NAME", Table + "_uq");
  md.Open();
  std::vector<std::string> cols;
  for (; !md.Eof(); md.Next()) cols.push_back(md.FieldByName("COLUMN_NAME").AsString());
  EXPECT_EQ(cols, (std::vector<std::string>{"part", "code"}));
}

// A SELECT matching no rows must still give column names, kinds, sizes and a RecordCount of 0.
TEST_P(DacCases, EmptyResultStillDescribesItsColumns) {
  CreateTypesTable();
  TDacQuery q(&Conn());
  q.SetSQL("SELECT * FROM " + Table + " WHERE 1=0");
  q.Open();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_EQ(q.FieldNames(), (std::vector<std::string>{"id", "i64", "price", "f", "b", "name", "memo", "d", "dt", "bin"}));
  EXPECT_TRUE(IsDacIntegerKind(q.FieldByName("i64").DataType()));
  EXPECT_EQ(q.FieldByName("name").Size(), 100);
  EXPECT_EQ(q.FieldByName("d").DataType(), ftDate);
}

TEST_P(DacCases, LoaderWritesAllRowsOrNone) {
  CreateTypesTable();
  TVirtualTable vt;
  vt.AddField("id", ftInteger);
  vt.AddField("i64", ftLargeint);
  vt.AddField("name", ftWideString, 100);
  vt.AddField("d", ftDate);
  vt.AddField("dt", ftDateTime);
  vt.AddField("bin", ftBlob);
  vt.Open();
  // Tabs, newlines and backslashes that must reach the table unchanged through the bulk path.
  const std::string awkward = "tab\there\nnew line \\ back\\slash";
  // Eight bytes including a NUL, a backslash, a tab and a newline. The explicit length keeps them
  // all.
  const std::string bytes("\x00\\\xFF\t\n" "abc", 8);
  for (int i = 0; i < 2500; ++i) {
    vt.Append();
    vt.FieldByName("id").SetAsInteger(i);
    vt.FieldByName("i64").SetAsLargeInt(INT64_MAX - i);
    // Multiples of 5 leave name NULL, odd ids get the UTF-8 text and the other even ids get the
    // awkward text. So id 2 is awkward, id 3 is UTF-8 and id 5 is NULL, as read back below.
    if (i % 5) vt.FieldByName("name").SetAsString(i % 2 ? kUnicode : awkward);
    vt.FieldByName("d").SetAsDateTime(EncodeDate(2000, 1, 1) + i);
    // The timestamp is given as text and must be parsed into the datetime column.
    vt.FieldByName("dt").SetAsString("2021-06-30 12:34:56");
    if (i % 2) vt.FieldByName("bin").SetAsBytes(bytes);
    vt.Post();
  }
  TDacLoader loader(&Conn());
  loader.SetTableName(Table);
  EXPECT_EQ(loader.LoadFromDataSet(vt), 2500);
  EXPECT_EQ(Db->Count(Table), 2500);

  TDacQuery q(&Conn());
  q.SetSQL("SELECT i64, name, d, dt, bin FROM " + Table + " WHERE id IN (2, 3, 5) ORDER BY id");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsLargeInt(), INT64_MAX - 2);
  EXPECT_EQ(q.Fields(1).AsString(), awkward);
  // Id 2 is 2000-01-01 plus 2 days.
  EXPECT_EQ(q.Fields(2).AsDateTime(), EncodeDate(2000, 1, 3));
  EXPECT_EQ(q.Fields(3).AsDateTime(), EncodeDate(2021, 6, 30) + EncodeTime(12, 34, 56, 0));
  EXPECT_TRUE(q.Fields(4).IsNull());
  q.Next();
  EXPECT_EQ(q.Fields(1).AsString(), kUnicode);
  EXPECT_EQ(q.Fields(4).AsBytes(), bytes);
  q.Next();
  EXPECT_TRUE(q.Fields(1).IsNull());

  // Loading the same keys again fails on the first duplicate: nothing more is written.
  vt.Clear();
  // Id 5000 is new but id 1 repeats a loaded row. The whole load must fail, including 5000, so the
  // count stays 2500.
  for (int id : {5000, 1}) {
    vt.Append();
    vt.FieldByName("id").SetAsInteger(id);
    vt.Post();
  }
  EXPECT_THROW(loader.LoadFromDataSet(vt), EDacError);
  EXPECT_EQ(Db->Count(Table), 2500);
}

TEST_P(DacCases, ReadsRecordsOnDemandWhileOtherWorkRuns) {
  CreateKeyedTable();
  TDacQuery ins(&Conn());
  ins.SetSQL("INSERT INTO " + Table + " (id, code) VALUES (:id, :code)");
  ins.Params().SetArraySize(300);
  for (int k = 0; k < 300; ++k) {
    ins.ParamByName("id").Item(k).SetInteger(k);
    ins.ParamByName("code").Item(k).SetText(std::to_string(k));
  }
  ins.Execute(300);

  TDacQuery q(&Conn());
  // The options set below are: fetch in batches of 7 rather than all at once, read forward only,
  // and ask the server for the count. RecordCount is then known before the rows are read.
  q.SpecificOptions().SetValue("FetchAll", "False");
  q.SetUniDirectional(true);
  q.SetFetchRows(7);
  q.SetQueryRecCount(true);
  q.SetSQL("SELECT id FROM " + Table + " ORDER BY id");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 300);
  int seen = 0;
  for (; !q.Eof(); q.Next()) {
    EXPECT_EQ(q.Fields(0).AsInteger(), seen);
    if (seen == 10) {
      // Another statement on the same connection runs while the cursor still has unread batches,
      // and the remaining rows must then arrive in order.
      EXPECT_EQ(Db->Count(Table), 300);  // another statement on the same connection
    }
    ++seen;
  }
  EXPECT_EQ(seen, 300);
  // A forward-only query cannot go back to its first record.
  EXPECT_THROW(q.First(), EDacError);
}

// Parameters carry their types into expressions the server cannot type by
// itself; a prepared statement follows when the types change.
TEST_P(DacCases, TypedParametersInExpressions) {
  if (!T().TypedParameters) GTEST_SKIP() << "the driver sends parameters without their types";
  struct TCase {
    const char* Sql;
    std::function<void(TDacParam&)> Set;
    const char* Expected;
  };
  // Whether the parameter is NULL is decided by the server. A typed NULL must give 'none', and a
  // date, a false boolean or 1 must give 'some'.
  const char* const kCase = "SELECT CASE WHEN :p IS NULL THEN 'none' ELSE 'some' END AS v";
  const TCase cases[] = {
      {"SELECT :p * 2 AS v", [](TDacParam& p) { p.SetAsInteger(3); }, "6"},
      {"SELECT :p * 2 AS v", [](TDacParam& p) { p.SetAsFloat(1.25); }, "2.5"},
      {"SELECT :p + :p AS v", [](TDacParam& p) { p.SetAsInteger(20); }, "40"},
      {"SELECT :p + :p AS v", [](TDacParam& p) { p.SetAsLargeInt(4000000000); }, "8000000000"},
      {kCase, [](TDacParam& p) { p.SetAsInteger(1); }, "some"},
      {kCase,
       [](TDacParam& p) {
         p.SetDataType(ftInteger);
         p.Clear();
       },
       "none"},
      {kCase, [](TDacParam& p) { p.SetAsDate(EncodeDate(2024, 1, 2)); }, "some"},
      {kCase, [](TDacParam& p) { p.SetAsBoolean(false); }, "some"},
  };
  TDacQuery q(&Conn());
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Sql) + " -> " + c.Expected);
    // The query is prepared again only when the SQL changes. Consecutive cases with the same text
    // change the parameter's type (integer to float, integer to 64-bit, value to typed NULL) on an
    // already prepared statement.
    if (q.SQL() != c.Sql) {
      q.SetSQL(c.Sql);
      q.Prepare();  // before the parameter has a type
    }
    c.Set(q.ParamByName("p"));
    q.Open();
    EXPECT_EQ(q.Fields(0).Value().AsText(), c.Expected);
    q.Close();
  }
}

TEST_P(DacCases, RecordsKeepTheParameterValuesOfTheirOpen) {
  CreateKeyedTable();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1, 'a')");
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (2, 'b')");
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (3, 'c')");
  struct TCase {
    const char* Name;
    std::function<void(TDacParam&, const std::string&)> Set;
  };
  const TCase cases[] = {{"text", [](TDacParam& p, const std::string& v) { p.SetAsWideString(v); }},
                         {"bytes", [](TDacParam& p, const std::string& v) { p.SetAsBytes(v); }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDacQuery q(&Conn());
    q.SpecificOptions().SetValue("FetchAll", "False");
    q.SetSQL("SELECT id, :v AS v FROM " + Table + " ORDER BY id");
    const std::string first(100, 'x'), second(200, 'y');  // beyond any short-string buffer
    c.Set(q.ParamByName("v"), first);
    q.Open();
    // A new value set after Open must not reach records that are still being read.
    c.Set(q.ParamByName("v"), second);  // while the records are being read
    int rows = 0;
    for (; !q.Eof(); q.Next(), ++rows) EXPECT_EQ(q.FieldByName("v").AsString(), first);
    EXPECT_EQ(rows, 3);
  }
}

TEST_P(DacCases, AFailingLaterStatementOfATextIsAnError) {
  CreateKeyedTable();
  const std::string insert = "INSERT INTO " + Table + " (id, code) VALUES (1, 'a')";
  // The first statement of the text succeeds and the second repeats its key. The failure of a
  // later statement must still raise an error.
  EXPECT_THROW(Conn().ExecSQL(insert + "; " + insert), EDacError);
  // Also applies when the first statement returns rows.
  EXPECT_THROW(Conn().ExecSQL("SELECT 1; " + insert + "; " + insert), EDacError);
}

TEST_P(DacCases, ErrorsCarryTheServerMessageAndCodes) {
  CreateKeyedTable();
  Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1, 'a')");
  try {
    Conn().ExecSQL("INSERT INTO " + Table + " (id, code) VALUES (1, 'a')");
    FAIL() << "a duplicate key was accepted";
  } catch (const EDacError& e) {
    EXPECT_FALSE(e.Message().empty());
    // Some targets give a SQLSTATE and others only a native code, so either one satisfies the
    // check.
    EXPECT_TRUE(!e.SqlState().empty() || e.NativeCode() != 0);
    EXPECT_EQ(e.Message().find(PgSetting("password")), std::string::npos);
  }
  TDacQuery q(&Conn());
  q.SetSQL("SELECT no_such_column FROM " + Table);
  EXPECT_THROW(q.Open(), EDacError);
  // A failed Open leaves the query inactive.
  EXPECT_FALSE(q.Active());
}

TEST_P(DacCases, TimesKeepTheirMilliseconds) {
  Conn().ExecSQL("CREATE TABLE " + Table + " (id integer not null primary key, t time(3))");
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, t) VALUES (:id, :t)");
  q.ParamByName("id").SetAsInteger(1);
  q.ParamByName("t").SetAsTime(EncodeTime(13, 14, 15, 678));
  q.Execute();
  // The type is fixed as ftTime before the array is sized, so the items carry times.
  q.ParamByName("t").SetDataType(ftTime);
  q.Params().SetArraySize(3);
  for (int k = 0; k < 3; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 2);
    // Item k has hour k, 59 s and 1+400k ms. That gives 00:00:59.001, 01:00:59.401 and
    // 02:00:59.801, stored after the single row's 13:14:15.678.
    q.ParamByName("t").Item(k).SetDateTime(EncodeTime(k, 0, 59, 1 + k * 400));
  }
  q.Execute(3);
  q.SetSQL("SELECT t FROM " + Table + " ORDER BY id");
  q.Open();
  for (const char* expected : {"13:14:15.678", "00:00:59.001", "01:00:59.401", "02:00:59.801"}) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", q.Fields(0).AsDateTime()), expected);
    q.Next();
  }
}

// A text the target cannot hold whole is an error of its row on every road
// (single, array, bulk load); where it can, it comes back whole. Never cut.
TEST_P(DacCases, TextWithANulCharacterIsKeptWholeOrRefused) {
  CreateKeyedTable();
  const std::string nul("a\0b", 3);
  // Only SQLite and MySQL are expected to store the NUL. Every other target must refuse it on each
  // path.
  bool holds = T().Name == "SQLite" || T().Name == "MySQL";
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, code, v) VALUES (:id, :code, :v)");
  q.ParamByName("id").SetAsInteger(1);
  q.ParamByName("code").SetAsString("single");
  q.ParamByName("v").SetAsString(nul);
  if (holds) {
    q.Execute();
  } else {
    EXPECT_THROW(q.Execute(), EDacError);
  }
  q.Params().SetArraySize(3);
  for (int k = 0; k < 3; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 10);
    q.ParamByName("code").Item(k).SetText("array" + std::to_string(k));
    q.ParamByName("v").Item(k).SetText(k == 1 ? nul : "plain");
  }
  if (holds) {
    q.Execute(3);
  } else {
    EXPECT_THROW(q.Execute(3), EDacError);
  }
  TVirtualTable vt;
  vt.AddField("id", ftInteger);
  vt.AddField("code", ftString, 100);
  vt.AddField("v", ftString, 100);
  vt.Open();
  for (int k = 0; k < 3; ++k) {
    vt.Append();
    vt.FieldByName("id").SetAsInteger(k + 20);
    vt.FieldByName("code").SetAsString("load" + std::to_string(k));
    vt.FieldByName("v").SetAsString(k == 2 ? nul : "plain");
    vt.Post();
  }
  TDacLoader loader(&Conn());
  loader.SetTableName(Table);
  if (holds) {
    loader.LoadFromDataSet(vt);
  } else {
    EXPECT_THROW(loader.LoadFromDataSet(vt), EDacError);
  }
  // 1 single row + 3 array rows + 3 loaded rows = 7. Where the NUL is refused, the failing row
  // takes its array or load with it, so 0.
  EXPECT_EQ(Db->Count(Table), holds ? 7 : 0);
  TDacQuery check(&Conn());
  // Ids 1, 11 and 22 are the rows given the three-byte value. Each must match all three bytes.
  check.SetSQL("SELECT v FROM " + Table + " WHERE id IN (1, 11, 22)");
  check.Open();
  for (; !check.Eof(); check.Next()) EXPECT_EQ(check.Fields(0).AsString(), nul);
}

// Columns typed from sample rows are integers, while later rows can be wider.
TEST_P(DacCases, WideValuesInIntegerTypedParameters) {
  CreateTypesTable();
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, i64) VALUES (:id, :i64)");
  q.ParamByName("id").SetAsInteger(1);
  q.ParamByName("i64").SetDataType(ftInteger);
  // A value beyond 32 bits in a parameter typed ftInteger.
  q.ParamByName("i64").Item(0).SetInteger(-5000000000);
  q.Execute();
  q.Params().SetArraySize(3);
  const int64_t values[] = {5000000000, 7, -5000000000};
  for (int k = 0; k < 3; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 2);
    q.ParamByName("i64").Item(k).SetInteger(values[k]);
  }
  // Wider items must not change the declared type; they have to be sent whole anyway.
  ASSERT_EQ(q.ParamByName("i64").DataType(), ftInteger);
  q.Execute(3);
  q.SetSQL("SELECT i64 FROM " + Table + " ORDER BY id");
  q.Open();
  for (int64_t expected : {int64_t(-5000000000), values[0], values[1], values[2]}) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsLargeInt(), expected);
    q.Next();
  }
}

// One long value among many rows: every row arrives whole, and a failing
// row after it still undoes all of them.
TEST_P(DacCases, ArrayWithOneLongValue) {
  Conn().ExecSQL("CREATE TABLE " + Table + " (id integer not null primary key, memo " + T().Text + ", bin " +
                 T().Blob + ")");
  TDacQuery q(&Conn());
  q.SetSQL("INSERT INTO " + Table + " (id, memo, bin) VALUES (:id, :memo, :bin)");
  q.ParamByName("id").SetDataType(ftInteger);
  q.ParamByName("memo").SetDataType(ftWideMemo);
  q.ParamByName("bin").SetDataType(ftBlob);
  const int n = 1000;
  // 3 MiB of text followed by the UTF-8 text, and 2 MiB of bytes. Each goes into one row among a
  // thousand short ones.
  std::string longText(3 << 20, 'x');
  longText += kUnicode;
  std::string longBytes(2 << 20, '\xAB');
  q.Params().SetArraySize(n);
  for (int k = 0; k < n; ++k) {
    q.ParamByName("id").Item(k).SetInteger(k + 1);
    // Item 400 is stored as id 401 and item 401 as id 402. That is why the checks below expect the
    // long values at those ids and "short " + (id-1) elsewhere.
    q.ParamByName("memo").Item(k).SetText(k == 400 ? longText : "short " + std::to_string(k));
    q.ParamByName("bin").Item(k).SetBytes(k == 401 ? longBytes : std::string("\x01\x02", 2));
  }
  q.ParamByName("id").Item(900).SetInteger(5);  // a duplicate key well after the long values
  EXPECT_THROW(q.Execute(n), EDacError);
  // The duplicate at item 900 also undoes the rows carrying the long values.
  EXPECT_EQ(Db->Count(Table), 0);
  q.ParamByName("id").Item(900).SetInteger(901);
  q.Execute(n);
  EXPECT_EQ(q.RowsAffected(), n);
  q.SetSQL("SELECT id, memo, bin FROM " + Table + " WHERE id IN (400, 401, 402, 1000) ORDER BY id");
  q.Open();
  for (int id : {400, 401, 402, 1000}) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), id);
    std::string memo = q.Fields(1).AsString();
    EXPECT_TRUE(id == 401 ? memo == longText : memo == "short " + std::to_string(id - 1)) << id << ": " << memo.size();
    std::string bin = q.Fields(2).AsBytes();
    EXPECT_TRUE(id == 402 ? bin == longBytes : bin == std::string("\x01\x02", 2)) << id << ": " << bin.size();
    q.Next();
  }
}

// Instantiates the cases once per target, with the target's name as the suffix of each test name.
// SetUp's table name strips that suffix.
INSTANTIATE_TEST_SUITE_P(Providers, DacCases, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

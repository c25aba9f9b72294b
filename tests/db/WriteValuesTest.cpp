// Values as the database receives them, on SQLite, PostgreSQL and MariaDB:
// blank dates under a date format, and the same rows through every path
// that writes them (row by row, batches, the replay of a failed batch).
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <optional>

#include "app/DBTypes.h"
#include "app/DateUtils.h"
#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/DBDateFormatParser.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/NumberFormatParser.h"
#include "db/TableCreateHelper.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "db/ServerTargets.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"
#include "support/TestLocale.h"
#include "support/WaitFor.h"

namespace {

// The write modes and the load type each is used with.
struct TWriteMode {
  const char* Mode;
  const char* LoadType;
};
const TWriteMode AllWriteModes[] = {{"one_by_one", "Append"},   {"batch_operate", "Append"}, {"values_array", "Append"},
                                    {"loader", "Append"},       {"simple_upsert", "Upsert"}};

// The running settings of a real locale for one scope (the machine has only
// C: the locale is built for the test), as the program takes them at start,
// with no decimal separator of its own in the import settings.
class TRunningLocale {
public:
  explicit TRunningLocale(const std::string& name)
      : FKept(DefaultFormatSettings()), FKeptImport(TDBImportSettings::DecimalSeparator()) {
    TFormatSettings fs;
    if (!TestLocaleSettings(name, fs)) return;
    SetDefaultFormatSettings(fs);
    TDBImportSettings::SetDecimalSeparator(0);
    FSet = true;
  }
  ~TRunningLocale() {
    SetDefaultFormatSettings(FKept);
    TDBImportSettings::SetDecimalSeparator(FKeptImport);
  }
  bool Set() const { return FSet; }

private:
  TFormatSettings FKept;
  char FKeptImport;
  bool FSet = false;
};

class WriteValuesTest : public TServerTableTest {
protected:
  std::unique_ptr<TDacDBWriter> Writer(const std::string& loadType, bool batch) {
    auto writer = TableWriter(*Db, Struct, Name, loadType);
    writer->SetModeByLoadType(batch);
    return writer;
  }
  std::unique_ptr<TDacDBWriter> ModeWriter(const TWriteMode& mode) {
    auto writer = TableWriter(*Db, Struct, Name, mode.LoadType);
    writer->SetWriteMode(mode.Mode);
    return writer;
  }

  // Writes the rows in a write mode into the emptied table; errors gets the
  // messages, one a line.
  TWriteResult WriteInMode(const TWriteMode& mode, const std::vector<TRow>& rows, std::string& errors) {
    Db->Exec("delete from " + Name);
    auto writer = ModeWriter(mode);
    TWriteResult r = WriteRows(*writer, rows);
    for (const std::string& e : r.Errors) errors += e + "\n";
    return r;
  }

  // The table of id, amount, qty and big with the rows written in each write
  // mode: each row as "id|amount|qty|big", the amount with two decimals
  // (the databases write decimals their own ways), NULL as "NULL"; each
  // of the refusals is among the errors.
  void ExpectNumbersInEveryMode(const std::vector<TRow>& rows, const std::vector<std::string>& expected,
                                int rejected, const std::vector<std::string>& refusals = {}) {
    const TDacTarget& t = GetParam();
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, amount " +
             (t.Name == "SQLite" ? std::string("numeric(20,2)") : t.Decimal) + ", qty integer, big " + t.BigInt + ")");
    for (const TWriteMode& mode : AllWriteModes) {
      SCOPED_TRACE(mode.Mode);
      std::string errors;
      TWriteResult r = WriteInMode(mode, rows, errors);
      EXPECT_EQ(r.FailedRows, rejected) << errors;
      EXPECT_EQ(NumberRows(), expected) << errors;
      for (const std::string& refusal : refusals) EXPECT_NE(errors.find(refusal), std::string::npos) << errors;
    }
  }
  // Writes texts of one date column (ids 1, 2, ... in order) in each write
  // mode: the table holds the loaded ones as formatted, and each refused
  // one (loaded nullptr) is named with the field and the reason's opening.
  struct TDateText {
    const char* Text;
    const char* Loaded;  // the column's value as formatted, or nullptr: refused
  };
  void ExpectDatesInEveryMode(const std::string& column, const std::string& format, const std::vector<TDateText>& dates,
                              const std::string& reason) {
    std::vector<TRow> rows;
    std::vector<std::string> loaded;
    int refused = 0;
    for (size_t i = 0; i < dates.size(); ++i) {
      rows.push_back({IntToStr(static_cast<int64_t>(i + 1)), dates[i].Text});
      if (dates[i].Loaded)
        loaded.push_back(IntToStr(static_cast<int64_t>(i + 1)) + "|" + dates[i].Loaded);
      else
        ++refused;
    }
    for (const TWriteMode& mode : AllWriteModes) {
      SCOPED_TRACE(mode.Mode);
      std::string errors;
      TWriteResult r = WriteInMode(mode, rows, errors);
      EXPECT_EQ(r.FailedRows, refused) << errors;
      TDacQuery q(&Db->Connection());
      q.SetSQL("select id, " + column + " from " + Name + " order by id");
      q.Open();
      std::vector<std::string> table;
      for (; !q.Eof(); q.Next())
        table.push_back(q.Fields(0).AsString() + "|" + FormatDateTime(format, q.Fields(1).AsDateTime()));
      EXPECT_EQ(table, loaded) << errors;
      for (const TDateText& c : dates) {
        if (c.Loaded) continue;
        const std::string named = "'" + std::string(c.Text) + "' is not a date for the field " + column + ": " + reason;
        EXPECT_NE(errors.find(named), std::string::npos) << named << "\n" << errors;
      }
    }
  }

  std::vector<std::string> NumberRows() {
    TDacQuery q(&Db->Connection());
    q.SetSQL("select id, amount, qty, big from " + Name + " order by id");
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
      char amount[64] = "NULL";
      if (!q.Fields(1).IsNull()) std::snprintf(amount, sizeof amount, "%.2f", q.Fields(1).AsFloat());
      auto whole = [&](int i) { return q.Fields(i).IsNull() ? std::string("NULL") : IntToStr(q.Fields(i).AsLargeInt()); };
      rows.push_back(whole(0) + "|" + amount + "|" + whole(2) + "|" + whole(3));
    }
    return rows;
  }

  std::unique_ptr<TDBTableStruct> Struct;
};

// Every text that stands for no date loads as NULL under the date formats
// the column map proposes, whichever path writes the row: the NULL must not
// reach the date conversion typed as a date.
TEST_P(WriteValuesTest, BlankDatesUnderADateFormatLoadAsNullOnEveryPath) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, d " + t.Date + ", ts " + t.DateTime +
           ", note " + t.VarChar + ")");
  const std::vector<TRow> blanks = {{"1", "", "", "a"},
                                    {"2", "null", "null", "b"},
                                    {"3", "1900-01-01", "1900-01-01 00:00:00", "c"},
                                    {"4", "none", "NONE", "d"},
                                    {"5", " ", "--", "e"}};
  struct TCase {
    const char* LoadType;
    bool Batch;
  };
  for (const TCase& c : {TCase{"Update", false}, TCase{"Upsert", false}, TCase{"Append", true}}) {
    SCOPED_TRACE(c.LoadType);
    Db->Exec("delete from " + Name);
    for (int id = 1; id <= 5; ++id)
      Db->Exec("insert into " + Name + " values (" + IntToStr(id) + ", '2020-02-0" + IntToStr(id) +
               "', '2020-02-01 10:00:00', 'old')");
    std::vector<TRow> rows = blanks;
    if (std::string(c.LoadType) == "Append") {
      // The first five ids are there: the batch fails and its rows are replayed alone.
      for (auto& row : rows) row[0] = IntToStr(StrToInt(row[0]) + 10);
      rows.push_back({"1", "2021-01-01", "2021-01-01 00:00:00", "dup"});
    }
    auto writer = Writer(c.LoadType, c.Batch);
    Struct->DateFormats = {"d=yyyy-mm-dd", "ts=yyyy-mm-dd hh24:mi:ss"};
    Struct->NullIfs = {"d=none", "ts=none"};
    TWriteResult r = WriteRows(*writer, rows);
    if (c.Batch) {
      ASSERT_EQ(r.Errors.size(), 1u);
      EXPECT_EQ(r.Errors[0], "Write error at index:  5");
      EXPECT_EQ(r.FailedRows, 1);
    } else {
      EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    }
    const int first = c.Batch ? 11 : 1;
    EXPECT_EQ(Db->Rows("select id, note from " + Name + " where d is null and ts is null and id >= " +
                       IntToStr(first) + " order by id"),
              (std::vector<std::string>{IntToStr(first) + "|a", IntToStr(first + 1) + "|b", IntToStr(first + 2) + "|c",
                                        IntToStr(first + 3) + "|d", IntToStr(first + 4) + "|e"}));
  }
}

// Accounting forms show a negative number in brackets; a first value never
// decides how the later values of its column read (a hexadecimal-looking
// code, a yes/no word); what shows no number, or a fraction for an integer
// column, is refused with its row.
TEST_P(WriteValuesTest, EachNumberReadsOnItsOwnAndBracketsMakeItNegative) {
  ExpectNumbersInEveryMode({{"1", "(1,234.50)", "TRUE", "1F"},
                            {"2", "(5)", "1", "10"},
                            {"3", "-(5)", "true", "-(8)"},
                            {"4", "($1,234.50)", "(7)", "(1,234,567)"},
                            {"5", "1,234.50-", "7-", "CAFE"},
                            {"6", " (1,234) ", "No", "0"},
                            {"7", "12a", "1", "1"},
                            {"8", "1,5", "12,345", "9,876,000"},
                            {"9", "1e2", "3.00", "1.2e3"},
                            {"10", "1", "1.5", "1"},
                            {"11", "1", "1", "2.5E-1"}},
                           {"2|-5.00|1|10", "3|-5.00|1|-8", "4|-1234.50|-7|-1234567", "6|-1234.00|0|0",
                            "8|1.50|12345|9876000", "9|100.00|3|1200"},
                           5);
}

// Under a German locale cells show 1.234,50 and 1.234 (1234 shown with
// #,##0): they load as the numbers they show, as under the C locale.
TEST_P(WriteValuesTest, NumbersShownUnderAGermanLocaleLoadAsTheyShow) {
  TRunningLocale german("de_DE");
  if (!german.Set()) GTEST_SKIP() << "no German locale can be built here";
  ASSERT_EQ(DefaultFormatSettings().DecimalSeparator, ',');
  ExpectNumbersInEveryMode({{"1", "1.234,50", "1.234", "1.000.000"},
                            {"2", "(1.234,50)", "-1.234", "12.345.678.901"},
                            {"3", "1 000 000,12", "0", "1\xC2\xA0" "000"},
                            {"4", "-0,5", "12", "-7"},
                            {"5", "01.03.2024", "1", "1"}},
                           {"1|1234.50|1234|1000000", "2|-1234.50|-1234|12345678901", "3|1000000.12|0|1000",
                            "4|-0.50|12|-7"},
                           1);
}

// Boolean columns (MariaDB's BOOLEAN is a tinyint(1)) read words in any
// case and numbers, each value on its own; any other text is refused.
TEST_P(WriteValuesTest, BooleansReadWordsAndNumbersAndRefuseOtherTexts) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, flag " + t.Bool + ")");
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"TRUE", "1"}, {"1", "1"},  {"2", "1"},   {"-1", "1"},    {"yes", "1"}, {"Y", "1"},  {"T", "1"},
      {"on", "1"},   {"0", "0"},  {"No", "0"},  {"f", "0"},     {"OFF", "0"}, {"0.0", "0"}, {"", "NULL"},
      {"maybe", nullptr}, {"yes!", nullptr}};
  std::vector<TRow> rows;
  std::vector<std::string> expected;
  for (size_t i = 0; i < cases.size(); ++i) {
    rows.push_back({IntToStr(static_cast<int>(i + 1)), cases[i].first});
    if (cases[i].second) expected.push_back(IntToStr(static_cast<int>(i + 1)) + "|" + cases[i].second);
  }
  for (const TWriteMode& mode : AllWriteModes) {
    SCOPED_TRACE(mode.Mode);
    std::string errors;
    TWriteResult r = WriteInMode(mode, rows, errors);
    EXPECT_EQ(r.FailedRows, 2) << errors;
    TDacQuery q(&Db->Connection());
    q.SetSQL("select id, flag from " + Name + " order by id");
    q.Open();
    std::vector<std::string> table;
    for (; !q.Eof(); q.Next())
      table.push_back(q.Fields(0).AsString() + "|" +
                      (q.Fields(1).IsNull() ? std::string("NULL") : q.Fields(1).AsBoolean() ? "1" : "0"));
    EXPECT_EQ(table, expected);
  }
}

// A date column without a date format takes the dates cells show under the
// running settings (Excel's short date and date-time formats follow them):
// German, French and American short dates give the day they show.
TEST_P(WriteValuesTest, DatesShownUnderTheRunningLocaleLoadAsTheDayTheyShow) {
  const TDacTarget& t = GetParam();
  struct TLocaleCase {
    const char* Locale;
    const char* Date;
    const char* DateTime;
  };
  const TLocaleCase locales[] = {{"de_DE", "01.03.2024", "31.12.2023 13:45"},
                                 {"fr_FR", "01/03/2024", "31/12/2023 13:45:00"},
                                 {"en_US", "03/01/2024", "12/31/2023 01:45:00 PM"}};
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, d " + t.Date + ", ts " + t.DateTime + ")");
  for (const TLocaleCase& c : locales) {
    SCOPED_TRACE(c.Locale);
    TRunningLocale running(c.Locale);
    if (!running.Set()) {
      ADD_FAILURE() << "no " << c.Locale << " locale can be built here";
      continue;
    }
    for (const TWriteMode& mode : AllWriteModes) {
      SCOPED_TRACE(mode.Mode);
      std::string errors;
      TWriteResult r = WriteInMode(mode, {{"1", c.Date, c.DateTime}, {"2", "2024-03-01", "2023-12-31 13:45:00"}}, errors);
      EXPECT_EQ(r.FailedRows, 0) << errors;
      TDacQuery q(&Db->Connection());
      q.SetSQL("select id, d, ts from " + Name + " order by id");
      q.Open();
      std::vector<std::string> table;
      for (; !q.Eof(); q.Next())
        table.push_back(q.Fields(0).AsString() + "|" + FormatDateTime("yyyy-mm-dd", q.Fields(1).AsDateTime()) + "|" +
                        FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(2).AsDateTime()));
      EXPECT_EQ(table, (std::vector<std::string>{"1|2024-03-01|2023-12-31 13:45:00", "2|2024-03-01|2023-12-31 13:45:00"}));
    }
  }
}

// An SQLite INTEGER column (the usual id column) holds 64-bit integers in
// every write mode, and a text that is no number is refused in every mode.
TEST_P(WriteValuesTest, SqliteIntegerColumnsTake64BitsAndNoTexts) {
  if (GetParam().Name != "SQLite") GTEST_SKIP() << "SQLite's integer columns";
  Db->Exec("create table " + Name + " (id INTEGER primary key, n INTEGER, note text)");
  const std::vector<TRow> rows = {{"1", "3000000000", "a"}, {"2", "-9000000000000", "b"}, {"3", "abc", "c"},
                                  {"4", "12", "d"},         {"3000000001", "1", "e"}};
  for (const TWriteMode& mode : AllWriteModes) {
    SCOPED_TRACE(mode.Mode);
    std::string errors;
    TWriteResult r = WriteInMode(mode, rows, errors);
    EXPECT_EQ(r.FailedRows, 1) << errors;
    EXPECT_EQ(Db->Rows("select id, n, typeof(n) from " + Name + " order by id"),
              (std::vector<std::string>{"1|3000000000|integer", "2|-9000000000000|integer", "4|12|integer",
                                        "3000000001|1|integer"}))
        << errors;
  }
}

// SQLite keeps dates as texts and compares them as texts: each column holds
// one shape whatever the value's, in every write mode. A date column the
// day; a date-time or timestamp column the day and the time to the second,
// midnight too, with six decimals only where the second has a fraction
// (rounded up into the next day, it has none).
TEST_P(WriteValuesTest, SqliteDateColumnsHoldOneTextShapeEach) {
  if (GetParam().Name != "SQLite") GTEST_SKIP() << "SQLite's date texts";
  Db->Exec("create table " + Name + " (id INTEGER primary key, d date, ts datetime, tp timestamp)");
  const std::vector<TRow> rows = {{"1", "2024-02-29", "2024-02-29", "2024-02-29 00:00:00.000"},
                                  {"2", "2024-03-05 14:30:15", "2024-03-05 14:30:15", "2024-03-05T14:30:15"},
                                  {"3", "5 Mar 2024", "2024-03-05 23:59:59.9999996", "2024-03-05 14:30"},
                                  {"4", "2024-03-05", "2024-03-05 14:30:15.25", "2024-03-05 14:30:15.000001"}};
  const std::vector<std::string> stored = {
      "1|2024-02-29|2024-02-29 00:00:00|2024-02-29 00:00:00",
      "2|2024-03-05|2024-03-05 14:30:15|2024-03-05 14:30:15",
      "3|2024-03-05|2024-03-06 00:00:00|2024-03-05 14:30:00",
      "4|2024-03-05|2024-03-05 14:30:15.250000|2024-03-05 14:30:15.000001"};
  for (const TWriteMode& mode : AllWriteModes) {
    SCOPED_TRACE(mode.Mode);
    std::string errors;
    TWriteResult r = WriteInMode(mode, rows, errors);
    EXPECT_EQ(r.FailedRows, 0) << errors;
    // The loader takes dates as date-times, to the millisecond.
    std::vector<std::string> expected = stored;
    if (std::string(mode.Mode) == "loader") expected[3] = "4|2024-03-05|2024-03-05 14:30:15.250000|2024-03-05 14:30:15";
    EXPECT_EQ(Db->Rows("select id, d || '', ts || '', tp || '' from " + Name + " order by id"), expected) << errors;
    EXPECT_EQ(Db->Count(Name + " where ts >= '2024-02-29 00:00:00' and tp >= '2024-02-29 00:00:00'"), 4);
  }
}

// An upsert updates only the columns the load writes, of the row the
// session's key finds: the other columns keep their values.
TEST_P(WriteValuesTest, UpsertKeepsTheColumnsItDoesNotWrite) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id integer, code " + t.VarChar + " unique, name " + t.VarChar + ", note " +
           t.VarChar + ")");
  for (bool simple : {false, true}) {
    SCOPED_TRACE(simple ? "simple upsert" : "row by row");
    Db->Exec("delete from " + Name);
    Db->Exec("insert into " + Name + " values (1, 'A', 'old', 'n1')");
    auto writer = TableWriter(*Db, Struct, Name, "Upsert");
    if (simple) writer->SetWriteMode("simple_upsert");
    Struct->FieldNames = {"code", "name"};
    Struct->Key = "code";
    TWriteResult r = WriteRows(*writer, {{"A", "new"}, {"B", "two"}});
    EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(Db->Rows("select id, code, name, note from " + Name + " order by code"),
              (std::vector<std::string>{"1|A|new|n1", "NULL|B|two|NULL"}));
  }
}

// Upsert finds the row by the session's key whatever keys the table has: a
// unique key on the key column, none at all, an index that allows
// duplicates, a primary key the key column is only part of, or one checked
// only at commit (PostgreSQL: no key an upsert can name). It updates the row
// that is there and inserts the one that is not, as on every kind.
TEST_P(WriteValuesTest, UpsertUpdatesByTheKeyWhateverKeysTheTableHas) {
  const TDacTarget& t = GetParam();
  struct TCase {
    const char* what;
    std::string keys;   // table constraints after the columns
    std::string index;  // made after the table
    const char* only = nullptr;  // the one kind that has such a key
  };
  const TCase cases[] = {
      {"a unique key on the key column", ", unique (code)", ""},
      {"no key at all", "", ""},
      {"an index that allows duplicates", "", "create index " + Name + "_code on " + Name + " (code)"},
      {"a primary key of two columns", ", primary key (id, code)", ""},
      {"a deferrable primary key on the key column", ", primary key (code) deferrable", "", "PostgreSQL"},
  };
  for (const TCase& c : cases) {
    if (c.only && t.Name != c.only) continue;
    SCOPED_TRACE(c.what);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer not null, code " + t.VarChar + " not null, name " + t.VarChar +
             ", note " + t.VarChar + c.keys + ")");
    if (!c.index.empty()) Db->Exec(c.index);
    Db->Exec("insert into " + Name + " values (1, 'A', 'old', 'n1')");
    auto writer = TableWriter(*Db, Struct, Name, "Upsert");
    Struct->FieldNames = {"id", "code", "name"};
    Struct->Key = "code";
    TWriteResult r = WriteRows(*writer, {{"1", "A", "new"}, {"2", "B", "two"}, {"3", "C", "three"}});
    EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(Db->Rows("select id, code, name, note from " + Name + " order by code"),
              (std::vector<std::string>{"1|A|new|n1", "2|B|two|NULL", "3|C|three|NULL"}));
    // Loaded again, every row is found: nothing is added.
    r = WriteRows(*writer, {{"1", "A", "again"}, {"2", "B", "two"}});
    EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(Db->Rows("select id, code, name, note from " + Name + " order by code"),
              (std::vector<std::string>{"1|A|again|n1", "2|B|two|NULL", "3|C|three|NULL"}));
  }
}

// Whether the key column holds a unique key is asked of the server once a
// work (the statement and the way an upsert goes follow from it), and again
// for the next work, which sees a key made in between.
TEST_P(WriteValuesTest, UpsertAsksForTheTableKeysOnceAWork) {
  const TDacTarget& t = GetParam();
  struct TCountingStruct : TDBTableStruct {
    mutable int Asked = 0;
    std::optional<bool> KeyIsUnique() const override {
      ++Asked;
      return TDBTableStruct::KeyIsUnique();
    }
  };
  Db->Exec("create table " + Name + " (code " + t.VarChar + " not null, name " + t.VarChar + ")");
  TCountingStruct st;
  st.SetDBObjectFactory(&Db->Factory);
  st.TableName = Name;
  st.FillStruct();
  st.LoadType = "Upsert";
  st.Key = "code";
  TDacDBWriter writer;
  writer.SetConnection(&Db->Connection());
  writer.SetTableStruct(&st);
  TWriteResult r = WriteRows(writer, {{"A", "one"}, {"B", "two"}});
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(st.Asked, 1);
  Db->Exec("create unique index " + Name + "_code on " + Name + " (code)");
  r = WriteRows(writer, {{"A", "again"}, {"C", "three"}});
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(st.Asked, 2);
  EXPECT_EQ(Db->Rows("select code, name from " + Name + " order by code"),
            (std::vector<std::string>{"A|again", "B|two", "C|three"}));
}

// Two loads of the same keys at once: the other one has added the row of key
// B and not committed yet. The upsert waits for it and then updates that
// row; it does not try to add B a second time and reject its row.
TEST_P(WriteValuesTest, UpsertWaitsForARowAnotherLoadAddsAndThenUpdatesIt) {
  const TDacTarget& t = GetParam();
  if (t.Name == "SQLite") GTEST_SKIP() << "SQLite writes one transaction at a time";
  Db->Exec("create table " + Name + " (code " + t.VarChar + " not null primary key, name " + t.VarChar + ")");
  std::unique_ptr<TDacConnection> other = Db->OtherConnection();
  const int64_t otherId = SessionIdOf(*other), loadId = SessionIdOf(Db->Connection());
  other->StartTransaction();
  other->ExecSQL("insert into " + Name + " values ('B', 'other load')");
  auto writer = TableWriter(*Db, Struct, Name, "Upsert");
  Struct->FieldNames = {"code", "name"};
  Struct->Key = "code";
  auto load = std::async(std::launch::async, [&] { return WriteRows(*writer, {{"A", "one"}, {"B", "two"}}); });
  const bool waited = WaitFor([&] { return WaitsForLock(*other, loadId, otherId); }, std::chrono::seconds(30));
  EXPECT_TRUE(waited) << "the upsert of key B did not wait for the other load's row";
  other->Commit();
  ASSERT_EQ(load.wait_for(WaitDeadline), std::future_status::ready)
      << "the upsert did not end after the other load committed";
  TWriteResult r = load.get();
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(Db->Rows("select code, name from " + Name + " order by code"),
            (std::vector<std::string>{"A|one", "B|two"}));
}

// A table made from the workbook's columns, as the wizard makes it, types
// codes with leading zeros and long digit codes as text: they load as they
// show. Numbers stay numbers.
TEST_P(WriteValuesTest, ATableMadeFromSamplesKeepsDigitCodesAsTheyShow) {
  const std::string kind = FactoryKindOf(GetParam());
  const std::vector<TRow> rows = {{"1", "01968", "4111111111111111", "12.5"}, {"2", "00037", "5500000000000004", "3"}};
  TTableStruct samples;
  samples.SetFieldNames({"id", "zip", "card", "amount"});
  samples.ReadSourceSampleForFieldTypes(rows, TLoadNumberTextReader(0));
  TTableCreateHelper helper;
  helper.Prepare(samples.GetFieldTypeList(), kind);
  TTableInfo info("", Name);
  info.FieldNames = samples.FieldNames;
  info.FieldTypes = helper.FieldTypes;
  auto creator = TDBObjectFactory::NewTableCreator(kind);
  creator->SetTableInfo(&info);
  creator->SetSqlExecutor(Db->Factory.GetSqlExecutor());
  creator->BuildSql();
  ASSERT_TRUE(creator->Execute(creator->GetSqlText())) << creator->GetSqlText();
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, rows);
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(Db->Rows("select zip, card from " + Name + " order by id"),
            (std::vector<std::string>{"01968|4111111111111111", "00037|5500000000000004"}));
  EXPECT_TRUE(IsNumericFieldType(Struct->FieldTypes.at("id")));
  const TFieldType amount = Struct->FieldTypes.at("amount");
  EXPECT_TRUE(IsNumericFieldType(amount) || amount == ftFMTBcd) << FieldTypeName(amount);
}

// A date text for a column without a date format is read by the program
// itself, the same on every target: year first, with its month named, or
// in the running settings' own layout. Under the C locale a two-digit first
// field is never a year, and a text whose day and month order would be
// guessed is refused with its row, naming the text and the field: no
// database reads it its own way (nor does SQLite keep it as text).
TEST_P(WriteValuesTest, DateTextsAreReadOneWayOrRefusedOnEveryTargetAndPath) {
  const TDacTarget& t = GetParam();
  struct TDateCase {
    const char* Text;
    const char* Date;  // as loaded, or nullptr: refused
  };
  struct TLocaleCase {
    const char* Locale;  // "C": the fixed settings of the C locale
    std::vector<TDateCase> Dates;
  };
  const std::vector<TDateCase> everywhere = {{"2024-03-01", "2024-03-01"}, {"2024/3/1", "2024-03-01"},
                                             {"20240301", "2024-03-01"},   {"Mar 1, 2024", "2024-03-01"},
                                             {"1 March 2024", "2024-03-01"}, {"01-Mar-24", "2024-03-01"},
                                             {"2024-02-30", nullptr},        {"someday", nullptr},
                                             {"45352", nullptr}};
  const TLocaleCase locales[] = {
      {"C", {{"01/03/24", nullptr}, {"31/12/24", nullptr}, {"05/06/07", nullptr}, {"24/03/01", nullptr},
             {"05-06-07", nullptr}, {"24-03-01", nullptr}, {"05.06.07", nullptr}, {"01.03.2024", nullptr}}},
      {"en_US", {{"01/03/24", "2024-01-03"}, {"3/1/2024", "2024-03-01"}, {"31/12/24", nullptr},
                 {"01.03.2024", nullptr}}},
      {"en_GB", {{"01/03/24", "2024-03-01"}, {"31/12/24", "2024-12-31"}, {"12/31/24", nullptr}}},
      {"de_DE", {{"01.03.2024", "2024-03-01"}, {"1. März 2024", "2024-03-01"}, {"5.3.7", "2007-03-05"},
                 {"01/03/24", nullptr}}},
  };
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, d " + t.Date + ")");
  for (const TLocaleCase& l : locales) {
    SCOPED_TRACE(l.Locale);
    std::optional<TRunningLocale> running;
    if (std::string(l.Locale) != "C") {
      running.emplace(l.Locale);
      if (!running->Set()) {
        ADD_FAILURE() << "no " << l.Locale << " locale can be built here";
        continue;
      }
    } else {
      running.emplace("C");  // keeps the settings, whatever a failed build left
      SetDefaultFormatSettings(TFormatSettings::Iso());
    }
    std::vector<TDateText> dates;
    for (const std::vector<TDateCase>* list : {&everywhere, &l.Dates})
      for (const TDateCase& c : *list) dates.push_back({c.Text, c.Date});
    ExpectDatesInEveryMode("d", "yyyy-mm-dd", dates, "");
  }
}

// A date-time text loads the same on every target and path. A time with a
// UTC offset is refused with its row, naming the text and the field: a
// column without a time zone would keep the time as written (dropping the
// offset) or refuse it, depending on the database. More than six decimals
// of a second are rounded to six, carried into the next day where they
// reach it (the column's own precision then keeps milliseconds here).
TEST_P(WriteValuesTest, DateTimeTextsWithAnOffsetOrManyDecimalsLoadAlikeOnEveryTargetAndPath) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, ts " + t.DateTime + ")");
  ExpectDatesInEveryMode("ts", "yyyy-mm-dd hh:nn:ss.zzz",
                         {{"2024-03-05 14:30:00", "2024-03-05 14:30:00.000"},
                          {"2024-03-05 14:30:00.125", "2024-03-05 14:30:00.125"},
                          {"2024-03-05 14:30:00.1239999", "2024-03-05 14:30:00.124"},
                          {"2024-12-31 23:59:59.9999996", "2025-01-01 00:00:00.000"},
                          {"2024-12-31 23:59:59.9999995", "2025-01-01 00:00:00.000"},
                          {"2024-03-05 14:30:00+02:00", nullptr},
                          {"2024-03-05T14:30:00Z", nullptr},
                          {"2024-03-05 14:30:00.1234567-05:00", nullptr}},
                         "it is a time with a UTC offset");
  // A time of day has no next day to carry into: it keeps its last
  // microsecond. A column of times without a time zone refuses an offset.
  Db->DropTable(Name);
  const std::string time = t.Name == "MySQL" ? "time(6)" : "time";
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, tm " + time + ")");
  ExpectDatesInEveryMode("tm", "hh:nn:ss.zzz", {{"23:59:59.9999996", "23:59:59.999"}, {"14:30:00+02:00", nullptr}},
                         "it is a time with a UTC offset");
  if (t.Name != "PostgreSQL") return;
  // A column that keeps the offset takes the time exactly, whether the
  // server names its type in full ("timestamp with time zone", natively) or
  // short ("timestamptz", through ODBC).
  std::unique_ptr<TWriteDb> native = std::move(Db);
  struct TRestore {
    std::unique_ptr<TWriteDb>& Db;
    std::unique_ptr<TWriteDb>& Native;
    ~TRestore() { Db = std::move(Native); }
  } restore{Db, native};
  const struct {
    const char* Type;
    std::vector<TRow> Rows;
    const char* Where;
  } zoned[] = {
      {"timestamptz",
       {{"1", "2024-03-05 14:30:00+02:00"}, {"2", "2024-03-05T14:30:00Z"}},
       "ts = '2024-03-05 12:30:00+00' or ts = '2024-03-05 14:30:00+00'"},
      {"timetz", {{"1", "14:30:00+02:00"}, {"2", "14:30:00Z"}}, "ts = '14:30:00+02' or ts = '14:30:00+00'"},
  };
  for (const char* target : {"PostgreSQL", "OdbcPostgreSQL"}) {
    Db = target == t.Name ? std::move(native) : std::make_unique<TWriteDb>(DacTargetNamed(target));
    for (const auto& z : zoned) {
      Db->DropTable(Name);
      Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, ts " + z.Type + ")");
      for (const TWriteMode& mode : AllWriteModes) {
        SCOPED_TRACE(std::string(target) + " " + z.Type + " " + mode.Mode);
        std::string errors;
        TWriteResult r = WriteInMode(mode, z.Rows, errors);
        if (std::string(mode.Mode) == "loader") {
          // Its values are date-times without an offset; psqlodbc reports a
          // timetz column as text, which it passes on as written.
          const bool text = std::string(target) == "OdbcPostgreSQL" && std::string(z.Type) == "timetz";
          EXPECT_EQ(r.FailedRows, text ? 0 : 2) << errors;
          continue;
        }
        EXPECT_EQ(r.FailedRows, 0) << errors;
        EXPECT_EQ(Db->Rows("select id from " + Name + " where " + z.Where + " order by id"),
                  (std::vector<std::string>{"1", "2"}))
            << errors;
      }
    }
    if (!native) native = std::move(Db);
  }
}

// A percentage is its fraction and a currency sign stands before or after
// the number, under the C and the German settings, in every write mode; a
// refusal quotes the text as it was given, not the number read from it.
TEST_P(WriteValuesTest, PercentagesAndCurrencyAmountsLoadTheirNumbersAndARefusalQuotesTheText) {
  const std::vector<TRow> rows = {{"1", "50%", "100%", "€ 12"},
                                  {"2", "€ 12,50", "12 $", "-3 £"},
                                  {"3", "(1.234,50 €)", "¥7", "R$ 5"},
                                  {"4", "7.5%", "7.5%", "1"},
                                  {"5", "12 apples", "1", "1"}};
  const std::vector<std::string> loaded = {"1|0.50|1|12", "2|12.50|12|-3", "3|-1234.50|7|5"};
  for (const char* locale : {"C", "de_DE"}) {
    SCOPED_TRACE(locale);
    std::optional<TRunningLocale> running;
    if (std::string(locale) != "C") {
      running.emplace(locale);
      if (!running->Set()) GTEST_SKIP() << "no German locale can be built here";
    }
    ExpectNumbersInEveryMode(rows, loaded, 2, {"'7.5%' is not a valid integer value", "'12 apples' is not a valid number"});
  }
}

// A row the database refuses goes into the rejected-rows text with its
// dates year first, each date-time with its time, whatever date format
// its fields have: the file loads again without them, under any settings.
TEST_P(WriteValuesTest, ARefusedRowsDatesAreHandedBackYearFirst) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, d " + t.Date + ", ts " + t.DateTime +
           ", note " + t.VarChar + ")");
  const std::vector<TRow> rows = {{"1", "05-03-2024", "05/03/2024 10:11:12", "a"},
                                  {"1", "02-01-2023", "02/01/2023 23:59:58", "b"},
                                  {"2", "12-11-2022", "12/11/2022 00:00:01", "c"}};
  // The kinds' own date parsers, as the program has them: their statements
  // convert the formats' texts by the dialects' masks.
  RegisterDBDateFormatParsers();
  struct TParsersKept {
    ~TParsersKept() { RegisterDateFormatParserMaker(nullptr); }
  } kept;
  int handedBack = 0;
  for (const TWriteMode& mode : AllWriteModes) {
    // An upsert takes the second row too; the loader reads its dates
    // without the fields' formats.
    if (std::string(mode.LoadType) != "Append" || std::string(mode.Mode) == "loader") continue;
    SCOPED_TRACE(mode.Mode);
    Db->Exec("delete from " + Name);
    // The formats as a session's field list gives them, before the write
    // mode makes its statements.
    auto writer = TableWriter(*Db, Struct, Name, mode.LoadType);
    Struct->DateFormats = {"d=dd-mm-yyyy", "ts=dd/mm/yyyy hh24:mi:ss"};
    writer->SetWriteMode(mode.Mode);
    TWriteResult r = WriteRows(*writer, rows);
    std::string errors;
    for (const std::string& e : r.Errors) errors += e + "\n";
    EXPECT_EQ(r.FailedRows, 1) << errors;
    // A row-by-row write refuses the row at once: its caller writes it.
    if (r.BadRows.empty()) continue;
    ++handedBack;
    EXPECT_EQ(r.BadRows, "\"1\",\"2023-01-02\",\"2023-01-02 23:59:58\",\"b\"\r\n");
  }
  EXPECT_GE(handedBack, 2);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteValuesTest, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace

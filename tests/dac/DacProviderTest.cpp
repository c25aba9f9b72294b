// Provider registry, logon texts, and behaviour particular to one client.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "app/AppSettings.h"
#include "app/DateUtils.h"
#include "app/IniFile.h"
#include "app/ScopedEnv.h"
#include "dac/DacDBTypes.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"

namespace {

TEST(DacProviders, EveryKindNameHasItsProvider) {
  for (const char* kind : {"Oracle", "SQL Server", "MySQL", "PostgreSQL", "SQLite", "DB2", "DBF", "Access", "Redshift",
                           "ODBC"}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(FindDacProvider(kind), nullptr);
    EXPECT_EQ(FindDacProvider(kind)->GetProviderName(), kind);
    EXPECT_EQ(NewDacProvider(kind)->GetProviderName(), kind);
  }
  EXPECT_EQ(NewDacProvider("Azure SQL")->GetProviderName(), "SQL Server");
  EXPECT_EQ(NewDacProvider("oracle"), nullptr);  // names are exact
  EXPECT_EQ(FindDacProvider("Azure SQL"), nullptr);
}

TEST(DacProviders, UnusableKindsSayWhy) {
  struct TCase {
    const char* Provider;
    const char* Message;
  };
  for (const TCase& c : {TCase{"DBF", "The database kind \"DBF\" is not available on this platform."},
                         TCase{"Paradox", "Unknown provider \"Paradox\"."}, TCase{"", "The connection has no provider name."}}) {
    TDacConnection conn;
    conn.SetProviderName(c.Provider);
    try {
      conn.Connect();
      ADD_FAILURE() << c.Provider << " connected";
    } catch (const EDacError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_FALSE(conn.Connected());
  }
}

TEST(DacProviders, DriverKindsBuildTheirConnectionStrings) {
  TDacConnection c;
  c.SetServer("db.example.com:1521:ORCL");
  c.SetUsername("scott");
  c.SetPassword("ti;ger}");
  TOracleUniProvider oracle;
  EXPECT_EQ(oracle.ConnectionString(c, "Oracle 21 ODBC driver"),
            "DRIVER=Oracle 21 ODBC driver;DBQ={(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db.example.com)(PORT=1521))"
            "(CONNECT_DATA=(SID=ORCL)))};UID=scott;PWD={ti;ger}}}");
  c.SetServer("ORCL_ALIAS");
  EXPECT_EQ(oracle.ConnectionString(c, "D"), "DRIVER=D;DBQ=ORCL_ALIAS;UID=scott;PWD={ti;ger}}}");
  c.SetServer("h)(PORT=1:1521:X");
  EXPECT_THROW(oracle.ConnectionString(c, "D"), EDacError);
  struct TOracleCase {
    const char* Server;
    const char* Dbq;
  };
  for (const TOracleCase& o :
       {TOracleCase{"::ORCL", "ORCL"},  // a command-line logon's net service name
        TOracleCase{"db.example.com::ORCL",
                    "{(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db.example.com)(PORT=1521))(CONNECT_DATA=(SID=ORCL)))}"}}) {
    SCOPED_TRACE(o.Server);
    c.SetServer(o.Server);
    EXPECT_EQ(oracle.ConnectionString(c, "D"), std::string("DRIVER=D;DBQ=") + o.Dbq + ";UID=scott;PWD={ti;ger}}}");
  }
  c.SetServer(":1521:ORCL");
  EXPECT_THROW(oracle.ConnectionString(c, "D"), EDacError) << "a port without a host";

  c.SetServer("sql.example.com");
  c.SetPort(1433);
  c.SetDatabase("sales");
  c.SetPassword("pw");
  EXPECT_EQ(TSQLServerUniProvider().ConnectionString(c, "ODBC Driver 18 for SQL Server"),
            "DRIVER=ODBC Driver 18 for SQL Server;SERVER=sql.example.com,1433;DATABASE=sales;UID=scott;PWD=pw");
  EXPECT_EQ(TDB2UniProvider().ConnectionString(c, "IBM DB2 ODBC DRIVER"),
            "DRIVER=IBM DB2 ODBC DRIVER;DATABASE=sales;HOSTNAME=sql.example.com;PORT=1433;PROTOCOL=TCPIP;UID=scott;PWD=pw");
  TDacConnection a;
  a.SetDatabase("/data/my db;x.accdb");
  EXPECT_EQ(TAccessUniProvider().ConnectionString(a, "MDBTools"), "DRIVER=MDBTools;DBQ={/data/my db;x.accdb}");
}

TEST(DacProviders, DriverNameComesFromTheConnectionThenConfigIni) {
  TDacConnection c;
  TOracleUniProvider oracle;
  EXPECT_EQ(oracle.DriverName(c), "Oracle 21 ODBC driver");
  {
    TIniFile ini(GetConfigIniPath());
    ini.WriteString("Oracle", "ODBCDriver", "Oracle 19 ODBC driver");
  }
  EXPECT_EQ(oracle.DriverName(c), "Oracle 19 ODBC driver");
  EXPECT_EQ(TSQLServerUniProvider().DriverName(c), "ODBC Driver 18 for SQL Server");
  c.SpecificOptions().SetValue("ODBCDriver", "Instant Client ODBC");
  EXPECT_EQ(oracle.DriverName(c), "Instant Client ODBC");
}

TEST(DacProviders, DisplayTextNeverShowsThePassword) {
  TDacConnection c;
  c.SetDatabase("orders");
  EXPECT_EQ(ConnectionDisplayText(c), "orders");
  c.SetUsername("scott");
  c.SetPassword("secret");
  c.SetServer("db1");
  c.SetPort(5432);
  EXPECT_EQ(ConnectionDisplayText(c), "scott@db1:5432:orders");
  c.SetDatabase("");
  EXPECT_EQ(ConnectionDisplayText(c), "scott@db1:5432");
}

// A password made of connection-string syntax stays one value.
TEST(DacOdbc, OddPasswordsCannotAddAttributes) {
  const TDacTarget pg = DacTargetNamed("PostgreSQL");
  TDacTestDb admin(pg);
  const std::string password = "x;Port=1;}{";
  try {
    admin.Connection.ExecSQL("DROP ROLE tw_odd_password");
  } catch (const EDacError&) {
  }
  admin.Connection.ExecSQL("CREATE ROLE tw_odd_password LOGIN PASSWORD 'x;Port=1;}{'");
  const TDacTarget odbc = DacTargetNamed("OdbcPostgreSQL");
  TDacConnection c;
  TempDir folder;
  odbc.Setup(c, folder.Path());
  c.SetUsername("tw_odd_password");
  c.SetPassword(password);
  EXPECT_NO_THROW(c.Connect());
  c.SetPassword("wrong");
  c.Disconnect();
  try {
    c.Connect();
    ADD_FAILURE() << "a wrong password connected";
  } catch (const EDacError& e) {
    EXPECT_EQ(e.Message().find(password), std::string::npos);
  }
  admin.Connection.ExecSQL("DROP ROLE tw_odd_password");
}

// A login role of the PostgreSQL test server, made anew.
void CreateLoginRole(TDacTestDb& admin, const std::string& user, const std::string& password) {
  try {
    admin.Connection.ExecSQL("DROP ROLE \"" + user + "\"");
  } catch (const EDacError&) {
  }
  admin.Connection.ExecSQL("CREATE ROLE \"" + user + "\" LOGIN PASSWORD '" + ReplaceAll(password, "'", "''") + "'");
}

// The connection logs on as the user, named as it is, with the password;
// with a wrong password it fails and its message does not show that one.
void ExpectLogonAsItIs(TDacConnection& c, const std::string& user, const std::string& password) {
  c.SetUsername(user);
  c.SetPassword(password);
  ASSERT_NO_THROW(c.Connect());
  {
    TDacQuery q(&c);
    q.SetSQL("SELECT current_user");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), user);
  }
  c.Disconnect();
  c.SetPassword("wrong;{x}");
  try {
    c.Connect();
    ADD_FAILURE() << "a wrong password connected";
  } catch (const EDacError& e) {
    EXPECT_EQ(e.Message().find("wrong"), std::string::npos) << e.Message();
  }
}

// A user name of connection-string syntax logs on through a data source:
// the logon goes beside the name, not into an attribute string.
TEST(DacOdbc, UserNamesOfAnySyntaxLogOnThroughADataSource) {
  TDacTestDb admin(DacTargetNamed("PostgreSQL"));
  const std::string user = "tw;odd{user}=x";
  CreateLoginRole(admin, user, "p;{w}=d");
  TempDir folder;
  const std::string ini = folder.Path() + "/odbc.ini";
  WriteFileText(ini, "[TallowinPg]\nDriver=PostgreSQL Unicode\nServername=" + PgSetting("host") +
                         "\nPort=" + PgSetting("port") + "\nDatabase=" + PgSetting("dbname") + "\n");
  {
    TDacConnection c;
    DacTargetNamed("OdbcPostgreSQL").Setup(c, folder.Path());  // the drivers' configuration
    ScopedEnv odbcIni("ODBCINI", ini.c_str());
    c.SetServer("TallowinPg");
    ExpectLogonAsItIs(c, user, "p;{w}=d");
  }
  admin.Connection.ExecSQL("DROP ROLE \"" + user + "\"");
}

// The same through a whole connection string of psqlodbc, which keeps the
// braces of a braced UID or PWD as part of the value.
TEST(DacOdbc, UserNamesOfAnySyntaxLogOnThroughAConnectionString) {
  TDacTestDb admin(DacTargetNamed("PostgreSQL"));
  const std::string user = "tw;odd{user}=x'\\";
  const std::string password = "p;{w}=d'\\";
  CreateLoginRole(admin, user, password);
  {
    TDacConnection c;
    TempDir folder;
    DacTargetNamed("OdbcPostgreSQL").Setup(c, folder.Path());
    ASSERT_NE(c.Server().find("Driver="), std::string::npos);
    ExpectLogonAsItIs(c, user, password);
  }
  admin.Connection.ExecSQL("DROP ROLE \"" + user + "\"");
}

// A server (or role) set to the escape form of bytes still gives them whole.
TEST(DacPostgreSQL, BytesReadWhateverFormTheServerPrefers) {
  TDacTestDb admin(DacTargetNamed("PostgreSQL"));
  try {
    admin.Connection.ExecSQL("DROP ROLE tw_escape_bytes");
  } catch (const EDacError&) {
  }
  admin.Connection.ExecSQL("CREATE ROLE tw_escape_bytes LOGIN PASSWORD 'x'");
  admin.Connection.ExecSQL("ALTER ROLE tw_escape_bytes SET bytea_output = 'escape'");
  {
    TDacConnection c;
    TempDir folder;
    DacTargetNamed("PostgreSQL").Setup(c, folder.Path());
    c.SetUsername("tw_escape_bytes");
    c.SetPassword("x");
    c.Connect();
    TDacQuery q(&c);
    q.SetSQL("SELECT '\\x00ff41'::bytea AS b, current_setting('bytea_output') AS form");
    q.Open();
    EXPECT_EQ(q.FieldByName("b").AsBytes(), std::string("\x00\xff" "A", 3));
    EXPECT_EQ(q.FieldByName("form").AsString(), "hex");
  }
  admin.Connection.ExecSQL("DROP ROLE tw_escape_bytes");
}

// The error of a failing array is the server's own, also inside the
// caller's transaction, and no row of the array stays.
TEST(DacPostgreSQL, AFailedArrayRaisesTheServersOwnError) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_array_error");
  c.ExecSQL("CREATE TABLE t_array_error (id integer constraint t_array_error_key primary key)");
  for (bool ownTransaction : {false, true}) {
    SCOPED_TRACE(ownTransaction);
    if (ownTransaction) c.StartTransaction();
    TDacQuery q(&c);
    q.SetSQL("INSERT INTO t_array_error (id) VALUES (:id)");
    q.Params().SetArraySize(600);
    for (int k = 0; k < 600; ++k) q.ParamByName("id").Item(k).SetInteger(k == 450 ? 3 : k);
    try {
      q.Execute(600);
      ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const EDacError& e) {
      EXPECT_EQ(e.SqlState(), "23505");
      EXPECT_NE(e.Message().find("t_array_error_key"), std::string::npos) << e.Message();
    }
    if (ownTransaction) c.Commit();
    EXPECT_EQ(db.Count("t_array_error"), 0);
  }
  db.DropTable("t_array_error");
}

int64_t CountRows(TDacConnection& c, const std::string& table) {
  TDacQuery q(&c);
  q.SetSQL("SELECT COUNT(*) FROM " + table);
  q.Open();
  return q.Fields(0).AsLargeInt();
}

// A deferred array execution: the staged rows are taken at once (their
// values may change), the execution started before may complete in
// between, anything else on the connection completes the started one first,
// and its outcome (rows or error) comes from WaitExecute. A failed one is
// rolled back to its own savepoint and leaves the transaction usable.
TEST(DacPostgreSQL, ADeferredExecutionCompletesBeforeTheConnectionDoesAnythingElse) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_started");
  c.ExecSQL("CREATE TABLE t_started (id bigint constraint t_started_key primary key, name varchar(10))");
  TDacQuery q(&c);
  q.SetSQL("INSERT INTO t_started (id, name) VALUES (:id, :name)");
  q.Params().SetArraySize(3);
  auto fill = [&](int64_t first, const char* name) {
    for (int k = 0; k < 3; ++k) {
      q.ParamByName("id").Item(k).SetInteger(first + k);
      q.ParamByName("name").Item(k).SetText(name);
    }
  };
  EXPECT_FALSE(q.StageExecute(3)) << "not prepared";
  q.Prepare();
  EXPECT_FALSE(q.StageExecute(1));
  EXPECT_THROW(q.StartExecute(), EDacError);  // nothing staged

  // Outside a transaction the rows run as a unit of their own when sent.
  fill(1, "a");
  ASSERT_TRUE(q.StageExecute(3));
  fill(100, "changed");  // taken already
  q.StartExecute();
  q.WaitExecute();
  EXPECT_EQ(q.RowsAffected(), 3);
  EXPECT_EQ(db.Count("t_started"), 3);

  c.StartTransaction();
  fill(4, "b");
  ASSERT_TRUE(q.StageExecute(3));
  q.StartExecute();
  EXPECT_TRUE(q.ExecutePending());
  fill(7, "c");
  ASSERT_TRUE(q.StageExecute(3));  // while the first is pending
  q.WaitExecute();
  EXPECT_EQ(q.RowsAffected(), 3);
  q.StartExecute();
  EXPECT_EQ(CountRows(c, "t_started"), 9);  // completed before the count ran
  q.WaitExecute();
  EXPECT_EQ(q.RowsAffected(), 3);
  EXPECT_FALSE(q.ExecutePending());

  struct TCase {
    const char* Name;
    std::function<void()> Meanwhile;  // other use of the connection before the wait
    int Count;                        // rows in the table after the failed execution
  };
  const TCase cases[] = {
      {"waited for at once", [] {}, 9},
      {"a query in between", [&] { EXPECT_EQ(CountRows(c, "t_started"), 9); }, 9},
      {"an insert in between", [&] { c.ExecSQL("INSERT INTO t_started VALUES (50, 'between')"); }, 10},
      {"a commit in between",
       [&] {
         c.Commit();
         c.StartTransaction();
       },
       9},
      // Numbers wider than before: the statements are made anew while the
      // failed execution is pending, which completes it first.
      {"other rows staged in between",
       [&] {
         fill(int64_t(5000000000), "next");
         ASSERT_TRUE(q.StageExecute(3));
       },
       9},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.Name);
    c.ExecSQL("DELETE FROM t_started WHERE id >= 50");
    fill(2, "dup");  // ids 2 and 3 are there: the whole array fails
    ASSERT_TRUE(q.StageExecute(3));
    q.StartExecute();
    tc.Meanwhile();
    try {
      q.WaitExecute();
      ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const EDacError& e) {
      EXPECT_EQ(e.SqlState(), "23505");
      EXPECT_NE(e.Message().find("t_started_key"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(c.InTransaction());
    EXPECT_EQ(CountRows(c, "t_started"), tc.Count);
  }
  // The rows staged in the last case are sent after the failure.
  q.StartExecute();
  q.WaitExecute();
  // An outcome nobody waited for is raised by the next execution.
  fill(3, "dup");
  ASSERT_TRUE(q.StageExecute(3));
  q.StartExecute();
  fill(10, "fine");
  EXPECT_THROW(q.Execute(3), EDacError);
  q.Execute(3);
  c.Commit();
  EXPECT_EQ(CountRows(c, "t_started"), 15);

  // A query ended with its execution pending completes it: good rows stay
  // in the transaction, failed ones are rolled back (and logged), and the
  // connection goes on.
  for (int first : {20, 21}) {
    SCOPED_TRACE(first);
    c.StartTransaction();
    {
      TDacQuery pending(&c);
      pending.SetSQL("INSERT INTO t_started (id, name) VALUES (:id, :name)");
      pending.Params().SetArraySize(2);
      for (int k = 0; k < 2; ++k) {
        pending.ParamByName("id").Item(k).SetInteger(first + k);
        pending.ParamByName("name").Item(k).SetText("left");
      }
      pending.Prepare();
      ASSERT_TRUE(pending.StageExecute(2));
      pending.StartExecute();
    }
    c.Commit();
    EXPECT_EQ(db.Count("t_started"), 17);
  }
  EXPECT_EQ(db.Count("t_started WHERE id > 4000000000"), 3);
  db.DropTable("t_started");
}

// Rows of an insert written one at a time and as one array: alike in the
// table, and a row that fails alone fails the array with the same error,
// leaving none of its rows. set(q, slot, row) puts a row's values (not its
// id) into an array slot; readList reads them back (not the id). Returns whether the array went as arrays
// unnested by the server.
bool ExpectArrayAsRows(TDacConnection& c, const std::string& table, const std::string& insert,
                       const std::string& readList, int rows,
                       const std::function<void(TDacQuery&, int, int)>& set) {
  c.ExecSQL("DELETE FROM " + table);
  std::vector<std::string> errors(static_cast<size_t>(rows));
  std::vector<int> good;
  {
    TDacQuery one(&c);
    one.SetSQL(insert);
    one.Params().SetArraySize(rows);
    for (int r = 0; r < rows; ++r) {
      one.ParamByName("id").Item(r).SetInteger(r + 1);
      set(one, r, r);
      try {
        one.Execute(1, r);
        good.push_back(r);
      } catch (const EDacError& e) {
        errors[static_cast<size_t>(r)] = e.SqlState() + " " + e.Message();
      }
    }
  }
  TDacQuery many(&c);
  many.SetSQL(insert);
  many.Params().SetArraySize(static_cast<int>(good.size()) + 1);
  auto fill = [&](int slot, int r) {
    many.ParamByName("id").Item(slot).SetInteger(r + 1001);
    set(many, slot, r);
  };
  for (size_t j = 0; j < good.size(); ++j) fill(static_cast<int>(j), good[j]);
  many.Prepare();  // kept on the server while the query lives
  const int n = static_cast<int>(good.size());
  bool arrays = false;
  if (n > 1) {
    many.Execute(n);
    EXPECT_EQ(many.RowsAffected(), n);
    TDacQuery check(&c);
    // (written so that this query's own text does not match)
    check.SetSQL("SELECT count(*) FROM pg_prepared_statements WHERE strpos(statement, 'unnest' || '(') > 0");
    check.Open();
    arrays = check.Fields(0).AsInteger() > 0;
  }
  for (int r = 0; r < rows; ++r) {
    if (errors[static_cast<size_t>(r)].empty()) continue;
    SCOPED_TRACE("row " + std::to_string(r + 1));
    fill(n, r);
    const int64_t before = CountRows(c, table);
    try {
      many.Execute(n + 1);
      ADD_FAILURE() << "the array took a row that fails alone: " << errors[static_cast<size_t>(r)];
    } catch (const EDacError& e) {
      EXPECT_EQ(e.SqlState() + " " + e.Message(), errors[static_cast<size_t>(r)]);
    }
    EXPECT_EQ(CountRows(c, table), before);
  }
  auto read = [&](const std::string& where) {
    TDacQuery q(&c);
    q.SetSQL("SELECT " + readList + " FROM " + table + " WHERE " + where + " ORDER BY id");
    q.Open();
    std::vector<std::string> lines;
    for (; !q.Eof(); q.Next()) {
      std::string line;
      for (int i = 0; i < q.FieldCount(); ++i)
        line += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("NULL") : q.Fields(i).AsString());
      lines.push_back(line);
    }
    return lines;
  };
  std::vector<std::string> alone = read("id <= 1000");
  EXPECT_EQ(alone.size(), good.size());
  if (n > 1) {
    EXPECT_EQ(read("id > 1000"), alone);
  }
  return arrays;
}

// Date texts through to_timestamp masks as rows and as arrays, in time zones
// with summer time (a missing and a doubled hour, and a missing midnight).
TEST(DacPostgreSQL, DateTextsInArraysReadAsInTheirOneRowInsert) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_array_dates");
  c.ExecSQL("CREATE TABLE t_array_dates (id integer, d date, ts timestamp, tz timestamptz, dts timestamp)");
  const char* const null = nullptr;
  struct Case {
    const char* Date;
    const char* Stamp;
  };
  const Case cases[] = {
      {"2024-02-29", "2024-02-29 23:59:59"},   // plain forms
      {"0001-01-01", "0001-01-01 00:00:00"},   // the first year
      {"9999-12-31", "9999-12-31 23:59:59"},   // the last
      {"2018-11-04", "2024-03-31 02:30:00"},   // a missing midnight (Sao Paulo), a missing hour (Berlin)
      {"2024-10-27", "2024-10-27 02:30:00"},   // a doubled hour (Berlin)
      {"2024-1-5", "2024-1-5 1:2:3"},          // one-digit fields
      {"24-01-05", "24-01-05 10:11:12"},       // two-digit years
      {"0000-01-01", "0000-01-01 00:00:00"},   // year zero
      {"2024-02-30", "2023-02-29 10:00:00"},   // days that do not exist
      {"2024-13-01", "2024-01-01 24:00:00"},   // month 13, 24:00
      {"2024-01-05", "2024-01-05 10:11:60"},   // second 60
      {"2024-01-05", "2024-01-05 10:11:12.5"}, // a fraction
      {"2024-01-05 ", " 2024-01-05 10:11:12"}, // spaces around
      {"2024/01/05", "2024-01-05T10:11:12"},   // other separators
      {"not a date", ""},                      // no date at all, nothing
      {null, null},
      {"2024-01-05", null},
      {"2011-12-30", "2011-12-30 12:00:00"},   // a day that does not exist (Apia)
  };
  const int rows = static_cast<int>(std::size(cases));
  const std::string insert =
      "INSERT INTO t_array_dates (id, d, ts, tz, dts) VALUES (:id, to_timestamp(:d,'YYYY-MM-DD'), "
      "to_timestamp(:ts,'YYYY-MM-DD HH24:MI:SS'), TO_TIMESTAMP( :tz , 'YYYY-MM-DD HH24:MI:SS' ), "
      "to_timestamp(:dts,'YYYY-MM-DD'))";
  auto set = [&](TDacQuery& q, int slot, int r) {
    auto put = [&](const char* name, const char* v) {
      if (v) q.ParamByName(name).Item(slot).SetText(v);
      else q.ParamByName(name).Item(slot).Clear();
    };
    put("d", cases[r].Date);
    put("ts", cases[r].Stamp);
    put("tz", cases[r].Stamp);
    put("dts", cases[r].Date);
  };
  // Batches of every case, of plain forms only, of no plain form, of NULL only.
  std::vector<int> all(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) all[static_cast<size_t>(r)] = r;
  const std::vector<int> groups[] = {all, {0, 1, 2, 3, 4, 16, 17}, {5, 6, 7, 8, 9, 12, 13, 14, 15}, {15, 15}};
  for (const char* zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Pacific/Apia"}) {
    SCOPED_TRACE(zone);
    c.ExecSQL(std::string("SET TimeZone TO '") + zone + "'");
    for (const std::vector<int>& group : groups) {
      SCOPED_TRACE("batch of " + std::to_string(group.size()) + " starting with case " + std::to_string(group[0]));
      auto setCase = [&](TDacQuery& q, int slot, int r) { set(q, slot, group[static_cast<size_t>(r)]); };
      EXPECT_TRUE(ExpectArrayAsRows(c, "t_array_dates", insert, "d::text, ts::text, tz::text, dts::text",
                                    static_cast<int>(group.size()), setCase));
    }
  }
  db.DropTable("t_array_dates");
}

// Values of every kind, and texts an array's text form must quote, as rows
// and as arrays; statements of other shapes keep their rows as rows.
TEST(DacPostgreSQL, ArraysCarryEveryValueAsARowDoes) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_array_values");
  c.ExecSQL("CREATE TABLE t_array_values (id integer, t text, v varchar(12), ch char(4), big bigint, "
            "dec numeric(40,12), f double precision, b boolean, bytes bytea, d date, dt timestamp, n integer, extra text, "
            "dn numeric, dx numeric)");
  const std::string texts[] = {"plain", "with \"quotes\"", "back\\slash\\", "{braces},commas", "NULL", "", "  spaced  ",
                               "Größe – ½", "line\nbreak\ttab", "'single'", "a\\\"b", "twelve chars", "thirteen char"};
  const int rows = static_cast<int>(std::size(texts));
  auto set = [&](TDacQuery& q, int slot, int r) {
    const std::string& s = texts[r];
    q.ParamByName("t").Item(slot).SetText(s);
    q.ParamByName("v").Item(slot).SetText(s);
    q.ParamByName("ch").Item(slot).SetText(s.substr(0, r % 6));
    TDacValue& big = q.ParamByName("big").Item(slot);
    if (r % 4 == 3) big.Clear();
    else big.SetInteger(r % 2 ? INT64_MAX - r : INT64_MIN + r);
    // Decimals of the plain form (the last too large for the column), an integer, NULL.
    const char* const decimals[] = {"-0.00", "0", "-5.", ".5", "-.5", "00012.340000", "-0.0000000000004",
                                    "0.0000000000005", "9999.9999999999995", "-1234567890123456789012345678.999999999999",
                                    "12345678901234567890123456789"};
    for (const char* name : {"dec", "dn"}) {  // the second keeps each value's own scale
      TDacValue& dec = q.ParamByName(name).Item(slot);
      if (r < static_cast<int>(std::size(decimals))) dec.SetText(decimals[r]);
      else if (r == 11) dec.SetInteger(INT64_MIN);
      else dec.Clear();
    }
    // Decimals of other forms, which the server reads itself.
    const char* const others[] = {"NaN", "1e3", " 1.5 ", "+1.5", "Infinity", "-Infinity", "1E-3",
                                  " -0 ", "12", "-12.50", "nan", "5.", "0.000"};
    q.ParamByName("dx").Item(slot).SetText(others[r]);
    const double floats[] = {0.1, -1e300, 5e-324, 1.0 / 3, std::nan(""), HUGE_VAL, -HUGE_VAL};
    q.ParamByName("f").Item(slot).SetFloat(floats[r % std::size(floats)]);
    q.ParamByName("b").Item(slot).SetBoolean(r % 3 == 0);
    q.ParamByName("bytes").Item(slot).SetBytes(std::string("\0\\\"{,}\xff", 7) + s);
    q.ParamByName("d").Item(slot).SetDateTime(EncodeDate(2000 + 4 * r, 2, 29 - r % 2));
    q.ParamByName("dt").Item(slot).SetDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, r));
    TDacValue& n = q.ParamByName("n").Item(slot);
    if (r % 5 == 4) n.SetText(r == 9 ? "not a number" : " 42 ");
    else n.SetInteger(r);
  };
  const std::string read =
      "t, v, ch, big::text, dec::text, f::text, b::text, bytes::text, d::text, dt::text, n, extra, dn::text, dx::text";
  struct Shape {
    std::string Sql;
    bool Arrays;
  };
  const Shape shapes[] = {
      {"INSERT INTO t_array_values (id, t, v, ch, big, dec, f, b, bytes, d, dt, n, dn, dx) "
       "VALUES (:id, :t, :v, :ch, :big, :dec, :f, :b, :bytes, :d, :dt, :n, :dn, :dx)",
       true},
      // A constant reads differently in a SELECT list than in a VALUES row.
      {"INSERT INTO t_array_values (id, t, v, ch, big, dec, f, b, bytes, d, dt, n, extra, dn, dx) "
       "VALUES (:id, :t, :v, :ch, :big, :dec, :f, :b, :bytes, :d, :dt, :n, 'x', :dn, :dx)",
       false},
      {"INSERT INTO t_array_values (id, t, v, ch, big, dec, f, b, bytes, d, dt, n, dn, dx) "
       "VALUES (:id, upper(:t), :v, :ch, :big, :dec, :f, :b, :bytes, :d, :dt, :n, :dn, :dx)",
       false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.Sql);
    auto typed = [&](TDacQuery& q, int slot, int r) {
      const std::pair<const char*, TFieldType> types[] = {
          {"big", ftLargeint}, {"dec", ftFMTBcd}, {"dn", ftFMTBcd}, {"dx", ftFMTBcd}, {"f", ftFloat},
          {"b", ftBoolean},    {"bytes", ftBlob}, {"d", ftDate},    {"dt", ftDateTime}};
      for (const auto& [name, type] : types) q.ParamByName(name).SetDataType(type);
      set(q, slot, r);
    };
    EXPECT_EQ(ExpectArrayAsRows(c, "t_array_values", shape.Sql, read, rows, typed), shape.Arrays);
  }
  db.DropTable("t_array_values");
}

TEST(DacPostgreSQL, CommitAfterAFailedStatementIsAnError) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_commit_after_failure");
  c.ExecSQL("CREATE TABLE t_commit_after_failure (id integer primary key)");
  c.StartTransaction();
  c.ExecSQL("INSERT INTO t_commit_after_failure VALUES (1)");
  EXPECT_THROW(c.ExecSQL("INSERT INTO t_commit_after_failure VALUES (1)"), EDacError);
  // The server would answer COMMIT with a rollback; that must not pass for success.
  try {
    c.Commit();
    ADD_FAILURE() << "the commit of a failed transaction reported success";
  } catch (const EDacError& e) {
    EXPECT_EQ(e.SqlState(), "25P02");
  }
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(db.Count("t_commit_after_failure"), 0);
  db.DropTable("t_commit_after_failure");
}

// A session the server ends (an administrator, a server stop): the open
// work is gone, so its commit must not pass for success.
TEST(DacPostgreSQL, ASessionEndedByTheServerIsLostAndItsCommitFails) {
  TDacTestDb db(DacTargetNamed("PostgreSQL")), admin(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  db.DropTable("t_lost_session");
  c.ExecSQL("CREATE TABLE t_lost_session (id integer)");
  EXPECT_FALSE(c.Lost());
  c.StartTransaction();
  c.ExecSQL("INSERT INTO t_lost_session VALUES (1)");
  TDacQuery pid(&c);
  pid.SetSQL("SELECT pg_backend_pid()");
  pid.Open();
  admin.Connection.ExecSQL("SELECT pg_terminate_backend(" + pid.Fields(0).AsString() + ")");
  pid.Close();
  EXPECT_THROW(c.ExecSQL("INSERT INTO t_lost_session VALUES (2)"), EDacError);
  EXPECT_TRUE(c.Lost());
  EXPECT_THROW(c.Commit(), EDacError);
  EXPECT_EQ(admin.Count("t_lost_session"), 0);
  admin.DropTable("t_lost_session");
}

// Statements given up inside a failed transaction leave the server once it ends.
TEST(DacPostgreSQL, PreparedStatementsDoNotOutliveTheirQueries) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacConnection& c = db.Connection;
  auto statements = [&] {
    TDacQuery q(&c);
    q.SetSQL("SELECT count(*) FROM pg_prepared_statements");
    q.Open();
    return q.Fields(0).AsInteger() - 1;  // this query's own statement
  };
  c.StartTransaction();
  {
    TDacQuery q(&c);
    q.SetSQL("SELECT :n + 1");
    q.ParamByName("n").SetAsInteger(1);
    q.Prepare();
    q.Open();
    q.ParamByName("n").SetAsLargeInt(1);  // another type: prepared again
    q.Close();
    q.Open();
    EXPECT_THROW(c.ExecSQL("SELECT 1/0"), EDacError);
  }
  c.Rollback();
  EXPECT_EQ(statements(), 0);
}

TEST(DacPostgreSQL, ArrayBracketsAndNestedCommentsAreReadAsTheServerDoes) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  TDacQuery q(&db.Connection);
  q.SetSQL("SELECT /* a /* nested :x */ comment */ (ARRAY[:a, :b])[:i] AS v");
  ASSERT_EQ(q.Params().Count(), 3);
  q.ParamByName("a").SetAsInteger(10);
  q.ParamByName("b").SetAsInteger(20);
  q.ParamByName("i").SetAsInteger(2);
  q.Open();
  EXPECT_EQ(q.FieldByName("v").AsInteger(), 20);
}

// Times and timestamps the date helpers cannot hold read as their text,
// also when the record before had a value (psqlodbc itself turns a year
// 10000 into today's date, so that one is read natively only).
TEST(DacOdbc, TimesBeyondTheCalendarReadAsText) {
  struct TCase {
    const char* Target;
    const char* Column;  // of type Type with the values '01:02:03' or a 2020 date, then Value
    const char* Type;
    const char* Value;
  };
  const TCase cases[] = {{"PostgreSQL", "t", "time", "24:00:00"},
                         {"PostgreSQL", "ts", "timestamp", "10000-01-01 00:00:00"},
                         {"OdbcPostgreSQL", "t", "time", "24:00:00"},
                         {"OdbcSQLite", "ts", "datetime", "10000-01-01 00:00:00"}};
  for (const TCase& c : cases) {
    const TDacTarget target = DacTargetNamed(c.Target);
    SCOPED_TRACE(target.Name + " " + c.Value);
    TDacTestDb db(target);
    db.DropTable("t_beyond_calendar");
    db.Connection.ExecSQL(std::string("CREATE TABLE t_beyond_calendar (k integer, v ") + c.Type + ")");
    bool time = std::string(c.Column) == "t";
    db.Connection.ExecSQL(std::string("INSERT INTO t_beyond_calendar VALUES (1, '") +
                          (time ? "01:02:03" : "2020-01-02 03:04:05") + "'), (2, '" + c.Value + "')");
    for (bool oneRecordAtATime : {false, true}) {
      TDacQuery q(&db.Connection);
      if (oneRecordAtATime) {
        q.SpecificOptions().SetValue("FetchAll", "False");
        q.SetUniDirectional(true);
      }
      q.SetSQL("SELECT v FROM t_beyond_calendar ORDER BY k");
      q.Open();
      EXPECT_EQ(q.Fields(0).AsDateTime(), time ? EncodeTime(1, 2, 3, 0) : EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0));
      q.Next();
      ASSERT_FALSE(q.Eof());
      EXPECT_EQ(q.Fields(0).Value().AsText(), c.Value);
    }
    db.DropTable("t_beyond_calendar");
  }
}

TEST(DacPostgreSQL, ServerVersionAndSchema) {
  TDacTestDb db(DacTargetNamed("PostgreSQL"));
  EXPECT_TRUE(StartsStr("PostgreSQL 1", db.Connection.ServerVersion()));
  EXPECT_EQ(db.Connection.GetCurrentSchema(), "public");
  TDacTestDb sqlite(DacTargetNamed("SQLite"));
  EXPECT_TRUE(StartsStr("SQLite 3.", sqlite.Connection.ServerVersion()));
  EXPECT_EQ(sqlite.Connection.GetCurrentSchema(), "main");
}

// A unit of work whose COMMIT fails (another connection is still reading)
// is rolled back: later work does not land in it and vanish at disconnect.
// Besides text, SQLite's date functions give Julian days (REAL) and Unix
// times (INTEGER); a date column holding them reads the date they mean.
TEST(DacSQLite, DatesHeldAsNumbers) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  TDacConnection& c = db.Connection;
  c.ExecSQL("CREATE TABLE t_numeric_dates (k integer, d date, dt datetime, ts timestamp)");
  c.ExecSQL("INSERT INTO t_numeric_dates VALUES "
            "(1, julianday('2024-01-01'), julianday('2024-01-01 12:34:56.789'), unixepoch('2024-01-01 12:34:56')), "
            "(2, unixepoch('1999-12-31'), 2460311.25, '2024-01-02 03:04:05'), "
            "(3, 0, 2451544.5, -86400), "
            "(4, julianday('2024-01-01 12:00'), julianday('9999-12-31 12:00'), unixepoch('2024-01-01 12:00'))");
  TDacQuery q(&c);
  q.SetSQL("SELECT typeof(d) || typeof(dt) || typeof(ts), d, dt, ts FROM t_numeric_dates ORDER BY k");
  q.Open();
  const char* expected[][4] = {
      {"realrealinteger", "2024-01-01 00:00:00.000", "2024-01-01 12:34:56.789", "2024-01-01 12:34:56.000"},
      {"integerrealtext", "1999-12-31 00:00:00.000", "2024-01-01 18:00:00.000", "2024-01-02 03:04:05.000"},
      {"integerrealinteger", "1970-01-01 00:00:00.000", "2000-01-01 00:00:00.000", "1969-12-31 00:00:00.000"},
      // A Julian day at noon is whole: the column's numeric affinity keeps it as an INTEGER.
      {"integerintegerinteger", "2024-01-01 12:00:00.000", "9999-12-31 12:00:00.000", "2024-01-01 12:00:00.000"}};
  for (const auto& row : expected) {
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), row[0]);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields(i).AsDateTime()), row[i]) << row[0] << " " << i;
    q.Next();
  }
  // Numbers no date-time holds are errors, not dates.
  for (const char* value : {"1e300", "100000000000000", "12.5"}) {
    c.ExecSQL(std::string("UPDATE t_numeric_dates SET d = ") + value + " WHERE k = 1");
    TDacQuery bad(&c);
    bad.SetSQL("SELECT d FROM t_numeric_dates WHERE k = 1");
    EXPECT_THROW(bad.Open(), EDacError) << value;
  }
  db.DropTable("t_numeric_dates");
}

TEST(DacSQLite, AFailedCommitOfAUnitOfWorkRollsItBack) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  TDacConnection& c = db.Connection;
  c.ExecSQL("CREATE TABLE t_failed_commit (id integer)");
  c.ExecSQL("INSERT INTO t_failed_commit VALUES (1), (2)");
  c.ExecSQL("PRAGMA busy_timeout = 0");  // fail at once instead of waiting for the reader
  TDacConnection reader;
  DacTargetNamed("SQLite").Setup(reader, db.Folder.Path());
  reader.Connect();
  {
    TDacQuery pending(&reader);
    pending.SpecificOptions().SetValue("FetchAll", "False");
    pending.SetUniDirectional(true);
    pending.SetSQL("SELECT id FROM t_failed_commit");
    pending.Open();  // its read lock stays while records are left
    TDacQuery insert(&c);
    insert.SetSQL("INSERT INTO t_failed_commit VALUES (:id)");
    insert.ParamByName("id").SetDataType(ftInteger);
    insert.Params().SetArraySize(2);
    insert.ParamByName("id").Item(0).SetInteger(10);
    insert.ParamByName("id").Item(1).SetInteger(11);
    EXPECT_THROW(insert.Execute(2), EDacError);
    EXPECT_FALSE(c.InTransaction());
  }
  c.ExecSQL("INSERT INTO t_failed_commit VALUES (3)");
  c.Disconnect();
  c.Connect();
  TDacQuery check(&c);
  check.SetSQL("SELECT SUM(id), COUNT(*) FROM t_failed_commit");
  check.Open();
  EXPECT_EQ(check.Fields(0).AsInteger(), 6) << "the row after the failed unit is kept, the unit's rows are not";
  EXPECT_EQ(check.Fields(1).AsInteger(), 3);
}

// A server may not read the client's files.
// Tests of the MySQL client; skipped when there is no MariaDB server.
class DacMySQL : public ::testing::Test {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(MySql);
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  const TDacTarget MySql = DacTargetNamed("MySQL");
};

TEST_F(DacMySQL, LoadDataLocalIsRefused) {
  TDacTestDb db(MySql);
  const std::string file = db.Folder.Path() + "/rows.txt";
  WriteFileText(file, "1\n2\n");
  db.DropTable("t_local_infile");
  db.Connection.ExecSQL("CREATE TABLE t_local_infile (id integer)");
  EXPECT_THROW(db.Connection.ExecSQL("LOAD DATA LOCAL INFILE '" + file + "' INTO TABLE t_local_infile"), EDacError);
  EXPECT_EQ(db.Count("t_local_infile"), 0);
  db.DropTable("t_local_infile");
}

TEST_F(DacMySQL, ASessionEndedByTheServerIsLost) {
  TDacTestDb db(MySql), admin(MySql);
  TDacConnection& c = db.Connection;
  EXPECT_FALSE(c.Lost());
  TDacQuery id(&c);
  id.SetSQL("SELECT CONNECTION_ID()");
  id.Open();
  admin.Connection.ExecSQL("KILL " + id.Fields(0).AsString());
  id.Close();
  EXPECT_THROW(c.ExecSQL("SELECT 1"), EDacError);
  EXPECT_TRUE(c.Lost());
  EXPECT_THROW(c.Commit(), EDacError);
}

// An error the server raises while it sends the records (a subquery that
// gives several rows for the second record) fails the execution.
TEST_F(DacMySQL, AnErrorWhileReadingRecordsIsAnError) {
  TDacTestDb db(MySql);
  db.DropTable("t_error_in_rows");
  db.Connection.ExecSQL("CREATE TABLE t_error_in_rows (id integer)");
  db.Connection.ExecSQL("INSERT INTO t_error_in_rows VALUES (1), (2), (3)");
  TDacQuery q(&db.Connection);
  q.SetSQL("SELECT x.id, (SELECT y.id FROM t_error_in_rows y WHERE y.id <> x.id AND y.id > :low) AS other "
           "FROM t_error_in_rows x ORDER BY x.id");
  q.ParamByName("low").SetAsInteger(1);
  EXPECT_THROW(q.Execute(), EDacError);
  EXPECT_THROW(q.Open(), EDacError);
  db.DropTable("t_error_in_rows");
}

// A text set before connecting is read without the server's quoting
// habits; once connected, its parameters are the server's reading of it.
TEST_F(DacMySQL, ParametersFollowTheServersQuoting) {
  struct TCase {
    const char* Sql;
    std::function<void(TDacQuery&)> Before, After;  // set values before / after connecting
    const char* Expected;
  };
  auto none = [](TDacQuery&) {};
  const TCase cases[] = {
      {"SELECT 1 # :a\n + :b AS v",
       [](TDacQuery& q) {
         q.ParamByName("a").SetAsInteger(100);
         q.ParamByName("b").SetAsInteger(5);
       },
       none, "6"},
      {"SELECT CONCAT('\\'', :p, :q) AS v", none,
       [](TDacQuery& q) {
         q.ParamByName("p").SetAsString("x");
         q.ParamByName("q").SetAsString("y");
       },
       "'xy"},
      {"SELECT CONCAT('a\\' :x', :y) AS v", none, [](TDacQuery& q) { q.ParamByName("y").SetAsInteger(5); },
       "a' :x5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    TDacConnection conn;
    TempDir folder;
    MySql.Setup(conn, folder.Path());
    TDacQuery q(&conn);
    q.SetSQL(c.Sql);
    c.Before(q);
    conn.Connect();
    c.After(q);
    q.Open();
    EXPECT_EQ(q.Fields(0).Value().AsText(), c.Expected);
  }
}

TEST(DacConnections, ClientsOutliveTheirConnection) {
  auto c = std::make_unique<TDacConnection>();
  TempDir folder;
  DacTargetNamed("SQLite").Setup(*c, folder.Path());
  c->Connect();
  TDacQuery q(c.get());
  q.SetSQL("SELECT 1 AS one");
  q.Prepare();
  q.Open();
  c->Disconnect();  // closes and unprepares the query
  EXPECT_FALSE(q.Active());
  EXPECT_FALSE(q.Prepared());
  c->Connect();
  q.Open();
  EXPECT_EQ(q.FieldByName("one").AsInteger(), 1);
  c.reset();
  EXPECT_EQ(q.Connection(), nullptr);
  EXPECT_THROW(q.Open(), EDacError);
}

TEST(DacSQLite, AFileThatIsNoDatabaseIsRefusedAtConnectAndLeftAsItIs) {
  TempDir folder;
  const std::string workbook = folder.File("book.xlsx");
  const std::string bytes = std::string("PK\x03\x04", 4) + std::string(2000, 'x');
  WriteFileText(workbook, bytes);
  TDacConnection c;
  c.SetProviderName("SQLite");
  c.SetDatabase(workbook);
  try {
    c.Connect();
    ADD_FAILURE() << "connected to a workbook";
  } catch (const EDacError& e) {
    EXPECT_EQ(std::string(e.what()), workbook + " is not an SQLite database");
  }
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(ReadFileText(workbook), bytes);
  // A missing or empty file is a new database.
  for (const std::string& name : {folder.File("new.db"), folder.File("empty.db")}) {
    if (name.ends_with("empty.db")) WriteFileText(name, "");
    c.SetDatabase(name);
    EXPECT_NO_THROW(c.Connect()) << name;
    c.Disconnect();
  }
}

}  // namespace

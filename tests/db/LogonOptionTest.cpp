// Logon options: their INI keys, command-line parameters and batch-file
// parameters, and what they write into a connection, for Oracle and the
// other kinds.
#include <gtest/gtest.h>

#include <functional>

#include "app/IniFile.h"
#include "app/PasswordCipher.h"
#include "app/StringList.h"
#include "dac/DacConnection.h"
#include "dac/DacProvider.h"
#include "db/DBLogon.h"
#include "db/OracleDBLogonOption.h"
#include "db/OracleLogonInput.h"
#include "db/SSHConnection.h"
#include "db/ServerDBLogonOption.h"
#include "support/TempDir.h"

namespace {

// Wraps "name=value" texts in a TStringList for LoadFromParams.
TStringList Params(std::initializer_list<std::string> items) { return TStringList(items); }

TEST(LogonOptionTest, PasswordIsSavedEncryptedOnlyWhenAsked) {
  TempDir dir;
  std::string file = dir.File("logon.ini");
  // Each case gives the save flag, the password, the expected PasswordEncrypted key and whether a
  // Password key with cipher text is expected.
  struct TCase {
    bool Save;
    std::string Password;
    std::string SavedPasswordEncrypted;
    bool PasswordStored;
  } cases[] = {{true, "tiger", "1", true}, {false, "tiger", "0", false}, {true, "", "1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Password + (c.Save ? " saved" : " not saved"));
    TOracleDBLogonOption o;
    o.Username = "scott";
    o.Password = c.Password;
    o.SavePassword = c.Save;
    // Every case writes the same file and section; because the read defaults to "?", the second
    // case shows that an unsaved password is written as an empty key that replaces the cipher text
    // of the case before.
    o.SaveToIni(file, "TargetDB");
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", "?"), c.SavedPasswordEncrypted);
    std::string stored = ini.ReadString("TargetDB", "Password", "?");
    EXPECT_EQ(stored, c.PasswordStored ? EncryptPassword(c.Password) : "");
    // The clear password never shows up inside the stored value.
    EXPECT_EQ(stored.find("tiger"), std::string::npos);
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "Oracle");

    TOracleDBLogonOption back;
    // back starts with a stale password and PasswordEncrypted set, to show that LoadFromIni
    // replaces both even when nothing was saved.
    back.Password = "left over";
    back.PasswordEncrypted = true;
    back.LoadFromIni(file, "TargetDB");
    // A saved password comes back decrypted; an unsaved one reads as empty.
    EXPECT_EQ(back.Password, c.Save ? c.Password : "");
    EXPECT_EQ(back.SavePassword, c.Save);
    EXPECT_EQ(back.PasswordEncrypted, c.Save);
    EXPECT_EQ(back.Username, "scott");
  }
}

TEST(LogonOptionTest, HandWrittenSectionsReadAsTheKeysSay) {
  TempDir dir;
  std::string file = dir.File("session.xlf");
  // TargetDB holds a plain password with no PasswordEncrypted key, Unsaved holds cipher text but
  // SavePassword=0, and Ssh turns the tunnel on with an encrypted SSH password and no SSH port.
  WriteFileText(file,
                "[TargetDB]\nSavePassword=1\nPassword=plain\nUseUnicode=True\nUsername=u\nDatabase=d\n"
                "[Unsaved]\nSavePassword=0\nPasswordEncrypted=1\nPassword=" +
                    EncryptPassword("x") +
                    "\nUseSSH=0\nSSHHost=ignored\n"
                    "[Ssh]\nUseSSH=1\nSSHHost=gate\nSSHUserName=me\nSSHPasswordEncrypted=1\nSSHPassword=" +
                    EncryptPassword("sshpw") + "\n");
  TServerDBLogonOption o("PostgreSQL");
  o.LoadFromIni(file, "TargetDB");
  EXPECT_EQ(o.Password, "plain");  // not marked encrypted: taken as written
  EXPECT_EQ(o.UseUnicode, "True");
  // A missing Port key reads as empty for this kind.
  EXPECT_EQ(o.Port, "");
  // Loading another section into the same object replaces what was read before: UseUnicode has no
  // key in Unsaved and falls back to "False" instead of keeping "True".
  o.LoadFromIni(file, "Unsaved");
  // SavePassword=0 drops the password although cipher text is present, and PasswordEncrypted then
  // reads false.
  EXPECT_EQ(o.Password, "");
  EXPECT_FALSE(o.PasswordEncrypted);
  EXPECT_EQ(o.UseUnicode, "False");
  EXPECT_FALSE(o.UseSSH);
  // With UseSSH=0 the SSH host comes back empty, though the section names one.
  EXPECT_EQ(o.SSHOption.Host, "");
  o.LoadFromIni(file, "Ssh");
  EXPECT_TRUE(o.UseSSH);
  EXPECT_EQ(o.SSHOption.Host, "gate");
  // Without an SSHPort key the tunnel port is 22.
  EXPECT_EQ(o.SSHOption.Port, 22);
  EXPECT_EQ(o.SSHOption.UserName, "me");
  // An SSH password marked encrypted is decrypted on load.
  EXPECT_EQ(o.SSHOption.Password, "sshpw");
  TOracleDBLogonOption oracle;
  oracle.LoadFromIni(file, "Missing");
  // A section that does not exist still gives Oracle its port of 1521.
  EXPECT_EQ(oracle.Port, "1521");
}

TEST(LogonOptionTest, SshKeysAreWrittenOnlyWithTheTunnelAndTheirPasswordOnlyWhenSaved) {
  TempDir dir;
  std::string file = dir.File("logon.ini");
  // Both values of the SSH save flag go through the same file and section, so each pass overwrites
  // the last.
  for (bool savePassword : {true, false}) {
    SCOPED_TRACE(savePassword);
    TServerDBLogonOption o("MySQL");
    o.UseSSH = true;
    o.SSHOption.Host = "gate";
    o.SSHOption.Port = 2222;
    o.SSHOption.UserName = "me";
    o.SSHOption.Password = "sshpw";
    o.SSHOption.SavePassword = savePassword;
    o.SaveToIni(file, "S");
    TMemIniFile ini(file);
    // SSHPasswordEncrypted is written as 1 even when the SSH password is not saved.
    EXPECT_EQ(ini.ReadString("S", "SSHPasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "SSHPassword", "?"), savePassword ? EncryptPassword("sshpw") : "");
    TServerDBLogonOption back("MySQL");
    back.LoadFromIni(file, "S");
    EXPECT_EQ(back.SSHOption.Host, "gate");
    EXPECT_EQ(back.SSHOption.Port, 2222);
    EXPECT_EQ(back.SSHOption.Password, savePassword ? "sshpw" : "");
    // The SSH save flag is stored and read back on its own, apart from the database password's
    // flag.
    EXPECT_EQ(back.SSHOption.SavePassword, savePassword);
  }
  // UseSSH is left at its default here, so the SSH host set on the option must not reach the file.
  TServerDBLogonOption plain("MySQL");
  plain.SSHOption.Host = "not written";
  plain.SaveToIni(file, "Plain");
  EXPECT_FALSE(TMemIniFile(file).ValueExists("Plain", "SSHHost"));
}

TEST(LogonOptionTest, LogTextAndDescriptionHoldNoPassword) {
  TOracleDBLogonOption o;
  o.UseUnicode = "True";
  o.Password = "tiger";
  // UseSSH is logged as 0 when off and -1 when on; the password set above never appears in the log
  // text.
  EXPECT_EQ(o.GetLogText(), "DBType: Oracle, UseSSH: 0, UseUnicode: True");
  o.UseSSH = true;
  EXPECT_EQ(o.GetLogText(), "DBType: Oracle, UseSSH: -1, UseUnicode: True");

  struct TCase {
    // Each case gives a server text, a database text and the description expected for user scott.
    std::string Server, Database, Expected;
  } cases[] = {
      {"h:1521:orcl", "", "scott@h:1521:orcl"},
      {"", "Driver={SQLite3};Database=/x.db;PWD=tiger;", "scott@Driver={SQLite3};Database=/x.db;PWD=***;"},
      {"", "DSN=d;Password={ti;ger};UID=u", "scott@DSN=d;Password=***;UID=u"},
      {"", "dsn name", "scott@dsn name"},
  };
  for (const auto& c : cases) {
    TDacConnection conn;
    conn.SetUsername("scott");
    conn.SetPassword("tiger");
    conn.SetServer(c.Server);
    conn.SetDatabase(c.Database);
    // The description is the username, "@" and the server text, or the database text when the
    // server is empty; in a connect string, the value of PWD or Password is masked as *** (a
    // braced value with a ";" inside counts as one value), and other pairs stay as written.
    EXPECT_EQ(o.GetConnectionDescription(conn), c.Expected);
  }
}

TEST(LogonOptionTest, ChecksNameTheFirstMissingValue) {
  struct TCase {
    // Each case loads username, password and database from parameters for one kind and gives the
    // expected Check result and message.
    std::string Kind, Username, Password, Database;
    bool Ok;
    std::string Message;
  } cases[] = {
      {"Oracle", "", "p", "d", false, "Please enter Username."},
      {"Oracle", "u", "", "d", false, "Please enter Password."},
      {"Oracle", "u", "p", "", false, "Please enter Oracle Database"},
      {"Oracle", "u", "p", "d", true, ""},
      {"PostgreSQL", "", "", "d", false, "Please enter Username."},
      {"PostgreSQL", "u", "", "", false, "Please enter Database."},
      {"MySQL", "u", "", "d", true, ""},
      {"SQLite", "", "", "", false, "Please enter Database."},
      {"SQLite", "", "", "/tmp/a.db", true, ""},
      {"ODBC", "", "", "", false, "Please enter Database."},
      {"ODBC", "", "", "DSN=x", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind + " " + c.Username + "/" + c.Password + "@" + c.Database);
    // NewDBLogonOption makes the option for a kind name; ASSERT stops the case if it returns none.
    auto o = NewDBLogonOption(c.Kind);
    ASSERT_TRUE(o);
    TStringList p{"username=" + c.Username, "password=" + c.Password, "database=" + c.Database};
    o->LoadFromParams(p);
    // The first missing value decides the message: Oracle needs username, password and database in
    // that order; PostgreSQL needs username and database but no password, and so does MySQL;
    // SQLite and ODBC need only the database.
    EXPECT_EQ(o->Check(), c.Ok);
    // A passing check leaves CheckMessage empty.
    EXPECT_EQ(o->CheckMessage, c.Message);
  }
}

TEST(LogonOptionTest, MakersGiveEachKindItsOption) {
  struct TCase {
    std::string Kind, DBType;
  } cases[] = {{"Oracle", "Oracle"},         {"SQLite", "SQLite"},         {"ODBC", "ODBC"},
               {"PostgreSQL", "PostgreSQL"}, {"MySQL", "MySQL"},           {"SQL Server", "SQL Server"},
               {"Azure SQL", "Azure SQL"},   {"Redshift", "Redshift"},     {"DB2", "DB2"}};
  for (const auto& c : cases) {
    auto o = NewDBLogonOption(c.Kind);
    ASSERT_TRUE(o) << c.Kind;
    // Each option reports the kind name it was made for as its DBType.
    EXPECT_EQ(o->GetDBType(), c.DBType);
  }
  // Kind names match only as written above: lower-case "oracle" gives no option, and neither do
  // DBF, Access or an empty name.
  for (std::string kind : {"oracle", "DBF", "Access", ""}) EXPECT_FALSE(NewDBLogonOption(kind)) << kind;
}

TEST(LogonOptionTest, ServerKindsTakeTheSharedParameterNames) {
  TServerDBLogonOption o("PostgreSQL");
  // Parameter names match in any letter case ("Server", "PORT"), values are trimmed of blanks, and
  // an unknown name such as session is ignored.
  o.LoadFromParams(Params({"Server= db.example ", "PORT=5433", "username=app", "password= pw ", "database=sales",
                           "session=/x.xlf"}));
  // ToParams writes each value quoted, after one blank, in the order username, password, server,
  // port, database, unicode; unicode is "False" when no parameter set it.
  EXPECT_EQ(o.ToParams(),
            " username=\"app\" password=\"pw\" server=\"db.example\" port=\"5433\" database=\"sales\" "
            "unicode=\"False\"");
  TDacConnection c;
  o.WriteConnectionSettings(c);
  EXPECT_EQ(c.Server(), "db.example");
  // The port text becomes a number on the connection.
  EXPECT_EQ(c.Port(), 5433);
  EXPECT_EQ(c.Database(), "sales");
  EXPECT_EQ(c.Username(), "app");
  EXPECT_EQ(c.Password(), "pw");
  TServerDBLogonOption back("PostgreSQL");
  back.ReadConnectionSettings(c);
  // Reading the connection back gives the same parameters, so for these fields writing and reading
  // undo each other.
  EXPECT_EQ(back.ToParams(), o.ToParams());
}

TEST(LogonOptionTest, TunnelSettingsGoWithTheConnectionSettings) {
  TServerDBLogonOption o("PostgreSQL");
  o.LoadFromParams(Params({"server=db", "username=u", "database=d"}));
  // Tunnel settings are set on SSHOption directly, with UseSSH left unset.
  o.SSHOption.Host = "gate";
  o.SSHOption.Port = 2200;
  o.SSHOption.UserName = "me";
  o.SSHOption.Password = "pw";
  TDacConnection c;
  TSSHConnection ssh;
  // WriteToConnection fills the SSH connection from SSHOption and the database connection from the
  // logon, in one call.
  o.WriteToConnection(c, ssh);
  EXPECT_EQ(ssh.HostName, "gate");
  EXPECT_EQ(ssh.Port, 2200);
  EXPECT_EQ(ssh.UserName, "me");
  EXPECT_EQ(ssh.Password, "pw");
  EXPECT_EQ(c.Server(), "db");
  // Without an open tunnel the option reads back UseSSH off.
  TServerDBLogonOption back("PostgreSQL");
  // UseSSH starts on to show that ReadFromConnection turns it off, while the tunnel host and the
  // server are still copied back.
  back.UseSSH = true;
  back.ReadFromConnection(c, ssh);
  EXPECT_FALSE(back.UseSSH);
  EXPECT_EQ(back.SSHOption.Host, "gate");
  EXPECT_EQ(back.Server, "db");
  // The tunnel leads to the kind's port when the logon names none.
  o.PrepareTunnel(c, ssh);
  EXPECT_EQ(ssh.RemotePort, 5432);
  // The remote host is left empty here, though the logon names server "db".
  EXPECT_EQ(ssh.RemoteHost, "");
  TSQLiteDBLogonOption file;
  // A SQLite file logon cannot be tunnelled: PrepareTunnel throws.
  EXPECT_THROW(file.PrepareTunnel(c, ssh), Exception);
}

// ---- Oracle ----

TEST(OracleLogonOptionTest, IniKeysRoundTrip) {
  TempDir dir;
  std::string file = dir.File("o.ini");
  TOracleDBLogonOption o;
  o.Username = "scott";
  o.Protocol = OracleProtocolTCP;
  o.Server = "db";
  o.Port = "1522";
  o.Database = "orcl";
  o.Mode = "SYSDBA";
  o.UseUnicode = "True";
  // UseSSH is off, so the saved section should hold no SSH keys.
  o.SaveToIni(file, "Oracle");
  TMemIniFile ini(file);
  TStringList keys;
  ini.ReadSection("Oracle", keys);
  // The key list is fixed in order: the shared keys for password, unicode, tunnel and kind come
  // first, then Oracle's own.
  EXPECT_EQ(keys.CommaText(),
            "SavePassword,PasswordEncrypted,Password,UseUnicode,UseSSH,DBType,Username,Protocol,Server,Port,Database,"
            "Mode");
  TOracleDBLogonOption back;
  back.LoadFromIni(file, "Oracle");
  // Comparing ToParams checks username, password, database text, mode and unicode in one go.
  EXPECT_EQ(back.ToParams(), o.ToParams());
  EXPECT_EQ(back.Protocol, OracleProtocolTCP);
  EXPECT_EQ(back.Mode, "SYSDBA");
}

// A command-line logon, what it writes into the connection, and the connect
// string the Oracle ODBC driver gets for it.
TEST(OracleLogonOptionTest, CommandLineLogonsGiveTheirServerTextAndConnectString) {
  struct TCase {
    std::vector<std::string> Params;
    // Each case lists the command-line parameters and the expected server text, Direct,
    // ConnectMode, CharLength and UseUnicode options, batch parameters and ODBC connect string.
    std::string Server, Direct, ConnectMode, CharLength, UseUnicode, ToParams, ConnectString;
  } cases[] = {
      {{"username=scott", "password=tiger", "database=ORCL"},
       "ORCL", "False", "cmNormal", "1", "False",
       R"( oracle_username="scott" oracle_password="tiger" oracle_database="ORCL" oracle_mode="" oracle_unicode="False")",
       "DRIVER=Drv;DBQ=ORCL;UID=scott;PWD=tiger"},
      {{"oracle_username= scott ", "oracle_password=tiger", "oracle_database=db.example:1521:orcl",
        "oracle_mode=SYSDBA", "oracle_unicode=TRUE", "username=other"},
       "db.example:1521:orcl", "True", "cmsysdba", "0", "true",
       R"( oracle_username="scott" oracle_password="tiger" oracle_database="db.example:1521:orcl" oracle_mode="sysdba" oracle_unicode="true")",
       "DRIVER=Drv;DBQ={(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db.example)(PORT=1521))(CONNECT_DATA=(SID=orcl)))};"
       "UID=scott;PWD=tiger"},
      {{"username=scott", "password=tiger", "database=h::orcl", "mode=SYSOPER", "unicode=True"},
       "h::orcl", "True", "cmSYSOPER", "0", "True",
       R"( oracle_username="scott" oracle_password="tiger" oracle_database="h::orcl" oracle_mode="SYSOPER" oracle_unicode="True")",
       "DRIVER=Drv;DBQ={(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=h)(PORT=1521))(CONNECT_DATA=(SID=orcl)))};"
       "UID=scott;PWD=tiger"},
      {{"username=scott", "password=tiger", "database=sales.example.com"},
       "sales.example.com", "False", "cmNormal", "1", "False",
       R"( oracle_username="scott" oracle_password="tiger" oracle_database="sales.example.com" oracle_mode="" oracle_unicode="False")",
       "DRIVER=Drv;DBQ=sales.example.com;UID=scott;PWD=tiger"},
  };
  TOracleUniProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Server);
    TOracleDBLogonOption o;
    // An oracle_ name wins over the plain one (the second case's username=other is ignored),
    // values are trimmed, and the mode and unicode texts come out with the letter case the table
    // shows.
    o.LoadFromParams(TStringList(c.Params));
    EXPECT_EQ(o.ToParams(), c.ToParams);
    TDacConnection conn;
    conn.SpecificOptions().SetValue("Direct", "True");  // left by an earlier direct logon
    // Direct was preset to True, so a False result shows that WriteConnectionSettings resets it,
    // as it does for a plain alias or a dotted name; a host:port:sid text sets it to True.
    o.WriteConnectionSettings(conn);
    EXPECT_EQ(conn.Server(), c.Server);
    EXPECT_EQ(conn.SpecificOptions().Values("Direct"), c.Direct);
    EXPECT_EQ(conn.SpecificOptions().Values("ConnectMode"), c.ConnectMode);
    // CharLength is "1" with unicode off and "0" with it on.
    EXPECT_EQ(conn.SpecificOptions().Values("CharLength"), c.CharLength);
    EXPECT_EQ(conn.SpecificOptions().Values("UseUnicode"), c.UseUnicode);
    EXPECT_EQ(conn.Username(), "scott");
    // A host:port:sid text becomes a bracketed TCP address with a SID in DBQ, an empty port (as in
    // "h::orcl") becomes 1521, and any other text goes into DBQ as written.
    EXPECT_EQ(provider.ConnectionString(conn, "Drv"), c.ConnectString);
  }
}

// The server text of the two protocols, and reading it back.
TEST(OracleLogonOptionTest, ServerTextsOfEachProtocol) {
  struct TCase {
    std::string Protocol, Server, Port, Database;
    // Each case sets the protocol, server, port and database and gives the database text and the
    // server text written to the connection.
    std::string ServerText, DatabaseText;
  } cases[] = {
      {OracleProtocolOCI, "ignored", "1", "ORCL", "ORCL", "ORCL"},
      {OracleProtocolTCP, "10.0.0.5", "1521", "XE", "10.0.0.5:1521:XE", "10.0.0.5:1521:XE"},
      {"", "h", "1", "s", "h:1:s", "h:1:s"},
      // A database that already is a whole server text is taken as it is.
      {OracleProtocolTCP, "x", "1", "h:2:s", "h:2:s", "x:1:h:2:s"},
      {OracleProtocolOCI, "", "", "a:b:c", "a:b:c", "a:b:c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Protocol + " " + c.Database);
    TOracleDBLogonOption o;
    o.Protocol = c.Protocol;
    o.Server = c.Server;
    o.Port = c.Port;
    o.Database = c.Database;
    // For TCP or an empty protocol, GetDatabaseText joins server, port and database as they are,
    // even when the database is already a whole server text ("x:1:h:2:s"); for OCI it is the
    // database alone.
    EXPECT_EQ(o.GetDatabaseText(), c.DatabaseText);
    TDacConnection conn;
    o.WriteConnectionSettings(conn);
    // The server text ignores server and port under OCI, joins them under TCP or an empty
    // protocol, and keeps a database that is already host:port:sid.
    EXPECT_EQ(conn.Server(), c.ServerText);
  }

  struct TReadCase {
    std::string ServerText, ConnectMode;
    // Each read case gives a server text and a ConnectMode option and the fields expected back.
    std::string Protocol, Server, Port, Database, Mode;
  } reads[] = {
      {"ORCL", "", OracleProtocolOCI, "", "", "ORCL", "normal"},
      {"h:1521:XE", "cmSYSDBA", OracleProtocolTCP, "h", "1521", "XE", "sysdba"},
      {"h:1521:a:b", "cmNormal", OracleProtocolTCP, "h", "1521", "a:b", "normal"},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.ServerText);
    TDacConnection conn;
    conn.SetServer(r.ServerText);
    conn.SpecificOptions().SetValue("ConnectMode", r.ConnectMode);
    TOracleDBLogonOption o;
    // Port starts stale to show that a server text without a colon clears it.
    o.Port = "stale";
    o.ReadConnectionSettings(conn);
    EXPECT_EQ(o.Protocol, r.Protocol);
    EXPECT_EQ(o.Server, r.Server);
    EXPECT_EQ(o.Port, r.Port);
    EXPECT_EQ(o.Database, r.Database);
    // A text without a colon reads as OCI with the whole text as database; host:port:rest reads as
    // TCP, with everything after the second colon, colons included, as database; cmSYSDBA gives
    // mode "sysdba", and an empty or cmNormal mode gives "normal".
    EXPECT_EQ(o.Mode, r.Mode);
  }
  TDacConnection bad;
  bad.SetServer("host:orcl");
  TOracleDBLogonOption o;
  // A text with a single colon fits neither form, and reading it throws.
  EXPECT_THROW(o.ReadConnectionSettings(bad), Exception);
}

TEST(OracleLogonOptionTest, BatchParametersOfBothProtocols) {
  TOracleDBLogonOption oci;
  oci.Protocol = OracleProtocolOCI;
  oci.Database = "ORCL";
  // The blanks around the searched text show that the OCI alias is a whole parameter value.
  EXPECT_NE(oci.ToParams().find(" oracle_database=\"ORCL\" "), std::string::npos);
  TOracleDBLogonOption tcp;
  tcp.Protocol = OracleProtocolTCP;
  tcp.Server = "h";
  tcp.Port = "1521";
  tcp.Database = "s";
  // TCP fields go into the batch parameter joined as host:port:sid.
  EXPECT_NE(tcp.ToParams().find(" oracle_database=\"h:1521:s\" "), std::string::npos);
}

// Through a tunnel the server text points at its local end and keeps the SID.
TEST(OracleLogonOptionTest, TunnelRewritesHostAndPortOnly) {
  struct TCase {
    std::string ServerText;
    std::string RemoteHost;
    int RemotePort;
    // Each case gives a server text, the remote end the tunnel must reach, the server text after
    // tunnelling and the resulting connect string.
    std::string Tunnelled, ConnectString;
  } cases[] = {
      {"db.internal:1522:ORCL", "db.internal", 1522, "127.0.0.1:4300:ORCL",
       "DRIVER=D;DBQ={(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=4300))(CONNECT_DATA=(SID=ORCL)))};"
       "UID=u;PWD=p"},
      {"10.1.1.1::XE", "10.1.1.1", 1521, "127.0.0.1:4300:XE",
       "DRIVER=D;DBQ={(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=4300))(CONNECT_DATA=(SID=XE)))};"
       "UID=u;PWD=p"},
  };
  TOracleUniProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ServerText);
    TOracleDBLogonOption o;
    o.LoadFromParams(TStringList{"username=u", "password=p", "database=" + c.ServerText});
    TDacConnection conn;
    TSSHConnection ssh;
    o.WriteConnectionSettings(conn);
    o.PrepareTunnel(conn, ssh);
    EXPECT_EQ(ssh.RemoteHost, c.RemoteHost);
    EXPECT_EQ(ssh.RemotePort, c.RemotePort);
    // The test sets the tunnel's local port itself before UseTunnel reads it.
    ssh.LocalPort = 4300;
    o.UseTunnel(conn, ssh);
    EXPECT_EQ(conn.Server(), c.Tunnelled);
    EXPECT_EQ(conn.SpecificOptions().Values("Direct"), "True");
    EXPECT_EQ(provider.ConnectionString(conn, "D"), c.ConnectString);
  }
  TOracleDBLogonOption oci;
  oci.LoadFromParams(TStringList{"database=ORCL"});
  TDacConnection conn;
  TSSHConnection ssh;
  oci.WriteConnectionSettings(conn);
  // A logon given only an OCI alias cannot be tunnelled: PrepareTunnel throws.
  EXPECT_THROW(oci.PrepareTunnel(conn, ssh), Exception);
}

// ---- the Oracle logon window's rules ----

TEST(OracleLogonInputTest, TheFirstMissingEntryIsNamedWithItsPage) {
  using F = TOracleLogonField;
  struct TCase {
    std::string What;
    std::function<void(TOracleLogonInput&)> Change;
    std::string Message;
    F Field;
    // Each case applies one change to a complete OCI input and gives the expected message, the
    // field to focus and whether that field is on the SSH page.
    bool SshPage;
  } cases[] = {
      {"complete OCI", [](TOracleLogonInput&) {}, "", F::None, false},
      {"no user", [](TOracleLogonInput& i) { i.Username.clear(); }, "Please enter Oracle Username", F::Username, false},
      {"no password", [](TOracleLogonInput& i) { i.Password.clear(); }, "Please enter Oracle Password", F::Password,
       false},
      {"no alias", [](TOracleLogonInput& i) { i.Alias.clear(); }, "Please select or input Database", F::Alias, false},
      {"proxy user with OCI", [](TOracleLogonInput& i) { i.Username = "scott[hr]"; }, "", F::None, false},
      {"proxy user with TCP/IP",
       [](TOracleLogonInput& i) {
         i.Protocol = OracleProtocolTCP;
         // A bracketed proxy user passes under OCI but is refused once the protocol is TCP/IP.
         i.Username = "scott[hr]";
       },
       "Only \"OCI Connect\" suport Proxy User", F::Username, false},
      {"TCP/IP without server",
       [](TOracleLogonInput& i) {
         i.Protocol = OracleProtocolTCP;
         i.Server.clear();
         // The alias is cleared too, to show that under TCP/IP the server is checked and the alias
         // is not.
         i.Alias.clear();
       },
       "Please enter Oracle Server IP", F::Server, false},
      {"TCP/IP without port",
       [](TOracleLogonInput& i) {
         i.Protocol = OracleProtocolTCP;
         i.Port.clear();
       },
       "Please enter Oracle Port", F::Port, false},
      {"TCP/IP without SID",
       [](TOracleLogonInput& i) {
         i.Protocol = OracleProtocolTCP;
         // Under TCP/IP an empty SID is reported with the word "Database".
         i.Sid.clear();
       },
       "Please enter Oracle Database", F::Sid, false},
      {"SSH host blank",
       [](TOracleLogonInput& i) {
         i.UseSSH = true;
         // A host of blanks counts as missing; so does a one-blank SSH password below.
         i.SSHHost = "  ";
       },
       "Please input SSH Host Address.", F::SSHHost, true},
      {"SSH without user",
       [](TOracleLogonInput& i) {
         i.UseSSH = true;
         i.SSHUserName.clear();
       },
       "Please input SSH Username.", F::SSHUserName, true},
      {"SSH without password",
       [](TOracleLogonInput& i) {
         i.UseSSH = true;
         i.SSHPassword = " ";
       },
       "Please input SSH Password.", F::SSHPassword, true},
      {"SSH entries unused", [](TOracleLogonInput& i) { i.SSHHost.clear(); }, "", F::None, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The base input is complete for OCI and also carries a SID and SSH entries, so each case
    // opens exactly one gap; the SSH entries are only checked once a case turns UseSSH on.
    TOracleLogonInput in;
    in.Username = "scott";
    in.Password = "tiger";
    in.Alias = "ORCL";
    in.Sid = "XE";
    in.SSHHost = "gate";
    in.SSHUserName = "me";
    in.SSHPassword = "pw";
    c.Change(in);
    // An empty message with field None means the input passed every check.
    TOracleLogonInputError e = ValidateOracleLogonInput(in);
    EXPECT_EQ(e.Message, c.Message);
    EXPECT_EQ(e.Field, c.Field);
    EXPECT_EQ(e.OnSSHPage, c.SshPage);
  }
}

TEST(OracleLogonInputTest, InputAndOptionCarryTheSameLogon) {
  TOracleLogonInput tcp;
  // Text entries carry blanks to show that OracleLogonInputToOption trims them; under TCP the
  // alias is dropped and server, port and SID form the database text.
  tcp.Username = " scott ";
  tcp.Password = " tiger ";
  tcp.Protocol = OracleProtocolTCP;
  tcp.Server = " db ";
  tcp.Port = "1522";
  tcp.Sid = " XE ";
  tcp.Alias = "unused";
  tcp.ConnectAs = "SYSDBA";
  // UseUnicode false becomes "False" in the option.
  tcp.UseUnicode = false;
  tcp.UseSSH = true;
  tcp.SSHHost = " gate ";
  tcp.SSHPort = 2222;
  tcp.SSHUserName = " me ";
  tcp.SSHPassword = " pw ";
  TOracleDBLogonOption o;
  OracleLogonInputToOption(tcp, o);
  EXPECT_EQ(o.ToParams(),
            R"( oracle_username="scott" oracle_password="tiger" oracle_database="db:1522:XE" oracle_mode="SYSDBA" oracle_unicode="False")");
  EXPECT_EQ(o.SSHOption.Host, "gate");
  EXPECT_EQ(o.SSHOption.UserName, "me");
  EXPECT_EQ(o.SSHOption.Password, "pw");
  // Converting back splits the database text into server, port and SID, leaves Alias empty and
  // keeps the SSH port.
  TOracleLogonInput back = OracleLogonInputFromOption(o);
  EXPECT_EQ(back.Sid, "XE");
  EXPECT_EQ(back.Alias, "");
  EXPECT_EQ(back.Server, "db");
  EXPECT_EQ(back.SSHPort, 2222);

  TOracleLogonInput oci;
  oci.Username = "u";
  oci.Password = "p";
  oci.Alias = "ORCL";
  // The same option is reused: the OCI input clears the server and port left from the TCP input,
  // and the input's default unicode setting gives "True".
  OracleLogonInputToOption(oci, o);
  EXPECT_EQ(o.Server, "");
  EXPECT_EQ(o.Port, "");
  EXPECT_EQ(o.Database, "ORCL");
  EXPECT_EQ(o.UseUnicode, "True");
  // A lower-case mode on the option reads back as ConnectAs "SYSDBA".
  o.Mode = "sysdba";
  back = OracleLogonInputFromOption(o);
  EXPECT_EQ(back.Alias, "ORCL");
  EXPECT_EQ(back.ConnectAs, "SYSDBA");
  EXPECT_TRUE(back.UseUnicode);
  // After a failed OCI connect the hint suggests TCP/IP; for TCP the hint is empty.
  EXPECT_EQ(OracleConnectFailureHint(OracleProtocolOCI),
            "\r\nCannot connect. You can try with protocol \"TCP/IP Connect\".");
  EXPECT_EQ(OracleConnectFailureHint(OracleProtocolTCP), "");
}

}  // namespace

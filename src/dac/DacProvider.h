#pragma once
// Providers: one object per database kind that knows how to open a session
// with its client library, found by the kind's name.
#include <memory>
#include <string>
#include <string_view>

class TDacConnection;
class TDacSession;

class TDacProvider {
public:
  virtual ~TDacProvider() = default;
  // The kind name the provider answers to ("SQLite", "SQL Server" ...).
  virtual std::string GetProviderName() const = 0;
  // Opens a session with the connection's logon settings; EDacError on failure.
  virtual std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const = 0;
};

// The provider registered under the name (exact comparison), or none. The
// ten kinds ("Oracle", "SQL Server", "MySQL", "PostgreSQL", "SQLite", "DB2",
// "DBF", "Access", "Redshift", "ODBC") are always there.
const TDacProvider* FindDacProvider(std::string_view name);
// Adds a provider, replacing one of the same name.
void RegisterDacProvider(std::unique_ptr<TDacProvider> provider);
// A new provider object for a kind name: the ten kinds, and "Azure SQL" as
// "SQL Server"; none for any other name.
std::unique_ptr<TDacProvider> NewDacProvider(std::string_view kind);

// The providers of the ten kinds.
class TSQLiteUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "SQLite"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

class TPostgreSQLUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "PostgreSQL"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

// Redshift speaks the PostgreSQL protocol (default port 5439).
class TRedshiftUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "Redshift"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

class TMySQLUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "MySQL"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

// Any ODBC data source: the connection's Server (or, when empty, Database)
// is a data source name, or a whole connection string when it holds "=".
class TODBCUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "ODBC"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

// The kinds reached through their own ODBC driver. The driver name is the
// connection's specific option "ODBCDriver", else the key "ODBCDriver" in the
// kind's section of config.ini, else DefaultDriver().
class TOdbcDriverProvider : public TDacProvider {
public:
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
  virtual std::string DefaultDriver() const = 0;
  // The ODBC connection string for the connection and driver; values are
  // brace-quoted so that no logon text can add attributes.
  virtual std::string ConnectionString(const TDacConnection& connection, const std::string& driver) const = 0;
  std::string DriverName(const TDacConnection& connection) const;
};

// Server: a net service name, or host:port:SID (direct connection).
class TOracleUniProvider : public TOdbcDriverProvider {
public:
  std::string GetProviderName() const override { return "Oracle"; }
  std::string DefaultDriver() const override { return "Oracle 21 ODBC driver"; }
  std::string ConnectionString(const TDacConnection& connection, const std::string& driver) const override;
};

class TSQLServerUniProvider : public TOdbcDriverProvider {
public:
  std::string GetProviderName() const override { return "SQL Server"; }
  std::string DefaultDriver() const override { return "ODBC Driver 18 for SQL Server"; }
  std::string ConnectionString(const TDacConnection& connection, const std::string& driver) const override;
};

class TDB2UniProvider : public TOdbcDriverProvider {
public:
  std::string GetProviderName() const override { return "DB2"; }
  std::string DefaultDriver() const override { return "IBM DB2 ODBC DRIVER"; }
  std::string ConnectionString(const TDacConnection& connection, const std::string& driver) const override;
};

// Database: the .mdb/.accdb file.
class TAccessUniProvider : public TOdbcDriverProvider {
public:
  std::string GetProviderName() const override { return "Access"; }
  std::string DefaultDriver() const override { return "MDBTools"; }
  std::string ConnectionString(const TDacConnection& connection, const std::string& driver) const override;
};

// dBase files have no client on this platform: Connect raises EDacError
// "The database kind \"DBF\" is not available on this platform.".
class TDBFUniProvider : public TDacProvider {
public:
  std::string GetProviderName() const override { return "DBF"; }
  std::unique_ptr<TDacSession> Connect(const TDacConnection& connection) const override;
};

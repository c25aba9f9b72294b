/*
 * Keeps a list of provider objects, one per database kind, and looks them up by exact name. The
 * list is built on first use with the ten kinds from NewDacProvider. RegisterDacProvider replaces
 * an entry of the same name or adds a new one. The DBF provider's Connect always throws EDacError.
 */
#include "dac/DacProvider.h"

#include <vector>

#include "dac/DacError.h"
#include "dac/DacSession.h"

namespace {
std::vector<std::unique_ptr<TDacProvider>>& Registry() {
  // This static list is built on the first call to Registry, and its order is the lookup order.
  // "Azure SQL" is not in it, so FindDacProvider("Azure SQL") finds nothing.
  static std::vector<std::unique_ptr<TDacProvider>> providers = [] {
    std::vector<std::unique_ptr<TDacProvider>> v;
    for (const char* kind : {"SQLite", "PostgreSQL", "Redshift", "MySQL", "ODBC", "Oracle", "SQL Server", "DB2",
                             "Access", "DBF"})
      v.push_back(NewDacProvider(kind));
    return v;
  }();
  return providers;
}
}  // namespace

const TDacProvider* FindDacProvider(std::string_view name) {
  for (auto& p : Registry())
    if (p->GetProviderName() == name) return p.get();
  return nullptr;
}

void RegisterDacProvider(std::unique_ptr<TDacProvider> provider) {
  auto& r = Registry();
  for (auto& p : r) {
    // A replaced provider keeps its place in the list but is destroyed, so a pointer
    // FindDacProvider returned for it no longer refers to a live object.
    if (p->GetProviderName() == provider->GetProviderName()) {
      p = std::move(provider);
      return;
    }
  }
  r.push_back(std::move(provider));
}

std::unique_ptr<TDacProvider> NewDacProvider(std::string_view kind) {
  if (kind == "SQLite") return std::make_unique<TSQLiteUniProvider>();
  if (kind == "PostgreSQL") return std::make_unique<TPostgreSQLUniProvider>();
  if (kind == "Redshift") return std::make_unique<TRedshiftUniProvider>();
  if (kind == "MySQL") return std::make_unique<TMySQLUniProvider>();
  if (kind == "ODBC") return std::make_unique<TODBCUniProvider>();
  if (kind == "Oracle") return std::make_unique<TOracleUniProvider>();
  // The object made for "Azure SQL" reports the name "SQL Server", so registering it replaces the
  // "SQL Server" entry.
  if (kind == "SQL Server" || kind == "Azure SQL") return std::make_unique<TSQLServerUniProvider>();
  if (kind == "DB2") return std::make_unique<TDB2UniProvider>();
  if (kind == "Access") return std::make_unique<TAccessUniProvider>();
  if (kind == "DBF") return std::make_unique<TDBFUniProvider>();
  return nullptr;
}

std::unique_ptr<TDacSession> TDBFUniProvider::Connect(const TDacConnection&) const {
  throw EDacError("The database kind \"DBF\" is not available on this platform.");
}

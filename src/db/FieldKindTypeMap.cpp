/*
 * Maps a guessed field kind to a column type for each target database kind. The constructor turns
 * the constant table into one name=value list per kind. SetDBType picks one of those lists, and
 * Map looks up in it.
 */
#include "db/FieldKindTypeMap.h"

#include <array>

#include "app/SysUtils.h"
#include "db/DBImportSettings.h"

namespace {
// This order is the column order of every row's Types.
constexpr std::array<const char*, 8> Kinds = {"Access", "SQL Server", "Oracle", "MySQL",
                                              "DB2",    "PostgreSQL", "SQLite", "DBF"};

struct TKindRow {
  const char* Key;
  std::array<const char*, 8> Types;  // in the order of Kinds; "" for none
};

// clang-format off
constexpr TKindRow Rows[] = {
  {"integer",    {"integer", "int", "number", "bigint", "integer", "integer", "integer", "integer"}},
  {"largeint",   {"number", "bigint", "number", "bigint", "bigint", "bigint", "bigint", "numeric"}},
  {"bytes",      {"longbinary", "binary", "blob", "binary", "graphic(127)", "bit(127)", "string", "varchar(254)"}},
  {"boolean",    {"yesno", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical"}},
  {"string",     {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
                  "varchar(255)", "varchar(254)"}},
  {"datetime",   {"datetime", "datetime", "date", "datetime", "date", "timestamp", "datetime", "datetime"}},
  {"date",       {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
  {"time",       {"time", "datetime", "date", "time", "time", "time", "time", "datetime"}},
  {"timestamp",  {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp",
                  "datetime"}},
  // MySQL's float keeps 7 digits: a number cell would be rounded, so its double.
  {"float",      {"number", "float", "number", "double", "double", "numeric", "double", "numeric(15,4)"}},
  {"blob",       {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob", "blob"}},
  {"widestring", {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)", "varchar(255)",
                  "vargraphic(255)", "varchar(254)"}},
  {"memo",       {"memo", "varchar(MAX)", "clob", "longtext", "blob", "text", "text", "memo"}},
  {"unknown",    {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
                  "varchar(255)", "varchar(254)"}},
  {"guid",       {"", "uniqueidentifier", "", "", "", "", "", ""}},
};
// clang-format on
}  // namespace

TFieldKindTypeMap::TFieldKindTypeMap() {
  for (size_t k = 0; k < Kinds.size(); ++k) {
    TStringList& list = FLists[Kinds[k]];
    // Entries look like "integer=int" in the SQL Server list. A kind with no type gets an empty
    // value, such as "guid=" for Oracle.
    for (const auto& row : Rows) list.Add(std::string(row.Key) + "=" + row.Types[k]);
  }
}

void TFieldKindTypeMap::SetDBType(const std::string& dbType) {
  auto it = FLists.find(dbType);
  // An unknown name leaves FCurrent and FDBType as they were.
  if (it == FLists.end()) return;
  FCurrent = &it->second;
  FDBType = dbType;
}

std::string TFieldKindTypeMap::Map(const std::string& fieldKind) const {
  if (!FCurrent) return {};
  // Every "ft" is removed, so "ftWideString" becomes "widestring" and "ftLargeint" becomes
  // "largeint".
  std::string key = ReplaceAll(LowerCase(fieldKind), "ft", "");
  // Only "string" takes the configured default; "widestring" and "memo" keep the list's type.
  if (key == "string" && !TDBImportSettings::DefaultFieldType().empty()) return TDBImportSettings::DefaultFieldType();
  std::string type = FCurrent->Values(key);
  // An empty result falls back to the "unknown" row. This covers a kind missing from the table, or
  // guid outside SQL Server: ftGuid on Oracle gives "varchar2(255)".
  return type.empty() ? FCurrent->Values("unknown") : type;
}

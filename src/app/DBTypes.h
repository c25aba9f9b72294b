#pragma once
// Database-kind names, column-type predicates, empty and null value texts,
// SQL parameter names of columns and the one-line description of a connection.
#include <array>
#include <string>
#include <string_view>

#include "FieldTypes.h"

// The kind names, the keys of every per-kind table.
inline constexpr std::string_view DBTypeOracle = "Oracle";
inline constexpr std::string_view DBTypeSqlServer = "SQL Server";
inline constexpr std::string_view DBTypeMySQL = "MySQL";
inline constexpr std::string_view DBTypePostgreSQL = "PostgreSQL";
inline constexpr std::string_view DBTypeSQLite = "SQLite";
inline constexpr std::string_view DBTypeDB2 = "DB2";
inline constexpr std::string_view DBTypeDBF = "DBF";
inline constexpr std::string_view DBTypeAccess = "Access";
inline constexpr std::string_view DBTypeRedshift = "Redshift";
inline constexpr std::string_view DBTypeODBC = "ODBC";
inline constexpr std::array<std::string_view, 10> DBTypeNames = {
    DBTypeOracle, DBTypeSqlServer, DBTypeMySQL, DBTypePostgreSQL, DBTypeSQLite,
    DBTypeDB2,    DBTypeDBF,       DBTypeAccess, DBTypeRedshift,  DBTypeODBC};
// A variant of "SQL Server" where a kind name is turned into objects.
inline constexpr std::string_view DBTypeAzureSql = "Azure SQL";

// Short forms that also occur as kinds.
inline constexpr std::string_view DBTypeShortMsSql = "MsSql";
inline constexpr std::string_view DBTypeShortMysql = "Mysql";
inline constexpr std::string_view DBTypeShortPostgres = "Postgres";
inline constexpr std::string_view DBTypeShortSqlite = "Sqlite";
inline constexpr std::string_view DBTypeShortDbf = "Dbf";

// "My" -> "Mysql", "Ora" -> "Oracle", "PG" -> "Postgres", "Sql" -> "MsSql",
// "Mdb" -> "Access"; anything else unchanged (exact comparison).
std::string ExpandDBTypeAbbreviation(std::string_view code);
// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL",
// "Sqlite" -> "SQLite", "Dbf" -> "DBF"; anything else unchanged (exact comparison).
std::string NormalizeDBTypeCase(std::string_view kind);
// A provider or connection text by what it contains, ignoring case, first hit
// wins: "postgres" -> "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql",
// "sqlite" -> "Sqlite", "dbf" -> "DBF"; otherwise the text unchanged.
std::string NormalizeDBTypeName(std::string_view text);

bool IsBlobFieldType(TFieldType t);            // ftVarBytes, ftBlob, ftGraphic, ftOraBlob
bool IsMemoFieldType(TFieldType t);            // ftMemo, ftFmtMemo, ftOraClob, ftWideMemo
bool IsLobFieldType(TFieldType t);             // blob or memo
bool IsDateTimeFieldType(TFieldType t);        // ftDate, ftTime, ftDateTime, ftTimeStamp
bool IsPlainDateTimeFieldType(TFieldType t);   // ftDate, ftTime, ftDateTime
bool IsNumericFieldType(TFieldType t);         // ftSmallint ftInteger ftWord ftFloat ftCurrency ftBCD ftAutoInc ftLargeint
bool IsStringFieldType(TFieldType t);          // ftString, ftFixedChar, ftWideString

// A column type text holding "varchar" (case-sensitive), "(" and ")".
bool IsVarcharWithLength(std::string_view columnType);
// Exactly "null" or "(null)".
bool IsNullText(std::string_view value);
// "null" or "(null)" in any letter case: how database exports write NULL
// ("NULL", "Null").
bool IsNullWord(std::string_view value);
// Empty, "-", "--", or "N/A" / "NA" / a null word in any letter case.
bool IsEmptyNumberText(std::string_view value);
// Empty, or "N/A" / a null word in any letter case: no value of a boolean field.
bool IsNoBooleanText(std::string_view value);
bool IsEmptyDateText(std::string_view value);
// The texts a date field reads as no date (NULL): empty, "-", "--", a null word,
// "1899-12-31", "1900-01-01" (each also with " 00:00:00"),
// "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0", and "N/A" in any
// letter case.
bool IsNoDateText(std::string_view text);

// The SQL parameter name of a column: "p_" + the name made safe + "_0", at
// most 30 characters. Line breaks are dropped, only the text before a slash is
// kept, and every other ASCII character than a letter, a digit or "_" becomes
// "_" (column names come from outside and must not change the SQL text); the
// safe name is cut to 28 characters (code points) before "_0".
std::string MakeParamName(std::string_view columnName);

// user + "@" when set, server + ":" when set, port + ":" when above 0, then the
// database when set; one trailing ":" removed. A password has no place here:
// server and database go through MaskConnectionPasswords.
std::string ConnectionDisplayText(std::string_view user, std::string_view server, int port, std::string_view database);

// The text with the value of every password attribute of an ODBC-style
// connection string ("PWD=...", "Password=...", any case, braced or not)
// replaced by "***"; other text is unchanged.
std::string MaskConnectionPasswords(std::string_view text);

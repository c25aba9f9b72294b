/*
 * Converts column type texts between database kinds by way of a common type. Each source kind's
 * list maps a native type to a common name, and each destination kind's list maps a common name to
 * a native type. SelectSourceDBType and SelectDestDBType must come before any conversion.
 * MapFieldTypes converts a name=type list. Between different kinds, each type passes through
 * ConvertType, with length limits and older SQL Server LOB names. The destination helper's
 * AdjustColumnTypes then sees the whole list. Within one kind, only a few catalog texts are
 * patched.
 */
#include "db/DBFieldTypeMap.h"

#include <array>

#include "app/Log.h"
#include "app/Logger.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBHelper.h"

namespace {
// A name's index here picks both its source list and its destination list. The order must match
// the columns of each DestRows entry and the fill order in the constructor.
constexpr std::array<const char*, 8> KindNames{"Access", "SQL Server", "Oracle", "MySQL",
                                               "DB2",    "PostgreSQL", "SQLite", "DBF"};

// The match is exact and case-sensitive, so "sql server" or "Redshift" gives -1.
int KindIndex(std::string_view dbType) {
  for (size_t i = 0; i < KindNames.size(); ++i)
    if (dbType == KindNames[i]) return static_cast<int>(i);
  return -1;
}

// Common type, then the native type of each kind in the order of KindNames.
struct TDestRow {
  const char* Common;
  std::array<const char*, 8> Native;
};
// Each row holds one common type. The "other" row is the fallback when a source type or a common
// name is not found.
constexpr TDestRow DestRows[] = {
    {"char", {"varchar", "char", "char", "char", "character", "char", "char", "char"}},
    {"nchar", {"varchar", "nchar", "nchar", "char", "character", "char", "nchar", "char"}},
    {"varchar", {"varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar", "varchar"}},
    {"nvarchar", {"varchar", "nvarchar", "nvarchar2", "nvarchar", "vargraphic", "varchar", "nvarchar", "varchar"}},
    {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob", "blob"}},
    {"clob", {"longchar", "varchar(MAX)", "clob", "longtext", "clob", "text", "clob", "varchar"}},
    {"nclob", {"longchar", "nvarchar(MAX)", "nclob", "longtext", "dbclob", "text", "ntext", "varchar"}},
    {"raw", {"binary", "binary", "raw", "binary", "blob", "bytea", "bit varying", "blob"}},
    {"bigint", {"numeric", "bigint", "number", "bigint", "bigint", "bigint", "integer", "integer"}},
    {"int", {"integer", "int", "number", "int", "integer", "bigint", "integer", "integer"}},
    {"bit", {"bit", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical"}},
    {"xml", {"longchar", "xml", "nclob", "longtext", "clob", "xml", "xml", "varchar"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "date", "time", "time", "time", "datetime", "datetime"}},
    {"datetime", {"datetime", "datetime", "date", "datetime", "timestamp", "timestamp", "datetime", "datetime"}},
    {"timestamp", {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "datetime", "datetime"}},
    {"real", {"real", "real", "number", "real", "real", "real", "real", "double"}},
    {"double", {"double", "real", "number", "double", "double", "decimal", "real", "double"}},
    {"decimal", {"numeric", "decimal", "number", "decimal", "decimal", "decimal", "numeric", "numeric"}},
    {"float", {"numeric", "float", "number", "float", "real", "real", "real", "float"}},
    {"numeric", {"numeric", "numeric", "number", "numeric", "decimal", "numeric", "numeric", "numeric"}},
    {"money", {"currency", "money", "number", "decimal", "decimal", "decimal", "numeric", "currency"}},
    {"other", {"varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar", "varchar"}},
};

// native=common pairs of each source kind.
const char* const AccessSource[] = {"varchar=nvarchar", "longchar=nclob", "byte=int", "integer=bigint",
                                    "counter=bigint", "real=real", "double=double", "numeric=numeric",
                                    "currency=money", "guid=varchar", "datetime=datetime", "date=date",
                                    "time=time", "timestamp=timestamp", "bit=bit", "longbinary=blob",
                                    "binary=raw"};
const char* const SqlServerSource[] = {
    "bigint=bigint", "binary=raw", "bit=bit", "char=char", "date=date", "datetime=datetime", "decimal=decimal",
    "float=float", "image=blob", "int=int", "money=money", "nchar=nchar", "ntext=nclob", "numeric=numeric",
    "nvarchar=nvarchar", "nvarchar(MAX)=nclob", "real=real", "smalldatetime=datetime", "smallint=int",
    "smallmoney=money", "sql_variant=other", "text=clob", "timestamp=varchar", "tinyint=int",
    "uniqueidentifier=varchar", "varbinary=blob", "varbinary(MAX)=blob", "varchar=varchar", "varchar(MAX)=clob",
    "xml=xml"};
// LONG holds text and LONG RAW bytes.
const char* const OracleSource[] = {"binary_double=double", "binary_float=float", "long=clob", "long raw=blob",
                                    "blob=blob", "clob=clob", "nclob=nclob", "char=char", "nchar=nchar",
                                    "varchar2=varchar", "nvarchar2=nvarchar", "date=datetime",
                                    "timestamp=timestamp", "number=decimal", "raw=raw"};
const char* const MySqlSource[] = {
    "bigint=bigint", "binary=raw", "bit=bit", "blob=blob", "bool=bit", "boolean=bit", "char=nchar", "date=date",
    "datetime=datetime", "decimal=decimal", "double=double", "enum=nvarchar", "float=float", "int=int",
    "longblob=blob", "longtext=nclob", "mediumblob=blob", "mediumint=int", "mediumtext=nclob", "numeric=numeric",
    "real=real", "set=int", "smallint=int", "text=nclob", "time=time", "timestamp=timestamp", "tinyblob=blob",
    "tinyint=int", "tinytext=nclob", "varbinary=raw", "varchar=nvarchar", "year=int"};
const char* const Db2Source[] = {"smallint=int", "integer=int", "bigint=bigint", "decimal=decimal", "real=real",
                                 "double=double", "character=char", "varchar=varchar", "graphic=nvarchar",
                                 "vargraphic=nvarchar", "date=date", "time=time", "timestamp=timestamp",
                                 "blob=blob", "clob=clob", "dbclob=nclob", "long varchar=nclob",
                                 "long vargraphic=nclob"};
const char* const PostgresSource[] = {
    "smallint=int", "integer=int", "bigint=bigint", "serial=int", "bigserial=bigint", "decimal=decimal",
    "numeric=numeric", "real=real", "double=double", "char=nchar", "varchar=nvarchar",
    "character varying=nvarchar", "interval=varchar", "date=date", "time=time", "timestamp=timestamp",
    "timestamp without time zone=timestamp", "timestamp with time zone=timestamp", "boolean=bit", "bit=raw",
    "bit varying=raw", "xml=xml", "text=clob", "bytea=blob", "cidr=varchar", "inet=varchar", "macaddr=varchar"};
// The lookup key is trimmed: "float" and "decimal" must match as written.
const char* const SqliteSource[] = {"integer=bigint", "int=bigint", "tinyint=int", "numeric=numeric", "real=real",
                                    "float=float", "decimal=decimal", "nvarchar=nvarchar", "nchar=nchar",
                                    "varchar=varchar", "char=char", "date=date", "datetime=datetime", "text=clob",
                                    "ntext=nclob", "clob=clob", "blob=blob", "boolean=bit", "bit=bit"};

template <size_t N>
void Fill(TStringList& list, const char* const (&pairs)[N]) {
  for (const char* p : pairs) list.Add(p);
}

// The length in "name(length)" when the type has one in parentheses.
bool LengthOf(const std::string& type, std::string& length) {
  // The closing parenthesis is searched from the opening one. "varchar( 40 )" gives "40",
  // "number(10,2)" gives "10,2", and a type without both parentheses gives false.
  size_t open = type.find('(');
  size_t close = type.find(')', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return false;
  length = Trim(type.substr(open + 1, close - open - 1));
  return true;
}

int LengthNumber(const std::string& type) {
  std::string length;
  int n = 0;
  // A length that is not one integer, as in "10,2", or no length at all gives -1.
  return LengthOf(type, length) && TryStrToInt(length, n) ? n : -1;
}

std::string BaseOf(const std::string& type) {
  size_t open = type.find('(');
  // Everything before the first parenthesis is kept, trimmed: "varchar(40)" gives "varchar".
  return open == std::string::npos ? type : Trim(type.substr(0, open));
}
}  // namespace

TDBFieldTypeMap::TDBFieldTypeMap() {
  Fill(FSourceLists[0], AccessSource);
  Fill(FSourceLists[1], SqlServerSource);
  Fill(FSourceLists[2], OracleSource);
  Fill(FSourceLists[3], MySqlSource);
  Fill(FSourceLists[4], Db2Source);
  Fill(FSourceLists[5], PostgresSource);
  Fill(FSourceLists[6], SqliteSource);
  // The DBF source (index 7) reuses the SQLite list.
  Fill(FSourceLists[7], SqliteSource);
  // Each destination list receives every common type as "common=native", in DestRows order.
  for (const auto& row : DestRows)
    for (size_t k = 0; k < KindNames.size(); ++k) FDestLists[k].Add(std::string(row.Common) + "=" + row.Native[k]);
}

TDBFieldTypeMap::~TDBFieldTypeMap() = default;

void TDBFieldTypeMap::SelectSourceDBType(const std::string& dbType) {
  int k = KindIndex(dbType);
  // An unknown kind is ignored, so the previous list and name stay selected.
  if (k < 0) return;
  FSourceList = &FSourceLists[k];
  FSourceDBType = dbType;
}

void TDBFieldTypeMap::SelectDestDBType(const std::string& dbType) {
  int k = KindIndex(dbType);
  if (k < 0) return;
  FDestList = &FDestLists[k];
  FDestDBType = dbType;
  // The destination helper is remade for each accepted kind. MapFieldTypes uses it after
  // converting between kinds.
  FDestHelper = NewDBHelper(dbType);
}

int TDBFieldTypeMap::SqlServerMajorVersion() const {
  // Without a destination connection the version is taken as 12, which keeps the (MAX) types.
  if (!FDestConnection) return 12;
  std::string v = FDestConnection->ServerVersion();
  size_t at = v.find("Microsoft SQL Server");
  // "Microsoft SQL Server" is 20 characters long. "Microsoft SQL Server 10.50.1600" leaves
  // "10.50.1600", which gives major 10. Text without a readable leading number gives 12.
  if (at != std::string::npos) v = v.substr(at + 20);
  v = Trim(v);
  int major = 0;
  return TryStrToInt(v.substr(0, v.find('.')), major) ? major : 12;
}

std::string TDBFieldTypeMap::OldSqlServerLobType(const std::string& type) const {
  // The rewrite happens only for a SQL Server destination at major version 8 or below. The match
  // ignores letter case, so "varchar(max)" becomes "TEXT" there.
  if (FDestDBType != "SQL Server" || SqlServerMajorVersion() > 8) return type;
  std::string upper = UpperCase(type);
  if (upper == "VARCHAR(MAX)") return "TEXT";
  if (upper == "NVARCHAR(MAX)") return "NTEXT";
  if (upper == "VARBINARY(MAX)") return "IMAGE";
  return type;
}

TStringList TDBFieldTypeMap::MapFieldTypes(const TStringList& fieldTypes) const {
  TStringList result;
  // Between different kinds, each column keeps its name, and its type is converted on its own.
  if (FSourceDBType != FDestDBType) {
    for (int i = 0; i < fieldTypes.Count(); ++i)
      result.Add(fieldTypes.Names(i) + "=" + ConvertType(fieldTypes.ValueFromIndex(i)));
    if (FDestHelper) FDestHelper->AdjustColumnTypes(result);
    return result;
  }
  // Within one kind, types are copied with patches for texts that have no usable precision or
  // length: "number(,)" becomes "number" and "character varying()" becomes "character
  // varying(255)".
  for (int i = 0; i < fieldTypes.Count(); ++i) {
    std::string type = fieldTypes.ValueFromIndex(i);
    if (FDestDBType == "MySQL" && type == "enum") type = "varchar";
    if (FDestDBType == "SQL Server") type = OldSqlServerLobType(type);
    if (FDestDBType == "Oracle" && type == "number(,)") type = "number";
    if (FDestDBType == "PostgreSQL") {
      if (type == "numeric(,)") type = "numeric";
      if (type == "character varying()") type = "character varying(255)";
      if (type == "character") type = "character(255)";
    }
    result.Add(fieldTypes.Names(i) + "=" + type);
  }
  return result;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& type) const {
  // Without both a source and a destination selected, the result is empty.
  if (!FSourceList || !FDestList) return std::string();
  std::string lower = LowerCase(Trim(type));
  std::string base = lower;
  // The base drops the parentheses, except in a type containing "(max)", whose whole lower-cased
  // text is the base.
  if (lower.find("(max)") == std::string::npos) base = BaseOf(lower);
  size_t at = type.find(base);
  // The suffix is what follows the base in the type as given. "varchar(40)" gives "(40)". A type
  // in another letter case than its base gets no suffix.
  std::string suffix = at == std::string::npos ? std::string() : type.substr(at + base.size());
  std::string common;
  // These special cases come before the list lookup: Postgres "numeric(,)" becomes numeric, SQL
  // Server "decimal(18,0)" becomes bigint, and an Oracle number with a ",0" scale or "(,)" becomes
  // bigint. Each of these drops its suffix.
  if (FSourceDBType == "PostgreSQL" && lower == "numeric(,)") {
    common = "numeric", suffix.clear();
  } else if (FSourceDBType == "SQL Server" && lower == "decimal(18,0)") {
    common = "bigint", suffix.clear();
  } else if ((FSourceDBType == "SQLite" || FSourceDBType == "DBF") && lower.find("varchar") != std::string::npos) {
    // A SQLite or DBF "varchar(300)" becomes clob without its length. "varchar(100)" becomes
    // "other" and keeps "(100)", so an Oracle target gets "varchar2(100)". A varchar without a
    // numeric length is also "other".
    common = LengthNumber(lower) > 255 ? "clob" : "other";
    if (common == "clob") suffix.clear();
  } else if (FSourceDBType == "Oracle" && base == "number" &&
             (suffix.find(",0") != std::string::npos || suffix == "(,)")) {
    common = "bigint", suffix.clear();
  } else {
    // An Oracle timestamp loses its fractional precision before the lookup.
    if (FSourceDBType == "Oracle" && base == "timestamp") suffix.clear();
    common = FSourceList->Values(base);
    // A base the source list does not name maps to "other".
    if (common.empty()) common = "other";
  }
  std::string dest = FDestList->Values(common);
  if (dest.empty()) dest = FDestList->Values("other");
  if (suffix == "(,)") suffix.clear();
  // "(,)" is dropped and "(0)" becomes "(255)", so "char(0)" turns into a native type of length
  // 255.
  if (suffix == "(0)") suffix = "(255)";
  // For SQL Server "nvarchar(5000)" to Oracle, base "nvarchar" maps to common "nvarchar", then to
  // "nvarchar2(5000)". That is over 2000, so the length rules turn it into "nclob".
  std::string result = ApplyLengthRules(Trim(dest + suffix));
  TLog::GetGlobalLogger()->Info("TDBFieldTypeMap.ConvertType: " + FSourceDBType + " " + type + " => " + FDestDBType +
                                " " + result);
  // A change happens only for a SQL Server destination at major version 8 or below, and it is
  // logged.
  std::string old = OldSqlServerLobType(result);
  if (old != result) {
    TLog::GetGlobalLogger()->Info("For SQL Server version : " + IntToStr(SqlServerMajorVersion()) + " => " + old);
    result = old;
  }
  return result;
}

std::string TDBFieldTypeMap::ApplyLengthRules(std::string result) const {
  // A bare character type gets a length of 255: "varchar" becomes "varchar(255)".
  for (const char* bare : {"varchar", "varchar2", "nvarchar", "nvarchar2", "char", "nchar"})
    if (result == bare) return result + "(255)";
  std::string length;
  // The "varchar" substring also matches varchar2, nvarchar and nvarchar2.
  bool isVarchar = result.find("varchar") != std::string::npos && LengthOf(result, length);
  int n = 0;
  bool numeric = isVarchar && TryStrToInt(length, n);
  // A non-numeric length other than MAX is replaced: "varchar()" and "varchar(abc)" both become
  // "varchar(255)", while "varchar(MAX)" is kept.
  if (isVarchar && !numeric && !SameText(length, "MAX")) return BaseOf(result) + "(255)";
  if (FDestDBType == "Access") {
    // For Access, any type containing "numeric" loses its precision, and a varchar of 256 or more
    // becomes longchar.
    if (result.find("numeric") != std::string::npos) return "numeric";
    if (numeric && n >= 256) return "longchar";
  } else if (FDestDBType == "DB2") {
    // For DB2, a varchar of 4001 or more becomes clob.
    if (numeric && n >= 4001) return "clob";
  } else if (FDestDBType == "SQL Server") {
    // For SQL Server, a varchar over 4000 becomes "(MAX)": "nvarchar(5000)" gives "nvarchar(MAX)".
    if (numeric && n > 4000) return BaseOf(result) + "(MAX)";
  } else if (FDestDBType == "MySQL") {
    // For MySQL, a varchar over 21845 becomes text.
    if (numeric && n > 21845) return "text";
  } else if (FDestDBType == "Oracle") {
    // For Oracle, a varchar over 2000 becomes nclob for nvarchar2 and clob otherwise.
    if (numeric && n > 2000) return result.find("nvarchar2") != std::string::npos ? "nclob" : "clob";
  } else if (FDestDBType == "PostgreSQL") {
    // For PostgreSQL, bytea loses any length.
    if (result.find("bytea") != std::string::npos) return "bytea";
  }
  return result;
}

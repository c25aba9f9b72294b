/*
 * Carries a table definition from a source database kind to a destination kind. Map reads the
 * definition through a dictionary, renames it for the destination and passes it to Adapt. Adapt
 * stores both kinds in FSourceDBType and FDestDBType, which every private step reads, so those
 * steps are only meaningful after Adapt has set them. Adapt simplifies the source defaults, maps
 * the column types and, for differing kinds, rewrites numbers and defaults for the destination. It
 * then drops indexes the destination cannot build. Each changed default is logged.
 */
#include "db/TableInfoMapper.h"

#include "app/AppGlobals.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "app/SysUtils.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/TableInfo.h"

namespace {
// Logs only a real change, so unchanged values add no log lines.
void LogChange(const char* step, const std::string& from, const std::string& to) {
  if (from != to) TLog::GetGlobalLogger()->Info(std::string(step) + from + " => " + to);
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The number between "(" and the next "," or ")"; -1 without one.
int FirstNumberOf(const std::string& type) {
  size_t open = type.find('(');
  if (open == std::string::npos) return -1;
  // Without a closing "," or ")" the rest of the text is read, so "decimal(38,2)" gives 38 and
  // "varchar(10" gives 10, while "varchar(max)" fails the number parse and gives -1.
  size_t end = type.find_first_of(",)", open + 1);
  int n = -1;
  return TryStrToInt(Trim(type.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1)), n)
             ? n
             : -1;
}
}  // namespace

// Traced: "((0))" takes the text after the first "(" up to the first ")", which is "(0", then the
// text after the inner "(", giving 0. "nextval('x_seq'::regclass)" gives "'x_seq'::regclass", and
// the cast together with "seq" empties it.
std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& value) {
  std::string v = value;
  size_t open = v.find('(');
  // A default holding "()", such as a function call like getdate(), keeps its whole text.
  if (open != std::string::npos && Contains(v, ")") && !Contains(v, "()")) {
    size_t close = v.find(')', open + 1);
    v = v.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    size_t again = v.find('(');
    if (again != std::string::npos) v = v.substr(again + 1);
  }
  size_t cast = v.find("::");
  // A sequence default is dropped to empty; any other cast keeps only the text before "::".
  if (cast != std::string::npos) v = Contains(v, "seq") ? std::string() : v.substr(0, cast);
  size_t national = v.find("N'");
  if (national != std::string::npos) v = v.substr(national + 1);
  // Removes every single quote, inner ones included.
  v = ReplaceAll(v, "'", "");
  LogChange("TTableInfoMapper.SimplifyDefaultValue: ", value, v);
  return v;
}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceDBType, const std::string& sourceSchema,
                                                  const std::string& sourceTable, const std::string& destDBType,
                                                  const std::string& destSchema, const std::string& destTable) {
  TLog::GetGlobalLogger()->Info("TTableInfoMapper.Map: " + sourceDBType + " " + sourceSchema + "." + sourceTable +
                                " to " + destDBType + " " + destSchema + "." + destTable);
  // A dictionary set through SetSourceDictionary wins over the source factory's dictionary.
  TDBDictionary* dictionary = FSourceDictionary;
  if (!dictionary && SourceDBObjectFactory()) dictionary = SourceDBObjectFactory()->GetDictionary();
  if (!dictionary) throw Exception("There is no source database to read the table " + sourceTable + " from.");
  std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(sourceSchema, sourceTable);
  // The definition is read under the source names and only then renamed for the destination.
  info->SchemaName = destSchema;
  info->TableName = destTable;
  Adapt(*info, sourceDBType, destDBType);
  return info;
}

// This order matters. Source-side default fixes run before type mapping, so they test the source's
// own type names. The number and destination-default steps run after mapping and see destination
// types. Index dropping runs even when both kinds are the same.
void TTableInfoMapper::Adapt(TTableInfo& info, const std::string& sourceDBType, const std::string& destDBType) {
  FSourceDBType = sourceDBType;
  FDestDBType = destDBType;
  ConvertDefaultValuesBySourceDBType(info);
  // Both kinds must be selected before MapFieldTypes reads the map.
  FFieldTypeMap.SelectSourceDBType(FSourceDBType);
  FFieldTypeMap.SelectDestDBType(FDestDBType);
  info.FieldTypes = FFieldTypeMap.MapFieldTypes(info.FieldTypes);
  if (FSourceDBType != FDestDBType) {
    ConvertNumbers(info);
    ConvertDefaultValuesByDestDBType(info);
  }
  DropLobIndexes(info);
}

// Every default is simplified. Source-kind rules apply only when the kinds differ. A column's type
// is looked up by name, and a default without a type entry gets "".
void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
  bool differ = FSourceDBType != FDestDBType;
  for (int i = info.DefaultValues.Count() - 1; i >= 0; --i) {
    std::string name = info.DefaultValues.Names(i);
    std::string old = info.DefaultValues.ValueFromIndex(i);
    std::string v = SimplifyDefaultValue(old);
    std::string type = LowerCase(info.FieldTypes.Values(name));
    if (differ) {
      if (FSourceDBType == "MySQL") {
        // MySQL bit: "b'1'" simplifies to "b1", which contains 1 and gives "1".
        if (type == "bit") v = Contains(v, "1") ? "1" : "0";
        if (Contains(type, "int") && v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      } else if (FSourceDBType == "PostgreSQL") {
        // Catches a sequence default that carries no "::" cast.
        if (Contains(v, "seq") && Contains(type, "int")) v.clear();
      } else if (FSourceDBType == "SQLite") {
        // SQLite boolean: 'true' gives "1", 'false' gives "0".
        if (type == "boolean") v = ContainsText(v, "t") ? "1" : "0";
      }
    }
    LogChange("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: ", old, v);
    info.DefaultValues.SetValue(name, v);
  }
}

void TTableInfoMapper::ConvertNumbers(TTableInfo& info) const {
  // Only DB2 targets are rewritten. decimal(38,2) becomes double because its precision is above
  // 31, and an auto-increment numeric(18,0) becomes bigint.
  if (FDestDBType != "DB2") return;
  for (int i = 0; i < info.FieldTypes.Count(); ++i) {
    std::string name = info.FieldTypes.Names(i);
    std::string type = info.FieldTypes.ValueFromIndex(i);
    if (StartsText("decimal(", type) && FirstNumberOf(type) > 31)
      info.FieldTypes.SetValue(name, "double");
    else if (SameText(type, "numeric(18,0)") && TableInfoFlag(info.AutoIncrements.Values(name)))
      info.FieldTypes.SetValue(name, "bigint");
  }
}

// MySQL text and datetime columns lose their defaults. SQL Server columns whose key flag reads
// "true" lose theirs. A "null" default becomes "0" for int types and "" for others.
void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
  for (int i = info.DefaultValues.Count() - 1; i >= 0; --i) {
    std::string name = info.DefaultValues.Names(i);
    std::string old = info.DefaultValues.ValueFromIndex(i);
    std::string v = old;
    std::string type = LowerCase(info.FieldTypes.Values(name));
    if (FDestDBType == "MySQL" && (Contains(type, "text") || type == "datetime")) v.clear();
    if (FDestDBType == "SQL Server" && SameText(Trim(info.PrimaryKeys.Values(name)), "true")) v.clear();
    if (SameText(v, "null")) v = Contains(type, "int") ? "0" : "";
    LogChange("TTableInfoMapper.ConvertDefaultValuesByDestDBType: ", old, v);
    info.DefaultValues.SetValue(name, v);
  }
  // The timestamp rule below is MySQL-only.
  if (FDestDBType != "MySQL") return;
  int timestamps = 0;
  for (int i = 0; i < info.FieldTypes.Count(); ++i)
    if (SameText(info.FieldTypes.ValueFromIndex(i), "timestamp")) ++timestamps;
  // With two or more timestamp columns, every one that has a default entry gets "". A single
  // timestamp column keeps its default.
  if (timestamps > 1)
    for (int i = 0; i < info.FieldTypes.Count(); ++i)
      if (SameText(info.FieldTypes.ValueFromIndex(i), "timestamp") &&
          info.DefaultValues.IndexOfName(info.FieldTypes.Names(i)) >= 0)
        info.DefaultValues.SetValue(info.FieldTypes.Names(i), "");
}

// Kinds not listed here allow an index on any type.
bool TTableInfoMapper::CanIndex(const std::string& type) const {
  std::string t = LowerCase(Trim(type));
  if (FDestDBType == "DB2") {
    for (const char* lob : {"blob", "clob", "dbclob", "long varchar", "long vargraphic"})
      if (t == lob) return false;
    // DB2 refuses character types longer than 1022, so varchar(2000) gives false and varchar(1000)
    // gives true.
    return !(Contains(t, "char") && FirstNumberOf(t) > 1022);
  }
  if (FDestDBType == "Oracle") return t != "blob" && t != "clob" && t != "nclob";
  // MySQL refuses any blob or text type, including variants such as longtext.
  if (FDestDBType == "MySQL") return !Contains(t, "blob") && !Contains(t, "text");
  if (FDestDBType == "SQL Server") return !Contains(t, "(max)");
  return true;
}

void TTableInfoMapper::DropLobIndexes(TTableInfo& info) const {
  // The loop runs backwards because Delete removes the current index entry.
  for (int i = info.IndexColumns.Count() - 1; i >= 0; --i) {
    std::string index = info.IndexColumns.Names(i);
    TStringList columns;
    columns.SetCommaText(info.IndexColumns.ValueFromIndex(i));
    bool indexable = true;
    // Column names are trimmed because the comma text may carry spaces. One unindexable column
    // condemns the whole index.
    for (int c = 0; c < columns.Count() && indexable; ++c) indexable = CanIndex(info.FieldTypes.Values(Trim(columns[c])));
    if (indexable) continue;
    // Example: on Oracle, index ix over "a,b" with b a clob is removed. Both a and b get key flag
    // "false", and ix's kind entry goes too.
    for (int c = 0; c < columns.Count(); ++c) info.PrimaryKeys.SetValue(Trim(columns[c]), "false");
    info.IndexColumns.Delete(i);
    int kind = info.IndexKinds.IndexOfName(index);
    if (kind >= 0) info.IndexKinds.Delete(kind);
  }
  // An auto-increment column is a key column; a column without the flag
  // keeps the key flag the dictionary gave it.
  for (int i = 0; i < info.AutoIncrements.Count(); ++i)
    if (TableInfoFlag(info.AutoIncrements.ValueFromIndex(i))) info.PrimaryKeys.SetValue(info.AutoIncrements.Names(i), "True");
}

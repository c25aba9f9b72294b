#include "db/TableDestOptions.h"

#include <unordered_set>
#include <vector>

#include "app/AppGlobals.h"
#include "app/DBTypes.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "dac/DacDBTypes.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBImportSettings.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/SqlWriter.h"
#include "db/TableDateFormatMatcher.h"
#include "engine/DBWriter.h"
#include "engine/DateFormatParser.h"
#include "engine/SessionKeys.h"

namespace {
// The parts of a name between the dots outside its quotes: "a"."b.c" has
// two, a.b two, "a.b" one.
std::vector<std::string> DottedParts(std::string_view name) {
  std::vector<std::string> parts(1);
  char close = 0;
  for (char c : name) {
    if (close) {
      if (c == close) close = 0;  // a doubled close reopens at once
    } else if (c == '"' || c == '`') {
      close = c;
    } else if (c == '[') {
      close = ']';
    } else if (c == '.') {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}
}  // namespace

TTableDestOptions::TTableDestOptions() {
  EnsureDataWriters();
  TableOptions.Schema = SchemaOptions.DestSchema;
  TableStruct.SetDBObjectFactory(DestDBObjectFactory());
  SetDateFormatMatcher(std::make_unique<TTableDateFormatMatcher>(&TableStruct));
}

TTableDestOptions::~TTableDestOptions() { FreeDataWriters(); }

TStringList TTableDestOptions::GetTargetFieldList() { return TableStruct.SourceFieldNames; }

void TTableDestOptions::CreateDataWriters() {
  // Without a target database (an SQL script only) there is no database writer.
  if (TDBConvertObjectFactory* factory = DestConvertObjectFactory()) FDBWriter = factory->NewDataWriter();
  FSqlWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::FreeDataWriters() {
  SetDataWriter(nullptr);
  FDBWriter.reset();
  FSqlWriter.reset();
  TDestOptions::FreeDataWriters();
}

void TTableDestOptions::ConfigDataWriter() {
  // A column map that names no field of the table, or one field twice, loads nothing.
  if (!FFieldsProblem.empty()) throw Exception(FFieldsProblem);
  // Number texts are read by config.ini's decimal separator where the
  // session names none: one that no load can read by is refused before
  // anything is written.
  TDBImportSettings::CheckDecimalSeparator();
  // A script that names no file never turns into a load of the database.
  if (IsSaveToSqlFile() && Trim(GetSqlFileName()).empty()) throw ESessionKeyError(NoSqlFileText());
  if (IsSaveToSqlFile()) {
    FSqlWriter->SetFileName(GetSqlFileName());
    FSqlWriter->SetEncoding(GetSqlEncoding());
    FSqlWriter->SetTableStruct(&TableStruct);
    SetDataWriter(FSqlWriter.get());
    return;
  }
  auto* writer = dynamic_cast<TDBWriter*>(FDBWriter.get());
  if (!writer) throw Exception("TTableDestOptions.ConfigDataWriter: no target database to write to.");
  writer->SetTableStruct(&TableStruct);
  SetDataWriter(writer);
}

std::string TTableDestOptions::GetDestText() {
  if (IsSaveToSqlFile()) return GetSqlFileName();
  std::string logon;
  if (TDBLogon* target = GetTargetLogon())
    logon = target->GetConnectionDescription();
  else if (TDBObjectFactory* factory = DestDBObjectFactory(); factory && factory->GetConnection())
    logon = ConnectionDisplayText(*factory->GetConnection());
  std::string table = Trim(GetTableName());
  std::string schema = Trim(GetSchemaName());
  if (!schema.empty()) table = schema + "." + table;
  return "DB: " + logon + ", Table: " + table;
}

std::string TTableDestOptions::GetReplacedTable() {
  if (!SameText(GetLoadType(), "Replace") || IsSaveToSqlFile()) return {};
  // Named as the writer names it when it reports how a Replace left it.
  if (auto* writer = dynamic_cast<TDBWriter*>(FDBWriter.get())) {
    try {
      if (writer->GetTableStruct() != &TableStruct) writer->SetTableStruct(&TableStruct);
      const std::string desc = writer->GetDesc();
      if (StartsStr("To Table: ", desc)) return desc.substr(10);
    } catch (const std::exception&) {
      // The name as the session gives it.
    }
  }
  return Trim(GetTableName());
}

std::string TTableDestOptions::GetDestShortName() { return Trim(GetTableName()); }

void TTableDestOptions::InitDestItemsFromFields() {
  for (const std::string& name : GetTargetFieldList()) AddDestItem(TDestItemInfo{name, AutoDetectDateFormat, "", false});
}

std::string TTableDestOptions::FieldNamed(const std::string& name) { return TableStruct.TableFieldNamed(name); }

TStringList TTableDestOptions::WriteOnlyFields(const TStringList& fields) {
  TStringList left;
  if (DestFieldCount() > 0 || fields.Items() == TableStruct.FieldNames.Items()) return left;
  std::unordered_set<std::string> written(fields.begin(), fields.end());
  for (const std::string& field : TableStruct.FieldNames)
    if (!written.count(field)) left.Add(field);
  TableStruct.FieldNames.Assign(fields);
  // The writers keep what they were handed (the script writer a copy of the names).
  if (GetDataWriter() == FSqlWriter.get())
    FSqlWriter->SetTableStruct(&TableStruct);
  else if (auto* writer = dynamic_cast<TDBWriter*>(GetDataWriter()))
    writer->SetTableStruct(&TableStruct);
  return left;
}

void TTableDestOptions::AfterLoad() {
  TableStruct.Clear();
  FFieldsProblem.clear();
  if (!Trim(GetTableName()).empty()) {
    ReadTableName(TableStruct.SchemaName, TableStruct.TableName);
    MatchSchemaCase(TableStruct.SchemaName, TableStruct.TableName);
    MatchTableCase(TableStruct.SchemaName, TableStruct.TableName);
    TableStruct.LoadType = GetLoadType();
    TableStruct.Key = GetUpdateKey();
    FillStruct();
  }
  if (DestFieldCount() > 0) {
    TableStruct.SetFieldNames(FieldNames);
    TableStruct.DateFormats = DateFormats;
    TableStruct.NullIfs = NullIfs;
    FFieldsProblem = MatchFieldsToTable();
    if (FFieldsProblem.empty()) FFieldsProblem = AcceptDateFormats();
  }
  // The key as the field list spells it: a user types "äpfel" for "Äpfel".
  const TStringList& fields = TableStruct.FieldNames.Empty() ? TableStruct.SourceFieldNames : TableStruct.FieldNames;
  if (!TableStruct.Key.empty()) {
    const int at = TTableFieldMatcher(fields).Find(TableStruct.Key);
    if (at >= 0) TableStruct.Key = fields[at];
  }
}

void TTableDestOptions::ReadTableName(std::string& schema, std::string& table) const {
  // As written: the table of DestTable in the schema of DestSchema.
  schema = GetSchemaName();
  table = GetTableName();
  const std::vector<std::string> parts = DottedParts(Trim(table));
  if (!Trim(schema).empty() || parts.size() != 2 || parts[0].empty() || parts[1].empty()) return;
  // "sales.orders" without a DestSchema reads as SQL reads it: table orders
  // of schema sales. A table whose own name holds a dot is named quoted
  // ("\"sales.orders\""), or as the window saves it; such a table that is
  // there, where the other reading finds none, is still the one meant, and
  // where both are there the session must say which.
  const bool split = TableStruct.HasTable(parts[0], parts[1]);
  const bool whole = TableStruct.HasTable(schema, table);
  if (whole && !split) return;
  if (whole && split)
    throw ESessionKeyError("The session key \"DestTable\" (\"" + Trim(table) + "\") names two tables: table " +
                           parts[1] + " of schema " + parts[0] + ", and a table of that whole name. Set DestSchema=" +
                           parts[0] + " and DestTable=" + parts[1] + " for the first, or quote the name (\"" +
                           Trim(table) + "\") for the second.");
  TLog::GetGlobalLogger()->Info("DestTable " + Trim(table) + " is read as table " + parts[1] + " of schema " +
                                parts[0] + ".");
  schema = parts[0];
  table = parts[1];
}

void TTableDestOptions::MatchTableCase(const std::string& schema, std::string& table) const {
  const std::string name = Trim(table);
  if (name.empty() || name.front() == '"' || name.front() == '`' || name.front() == '[' || !TableStruct.HasTarget() ||
      TableStruct.HasTable(schema, table))
    return;
  const std::vector<std::string> found = TableStruct.TablesInOtherCase(schema, name);
  if (found.size() == 1) {
    TLogger* log = TLog::GetGlobalLogger();
    log->Info("DestTable " + name + " is read as table " + found[0] + ", its name in the database's letter case.");
    table = found[0];
    return;
  }
  if (found.size() < 2) return;  // none: reading the table says it is not there
  throw ESessionKeyError("The session key \"DestTable\" (\"" + name + "\") names no table in that letter case; the "
                         "database has the tables " + JoinStrings(found, " and ") +
                         ": name the one meant as the database writes it.");
}

void TTableDestOptions::MatchSchemaCase(std::string& schema, const std::string& table) const {
  const std::string name = Trim(schema);
  if (name.empty() || name.front() == '"' || name.front() == '`' || name.front() == '[' || !TableStruct.HasTarget() ||
      TableStruct.HasTable(schema, table))
    return;
  bool exact = false;
  const std::vector<std::string> found = TableStruct.SchemasInOtherCase(name, exact);
  if (exact || found.empty()) return;  // reading the table says what is not there
  // DestSchema, else the schema part of a dotted DestTable.
  const std::string key = Trim(GetSchemaName()).empty() ? "DestTable" : "DestSchema";
  if (found.size() == 1) {
    TLog::GetGlobalLogger()->Info(key + " names the schema " + name + ", read as " + found[0] +
                                  ", its name in the database's letter case.");
    schema = found[0];
    return;
  }
  throw ESessionKeyError("The session key \"" + key + "\" names the schema \"" + name +
                         "\", which the database has in no such letter case; it has the schemas " +
                         JoinStrings(found, " and ") + ": name the one meant as the database writes it.");
}

void TTableDestOptions::FillStruct() {
  try {
    TableStruct.FillStruct();
  } catch (const std::exception& e) {
    // A dotted name the schema of DestSchema does not have: maybe meant as
    // schema and table, which DestTable never names together with DestSchema.
    const std::string table = Trim(GetTableName());
    if (Trim(GetSchemaName()).empty() || DottedParts(table).size() < 2) throw;
    throw Exception(ErrorReason(e) + "\r\nDestTable (\"" + table +
                    "\") names one table of the schema DestSchema names (\"" + Trim(GetSchemaName()) +
                    "\"): a table of another schema takes that schema in DestSchema and its name alone in DestTable.");
  }
}

std::string TTableDestOptions::MatchFieldsToTable() {
  const TStringList& tableFields = TableStruct.SourceFieldNames;
  if (tableFields.Empty()) return {};
  const TTableFieldMatcher matcher(tableFields);
  const std::string table = Trim(GetTableName());
  const std::string key = "The session key \"" + FFieldsKey + "\" names the field \"";
  // The entry of the map that took each field of the table.
  std::vector<int> takenBy(static_cast<size_t>(tableFields.Count()), -1);
  TStringList& names = TableStruct.FieldNames;
  for (int i = 0; i < names.Count(); ++i) {
    const std::string given = names[i];
    if (given.empty()) continue;
    const int found = matcher.Find(given);
    if (found == TTableFieldMatcher::NoField) {
      constexpr int NamedFields = 20;
      std::string list;
      for (int k = 0; k < tableFields.Count() && k < NamedFields; ++k) list += (k > 0 ? ", " : "") + tableFields[k];
      if (tableFields.Count() > NamedFields) list += Format(" and %d more", tableFields.Count() - NamedFields);
      return key + given + "\", which table " + table + " does not have (its fields: " + list + ").";
    }
    if (found == TTableFieldMatcher::SeveralFields) {
      std::string list;
      for (const std::string& field : matcher.OtherCaseFields(given)) list += (list.empty() ? "\"" : " and \"") + field + "\"";
      return key + given + "\", which table " + table + " does not have in that letter case; it has " + list +
             ": name the one meant as the table writes it.";
    }
    int& first = takenBy[static_cast<size_t>(found)];
    // Named as the map writes them (the structure's names may be the table's by now).
    if (first >= 0)
      return key + FieldNames[first] + "\" twice" +
             (FieldNames[first] == given ? std::string() : " (as \"" + given + "\")") +
             ": each field of the table takes one column. Name it once.";
    first = i;
    // The table's own spelling: it is what the statements quote and what
    // the field's type is found by.
    const std::string& field = tableFields[found];
    if (field == given) continue;
    names[i] = field;
    for (TStringList* list : {&TableStruct.DateFormats, &TableStruct.NullIfs})
      if (const int at = list->IndexOfName(given); at >= 0) (*list)[at] = field + "=" + list->ValueFromIndex(at);
  }
  return {};
}

std::string TTableDestOptions::AcceptDateFormats() {
  TDateFormatParser& parser = *TableStruct.GetDateFormatParser();
  TStringList& formats = TableStruct.DateFormats;
  for (int i = 0; i < formats.Count(); ++i) {
    const std::string field = formats.Names(i);
    // A format of a field that holds no dates is none the load reads by;
    // without the table's types the statements take date-times.
    bool timeField = false;
    if (!TableStruct.FieldTypes.empty()) {
      const auto type = TableStruct.FieldTypes.find(field);
      if (type == TableStruct.FieldTypes.end() || !IsDateTimeFieldType(type->second)) continue;
      timeField = type->second == ftTime;
    }
    const std::string format = formats.ValueFromIndex(i);
    std::string accepted, reason;
    if (!parser.AcceptFieldFormat(format, timeField, accepted, reason))
      return "The session key \"" + FFieldsKey + "\" gives the field \"" + field + "\" the date format \"" + format +
             "\": " + reason;
    if (accepted != format) formats[i] = field + "=" + accepted;
  }
  return {};
}

std::string TTableDestOptions::Describe() {
  return TDestOptions::Describe() + "\r\nField Types:\r\n" + TableStruct.GetFieldTypeList().Text() +
         "\r\nField DB Types:\r\n" + GetFieldDBTypes().Text();
}

void TTableDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  SchemaOptions.SaveToFile(fileName, section);
  TableOptions.SaveToFile(fileName, section);
  TStringList dbTypes = GetFieldDBTypes();
  std::string fields;
  for (int i = 0; i < DestFieldCount(); ++i) {
    if (i > 0) fields += '|';
    const std::string name = GetDestFieldName(i);
    fields += name + '*' + dbTypes.Values(name) + '*' + GetDestDateFormat(i) + '*' + GetDestNullIf(i);
  }
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestFields", fields);
  ini.UpdateFile();
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  SchemaOptions.LoadFromFile(fileName, section);
  TableOptions.LoadFromFile(fileName, section);
  TableOptions.Schema = SchemaOptions.DestSchema;
  TMemIniFile ini(fileName);
  std::string key = "DestFields";
  std::string value = ini.ReadString(section, key, "");
  if (value.empty()) value = ini.ReadString(section, key = "Fields", "");
  if (value.empty()) return;
  char separator = '*';
  if (value.find('*') == std::string::npos)
    for (char c : {',', '#', '*'})
      if (value.find(c) != std::string::npos) {
        separator = c;
        break;
      }
  TStringList entries, parts;
  SplitToStrings(value, '|', entries);
  // A field named twice would take the later column's values over the
  // earlier's. Names in other letter cases are told apart once the table's
  // fields are known: they may be fields of their own.
  FFieldsKey = key;
  std::unordered_set<std::string> named;
  named.reserve(entries.Items().size());
  for (const std::string& entry : entries) {
    SplitToStrings(entry, separator, parts);
    if (parts.Count() < 3) throw Exception("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    if (!parts[0].empty() && !named.insert(parts[0]).second)
      throw ESessionKeyError("The session key \"" + key + "\" names the field \"" + parts[0] +
                             "\" twice: each field of the table takes one column. Name it once.");
    TDestItemInfo item;
    item.FieldName = parts[0];
    if (parts.Count() == 3) {
      item.NullIf = parts[2];
    } else {
      item.DateFormat = parts[2];
      item.NullIf = parts[3];
    }
    AddLoadedDestItem(item);
  }
}

bool TTableDestOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TTableDestOptions*>(&other);
  return o && SchemaOptions.IsEqual(o->SchemaOptions) && TableOptions.IsEqual(o->TableOptions) &&
         TDestOptions::IsEqual(other);
}

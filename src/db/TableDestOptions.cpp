#include "db/TableDestOptions.h"

#include <unordered_map>
#include <unordered_set>

#include "app/AppGlobals.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "dac/DacDBTypes.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/SqlWriter.h"
#include "db/TableDateFormatMatcher.h"
#include "engine/DBWriter.h"
#include "engine/SessionKeys.h"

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
  if (IsSaveToSqlFile() && !GetSqlFileName().empty()) {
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
  if (!Trim(GetTableName()).empty()) {
    TableStruct.SchemaName = GetSchemaName();
    TableStruct.TableName = GetTableName();
    TableStruct.LoadType = GetLoadType();
    TableStruct.Key = GetUpdateKey();
    TableStruct.FillStruct();
  }
  if (DestFieldCount() > 0) {
    TableStruct.SetFieldNames(FieldNames);
    TableStruct.DateFormats = DateFormats;
    TableStruct.NullIfs = NullIfs;
  }
  // The key as the field list spells it: a user types "äpfel" for "Äpfel".
  const TStringList& fields = TableStruct.FieldNames.Empty() ? TableStruct.SourceFieldNames : TableStruct.FieldNames;
  if (!TableStruct.Key.empty() && fields.IndexOf(TableStruct.Key) < 0)
    for (const std::string& name : fields)
      if (SameTextFolded(name, TableStruct.Key)) {
        TableStruct.Key = name;
        break;
      }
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
  // earlier's: each name once, in any letter case of any script.
  std::unordered_map<std::string, std::string> named;
  named.reserve(entries.Items().size());
  for (const std::string& entry : entries) {
    SplitToStrings(entry, separator, parts);
    if (parts.Count() < 3) throw Exception("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    if (!parts[0].empty()) {
      auto [at, fresh] = named.try_emplace(FoldCase(parts[0]), parts[0]);
      if (!fresh)
        throw ESessionKeyError("The session key \"" + key + "\" names the field \"" + at->second + "\" twice" +
                               (at->second == parts[0] ? std::string() : " (as \"" + parts[0] + "\")") +
                               ": each field of the table takes one column. Name it once.");
    }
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

#include "engine/TableStruct.h"

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "engine/DateFormatParser.h"

namespace {
// The samples' column count: the number of texts in the first row.
int SampleColumnCount(const TSampleRows& rows) { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }

// Formats that name a real date layout; serial numbers and the compact
// six-digit layouts are too easily plain numbers.
bool IsUsefulFormat(const std::string& format) {
  std::string upper = UpperCase(format);
  return upper != CannotDetectColumn && upper.find("EXCEL") == std::string::npos && format != "yyyymm" &&
         format != "yymmdd";
}

void CheckColumn(const char* operation, const std::string& name, int index, int count, bool withPrefix) {
  if (index <= count - 1) return;
  std::string text = Format("TTableStruct.%s, FieldName: %s FieldIndex: %d >  Source Column Count: %d - 1", operation,
                            name, index, count);
  if (withPrefix) text = Format("Column Count should not > %d\r\n ", count) + text;
  throw Exception(text);
}
}  // namespace

TTableStruct::TTableStruct() : FDateFormatParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
  TableName.clear();
  SchemaName.clear();
  Key.clear();
  LoadType = "Replace";
  DateFormats.Clear();
  NullIfs.Clear();
  NumericFieldNames.Clear();
  SourceFieldNames.Clear();
  FieldNativeTypes.Clear();
  FieldTypes.clear();
  FieldNames.Clear();
}

void TTableStruct::SetDBType(const std::string& dbType) {
  if (dbType == FDBType) return;
  FDBType = dbType;
  FDateFormatParser = NewDateFormatParser(dbType);
}

void TTableStruct::SetFieldNames(const TStringList& names) { FieldNames.Assign(names); }

TStringList TTableStruct::GetFieldTypeList() const {
  TStringList list;
  for (const std::string& name : FieldNames) {
    auto it = FieldTypes.find(name);
    list.Add(name + "=" + (it == FieldTypes.end() ? std::string() : FieldTypeName(it->second)));
  }
  return list;
}

bool TTableStruct::IsDateTimeField(const std::string& fieldName) const {
  auto it = FieldTypes.find(fieldName);
  if (it == FieldTypes.end()) throw EListError("Item not found");
  return IsDateTimeFieldType(it->second);
}

bool TTableStruct::HasAutoDetectDateFormat() const {
  for (int i = 0; i < DateFormats.Count(); ++i)
    if (LowerCase(DateFormats.ValueFromIndex(i)) == AutoDetectDateFormat) return true;
  return false;
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
  if (DateFormats.Empty() || rows.empty()) return;
  int count = SampleColumnCount(rows);
  for (int k = 0; k < DateFormats.Count(); ++k) {
    if (LowerCase(DateFormats.ValueFromIndex(k)) != AutoDetectDateFormat) continue;
    std::string name = DateFormats.Names(k);
    int index = FieldNames.IndexOf(name);
    CheckColumn("ReadSourceSample", name, index, count, false);
    DateFormats[k] = name + "=" + FDateFormatParser->DetectColumnDatabaseFormat(rows, index);
  }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& rows) {
  if (rows.empty()) return;
  DateFormats.Clear();
  NumericFieldNames.Clear();
  int count = SampleColumnCount(rows);
  for (int i = 0; i < FieldNames.Count(); ++i) {
    const std::string& name = FieldNames[i];
    CheckColumn("ReadSourceSampleForToFile", name, i, count, true);
    std::string format = FDateFormatParser->DetectColumnFormat(rows, i);
    if (IsUsefulFormat(format))
      DateFormats.SetValue(name, FDateFormatParser->TranslateFormat(format));
    else if (SampleColumnIsFloat(rows, i))
      NumericFieldNames.Add(name);
  }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows) {
  for (const std::string& name : FieldNames) FieldTypes.try_emplace(name, ftString);
  if (rows.empty()) return;
  int count = SampleColumnCount(rows);
  for (int i = 0; i < FieldNames.Count(); ++i) {
    const std::string& name = FieldNames[i];
    CheckColumn("ReadSourceSampleForFieldTypes", name, i, count, true);
    TFieldType& type = FieldTypes[name];
    if (SampleColumnHasLongText(rows, i)) {
      type = ftMemo;
      continue;
    }
    std::string format = FDateFormatParser->DetectColumnFormat(rows, i);
    if (IsUsefulFormat(format)) {
      std::string translated = FDateFormatParser->TranslateFormat(format);
      type = translated.find("ff") == std::string::npos ? ftDateTime : ftTimeStamp;
    } else if (SampleColumnIsInteger(rows, i)) {
      type = ftInteger;
    } else if (SampleColumnIsInt64(rows, i)) {
      type = ftLargeint;
    } else if (SampleColumnIsNumber(rows, i)) {
      type = ftFloat;
    }
  }
}

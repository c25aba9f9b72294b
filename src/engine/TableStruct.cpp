#include "engine/TableStruct.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "engine/DateFormatParser.h"
#include "engine/DateTextReader.h"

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

// The key a list compares a name by: the name itself, or its ASCII lower
// case when the list compares without case.
std::string NameKey(const TStringList& list, std::string_view name) {
  return list.CaseSensitive ? std::string(name) : LowerCase(name);
}

// Where each name first appears in a list of names: hashed, for the
// lists of tens of thousands of fields a wide sheet gives.
std::unordered_map<std::string, int> FirstIndexes(const TStringList& names) {
  std::unordered_map<std::string, int> at;
  at.reserve(static_cast<size_t>(names.Count()));
  for (int i = 0; i < names.Count(); ++i) at.try_emplace(NameKey(names, names[i]), i);
  return at;
}

// A number type for a column of numbers: an integer one where every
// number is whole and shows as one (a whole number shown with decimals, a
// percentage or grouped is one of a column of fractions most likely).
TFieldType NumberType(const TColumnProfile& column) {
  if (!column.NonInt32 && !column.Dressed) return ftInteger;
  if (!column.NonInt64 && !column.Dressed) return ftLargeint;
  return ftFloat;
}

// The other texts a column of numbers keeps as remarks, whose rows the load
// refuses: a handful at most, one for every ten numbers at most, none with a
// digit. More are values of a text column (sizes 38, 40, M, 42, XL; grades
// 1, 2, A, 3), and so are codes of digits and letters (12a, A-17).
constexpr int64_t MaxRemarks = 5;
constexpr int64_t NumbersPerRemark = 10;
bool TextsAreRemarks(int64_t numbers, const TColumnProfile& column) {
  return column.Texts == 0 ||
         (!column.MixedCodes && column.Texts <= MaxRemarks && column.Texts * NumbersPerRemark <= numbers);
}

// A column of numbers, with remarks at most: a "TBD" among a hundred numbers
// does not make it a text column.
bool MostlyNumbers(const TColumnProfile& column) {
  return column.Numbers > 0 && column.Dates == 0 && TextsAreRemarks(column.Numbers, column);
}

// The type of a column whose values' kinds the source knows (a workbook's
// cells): its numbers, whatever their formats show, a numeric type, but a
// text one where they are whole numbers padded by zeros ("01234"), which a
// number would lose; its dates a date, or a date-time where one has a time
// of day; texts, or a mix of kinds, a text long enough. None where the
// column holds no value or a value of another kind: its texts are read then.
std::optional<TFieldType> TypeOfValueKinds(const TColumnProfile& column) {
  // Text cells the load reads as numbers count among number cells; a column
  // of no number cell is one of texts.
  const int64_t numbers = column.Numbers > 0 ? column.Numbers + column.NumberTexts : 0;
  const int64_t texts = column.Texts + (column.Numbers > 0 ? 0 : column.NumberTexts);
  if (column.Others || texts + numbers + column.Dates == 0) return std::nullopt;
  if (column.LongText) return ftMemo;
  if (column.DigitCodes) return ftString;
  if (column.Dates > 0 && numbers == 0 && texts == 0) return column.Times ? ftDateTime : ftDate;
  if (numbers == 0 || column.Dates > 0 || !TextsAreRemarks(numbers, column)) return ftString;
  if (column.PaddedNumbers > 0 && !column.NonInt64) return ftString;
  return NumberType(column);
}

// The note on a numeric column whose rows hold texts too, each of which the
// load refuses.
std::string TextsAmongNumbersNote(const std::string& name, const TColumnProfile& column) {
  const bool one = column.Texts == 1;
  std::string text = name + ": " + IntToStr(column.Texts) + (one ? " text" : " texts") + " among numbers, " +
                     (one ? "" : "the first ") + "\"" + column.FirstText + "\"";
  if (column.FirstTextRow > 0) text += " in row " + IntToStr(column.FirstTextRow);
  return text + (one ? ": its row will be refused; choose a text type to keep it"
                     : ": their rows will be refused; choose a text type to keep them");
}

// Whether a date format writes a time of day.
bool FormatHasTime(const std::string& format) {
  const std::string lower = LowerCase(format);
  return lower.find('h') != std::string::npos || lower.find("nn") != std::string::npos ||
         lower.find("mi") != std::string::npos || lower.find("ss") != std::string::npos;
}

void CheckColumn(const char* operation, const std::string& name, int index, int count, bool withPrefix) {
  if (index <= count - 1) return;
  std::string text = Format("TTableStruct.%s, FieldName: %s FieldIndex: %d >  Source Column Count: %d - 1", operation,
                            name, index, count);
  if (withPrefix) text = Format("Column Count should not > %d\r\n ", count) + text;
  throw Exception(text);
}
}  // namespace

TTableFieldMatcher::TTableFieldMatcher(const TStringList& fields) : FFields(fields) {
  FExact.reserve(static_cast<size_t>(fields.Count()));
  FFolded.reserve(static_cast<size_t>(fields.Count()));
  for (int i = 0; i < fields.Count(); ++i) {
    FExact.try_emplace(fields[i], i);
    auto [at, fresh] = FFolded.try_emplace(FoldName(fields[i]), i);
    if (!fresh) at->second = SeveralFields;
  }
}

int TTableFieldMatcher::Find(std::string_view name) const {
  if (auto exact = FExact.find(std::string(name)); exact != FExact.end()) return exact->second;
  // A header's name with blanks around it names the field as the user reads it.
  auto folded = FFolded.find(FoldName(name));
  return folded == FFolded.end() ? NoField : folded->second;
}

std::vector<std::string> TTableFieldMatcher::OtherCaseFields(std::string_view name) const {
  std::vector<std::string> found;
  const std::string folded = FoldName(name);
  for (const std::string& field : FFields)
    if (field != name && FoldName(field) == folded) found.push_back(field);
  return found;
}

TTableStruct::TTableStruct() : FDateFormatParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

std::optional<bool> TTableStruct::KeyIsUnique() const { return std::nullopt; }

std::vector<std::string> TTableStruct::RequiredColumns() const { return {}; }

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
  FSourceDateOrders.clear();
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

TDateOrder TTableStruct::SourceDateOrder(int fieldIndex) const {
  return fieldIndex >= 0 && static_cast<size_t>(fieldIndex) < FSourceDateOrders.size()
             ? FSourceDateOrders[static_cast<size_t>(fieldIndex)]
             : TDateOrder::Unknown;
}

bool TTableStruct::TakesDateValue(int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldNames.Count()) return false;
  auto it = FieldTypes.find(FieldNames[fieldIndex]);
  return it != FieldTypes.end() && IsDateTimeFieldType(it->second) && it->second != ftTime;
}

bool TTableStruct::TakesNumberValue(int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldNames.Count()) return false;
  auto it = FieldTypes.find(FieldNames[fieldIndex]);
  return it != FieldTypes.end() && (IsNumericFieldType(it->second) || it->second == ftFMTBcd);
}

bool TTableStruct::TakesTimeValue(int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldNames.Count()) return false;
  auto it = FieldTypes.find(FieldNames[fieldIndex]);
  return it != FieldTypes.end() && it->second == ftTime;
}

std::string TTableStruct::TimeValueText(int fieldIndex, double value, bool duration, const std::string& shown) const {
  const std::string& name = FieldNames[fieldIndex];
  if (!TakesTimeValue(fieldIndex)) throw EConvertError(TimeWithoutDateText(shown, name, duration));
  std::string text;
  return FDateFormatParser->CellTimeText(value, duration, DateFormats.Values(name), text) ? text : shown;
}

std::string TTableStruct::DateValueText(int fieldIndex, double value, const std::string& shown) const {
  const std::string& name = FieldNames[fieldIndex];
  auto it = FieldTypes.find(name);
  const bool dateOnly = it != FieldTypes.end() && it->second == ftDate;
  std::string text;
  return FDateFormatParser->CellDateText(value, DateFormats.Values(name), dateOnly, text) ? text : shown;
}

bool TTableStruct::YearFirstDateText(int fieldIndex, const std::string& value, std::string& text) const {
  if (!TakesDateValue(fieldIndex)) return false;
  return FDateFormatParser->YearFirstValueText(value, DateFormats.Values(FieldNames[fieldIndex]),
                                               SourceDateOrder(fieldIndex), text);
}

std::string TTableStruct::NullIfText(int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldNames.Count()) return {};
  return NullIfs.Values(FieldNames[fieldIndex]);
}

void TTableStruct::KeepSourceDateOrders(const TSampleRows& rows) {
  FSourceDateOrders.clear();
  if (rows.DateLayouts.empty()) return;
  FSourceDateOrders.reserve(static_cast<size_t>(FieldNames.Count()));
  for (int i = 0; i < FieldNames.Count(); ++i) FSourceDateOrders.push_back(SampleDateLayout(rows, i).Order);
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
  KeepSourceDateOrders(rows);
  if (DateFormats.Empty() || rows.empty()) return;
  int count = SampleColumnCount(rows);
  std::unordered_map<std::string, int> fieldIndexes = FirstIndexes(FieldNames);
  for (int k = 0; k < DateFormats.Count(); ++k) {
    if (LowerCase(DateFormats.ValueFromIndex(k)) != AutoDetectDateFormat) continue;
    std::string name = DateFormats.Names(k);
    auto found = fieldIndexes.find(NameKey(FieldNames, name));
    int index = found == fieldIndexes.end() ? -1 : found->second;
    CheckColumn("ReadSourceSample", name, index, count, false);
    // A date or time field of date or time cells needs no format: each cell
    // goes as the date or time it holds, whatever it shows, and a format
    // found from the texts shown could hold less (the seconds a cell does
    // not show).
    const TDateLayout layout = SampleDateLayout(rows, index);
    const bool dateCells = layout.Order != TDateOrder::Unknown || layout.MixedOrders || layout.TimeAlone;
    DateFormats[k] =
        name + "=" + (dateCells && (TakesDateValue(index) || TakesTimeValue(index))
                          ? std::string()
                          : FDateFormatParser->DetectColumnDatabaseFormat(rows, index));
  }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& rows) {
  KeepSourceDateOrders(rows);
  if (rows.empty()) return;
  // A field's date format the session gives reads its texts as it does
  // into the table: only the others are found from the samples.
  TStringList given;
  for (int i = 0; i < DateFormats.Count(); ++i)
    if (!DateFormats.ValueFromIndex(i).empty() && LowerCase(DateFormats.ValueFromIndex(i)) != AutoDetectDateFormat)
      given.Add(DateFormats[i]);
  DateFormats.Clear();
  NumericFieldNames.Clear();
  int count = SampleColumnCount(rows);
  // The date formats as name=value entries, set as SetValue would (a name
  // set again keeps its place, an empty value removes it), with a hashed
  // index instead of a search per field.
  std::vector<std::pair<std::string, std::string>> formats;
  std::unordered_map<std::string, size_t> formatAt;
  // What was found for the fields before a failing one stays, as it does
  // when each is set at once.
  auto keepFormats = [&] {
    for (auto& [name, format] : formats)
      if (!format.empty()) DateFormats.Add(name + "=" + format);
  };
  for (int i = 0; i < FieldNames.Count(); ++i) {
    const std::string& name = FieldNames[i];
    if (i > count - 1) keepFormats();
    CheckColumn("ReadSourceSampleForToFile", name, i, count, true);
    if (const int at = given.IndexOfName(name); at >= 0) {
      formatAt.emplace(NameKey(DateFormats, name), formats.size());
      formats.emplace_back(name, given.ValueFromIndex(at));
      continue;
    }
    std::string format = FDateFormatParser->DetectColumnFormat(rows, i);
    if (IsUsefulFormat(format)) {
      std::string translated = FDateFormatParser->TranslateFormat(format);
      std::string key = NameKey(DateFormats, name);
      auto found = formatAt.find(key);
      if (found != formatAt.end()) {
        formats[found->second] = {translated.empty() ? std::string() : name, translated};
        if (translated.empty()) formatAt.erase(found);
      } else if (!translated.empty()) {
        // A name holding "=" is never found again: each setting appends.
        if (name.find('=') == std::string::npos) formatAt.emplace(std::move(key), formats.size());
        formats.emplace_back(name, std::move(translated));
      }
    } else if (SampleColumnIsFloat(rows, i)) {
      NumericFieldNames.Add(name);
    }
  }
  keepFormats();
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows, const TNumberTextReader& numbers) {
  ReadSourceSampleForFieldTypes(rows, ProfileOfSamples(rows, numbers));
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows, const TSourceProfile& profile) {
  FFieldTypeNotes.clear();
  for (const std::string& name : FieldNames) FieldTypes.try_emplace(name, ftString);
  if (rows.empty()) return;
  int count = SampleColumnCount(rows);
  const TColumnProfile none;
  for (int i = 0; i < FieldNames.Count(); ++i) {
    const std::string& name = FieldNames[i];
    CheckColumn("ReadSourceSampleForFieldTypes", name, i, count, true);
    TFieldType& type = FieldTypes[name];
    const TColumnProfile& column =
        static_cast<size_t>(i) < profile.Columns.size() ? profile.Columns[static_cast<size_t>(i)] : none;
    auto noteTexts = [&] {
      if (IsNumericFieldType(type) && column.Texts > 0) FFieldTypeNotes.push_back(TextsAmongNumbersNote(name, column));
    };
    if (profile.KnowsKinds) {
      if (std::optional<TFieldType> held = TypeOfValueKinds(column)) {
        type = *held;
        noteTexts();
        continue;
      }
    }
    if (column.LongText || SampleColumnHasLongText(rows, i)) {
      type = ftMemo;
      continue;
    }
    std::string format = FDateFormatParser->DetectColumnFormat(rows, i);
    if (IsUsefulFormat(format)) {
      // Dates without a time of day in any row are dates, as date cells are.
      std::string translated = FDateFormatParser->TranslateFormat(format);
      type = translated.find("ff") != std::string::npos       ? ftTimeStamp
             : FormatHasTime(format) || column.Times           ? ftDateTime
                                                                : ftDate;
    } else if (profile.KnowsKinds) {
      // Values of no kind the proposal reads (times alone): the samples' texts.
      if (SampleColumnHasDigitCodes(rows, i))
        type = ftString;
      else if (SampleColumnIsInteger(rows, i))
        type = ftInteger;
      else if (SampleColumnIsInt64(rows, i))
        type = ftLargeint;
      else if (SampleColumnIsNumber(rows, i))
        type = ftFloat;
    } else if (column.DigitCodes) {
      // Codes with leading zeros, or more digits than a number keeps, are
      // text: a number column would change them.
      type = ftString;
    } else if (MostlyNumbers(column)) {
      type = NumberType(column);
      noteTexts();
    }
  }
}

std::string TTableStruct::TableFieldNamed(const std::string& name) const {
  const int at = TTableFieldMatcher(SourceFieldNames).Find(name);
  return at >= 0 ? SourceFieldNames[at] : std::string();
}

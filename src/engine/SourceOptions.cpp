#include "engine/SourceOptions.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "app/IniFile.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "app/Utils.h"
#include "engine/DataReader.h"
#include "engine/SessionKeys.h"
#include "engine/TableStruct.h"

namespace {
// How a column of a source without a header is named: by its place.
constexpr std::string_view ColumnPlacePrefix = "Column ";

// Runs the read on the open reader, then closes it, also when the read
// fails: the read's error is the one to report.
template <typename Read>
void ReadThenClose(TDataReader& reader, Read read) {
  try {
    read();
  } catch (...) {
    try {
      reader.Close();
    } catch (...) {
      // The read error is the one to report.
    }
    throw;
  }
  reader.Close();
}
}  // namespace

TSourceOptions::TSourceOptions() = default;

TSourceOptions::~TSourceOptions() = default;

TDataReader* TSourceOptions::GetPlainDataReader() {
  if (!FDataReader) FDataReader = CreateDataReader();
  return FDataReader.get();
}

TTableStruct* TSourceOptions::GetTableStruct() {
  if (!FTableStruct) FTableStruct = CreateTableStruct();
  return FTableStruct.get();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() { return std::make_unique<TTableStruct>(); }

TDataReader* TSourceOptions::GetDataReader() {
  // A source without columns (an empty sheet) has no row to read and no
  // column to miss.
  if (IsWholeSourceSelected() || OriginColumnCount() == 0) return GetPlainDataReader();
  ResolveSelectedColumns();
  // File sources keep a selection beyond their columns (another file may
  // have them): reading it is the item's error, in the session's numbering.
  // A selected name that the source lacks is the item's error too, never a
  // column of empty values.
  for (int i = 0; i < Columns.Count(); ++i) {
    int index = StrToIntDef(Columns[i], -1);
    if (index >= OriginColumnCount())
      throw Exception(Format("Column %d is selected, but the source has only %d columns (%s).", index + 1,
                             OriginColumnCount(), GetSourceText()));
    if (index < 0 && i < SelectedColumnNames.Count())
      throw Exception(Format("The selected column \"%s\" is not in %s.", SelectedColumnNames[i], GetSourceText()) +
                      MissingColumnHint(SelectedColumnNames[i]));
  }
  if (FFirstSourceColumns && HasHeader()) RefuseColumnsBeyondFirstSource();
  TPartColumnDataReader* reader = FColumnAdapter.NewReader(GetPlainDataReader(), Columns);
  if (HasHeader()) reader->SetSelectionNotes(TwiceNamedColumnNotes());
  return reader;
}

const TSampleRows& TSourceOptions::GetDeliveredSampleRows() {
  if (Columns.Empty() || IsWholeSourceSelected()) return SampleRows;
  FDeliveredSamples = TSampleRows();
  std::vector<int> origin;
  origin.reserve(static_cast<size_t>(Columns.Count()));
  for (const std::string& column : Columns) origin.push_back(StrToIntDef(column, -1));
  for (const TSampleRow& row : SampleRows) {
    TSampleRow delivered;
    delivered.reserve(origin.size());
    for (int c : origin) delivered.push_back(SampleText(row, c));
    FDeliveredSamples.push_back(std::move(delivered));
  }
  if (!SampleRows.DateLayouts.empty())
    for (int c : origin) FDeliveredSamples.DateLayouts.push_back(SampleDateLayout(SampleRows, c));
  if (!SampleRows.LaterTimeTexts.empty())
    for (int c : origin) {
      const std::string* later = LaterTimeText(SampleRows, c);
      FDeliveredSamples.LaterTimeTexts.push_back(later ? *later : std::string());
    }
  if (!SampleRows.LaterDayMonthTexts.empty())
    for (int c : origin) {
      const TDayMonthTexts* later = LaterDayMonthTexts(SampleRows, c);
      FDeliveredSamples.LaterDayMonthTexts.push_back(later ? *later : TDayMonthTexts());
    }
  if (!SampleRows.ValueKinds.empty())
    for (int c : origin) {
      const TSampleValueKinds* kinds = SampleValueKinds(SampleRows, c);
      FDeliveredSamples.ValueKinds.push_back(kinds ? *kinds : TSampleValueKinds());
    }
  return FDeliveredSamples;
}

std::vector<std::string> TSourceOptions::TwiceNamedColumnNotes() const {
  // A column is found by its name in the header: where the header names it
  // more than once, the first of them is read, which the log says.
  std::unordered_map<std::string, std::vector<int>> places;  // by name in lower case
  for (int c = 0; c < OriginColumnNames.Count(); ++c) places[LowerCase(TrimName(OriginColumnNames[c]))].push_back(c + 1);
  std::vector<std::string> notes;
  for (const std::string& name : SelectedColumnNames) {
    auto found = places.find(LowerCase(TrimName(name)));
    if (found == places.end() || found->second.size() < 2) continue;
    std::vector<std::string> numbers;
    for (int c : found->second) numbers.push_back(IntToStr(c));
    notes.push_back(Format("%s names the column \"%s\" more than once (columns %s): the first of them, column %s, is "
                           "read.",
                           GetSourceText(), name, JoinStrings(numbers, ", "), numbers.front()));
    found->second.clear();  // one note per name
  }
  return notes;
}

void TSourceOptions::RefuseColumnsBeyondFirstSource() const {
  // The load takes every column of its first source: a later source's column
  // that the first lacks has no field to go to, and would vanish unsaid.
  std::unordered_set<std::string> selected;  // by name in lower case
  for (const std::string& name : SelectedColumnNames) selected.insert(LowerCase(TrimName(name)));
  constexpr size_t NamedColumns = 20;
  std::vector<std::string> beyond;  // the first ones named
  size_t beyondCount = 0;
  for (const std::string& name : OriginColumnNames)
    if (!selected.count(LowerCase(TrimName(name))) && ++beyondCount <= NamedColumns)
      beyond.push_back("\"" + ReadableText(name) + "\"");
  if (beyondCount == 0) return;
  std::vector<std::string> first;
  for (int c = 0; c < SelectedColumnNames.Count() && c < static_cast<int>(NamedColumns); ++c)
    first.push_back(ReadableText(SelectedColumnNames[c]));
  throw Exception(Format("%s has %s %s, which the first source of the load does not have: every source of the load "
                         "gives the columns of the first (%s).",
                         GetSourceText(), beyondCount == 1 ? "the column" : "the columns",
                         ShortList(beyond, NamedColumns, beyondCount),
                         ShortList(first, NamedColumns, static_cast<size_t>(SelectedColumnNames.Count()))));
}

void TSourceOptions::PrepareDataReader() { ConfigDataReader(); }

void TSourceOptions::FillTableStructFields() { GetTableStruct()->SetFieldNames(SelectedColumnNames); }

std::string TSourceOptions::ColumnTitle(int originColumn) const {
  if (!HasHeader()) return std::string(ColumnPlacePrefix) + IntToStr(originColumn + 1);
  return originColumn >= 0 && originColumn < OriginColumnNames.Count() ? OriginColumnNames[originColumn]
                                                                        : std::string();
}

TStringList TSourceOptions::GetSelectedOriginNames() {
  TStringList names;
  for (const auto& column : Columns) {
    int index = StrToIntDef(column, -1);
    names.Add(index >= 0 && index < OriginColumnNames.Count() ? OriginColumnNames[index] : std::string());
  }
  return names;
}

void TSourceOptions::KeepUserSelection() {
  if (FRunSelection) return;
  FUserColumns.Assign(Columns);
  FUserColumnNames.Assign(SelectedColumnNames);
  FRunSelection = true;
}

void TSourceOptions::RemoveInvalidColumns() {
  for (const auto& column : Columns) {
    int index = 0;
    if (!TryStrToInt(column, index) || index > OriginColumnNames.Count() - 1) {
      KeepUserSelection();
      Columns.Clear();
      return;
    }
  }
}

int TSourceOptions::IndexOfOriginColumn(const std::string& name) const {
  // Names match as the user reads them: the blanks around a header's name
  // (no-break and ideographic spaces too) are no part of it.
  const std::string_view wanted = TrimName(name);
  // Without a header a column is named by its place ("Column 2"), as the
  // window shows it; a session saved earlier names it by its first text.
  const std::string_view number = wanted.substr(std::min(wanted.size(), ColumnPlacePrefix.size()));
  int place = 0;
  if (!HasHeader() && SameText(wanted.substr(0, ColumnPlacePrefix.size()), ColumnPlacePrefix) &&
      TryStrToInt(number, place) && IntToStr(place) == number && place >= 1 && place <= OriginColumnNames.Count())
    return place - 1;
  for (int i = 0; i < OriginColumnNames.Count(); ++i) {
    if (SameText(TrimName(OriginColumnNames[i]), wanted)) return i;
  }
  return -1;
}

bool TSourceOptions::BuildTableStruct(const TProfileProgress& /*progress*/, const TNumberTextReader& /*numbers*/) {
  FillTableStructFields();
  return true;
}

bool TSourceOptions::ReadProfile(TSourceProfile& profile, const TProfileProgress& progress,
                                 const TNumberTextReader& numbers) {
  PrepareDataReader();
  TDataReader* reader = GetPlainDataReader();
  reader->Open();
  bool done = false;
  ReadThenClose(*reader, [&] {
    done = ReadSourceProfile(*reader, reader->GetColumnCount(), numbers, profile, progress);
  });
  return done;
}

void TSourceOptions::PrepareConvert() {
  BeforePrepareConvert();
  AfterLoad();
  // Names alone (no numbers) are a selection too, resolved as a set's files
  // resolve theirs.
  const bool namesAlone = Columns.Empty() && !SelectedColumnNames.Empty();
  RemoveInvalidColumns();
  if (namesAlone) ResolveSelectedColumns();
  if (Columns.Empty()) {
    SelectAllColumns();
    FFirstSourceColumns = true;
  }
  FillTableStructFields();
  ConfigDataReader();
}

void TSourceOptions::StartRun() {
  // Each run starts from the user's selection, not from what the sources of
  // an earlier run made of it.
  if (FRunSelection) {
    Columns.Assign(FUserColumns);
    SelectedColumnNames.Assign(FUserColumnNames);
    FRunSelection = false;
  }
  FFirstSourceColumns = false;
}

void TSourceOptions::SelectAllColumns() {
  KeepUserSelection();
  FFirstSourceColumns = false;
  Columns.Clear();
  Columns.Items().reserve(static_cast<size_t>(OriginColumnNames.Count()));
  for (int i = 0; i < OriginColumnNames.Count(); ++i) Columns.Add(IntToStr(i));
  SelectedColumnNames.Assign(OriginColumnNames);
}

void TSourceOptions::ResolveSelectedColumns() {
  if (SelectedColumnNames.Empty()) return;
  KeepUserSelection();
  Columns.Clear();
  for (const auto& name : SelectedColumnNames) Columns.Add(IntToStr(IndexOfOriginColumn(name)));
}

bool TSourceOptions::IsWholeSourceSelected() const {
  if (HasHeader() && !SelectedColumnNames.Empty())
    return Trim(OriginColumnNames.Text()) == Trim(SelectedColumnNames.Text());
  // Without names to compare, only the columns in their own order are the
  // whole source: a reordered selection must go through the column map.
  if (Columns.Count() != OriginColumnNames.Count()) return false;
  for (int i = 0; i < Columns.Count(); ++i) {
    int index = 0;
    if (!TryStrToInt(Columns[i], index) || index != i) return false;
  }
  return true;
}

void TSourceOptions::ClearSelectedColumns() {
  FRunSelection = false;
  FFirstSourceColumns = false;
  Columns.Clear();
  SelectedColumnNames.Clear();
}

void TSourceOptions::ClearSelectionUnlessMapped() {
  if (!MapColumns) ClearSelectedColumns();
}

void TSourceOptions::AddSelectedColumn(int originColumn, const std::string& name) {
  FRunSelection = false;
  FFirstSourceColumns = false;
  Columns.Add(IntToStr(originColumn));
  SelectedColumnNames.Add(name);
}

bool TSourceOptions::IsColumnSelected(int originColumn) const { return IndexOfSelectedColumn(originColumn) >= 0; }

int TSourceOptions::IndexOfSelectedColumn(int originColumn) const {
  std::string text = IntToStr(originColumn);
  for (int i = 0; i < Columns.Count(); ++i) {
    if (Columns[i] == text) return i;
  }
  return -1;
}

TStringList TSourceOptions::GetFieldTypeList() { return GetTableStruct()->GetFieldTypeList(); }

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  std::vector<std::string> numbers;
  for (const auto& column : UserColumns()) numbers.push_back(IntToStr(StrToInt(column) + 1));
  TMemIniFile ini(fileName);
  ini.WriteString(section, "Columns", JoinStrings(numbers, "|"));
  ini.WriteString(section, "SelectedColumnNames", JoinStrings(UserColumnNames().Items(), "|"));
  ini.WriteBool(section, "MapColumns", MapColumns);
  ini.UpdateFile();
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  FRunSelection = false;
  FFirstSourceColumns = false;
  MapColumns = ReadBoolKey(ini, section, "MapColumns", false);
  std::string value = ini.ReadString(section, "Columns", "");
  if (!value.empty()) {
    TStringList parts;
    SplitToStrings(value, '|', parts);
    TStringList columns;
    for (const auto& part : parts) {
      // Column numbers count from 1: a 0 or a negative number names no
      // column and would load an empty one.
      int number = 0;
      if (!TryStrToInt(Trim(part), number) || number < 1)
        throw ESessionKeyError(UnknownKeyValueText("Columns", value, "column numbers from 1 on, joined by \"|\""));
      columns.Add(IntToStr(number - 1));
    }
    Columns.Assign(columns);
  }
  value = ini.ReadString(section, "SelectedColumnNames", "");
  if (!value.empty()) SplitToStrings(value, '|', SelectedColumnNames);
}

bool TSourceOptions::IsEqualItemSettings(const TSourceOptions& other) const {
  if (MapColumns != other.MapColumns || UserColumnNames().Text() != other.UserColumnNames().Text()) return false;
  // Selected names are resolved to numbers afresh against each file read
  // (another file, another column order), so the numbers then say nothing of
  // their own; without names they are the selection.
  return !UserColumnNames().Empty() || UserColumns().Text() == other.UserColumns().Text();
}

bool TSourceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TSourceOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && TSourceOptions::IsEqualItemSettings(*o);
}

void TSourceOptions::AfterLoad() {
  OriginColumnNames.Clear();
  FAddedColumns.clear();
  SampleRows = TSampleRows();
  FDeliveredSamples = TSampleRows();
  GetTableStruct()->Clear();
  PrepareDataReader();
  TDataReader* reader = GetPlainDataReader();
  reader->OpenFirst(MaxSampleRows);
  ReadThenClose(*reader, [&] {
    int rowCount = reader->GetRowCount();
    int columnCount = reader->GetColumnCount();
    // Sized once: a source may have millions of columns.
    OriginColumnNames.Items().reserve(static_cast<size_t>(std::max(columnCount, 0)));
    for (int c = 0; c < columnCount; ++c) OriginColumnNames.Add(reader->GetColumnName(c));
    FAddedColumns.assign(static_cast<size_t>(std::max(columnCount, 0)), 0);
    for (int c = 0; c < columnCount; ++c) FAddedColumns[static_cast<size_t>(c)] = reader->SourceColumnNumber(c) == 0;
    TSampleDateLayoutCollector dates;
    TSampleValueKindCollector kinds;
    for (int r = 0; r < std::min(rowCount, MaxSampleRows) && reader->HasNext(); ++r) {
      reader->Next();
      TSampleRow row;
      row.reserve(static_cast<size_t>(std::max(columnCount, 0)));
      for (int c = 0; c < columnCount; ++c) {
        std::string text = reader->GetValue(c);
        CapSampleText(text);
        row.push_back(std::move(text));
        dates.Add(c, columnCount, reader->GetValueDateLayout(c));
        const TValueKind kind = reader->GetValueKind(c);
        double value = 0;
        if (kind == TValueKind::Number) reader->GetValueNumber(c, value);
        if (kind == TValueKind::Date) reader->GetValueDateTime(c, value);
        kinds.Add(c, columnCount, kind, value);
      }
      SampleRows.push_back(std::move(row));
    }
    SampleRows.DateLayouts = dates.TakeLayouts();
    SampleRows.ValueKinds = kinds.TakeKinds();
  });
}

std::string TSourceOptions::Describe() { return TDataConvertModel::Describe() + "\r\nSource:" + GetSourceText(); }

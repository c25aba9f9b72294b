/*
 * Writes rows by bulk loading. SetValue and EndRow fill FTable one row at a time and remember each
 * row's index. Every RowsPerLoad rows, and on Flush, LoadHeldRows sends the table as one load.
 * When a load fails, the rows are copied one by one into FOneRow and loaded singly. Prepare must
 * run before rows arrive, because it builds both tables from the SQL creator's columns.
 */
#include "db/LoaderExecutor.h"

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "dac/DacFields.h"
#include "dac/DacQuery.h"
#include "db/SqlCreator.h"

namespace {
// The size in a native type text such as "varchar(40)"; 0 without one.
int SizeOfNativeType(const std::string& nativeType) {
  size_t open = nativeType.find('(');
  if (open == std::string::npos) return 0;
  // "varchar(40)" gives 40, "numeric(18,4)" gives 18, and "text" or "(x)" gives 0.
  size_t close = nativeType.find_first_of(",)", open + 1);
  int size = 0;
  return TryStrToInt(Trim(nativeType.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1)),
                     size)
             ? size
             : 0;
}
}  // namespace

void TLoaderExecutor::SetQuery(TDacQuery* query) {
  TDBWriteExecutor::SetQuery(query);
  // The loader works on the query's connection.
  FLoader.SetConnection(query->Connection());
}

void TLoaderExecutor::Prepare() {
  PrepareColumns();
  FBatchSize = RowsPerLoad;
  FLoader.SetTableName(FSqlCreator->GetQualifiedTableName());
  FSqlCreator->Prepare();
  FSqlCreator->ClearDateFormats();
  // Both tables get the same columns, so a row's values can be copied across by index during the
  // single-row retry.
  for (TVirtualTable* table : {&FTable, &FOneRow}) {
    table->Close();
    table->DeleteFields();
    for (int i = 0; i < FFieldNames->Count(); ++i) {
      TFieldType t = FSqlCreator->GetFieldType(i);
      if (t == ftUnknown) t = ftString;
      // Only string columns get a size; a native type with no size gives 0.
      int size = t == ftString || t == ftWideString ? SizeOfNativeType(FSqlCreator->GetNativeType(i)) : 0;
      table->AddField((*FFieldNames)[i], t, size);
    }
    table->Open();
  }
  // Resets the per-run state, so a second Prepare starts a new run.
  FHeldRows.clear();
  FLoadCount = 0;
  FRowOpen = false;
}

void TLoaderExecutor::BeginRow() {
  // A row the writer gave up on leaves nothing behind.
  if (FRowOpen) FTable.Cancel();
  FTable.Append();
  FRowOpen = true;
}

void TLoaderExecutor::SetValue(int, int columnIndex, const std::string& value) {
  // A value that arrives without BeginRow opens a row first.
  if (!FRowOpen) BeginRow();
  SetFieldValue(columnIndex, value);
}

void TLoaderExecutor::SetFieldValue(int c, const std::string& v) {
  TDacField& field = FTable.Fields(c);
  TFieldType t = field.DataType();
  if (IsNullText(v) || IsNullIf(c, v)) {
    field.Clear();
  } else if (IsLobFieldType(t)) {
    field.SetAsString(v);
  } else if (t == ftBoolean) {
    std::string_view trimmed = TrimmedView(v);
    if (IsNoBooleanText(trimmed))
      field.Clear();
    else
      field.SetAsBoolean(BooleanOf(trimmed));
  } else if (IsIntegerColumnType(t) || IsFloatColumnType(t)) {
    // No number is no value, as the other write modes take it.
    std::string_view trimmed = TrimmedView(v);
    if (IsEmptyNumberText(trimmed)) {
      field.Clear();
      return;
    }
    std::string number(NumberText(c, trimmed));
    // ftLargeint and the integer types go to the whole-number path below; every other numeric type
    // is checked as a float here.
    if (t != ftLargeint && !IsIntegerColumnType(t)) {
      // Decimals go as their text, so that no digit is lost on the way.
      double d = 0;
      if (!TryStrToFloat(number, d, TFormatSettings::Iso()))
        throw EConvertError("'" + v + "' is not a valid floating point value");
      // Float types take the double. Other decimal types take the checked text, so
      // "12.345678901234567" keeps every digit.
      if (t == ftFloat || t == ftSingle || t == ftExtended) field.SetAsFloat(d); else field.SetAsString(number);
      return;
    }
    std::string whole;
    int64_t i = 0;
    // When plain parsing fails, the number is retried through WholeNumberText's form; if both
    // fail, the row raises.
    if (!TryStrToInt64(number, i) && !(TNumberFormatParser::WholeNumberText(number, whole) && TryStrToInt64(whole, i)))
      throw EConvertError("'" + v + "' is not a valid integer value");
    field.SetAsLargeInt(i);
  } else if (IsDateTimeFieldType(t)) {
    field.SetAsDateTime(FSqlCreator->ValueToDateTime(c, v));
  } else {
    field.SetAsString(v);
  }
}

void TLoaderExecutor::EndRow(int rowIndex) {
  FRowIndex = rowIndex;
  // EndRow without any values still posts a row, with every field empty.
  if (!FRowOpen) BeginRow();
  FTable.Post();
  FRowOpen = false;
  FHeldRows.push_back(LoadRow(rowIndex));
  // With RowsPerLoad at 2000, the 2000th held row triggers the load.
  if (static_cast<int>(FHeldRows.size()) >= FBatchSize) LoadHeldRows();
}

void TLoaderExecutor::Flush() {
  if (FRowOpen) {
    FTable.Cancel();
    FRowOpen = false;
  }
  LoadHeldRows();
}

void TLoaderExecutor::Finish() {
  Flush();
  FTable.Close();
  FOneRow.Close();
}

void TLoaderExecutor::LoadHeldRows() {
  // Nothing held means no load and no change to the load count.
  if (FHeldRows.empty()) return;
  bool failed = false;
  try {
    // Counted before the attempt, so a failed load still counts as one load.
    ++FLoadCount;
    FLoader.LoadFromDataSet(FTable);
    CountCommitted(static_cast<int64_t>(FHeldRows.size()));
  } catch (const std::exception&) {
    failed = true;
  }
  try {
    // Only a failed bulk load is retried row by row.
    if (failed) LoadRowsAlone();
  } catch (...) {
    // The held rows are dropped even when the retry raises, so the next batch does not load them
    // again.
    FTable.Clear();
    FHeldRows.clear();
    throw;
  }
  FTable.Clear();
  FHeldRows.clear();
}

void TLoaderExecutor::LoadRowsAlone() {
  StartRetry();
  int fieldCount = FTable.FieldCount();
  size_t j = 0;
  // The table rows and FHeldRows stay in step: the j-th table row is the held row j.
  for (FTable.First(); !FTable.Eof() && j < FHeldRows.size(); FTable.Next(), ++j) {
    FOneRow.Clear();
    FOneRow.Append();
    std::vector<std::string> values;
    for (int c = 0; c < fieldCount; ++c) {
      FOneRow.Fields(c).SetValue(FTable.CurrentValue(c));
      values.push_back(FTable.Fields(c).AsString());
    }
    FOneRow.Post();
    try {
      FLoader.LoadFromDataSet(FOneRow);
      CountCommitted(1);
    } catch (const std::exception& e) {
      // A failing row is reported with its row index and values, and the loop goes on to the next
      // row.
      RejectRow(FHeldRows[j], values, e);
    }
  }
  FOneRow.Clear();
  EndRetry();
}

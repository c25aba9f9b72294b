#include "engine/ConvertItem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "app/Log.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/DestOptions.h"
#include "engine/PartRowDataReader.h"
#include "engine/SourceOptions.h"

namespace {
void LogStep(const std::string& step) { TLog::GetGlobalLogger()->Debug(step); }

// "1 field", "2 fields".
std::string Counted(int count, const char* noun) { return Format("%d %s%s", count, noun, count == 1 ? "" : "s"); }
}  // namespace

TConvertItem::TConvertItem() : FBadFileCreator(NewBadFileCreator()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::ResetForRun() {
  FDataReader = nullptr;
  FRowWindow.reset();
  FDataWriter = nullptr;
}

void TConvertItem::Prepare() {
  if (!SourceOptions || !DestOptions || !RowsSelectOptions || !MiscOptions || !ConvertTypeOptions)
    throw Exception("TConvertItem.Prepare: the item has no session options.");
  if (!FBadFileCreator) FBadFileCreator = NewBadFileCreator();
  if (!FBadFileCreator) throw Exception("TConvertItem.Prepare: no rejected-rows file writer is available.");
  // The previous item's row window goes with its reader.
  FDataReader = nullptr;
  FRowWindow.reset();
  // A later item of an N To 1 load reuses the first item's writer; when no
  // item of the run has prepared one yet (the first failed early), this item does.
  if (!DestOptions->IsNTo1Mode || DestOptions->IsFirstItem) FDataWriter = nullptr;

  LogStep("SourceOptions.PrepareConvert");
  TLog::GetLogger("cmdline")->Debug("SourceOptions.PrepareConvert");
  SourceOptions->PrepareConvert();
  LogStep("SourceOptions.DataReader");
  FDataReader = SourceOptions->GetDataReader();

  if (!FDataWriter) {
    LogStep("DestOptions.PrepareConvert");
    DestOptions->PrepareConvert();
    LogStep("DestOptions.DataWriter");
    FDataWriter = DestOptions->GetDataWriter();
    FWriterFieldsSettled = false;
  } else if (DestOptions->NeedRefreshAfterNTo1First()) {
    LogStep("SourceOptions.SelectAllColumns");
    SourceOptions->SelectAllColumns();
    LogStep("DestOptions.RefreshAfterNTo1First");
    DestOptions->RefreshAfterNTo1First(SourceOptions->OriginColumnNames);
    LogStep("DestOptions.DataWriter");
    FDataWriter = DestOptions->GetDataWriter();
    FWriterFieldsSettled = false;
  }
  if (!FDataWriter) throw Exception("TConvertItem.Prepare: the destination options chose no data writer.");
  // Before the writer hears the samples, which it reads by its fields.
  FColumnNote = TColumnNote();
  FitFieldsToColumns(SourceOptions->OriginColumnCount() == 0 ? 0 : SourceOptions->SelectedColumnCount());

  LogStep("ConfigDataReaderWithConvertRowsSelectOptions");
  ConfigDataReaderWithConvertRowsSelectOptions();
  if (FDataWriter->NeedInitBySourceTableStruct()) {
    LogStep("FDataWriter.InitBySourceTableStruct");
    FDataWriter->InitBySourceTableStruct(SourceOptions->GetTableStruct());
  }
  if (IsMultiItem || ConvertTypeOptions->DestType == "Table") {
    // The writer hears the samples when it asks for them, and whenever the
    // source knows how some column writes its dates: a date cell's text is
    // read by the layout of its own number format.
    const TSampleRows& samples = SourceOptions->GetDeliveredSampleRows();
    if (FDataWriter->NeedReadSourceSample() || !samples.DateLayouts.empty()) {
      LogStep("FDataWriter.ReadSourceSample");
      FDataWriter->ReadSourceSample(samples);
    }
  }
  LogDescriptions();
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
  if (!RowsSelectOptions->IsPartRows()) return;
  int total = FDataReader->GetRowCount();
  // A negative count skips nothing.
  int skipRows = std::max(0, RowsSelectOptions->SkipRows);
  if (total > 0 && skipRows >= total)
    throw Exception(Format("Error: Skip rows (%d) >= Total rows (%d)", skipRows, total));
  // Past the last 32-bit row (reachable only when the total is unknown or 0)
  // the window is empty either way.
  int firstRow = static_cast<int>(std::min<int64_t>(int64_t{skipRows} + 1, INT_MAX));
  FRowWindow = std::make_unique<TPartRowDataReader>(FDataReader, firstRow, RowsSelectOptions->LoadRows);
  FDataReader = FRowWindow.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
  FBadFileCreator->SetDataReader(FDataReader);
  CheckColumnCounts(FDataReader->GetColumnCount());
}

void TConvertItem::FitFieldsToColumns(int columnCount) {
  // The first source through a writer fits its fields; a source without
  // columns (an empty sheet) gives no rows and leaves them as they are.
  if (!FWriterFieldsSettled) {
    FLeftOutFields.Clear();
    if (DestOptions->DestFieldCount() == 0 && columnCount > 0) LeaveOutFieldsPastColumns(columnCount);
    FWriterFieldsSettled = true;
  }
  CheckColumnCounts(columnCount);
}

TStringList TConvertItem::FieldsOfColumns(int columnCount) const {
  // Without a header the first row holds data, not names: the columns go in order.
  const TDestOptions::TColumnFields fit = DestOptions->FieldsForColumns(
      FDataWriter->GetFieldNames(), columnCount,
      SourceOptions->HasHeader() ? SourceOptions->GetSelectedOriginNames() : TStringList(),
      SourceOptions->GetSourcePlaceText());
  if (!fit.Conflict.empty()) throw Exception(fit.Conflict);
  return fit.Fields;
}

void TConvertItem::CheckColumnCounts(int readCount) {
  const int mapped = DestOptions->DestFieldCount();
  const TStringList fields = FDataWriter->GetFieldNames();
  const int writeCount = fields.Count();
  const std::string table = DestOptions->GetDestShortName();
  if (writeCount < readCount) {
    std::string written;
    if (mapped > 0)
      written = Format("the column map (DestFields) names %s of table %s", Counted(writeCount, "field"), table);
    else if (!FLeftOutFields.Empty())
      written = Format("the load writes %s of table %s, as its first source set them", Counted(writeCount, "field"),
                       table);
    else
      written = Format("table %s has %s", table, Counted(writeCount, "field"));
    throw Exception(ColumnCountText(readCount) + "; " + written + ".");
  }
  // A field of the session's own column map that no source column feeds
  // would stay empty in every row without a word: the item is refused. So
  // is a later source of a load whose fields its first source set.
  if (readCount > 0 && mapped > readCount)
    throw Exception(Format("The table field \"%s\" gets no column: the column map names %d fields, but the source has "
                           "only %d columns (%s).",
                           DestOptions->GetDestFieldName(readCount), mapped, readCount, SourceOptions->GetSourceText()));
  if (readCount > 0 && mapped == 0 && writeCount > readCount)
    throw Exception(Format("The table field \"%s\" gets no column: %s, but the load writes %d fields of table %s, as "
                           "its first source set them.",
                           fields[readCount], ColumnCountText(readCount), writeCount, table));
}

void TConvertItem::LeaveOutFieldsPastColumns(int columnCount) {
  const int fieldCount = FDataWriter->GetFieldNames().Count();
  FLeftOutFields = DestOptions->WriteOnlyFields(FieldsOfColumns(columnCount));
  if (FLeftOutFields.Empty()) return;
  // A long list is cut: the count says the rest.
  constexpr size_t NamedFields = 20;
  const std::string names = ShortList(FLeftOutFields.Items(), NamedFields);
  const bool one = FLeftOutFields.Count() == 1;
  FColumnNote.Text = Format("%s and table %s has %d fields: %s %s no column and %s left out of the load (a new row "
                            "takes %s, an updated row keeps %s).",
                            ColumnCountText(columnCount), DestOptions->GetDestShortName(), fieldCount,
                            (one ? "the field " : "the fields ") + names, one ? "gets" : "get", one ? "is" : "are",
                            one ? "its default" : "their defaults", one ? "its value" : "their values");
  // One column whose first line holds commas: a CSV file written with ","
  // most likely, read as one column.
  if (columnCount != 1 || SourceOptions->Columns.Empty()) return;
  const int origin = StrToIntDef(SourceOptions->Columns[0], -1);
  if (origin < 0 || origin >= SourceOptions->OriginColumnCount() ||
      SourceOptions->OriginColumnNames[origin].find(',') == std::string::npos)
    return;
  FColumnNote.Text += " Its first line holds \",\": it is most likely a CSV file written with \",\" between values, "
                      "which reads as one column (CSV files are read with \";\" between values: save it so).";
  FColumnNote.Warning = true;
}

std::string TConvertItem::ColumnCountText(int columnCount) const {
  const int origin = SourceOptions->OriginColumnCount();
  const std::string place = SourceOptions->GetSourcePlaceText();
  if (columnCount < origin) return Format("%d of the %d columns of %s are selected", columnCount, origin, place);
  return place + " has " + Counted(columnCount, "column");
}

TConvertItem::TColumnNote TConvertItem::TakeColumnNote() { return std::exchange(FColumnNote, TColumnNote()); }

int TConvertItem::GetErrorsToAllow() const { return MiscOptions ? MiscOptions->ErrorsToAllow : 0; }

char TConvertItem::GetDecimalSeparator() const { return MiscOptions ? MiscOptions->DecimalSeparator : 0; }

void TConvertItem::LogDescriptions() {
  TLogger* log = TLog::GetGlobalLogger();
  log->Debug(SourceOptions->Describe());
  log->Debug(DestOptions->Describe());
  log->Debug(FDataReader->Describe());
  log->Debug(FDataWriter->Describe());
}

#include "engine/ConvertItem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/Log.h"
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
  } else if (DestOptions->NeedRefreshAfterNTo1First()) {
    LogStep("SourceOptions.SelectAllColumns");
    SourceOptions->SelectAllColumns();
    LogStep("DestOptions.RefreshAfterNTo1First");
    DestOptions->RefreshAfterNTo1First(SourceOptions->OriginColumnNames);
    LogStep("DestOptions.DataWriter");
    FDataWriter = DestOptions->GetDataWriter();
  }
  if (!FDataWriter) throw Exception("TConvertItem.Prepare: the destination options chose no data writer.");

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
  int readCount = FDataReader->GetColumnCount();
  int writeCount = FDataWriter->GetFieldNames().Count();
  if (writeCount < readCount)
    throw Exception(Format(
        "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d, "
        "SourceOptions.OriginColumnCount: %d. ",
        readCount, writeCount, SourceOptions->SelectedColumnCount(), SourceOptions->OriginColumnCount()));
  // A field of the session's own column map that no source column feeds
  // would stay empty in every row without a word: the item is refused. A
  // table's other fields (no map given) keep their defaults.
  int mapped = DestOptions->DestFieldCount();
  if (readCount > 0 && mapped > readCount)
    throw Exception(Format("The table field \"%s\" gets no column: the column map names %d fields, but the source has "
                           "only %d columns (%s).",
                           DestOptions->GetDestFieldName(readCount), mapped, readCount, SourceOptions->GetSourceText()));
}

int TConvertItem::GetErrorsToAllow() const { return MiscOptions ? MiscOptions->ErrorsToAllow : 0; }

void TConvertItem::LogDescriptions() {
  TLogger* log = TLog::GetGlobalLogger();
  log->Debug(SourceOptions->Describe());
  log->Debug(DestOptions->Describe());
  log->Debug(FDataReader->Describe());
  log->Debug(FDataWriter->Describe());
}

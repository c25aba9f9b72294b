#include "engine/GridDataConverter.h"

#include <algorithm>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/ConvertItem.h"
#include "engine/DBExportSettings.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/DestOptions.h"
#include "engine/Interrupt.h"
#include "engine/ReadProblems.h"

namespace {
void LogDebug(const std::string& text) { TLog::GetGlobalLogger()->Debug(text); }
}  // namespace

void TGridDataConverter::Init() {
  FBeganWork = false;
  FJoinedWork = false;
  FNeedFlush = false;
  FBadFileNoticed = false;
  FEndWorkError = nullptr;
  if (!FConvertItem) throw Exception("TGridDataConverter.Init: no convert item is set.");
  FReader = nullptr;
  FWriter = nullptr;
  FBadFileCreator = nullptr;
  FColumnCount = 0;
  LogDebug("TGridDataConverter.Init ConvertItem.Prepare");
  FConvertItem->Prepare();
  LogDebug("TGridDataConverter.Init DataReader");
  FReader = FConvertItem->GetDataReader();
  LogDebug("TGridDataConverter.Init DataWriter");
  FWriter = FConvertItem->GetDataWriter();
  LogDebug("TGridDataConverter.Init BadFileCreator");
  FBadFileCreator = FConvertItem->GetBadFileCreator();
  FErrorsToAllow = FConvertItem->GetErrorsToAllow();
  FStatus.ReaderDesc = FReader->GetDesc();
  FStatus.WriterDesc = FWriter->GetDesc();
  FDebugOnRecordLevel = true;
  LogDebug("TGridDataConverter.SetupNeedDebugOnRecordLevel: " + BoolToStr(FDebugOnRecordLevel));
  LogDebug("TGridDataConverter.Init DataReader.Open");
  FReader->Open();
  ReportReadProblems();
  LogDebug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  FConvertItem->DoAfterDataReaderOpen();
  LogDebug("TGridDataConverter.Init BadFileCreator.StartCreate");
  FBadFileCreator->StartCreate();
  FColumnCount = FReader->GetColumnCount();
}

bool TGridDataConverter::SkipEmptySource() {
  return FReader->GetRowCount() == 0 && TDBExportSettings::NotCreateEmptyExportFile();
}

void TGridDataConverter::CalcTotalRows() {
  FStatus.Total = FReader->GetRowCount();
  FStatus.Estimated = FReader->IsRowCountEstimated();
  LogDebug("CalcTotalRows: " + IntToStr(FStatus.Total));
}

bool TGridDataConverter::KeepsWorkOpen() const {
  TDestOptions* dest = FConvertItem ? FConvertItem->DestOptions : nullptr;
  return dest && dest->IsNTo1Mode && !dest->IsLastItem;
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  // A writer left open by an earlier run of other settings is ended first.
  if (FOpenWriter && FOpenWriter != FWriter) EndOpenWork();
  // Items written into one writer begin its work once: with the first item
  // that reaches this point.
  if (!FOpenWriter) {
    LogDebug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
    FWriter->BeforeWork();
    FOpenWriter = FWriter;
    FBeganWork = true;
  }
  FJoinedWork = true;
  FNeedFlush = true;
  LogDebug("TGridDataConverter.StartConvert DataReader.GotoIndex");
  if (FReader->GetRowCount() > 0) FReader->GotoIndex(0);
  LogDebug("TGridDataConverter.StartConvert Done");
}

bool TGridDataConverter::HasNext() { return FReader->HasNext(); }

bool TGridDataConverter::Next() {
  try {
    FReader->Next();
    return true;
  } catch (const std::exception& e) {
    ReportReadError(e);
    return false;
  }
}

void TGridDataConverter::ConvertOneRecord() {
  FWriter->BeginRow();
  std::string& value = FValue;
  for (int i = 0; i < FColumnCount; ++i) {
    try {
      const std::string_view view = FReader->FilteredValueView(i, value);
      // The writer takes a string: the text goes into the one kept across
      // cells, whose capacity stays, unless the reader put it there.
      if (view.data() != value.data() || view.size() != value.size()) value.assign(view);
    } catch (const std::exception& e) {
      LogDebug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + IntToStr(i) + ")");
      ReportReadError(e);
      return;
    }
    try {
      FWriter->SetValue(i, value);
    } catch (const std::exception& e) {
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + IntToStr(i) + ")");
      ReportSetValueError(i, value, e);
      return;
    }
  }
  try {
    FWriter->Write();
  } catch (const std::exception& e) {
    // Every later row would fail the same way: the item fails, it does not reject rows.
    if (FWriter->TargetLost()) throw;
    // The run was asked to end and its statement cancelled: the row is not
    // bad, it is one of those the run does not load; the loop stops next.
    if (InterruptRequested()) {
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write ended by the interrupt: " + std::string(e.what()));
      return;
    }
    if (FStatus.Errors < DebugWriteErrorCount)
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + FReader->GetPositionText() + ": " + e.what());
    else if (FStatus.Errors == DebugWriteErrorCount)
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    ReportWriteError(e);
  }
}

void TGridDataConverter::FlushBatch() {
  FNeedFlush = false;  // once, even when it fails
  // Also a row-by-row writer: its rows count once their transaction committed.
  try {
    FWriter->FlushBatch();
  } catch (const std::exception& e) {
    if (FWriter->TargetLost()) throw;
    ReportWriteError(e);
  }
}

void TGridDataConverter::FlushPending() {
  FlushBatch();
  DoAfterConvertSome(true);
}

void TGridDataConverter::EndItemWork() {
  try {
    // A stopped item of a load that is all or nothing leaves nothing.
    EndOpenWork(IsStopped());
  } catch (const std::exception& e) {
    if (FWriter->TargetLost() || FWriter->GetErrorCount() == 0) throw;
    // The work ended: only rows were refused by its last commit.
    FEndWorkError = nullptr;
    ReportWriteError(e);
    DoAfterConvertSome(true);
  }
}

void TGridDataConverter::EndConvert() {
  if (!KeepsWorkOpen()) {
    LogDebug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    EndItemWork();
  }
  LogDebug("TGridDataConverter.EndConvert Done");
  if (FBadFileCreator->HasBadRows()) {
    FBadFileNoticed = true;
    ReportRecordNotice("Please see the Bad File: " + FBadFileCreator->GetFileName() + ".");
  }
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::EndOpenWork(bool cancel) {
  TDataWriter* writer = FOpenWriter;
  FOpenWriter = nullptr;  // ended once, even when it fails
  if (!writer) return;
  try {
    if (cancel)
      writer->CancelWork();
    else
      writer->AfterWork();
  } catch (...) {
    FEndedWorkCommitted = writer->GetCommittedRows();
    FEndWorkError = std::current_exception();
    throw;
  }
  FEndedWorkCommitted = writer->GetCommittedRows();
}

std::exception_ptr TGridDataConverter::TakeEndWorkError() {
  std::exception_ptr error = FEndWorkError;
  FEndWorkError = nullptr;
  return error;
}

void TGridDataConverter::Finish() {
  // Every step runs; the first failure is raised at the end.
  std::exception_ptr failure;
  auto step = [&failure](auto&& work) {
    try {
      work();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  // Rows already posted stay posted: an item that ended early (error, stop)
  // still flushes the rows its batch holds and ends the writer's work, unless
  // further items of the same run write into it.
  if (FNeedFlush) step([this] { FlushBatch(); });
  // Here the item did not reach its end: a load that is all or nothing is undone.
  if (FOpenWriter && (!KeepsWorkOpen() || IsStopped())) step([this] { EndOpenWork(true); });
  if (FBadFileCreator) step([this] { FBadFileCreator->EndCreate(); });
  // An item that ended early names its rejected-rows file too.
  if (FBadFileCreator && FBadFileCreator->HasBadRows() && !FBadFileNoticed)
    step([this] { ReportRecordNotice("Please see the Bad File: " + FBadFileCreator->GetFileName() + "."); });
  if (FReader) step([this] { FReader->Close(); });
  if (failure) std::rethrow_exception(failure);
}

void TGridDataConverter::ReportError(const std::string& text, const std::exception& error) {
  FStatus.ErrorText = text + "\r\n" + ErrorReason(error);
  FStatus.FireErrorText();
  if (FLoggedErrors < DetailedErrorCount) {
    ++FLoggedErrors;
    TLog::GetGlobalLogger()->Error(ErrorReason(error));
  }
}

void TGridDataConverter::ReportReadError(const std::exception& error) {
  ++FStatus.Errors;
  ReportError("Read Data Error, at: " + FReader->GetPositionText(), error);
}

void TGridDataConverter::ReportSetValueError(int column, const std::string& value, const std::exception& error) {
  ++FStatus.Errors;
  std::string text = "Set Value Error, at " + FReader->GetPositionText() + ", Col: " + IntToStr(column) + " [" +
                     FReader->GetColumnName(column) + "]" + ", Value: " + value;
  AddBadRow();
  ReportError(text, error);
}

void TGridDataConverter::ReportWriteError(const std::exception& error) {
  std::string text;
  // A row-by-row writer hands over rows too: those of a transaction whose
  // commit failed and that it wrote again, rejecting the ones failing alone.
  if (FWriter->IsBatchMode() || FWriter->GetErrorCount() > 0) {
    // A writer may raise without counting the rows it lost (a failed replay):
    // the raise itself is a failure.
    FStatus.Errors += std::max(1, FWriter->GetErrorCount());
    text = FWriter->GetErrorText();
    FBadFileCreator->AppendBadText(FWriter->GetBadRowsText());
  } else {
    ++FStatus.Errors;
    text = "Write Data Error, at: " + FReader->GetPositionText() + "\r\n";
    for (int i = 0; i < FColumnCount; ++i) {
      std::string value;
      try {
        value = Trim(FReader->GetValue(i));
      } catch (const std::exception&) {
        // The report shows what can be read of the row.
      }
      text += "Col: " + IntToStr(i) + "  Value: " + value + "  Length: " +
              IntToStr(static_cast<int64_t>(Utf8Length(value))) + "\r\n";
    }
    AddBadRow();
  }
  ReportError(text, error);
}

void TGridDataConverter::ReportReadProblems() {
  // Values the reader dropped are no silent loss: each kind goes to the
  // run's log as a warning, the first few in full.
  for (const std::string& line : SummarizeProblems(FReader->GetReadProblems(), ReadProblemsInFull)) {
    FStatus.Message = "Warning: " + line;
    TLog::GetGlobalLogger()->Log(LogLevelWarn, FStatus.Message);
    FStatus.FireMessage();
  }
  FStatus.Message.clear();
}

void TGridDataConverter::ReportRecordNotice(const std::string& notice) {
  FStatus.ErrorText = "On record index " + IntToStr(FRecordCount) + ", " + notice;
  FStatus.FireErrorText();
  TLog::GetGlobalLogger()->Error(notice);
}

void TGridDataConverter::AddBadRow() { FBadFileCreator->AddBadRow(); }

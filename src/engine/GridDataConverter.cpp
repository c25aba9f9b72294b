#include "engine/GridDataConverter.h"

#include <algorithm>
#include <utility>

#include "app/DBTypes.h"
#include "app/DecimalMarks.h"
#include "app/Log.h"
#include "app/PlainNumber.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/ConvertItem.h"
#include "engine/DBExportSettings.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/DestOptions.h"
#include "engine/Interrupt.h"
#include "engine/ReadProblems.h"
#include "engine/DateFormatParser.h"

namespace {
void LogDebug(const std::string& text) { TLog::GetGlobalLogger()->Debug(text); }

// A reason as the log and the run page show it: a database's message may
// quote a whole value.
constexpr int ReasonLength = 1000;
std::string ReadableReason(const std::string& reason) { return ReadableText(reason, ReasonLength); }

// A number a source holds as the program writes it for a numeric field: its
// 15 significant digits as a plain decimal with a point, three decimals
// marked so that no setting reads them as a thousands group ("1.2340"), in
// the load and when the rejected-rows file is loaded again.
bool NumberValueText(double value, std::string& text) {
  if (!FloatToPlainText(value, text)) return false;
  MarkThreeDecimals(text);
  return true;
}

// One "." or "," between digits, followed by exactly three digits: the
// texts that may read two ways (the writer tells which do).
bool MayReadTwoWays(std::string_view s) {
  // A loop of its own: find_first_of looks up each character of the text
  // in the set, which the row loop would feel.
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '.' && s[i] != ',') continue;
    if (at != std::string_view::npos) return false;
    at = i;
  }
  if (at == std::string_view::npos || at == 0) return false;
  auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  return digit(at - 1) && digit(at + 1) && digit(at + 2) && digit(at + 3) && !digit(at + 4);
}

// A place text as the first words of a message ("row 3 of ..." as "Row 3 of ...").
std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// A place as words within a sentence ("Row 3 of ..." as "row 3 of ...").
std::string Uncapitalized(std::string text) {
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

bool IsNameQuote(char c) { return c == '"' || c == '\'' || c == '`' || c == '[' || c == ']' || c == '(' || c == ')'; }

// Whether the text names the field as the databases do in their messages:
// quoted ("name", 'name', `name`, [name]), in brackets ("Key (id)=(1)") or
// after a table's name and a dot ("t.id"), in any letter case.
bool NamesField(std::string_view text, std::string_view field) {
  if (field.empty()) return false;
  for (size_t at = 0; at + field.size() <= text.size(); ++at) {
    if (!SameText(text.substr(at, field.size()), field)) continue;
    const char before = at > 0 ? text[at - 1] : ' ';
    const size_t end = at + field.size();
    const char after = end < text.size() ? text[end] : '\0';
    const bool opens = IsNameQuote(before) || before == '.';
    const bool closes = after == '\0' || IsNameQuote(after) || after == ',' || after == ' ' || after == '\r' ||
                        after == '\n';
    if (opens && closes) return true;
  }
  return false;
}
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
  // Open settles what the reader reads (a workbook's first sheet for an
  // empty Sheet), so the log names that.
  FStatus.ReaderDesc = FReader->GetDesc();
  ReportReadProblems();
  LogDebug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  FConvertItem->DoAfterDataReaderOpen();
  ReportColumnNote();
  LogDebug("TGridDataConverter.Init BadFileCreator.StartCreate");
  FBadFileCreator->StartCreate();
  FColumnCount = FReader->GetColumnCount();
  FFieldNames = FWriter->GetFieldNames();
  if (FPostedKeys.empty()) FPostedKeys.assign(static_cast<size_t>(PostedKeyCount), -1);
  FPostedRows = 0;
  FFlushedRows = 0;
  FPostedText = 0;
  FPart = 0;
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
    ReportWriterWarnings();
  } else {
    // The work goes on with this source's rows: where the one before
    // stopped at its errors to allow, its own rows ended, not the work.
    FWriter->StartNextSource();
  }
  FJoinedWork = true;
  FNeedFlush = true;
  FUnmatchedBefore = FWriter->GetUnmatchedRows();
  TellRefusalsAllowed();
  // The writer's date, time and numeric fields take a source's dates, times
  // and numbers as they are, never their shown texts.
  FValueKinds.assign(static_cast<size_t>(std::max(FColumnCount, 0)), vkText);
  for (int i = 0; i < FColumnCount; ++i)
    FValueKinds[static_cast<size_t>(i)] = FWriter->TakesDateValue(i)     ? vkDate
                                          : FWriter->TakesTimeValue(i)   ? vkTime
                                          : FWriter->TakesNumberValue(i) ? vkNumber
                                                                         : vkText;
  FNullIfs.assign(static_cast<size_t>(std::max(FColumnCount, 0)), std::string());
  FHasNullIfs = false;
  for (int i = 0; i < FColumnCount; ++i) {
    FNullIfs[static_cast<size_t>(i)] = FWriter->GetNullIfText(i);
    FHasNullIfs = FHasNullIfs || !FNullIfs[static_cast<size_t>(i)].empty();
  }
  FNoNumberCells.assign(static_cast<size_t>(std::max(FColumnCount, 0)), 0);
  FNoNumbersReported = false;
  // Number texts that read two ways: the session's decimal separator, and
  // each column's own mark once its values show one (an item of a folder
  // load finds its own).
  FWriter->SetSessionDecimalSeparator(FConvertItem->GetDecimalSeparator());
  FTwoWayColumns.assign(static_cast<size_t>(std::max(FColumnCount, 0)), TTwoWayColumn());
  FNoDateColumns.assign(static_cast<size_t>(std::max(FColumnCount, 0)), TNoDateColumn());
  std::vector<int> numeric;
  for (int i = 0; i < FColumnCount; ++i) {
    if (FValueKinds[static_cast<size_t>(i)] != vkNumber) continue;
    FWriter->SetColumnDecimalMark(i, 0);
    FTwoWayColumns[static_cast<size_t>(i)].Watch = true;
    numeric.push_back(i);
  }
  // What the reader noted of the columns' marks as it read the source
  // settles them now, without a walk over the rows; a column with texts
  // that only the number parser tells waits for its first text of two ways.
  std::vector<uint8_t> marks;
  if (!numeric.empty() && FReader->NotedDecimalMarks(numeric, marks)) {
    for (size_t k = 0; k < numeric.size(); ++k) {
      const uint8_t bits = marks[k];
      const bool point = bits & dmShowsPoint, comma = bits & dmShowsComma;
      if ((bits & dmUnplain) && !(point && comma)) continue;
      TTwoWayColumn& state = FTwoWayColumns[static_cast<size_t>(numeric[k])];
      state.Scanned = true;
      // A mark reads texts of two ways only: a column without any needs none.
      state.Shown = !(bits & dmTwoWays) || point == comma ? 0 : point ? '.' : ',';
      SettleTwoWayColumn(numeric[k]);
      // Only a text of two ways that the running settings read is counted.
      state.Watch = state.ByRunningSettings && (bits & (dmTwoWays | dmUnplain));
    }
  }
  NoteWatchedColumns();
  LogDebug("TGridDataConverter.StartConvert DataReader.GotoIndex");
  if (FReader->GetRowCount() > 0) FReader->GotoIndex(0);
  LogDebug("TGridDataConverter.StartConvert Done");
}

bool TGridDataConverter::HasNext() { return FReader->HasNext(); }

bool TGridDataConverter::Next() {
  try {
    FReader->Next();
  } catch (const std::exception& e) {
    // Memory run out is no fault of the row: the item fails.
    if (IsOutOfMemory(e)) throw;
    ReportReadError(e);
    return false;
  }
  // A part of the source that ended (a sheet of a workbook whose every
  // sheet loads) is written before the next one's rows are read: a batch
  // holds the texts of one sheet at most, which its read limit bounds, never
  // those of every sheet at once. Rows of huge texts are written once their
  // texts pass a limit, before a batch of them is full.
  const int64_t part = FReader->CurrentPart();
  if ((part != FPart || FPostedText >= FlushedTextLimit) && FPostedRows > FFlushedRows) {
    const bool needFlush = FNeedFlush;
    FlushBatch();
    FNeedFlush = needFlush;
  }
  FPart = part;
  return true;
}

void TGridDataConverter::ConvertOneRecord() {
  FWriter->BeginRow();
  std::string& value = FValue;
  for (int i = 0; i < FColumnCount; ++i) {
    const TValueKind kind = FValueKinds[static_cast<size_t>(i)];
    // A number cell into a numeric field goes as the number it holds: its
    // shown text is not even made.
    bool number = false;
    bool nullIf = false;
    try {
      double held = 0;
      if (kind == vkNumber && FReader->GetValueNumber(i, held)) number = NumberValueText(held, value);
      if (!number) {
        const std::string_view view = FReader->FilteredValueView(i, value);
        // The writer takes a string: the text goes into the one kept across
        // cells, whose capacity stays, unless the reader put it there.
        if (view.data() != value.data() || view.size() != value.size()) value.assign(view);
      }
      nullIf = FHasNullIfs && TakeNullIf(i, value, number);
      if (FWatchesTwoWays && kind == vkNumber && !number && !nullIf && FTwoWayColumns[static_cast<size_t>(i)].Watch &&
          MayReadTwoWays(value))
        NoteTwoWayText(i, value);
    } catch (const std::exception& e) {
      if (IsOutOfMemory(e)) throw;
      LogDebug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" + IntToStr(i) + ")");
      ReportReadError(e);
      return;
    }
    // A text for no number loads NULL into a numeric field, as the writers take it.
    if (kind == vkNumber && !number && !nullIf && !value.empty() &&
        (IsNullText(value) || IsEmptyNumberText(TrimView(value))))
      ++FNoNumberCells[static_cast<size_t>(i)];
    try {
      double date = 0;
      bool duration = false;
      if (kind == vkDate && !value.empty() && !nullIf && FReader->GetValueDateTime(i, date))
        FWriter->SetDateValue(i, date, value);
      // A time without a date goes to a date field too, which refuses it for what it is.
      else if ((kind == vkDate || kind == vkTime) && !value.empty() && !nullIf &&
               FReader->GetValueTime(i, date, duration))
        FWriter->SetTimeValue(i, date, duration, value);
      else {
        if ((kind == vkDate || kind == vkTime) && !nullIf && !value.empty()) NoteNoDateText(i, value);
        FWriter->SetValue(i, value);
      }
      FPostedText += value.size();
    } catch (const std::exception& e) {
      if (IsOutOfMemory(e)) throw;
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + IntToStr(i) + ")");
      ReportSetValueError(i, value, e);
      return;
    }
  }
  // Where the row came from, for a batch that tells its fate later.
  FPostedKeys[static_cast<size_t>(FPostedRows % PostedKeyCount)] = FReader->GetPositionKey();
  ++FPostedRows;
  try {
    FWriter->Write();
  } catch (const std::exception& e) {
    // Every later row would fail the same way: the item fails, it does not
    // reject rows (but those the writer found bad before are told). So it
    // does when memory ran out.
    if (FWriter->TargetLost() || IsOutOfMemory(e)) {
      ReportRejectedBeforeFailure(e);
      throw;
    }
    // The run was asked to end and its statement cancelled: the row is not
    // bad, it is one of those the run does not load; the loop stops next.
    if (InterruptRequested()) {
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write ended by the interrupt: " + std::string(e.what()));
      ReportRejectedBeforeFailure(e);
      return;
    }
    if (FStatus.Errors < DebugWriteErrorCount) {
      auto* rejected = dynamic_cast<const ERowRejected*>(&e);
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + FReader->GetPositionText() + ": " +
               ReadableReason(e.what()) +
               (rejected ? "\r\n" + rejected->Statement() : std::string()));
    } else if (FStatus.Errors == DebugWriteErrorCount) {
      LogDebug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    }
    ReportWriteError(e);
  }
}

void TGridDataConverter::FlushBatch() {
  FNeedFlush = false;  // once, even when it fails
  // Past the errors to allow, the rows before the one that passed them are
  // still written (or rejected) whole.
  TellRefusalsAllowed();
  // Also a row-by-row writer: its rows count once their transaction committed.
  // The writer numbers its rows from each flush; the rows it rejects at the
  // flush are numbered among those before it.
  try {
    FWriter->FlushBatch();
  } catch (const std::exception& e) {
    if (FWriter->TargetLost() || IsOutOfMemory(e)) {
      ReportRejectedBeforeFailure(e);
      FFlushedRows = FPostedRows;
      throw;
    }
    ReportWriteError(e);
  }
  FFlushedRows = FPostedRows;
  FPostedText = 0;
}

void TGridDataConverter::FlushPending() {
  FlushBatch();
  DoAfterConvertSome(true);
}

bool TGridDataConverter::UndoesAtErrorLimit() const {
  return FErrorLimitReached && FWriter && FWriter->GetReplaceOutcome() != TDataWriter::TReplaceOutcome::None;
}

void TGridDataConverter::TellRefusalsAllowed() {
  if (!FWriter) return;
  FWriter->SetRefusalsAllowed(FErrorsToAllow <= 0 || FErrorLimitReached ? -1
                                                                       : std::max(FErrorsToAllow - FStatus.Errors, 0));
}

void TGridDataConverter::CountRowError() {
  ++FStatus.Errors;
  if (FErrorsToAllow > 0 && FStatus.Errors > FErrorsToAllow && FErrorLimitPlace.empty())
    FErrorLimitPlace = FReader->PositionTextOf(FReader->GetPositionKey());
  TellRefusalsAllowed();
}

void TGridDataConverter::EndItemWork() {
  try {
    // A stopped item of a load that is all or nothing leaves nothing; so
    // does a Replace that its errors ended before its last row.
    EndOpenWork(IsStopped() || UndoesAtErrorLimit());
  } catch (const std::exception& e) {
    if (FWriter->TargetLost() || FWriter->GetErrorCount() == 0 || IsOutOfMemory(e)) {
      ReportRejectedBeforeFailure(e);
      throw;
    }
    // The work ended: only rows were refused by its last commit.
    FEndWorkError = nullptr;
    ReportWriteError(e);
    DoAfterConvertSome(true);
    ReachedErrorLimit();
  }
}

void TGridDataConverter::EndConvert() {
  ReportColumnCounts();
  // What the reader left out fails the item once the rest is through, as a
  // file of a folder fails: before the work ends, so that a Replace is undone.
  if (!IsStopped())
    if (const std::vector<std::string> unread = FReader->GetUnreadParts(); !unread.empty())
      throw Exception(JoinStrings(unread, "\r\n"));
  if (!KeepsWorkOpen()) {
    LogDebug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    EndItemWork();
  }
  LogDebug("TGridDataConverter.EndConvert Done");
  FStatus.Unmatched = static_cast<int>(std::max<int64_t>(FWriter->GetUnmatchedRows() - FUnmatchedBefore, 0));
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
    FEndedWorkReplace = writer->GetReplaceOutcome();
    FEndWorkError = std::current_exception();
    throw;
  }
  FEndedWorkCommitted = writer->GetCommittedRows();
  FEndedWorkReplace = writer->GetReplaceOutcome();
  if (!cancel) ReportEmptyReplace(*writer);
}

void TGridDataConverter::ReportEmptyReplace(TDataWriter& writer) {
  if ((FEndedWorkReplace != TDataWriter::TReplaceOutcome::Replaced &&
       FEndedWorkReplace != TDataWriter::TReplaceOutcome::OldRowsDeleted) ||
      FEndedWorkCommitted != 0)
    return;
  // Named as the run names a table whose Replace failed.
  std::string table = writer.GetDesc();
  if (StartsStr("To Table: ", table)) table.erase(0, 10);
  ReportWarning("the Replace loaded no row: table " + table + " is now empty.");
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
  if (!FNoNumbersReported) step([this] { ReportColumnCounts(); });
  // An item that ended early names its rejected-rows file too.
  if (FBadFileCreator && FBadFileCreator->HasBadRows() && !FBadFileNoticed)
    step([this] { ReportRecordNotice("Please see the Bad File: " + FBadFileCreator->GetFileName() + "."); });
  if (FReader) step([this] { FReader->Close(); });
  if (failure) std::rethrow_exception(failure);
}

void TGridDataConverter::ReportError(const std::string& text) {
  FStatus.ErrorText = text;
  FStatus.FireErrorText();
  if (FLoggedErrors < DetailedErrorCount) {
    ++FLoggedErrors;
    TLog::GetGlobalLogger()->Error(text);
  }
}

void TGridDataConverter::ReportError(const std::string& text, const std::exception& error) {
  ReportError(text + "\r\n" + ReadableReason(ErrorReason(error)));
}

std::string TGridDataConverter::CurrentPlace() { return Capitalized(FReader->PositionTextOf(FReader->GetPositionKey())); }

std::string TGridDataConverter::PostedPlace(int rowNumber) {
  const int64_t posted = FFlushedRows + rowNumber;
  // A row beyond what is kept (no writer holds that many), or one an
  // earlier item of the load wrote, is named by its order.
  if (posted < 0)
    return "A row of an earlier source loaded in the same transaction as " + FReader->GetDesc();
  if (posted >= FPostedRows)
    return "Row " + IntToStr(static_cast<int64_t>(rowNumber) + 1) + " of those written since the last batch of " +
           FReader->GetDesc();
  // Held longer than the places kept (a Replace's rows to its end).
  if (FPostedRows - posted > PostedKeyCount)
    return "Row " + IntToStr(posted + 1) + " of those written from " + FReader->GetDesc();
  return Capitalized(FReader->PositionTextOf(FPostedKeys[static_cast<size_t>(posted % PostedKeyCount)]));
}

std::string TGridDataConverter::ColumnText(int column) {
  const std::string field = column < FFieldNames.Count() ? FFieldNames[column] : std::string();
  // Without a header the first row holds data, not names: the column goes
  // by its number.
  if (!FReader->HasHeader()) {
    int number = 0;
    try {
      number = FReader->SourceColumnNumber(column);
    } catch (const std::exception&) {
      // The field names it alone.
    }
    if (number > 0) return "column " + IntToStr(number) + (field.empty() ? "" : " (field " + field + ")");
  }
  std::string name;
  try {
    name = FReader->GetColumnName(column);
  } catch (const std::exception&) {
    // The field names it alone.
  }
  if (name.empty() || SameText(name, field)) return "column \"" + (name.empty() ? field : name) + "\"";
  if (field.empty()) return "column \"" + name + "\"";
  return "column \"" + name + "\" (field " + field + ")";
}

int TGridDataConverter::ColumnNamedIn(const std::string& reason) const {
  int found = -1;
  for (int i = 0; i < FFieldNames.Count() && i < FColumnCount; ++i) {
    if (!NamesField(reason, FFieldNames[i])) continue;
    if (found >= 0 && !SameText(FFieldNames[found], FFieldNames[i])) return -1;  // several: none in particular
    if (found < 0) found = i;
  }
  return found;
}

void TGridDataConverter::ReportRejectedRow(const std::string& place, int column, const std::string& value,
                                           const std::string& reason, bool byDatabase) {
  // The value and the reason are cut for the log; the rejected-rows file keeps the row whole.
  std::string text = place + (byDatabase ? " was rejected by the database" : " could not be written");
  if (column >= 0) text += ", " + ColumnText(column) + ", value \"" + ReadableText(value) + "\"";
  text += ":\r\n" + ReadableReason(reason) + "\r\nThe row is in the rejected-rows file " + FBadFileCreator->GetFileName() +
          ".";
  ReportError(text);
}

void TGridDataConverter::ReportReadError(const std::exception& error) {
  CountRowError();
  ReportError(CurrentPlace() + " could not be read:", error);
}

void TGridDataConverter::ReportSetValueError(int column, const std::string& value, const std::exception& error) {
  CountRowError();
  AddBadRow();
  ReportError(CurrentPlace() + " was not loaded, " + ColumnText(column) + ", value \"" + ReadableText(value) +
              "\":\r\n" + ReadableReason(ErrorReason(error)) + "\r\nThe row is in the rejected-rows file " +
              FBadFileCreator->GetFileName() + ".");
}

void TGridDataConverter::ReportWriteError(const std::exception& error) {
  // A row-by-row writer hands over rows too: those of a transaction whose
  // commit failed and that it wrote again, rejecting the ones failing alone.
  if (!FWriter->IsBatchMode() && FWriter->GetErrorCount() == 0) {
    CountRowError();
    AddBadRow();
    const std::string reason = ErrorReason(error);
    const int column = ColumnNamedIn(reason);
    std::string value;
    if (column >= 0) {
      try {
        value = Trim(FReader->GetValue(column));
      } catch (const std::exception&) {
        // The report names the column without its value.
      }
    }
    ReportRejectedRow(CurrentPlace(), column, value, reason, dynamic_cast<const ERowRejected*>(&error) != nullptr);
    return;
  }
  // A writer may raise without counting the rows it lost (a failed replay):
  // the raise itself is a failure.
  const int before = FStatus.Errors;
  FStatus.Errors += std::max(1, FWriter->GetErrorCount());
  FBadFileCreator->AppendBadText(FWriter->GetBadRowsText());
  const std::vector<TRejectedRow> rejected = FWriter->GetRejectedRows();
  if (FErrorsToAllow > 0 && before <= FErrorsToAllow && FStatus.Errors > FErrorsToAllow && FErrorLimitPlace.empty()) {
    // The rows past the one that passed the errors to allow, which the
    // writer stopped at, were not written: they are not converted.
    const size_t past = static_cast<size_t>(FErrorsToAllow - before);
    if (FWriter->StoppedAtRefusals() && past < rejected.size()) {
      const int64_t posted = FFlushedRows + rejected[past].RowNumber;
      FErrorLimitPlace = Uncapitalized(PostedPlace(rejected[past].RowNumber));
      FRowsLeftUnwritten = static_cast<int>(std::max<int64_t>(FPostedRows - posted - 1, 0));
    } else {
      FErrorLimitPlace = FReader->PositionTextOf(FReader->GetPositionKey());
    }
  }
  TellRefusalsAllowed();
  if (rejected.empty()) {
    ReportError(FWriter->GetErrorText(), error);
    return;
  }
  for (const TRejectedRow& row : rejected) {
    const int column = ColumnNamedIn(row.Reason);
    const std::string value =
        column >= 0 && column < static_cast<int>(row.Values.size()) ? row.Values[static_cast<size_t>(column)] : "";
    ReportRejectedRow(PostedPlace(row.RowNumber), column, value, row.Reason, true);
  }
}

void TGridDataConverter::ReportRejectedBeforeFailure(const std::exception& error) {
  // Only rows the writer tells apart: the failure itself is the item's.
  if (FWriter->GetErrorCount() > 0 && !FWriter->GetRejectedRows().empty()) ReportWriteError(error);
}

void TGridDataConverter::ReportWriterWarnings() {
  for (const std::string& warning : FWriter->TakeWarnings()) ReportWarning(warning);
}

void TGridDataConverter::ReportWarning(const std::string& text) {
  FStatus.Message = "Warning: " + text;
  TLog::GetGlobalLogger()->Log(LogLevelWarn, FStatus.Message);
  FStatus.MessageIsWarning = true;
  FStatus.FireMessage();
  FStatus.MessageIsWarning = false;
  FStatus.Message.clear();
}

void TGridDataConverter::ReportReadProblems() {
  // What the reader says of the part read goes to the run's log in full.
  for (const TDataReader::TReadNote& note : FReader->GetReadNotes()) ReportNote(note.Text, note.Warning);
  // Values the reader dropped are no silent loss: each kind goes to the
  // run's log as a warning, the first few in full.
  for (const std::string& line : SummarizeProblems(FReader->GetReadProblems(), ReadProblemsInFull)) {
    FStatus.Message = "Warning: " + line;
    TLog::GetGlobalLogger()->Log(LogLevelWarn, FStatus.Message);
    FStatus.FireMessage();
  }
  FStatus.Message.clear();
}

void TGridDataConverter::ReportColumnNote() {
  const TConvertItem::TColumnNote note = FConvertItem->TakeColumnNote();
  if (!note.Text.empty()) ReportNote(note.Text, note.Warning);
}

void TGridDataConverter::ReportNote(const std::string& text, bool warning) {
  FStatus.Message = warning ? "Warning: " + text : text;
  TLog::GetGlobalLogger()->Log(warning ? LogLevelWarn : LogLevelInfo, FStatus.Message);
  FStatus.MessageIsWarning = warning;
  FStatus.FireMessage();
  FStatus.MessageIsWarning = false;
  FStatus.Message.clear();
}

void TGridDataConverter::ReportRecordNotice(const std::string& notice) {
  // Said once the rows are through: no row of its own.
  FStatus.ErrorText = notice;
  FStatus.FireErrorText();
  TLog::GetGlobalLogger()->Error(notice);
}

std::string TGridDataConverter::RejectedValue(int column) {
  const TValueKind kind = column < static_cast<int>(FValueKinds.size()) ? FValueKinds[static_cast<size_t>(column)] : vkText;
  std::string text;
  double held = 0;
  if (kind == vkNumber && FReader->GetValueNumber(column, held) && NumberValueText(held, text)) return text;
  if (kind == vkDate && FReader->GetValueDateTime(column, held) && YearFirstDateText(held, false, text)) return text;
  bool duration = false;
  if (kind == vkTime && FReader->GetValueTime(column, held, duration) && TimeValueText(held, duration, text)) return text;
  std::string value = FReader->GetValue(column);
  // A date written as text, as its field reads it: year first.
  if (kind == vkDate && FWriter->RejectedDateText(column, value, text)) return text;
  // A number written as text, as its field reads it: no locale reads it
  // otherwise. Its NULLIF text stays, to load NULL again.
  if (kind == vkNumber && !(FHasNullIfs && !FNullIfs[static_cast<size_t>(column)].empty() &&
                            SameText(TrimView(value), FNullIfs[static_cast<size_t>(column)])) &&
      FWriter->RejectedNumberText(column, value, text))
    return text;
  return value;
}

bool TGridDataConverter::TakeNullIf(int column, std::string& value, bool heldValue) {
  const std::string& nullIf = FNullIfs[static_cast<size_t>(column)];
  if (nullIf.empty()) return false;
  if (SameText(value, nullIf) || SameText(TrimView(value), nullIf)) {
    value = nullIf;
    return true;
  }
  // A number a cell holds goes as its number: the cell's shown text
  // ("0.00", an accounting zero's "-") is compared as well.
  if (!heldValue) return false;
  const std::string_view shown = FReader->FilteredValueView(column, FShown);
  if (!SameText(TrimView(shown), nullIf)) return false;
  value = nullIf;
  return true;
}

void TGridDataConverter::NoteNoDateText(int column, const std::string& value) {
  // A text for no date loads NULL into a date field, as the writers take it.
  const std::string_view text = TrimView(value);
  if (!IsNoDateText(text)) return;
  TNoDateColumn& noDate = FNoDateColumns[static_cast<size_t>(column)];
  if (noDate.Cells++ == 0) noDate.Example.assign(text);
}

void TGridDataConverter::NoteTwoWayText(int column, const std::string& value) {
  TTwoWayColumn& state = FTwoWayColumns[static_cast<size_t>(column)];
  if (FWriter->ShownDecimalMark(column, value).Kind != TDecimalMarkShown::TwoWays) return;
  if (!state.Settled) {
    if (!state.Scanned) ScanDecimalMarks();
    SettleTwoWayColumn(column);
  }
  if (!state.ByRunningSettings) return;
  if (state.Count++ == 0) state.Example.assign(TrimView(value));
}

void TGridDataConverter::SettleTwoWayColumn(int column) {
  TTwoWayColumn& state = FTwoWayColumns[static_cast<size_t>(column)];
  if (state.Shown) FWriter->SetColumnDecimalMark(column, state.Shown);
  FWriter->TwoWayDecimalMark(column, state.ByRunningSettings);
  state.Settled = true;
  state.Watch = state.ByRunningSettings;
  NoteWatchedColumns();
}

void TGridDataConverter::NoteWatchedColumns() {
  FWatchesTwoWays = std::any_of(FTwoWayColumns.begin(), FTwoWayColumns.end(),
                                [](const TTwoWayColumn& column) { return column.Watch; });
}

void TGridDataConverter::ScanDecimalMarks() {
  // Every numeric column not looked over yet, in one walk over the rows:
  // another column's first text of two ways needs no walk of its own.
  std::vector<int> columns;
  for (int i = 0; i < FColumnCount; ++i) {
    TTwoWayColumn& state = FTwoWayColumns[static_cast<size_t>(i)];
    if (FValueKinds[static_cast<size_t>(i)] != vkNumber || state.Scanned) continue;
    state.Scanned = true;
    columns.push_back(i);
  }
  std::vector<char> point(columns.size(), 0), comma(columns.size(), 0);
  size_t both = 0;
  FReader->ScanColumnTexts(columns, 0, -1, [&](size_t k, std::string_view text) {
    const TDecimalMarkShown shown = FWriter->ShownDecimalMark(columns[k], text);
    if (shown.Kind != TDecimalMarkShown::Shows || (shown.Mark == '.' ? point[k] : comma[k])) return true;
    (shown.Mark == '.' ? point[k] : comma[k]) = 1;
    return !(point[k] && comma[k]) || ++both < columns.size();
  });
  // Values that show both marks settle nothing.
  for (size_t k = 0; k < columns.size(); ++k)
    if (point[k] != comma[k]) FTwoWayColumns[static_cast<size_t>(columns[k])].Shown = point[k] ? '.' : ',';
}

void TGridDataConverter::TellColumn(int column, const std::string& text, int level) {
  FStatus.Message = Capitalized(ColumnText(column)) + ": " + text;
  TLog::GetGlobalLogger()->Log(level, FStatus.Message);
  FStatus.FireMessage();
}

void TGridDataConverter::ReportColumnCounts() {
  FNoNumbersReported = true;
  // Told after the rows: the status's message of the load (the error
  // limit's) stays as it was.
  const std::string kept = FStatus.Message;
  for (int i = 0; i < static_cast<int>(FNoNumberCells.size()); ++i) {
    const int64_t cells = std::exchange(FNoNumberCells[static_cast<size_t>(i)], 0);
    if (cells == 0) continue;
    TellColumn(i, IntToStr(cells) + (cells == 1 ? " cell" : " cells") +
                      " held a text for no number (NA, N/A, -, --, null) and " + (cells == 1 ? "was" : "were") +
                      " read as NULL.",
               LogLevelInfo);
  }
  for (int i = 0; i < static_cast<int>(FNoDateColumns.size()); ++i) {
    TNoDateColumn& state = FNoDateColumns[static_cast<size_t>(i)];
    const int64_t cells = std::exchange(state.Cells, 0);
    if (cells == 0) continue;
    TellColumn(i, IntToStr(cells) + (cells == 1 ? " cell" : " cells") + " held a text for no date, such as \"" +
                      ReadableText(state.Example) + "\", and " + (cells == 1 ? "was" : "were") + " read as NULL.",
               LogLevelInfo);
  }
  for (int i = 0; i < static_cast<int>(FTwoWayColumns.size()); ++i) {
    TTwoWayColumn& state = FTwoWayColumns[static_cast<size_t>(i)];
    const int64_t values = std::exchange(state.Count, 0);
    if (values == 0) continue;
    bool byRunningSettings = false;
    const char mark = FWriter->TwoWayDecimalMark(i, byRunningSettings);
    const size_t at = state.Example.find_first_of(".,");
    const char separator = at == std::string::npos ? mark : state.Example[at];
    TellColumn(i, IntToStr(values) + (values == 1 ? " value such as \"" : " values such as \"") +
                      ReadableText(state.Example) + (values == 1 ? "\" was" : "\" were") + " read with \"" +
                      std::string(1, separator) + "\" as the " + (separator == mark ? "decimal" : "thousands") +
                      " separator, by the running settings; set DecimalSeparator to read them otherwise.",
               LogLevelWarn);
  }
  FStatus.Message = kept;
}

void TGridDataConverter::AddBadRow() {
  if (std::all_of(FValueKinds.begin(), FValueKinds.end(), [](TValueKind kind) { return kind == vkText; })) {
    FBadFileCreator->AddBadRow();
    return;
  }
  std::vector<std::string> values;
  values.reserve(static_cast<size_t>(FColumnCount));
  for (int i = 0; i < FColumnCount; ++i) values.push_back(RejectedValue(i));
  FBadFileCreator->AddBadRow(values);
}

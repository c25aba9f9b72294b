/*
 * Supports writing a load's rows through a query and accounts for the rows the database refuses.
 * Each rejected row becomes a CSV line of bad rows, an error entry and a number in the retry list.
 * ClassifyFailure decides whether a failure stops the work, is retried, blames the committed data,
 * or blames only the row. PrepareColumns first fills each column's NULLIF text and date handling
 * from the table structure. DateText, NumberText, BooleanOf and SetNumberValue then turn a cell's
 * text into the value bound to its parameter. Rejections gathered after StartRetry make EndRetry
 * throw, and TakeRejections merges those of another executor.
 */
#include "db/DBWriteExecutor.h"

#include <cstdint>
#include <unordered_set>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/SqlCreator.h"
#include "engine/DateFormatParser.h"
#include "engine/Interrupt.h"
#include "engine/TableStruct.h"

namespace {
// After this many detailed entries one "Write Error Count>50" line is added, and nothing more.
constexpr int MaxDetailedErrors = 50;

// Bound numbers are read with a point for decimals and a comma for grouping, whatever the user's
// settings; the settings are built once.
const TFormatSettings& PointSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
  }();
  return settings;
}
}  // namespace

TDBWriteExecutor::TDBWriteExecutor() = default;
TDBWriteExecutor::~TDBWriteExecutor() = default;

// ftLargeint is not counted here; NumberParamType binds it as ftLargeint on its own.
bool IsIntegerColumnType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc; }

bool IsFloatColumnType(TFieldType t) {
  return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftLargeint || t == ftFMTBcd;
}

// Clears one round's rejections. FRecordedErrorCount is kept, so the cap of detailed errors counts
// across rounds.
void TDBWriteExecutor::StartRetry() {
  FFailedRowCount = 0;
  FErrors.Clear();
  FBadRowsText.clear();
  FRetryFailedRows.clear();
  FRejectedRows.clear();
}

void TDBWriteExecutor::RejectRow(int loadRow, const std::vector<std::string>& values, const std::exception& error,
                                 const std::string& statement) {
  // The reason alone: the statement a row was written with is no part of it.
  auto* rejected = dynamic_cast<const ERowRejected*>(&error);
  // The statement carried by an ERowRejected wins over the one the caller passed.
  RejectRow(loadRow, values, ErrorReason(error), rejected ? rejected->Statement() : statement);
}

void TDBWriteExecutor::RejectRow(int loadRow, const std::vector<std::string>& values, const std::string& reason,
                                 const std::string& statement) {
  // The row number is counted from the last flush: load row 120 with 100 rows before the flush is
  // row 20. LoadRow is kept too, for RejectedAmong.
  const int rowNumber = loadRow - FRowsBeforeFlush;
  ++FFailedRowCount;
  // A date goes into the file year first, as its field read it, whatever
  // format the field has, and a number as its field read it, with a point
  // and no grouping: the file loads again without them, under any settings.
  // A NULLIF text stays, to load NULL again.
  TTableStruct* st = FSqlCreator ? FSqlCreator->GetTableStruct() : nullptr;
  std::string line, text;
  for (size_t c = 0; c < values.size(); ++c) {
    const int column = static_cast<int>(c);
    // A cell is written as read when the structure gives it year-first date text, or when its
    // column takes numbers, the cell is neither null text nor its column's NULLIF, and the creator
    // gives its rejected-number text. Otherwise the raw cell goes out. The size check covers rows
    // with more cells than prepared columns.
    const bool read =
        st && (st->YearFirstDateText(column, values[c], text) ||
               (st->TakesNumberValue(column) && !IsNullText(values[c]) &&
                !(c < FNullIfs.size() && IsNullIf(column, values[c])) &&
                FSqlCreator->RejectedNumberText(column, TrimmedView(values[c]), text)));
    AppendCsvField(line, read ? text : values[c]);
  }
  // Every bad row ends in CRLF.
  FBadRowsText += line + "\r\n";
  AddError(rowNumber, reason, statement);
  FRejectedRows.push_back({rowNumber, reason, values, loadRow});
  // Rows 3 and 7 give " 3 7", which EndRetry puts after "Write error at index:".
  FRetryFailedRows += " " + IntToStr(rowNumber);
}

// The other executor's error lines are appended as they are; its count toward the cap of detailed
// errors is not added.
void TDBWriteExecutor::TakeRejections(const TDBWriteExecutor& other) {
  FFailedRowCount += other.FFailedRowCount;
  FBadRowsText += other.FBadRowsText;
  FRetryFailedRows += other.FRetryFailedRows;
  FRejectedRows.insert(FRejectedRows.end(), other.FRejectedRows.begin(), other.FRejectedRows.end());
  for (const auto& line : other.FErrors) FErrors.Add(line);
}

// Gives one flag per row of the list, set where the row's number is the LoadRow of a rejected row.
// Without rejections every flag is 0.
std::vector<char> TDBWriteExecutor::RejectedAmong(const TRecordList& rows) const {
  std::vector<char> rejected(static_cast<size_t>(rows.Count()), 0);
  if (FRejectedRows.empty()) return rejected;
  std::unordered_set<int> loadRows;
  for (const TRejectedRow& row : FRejectedRows) loadRows.insert(row.LoadRow);
  for (int j = 0; j < rows.Count(); ++j) rejected[static_cast<size_t>(j)] = loadRows.count(rows.RowNumber(j)) > 0;
  return rejected;
}

TWriteFailure TDBWriteExecutor::ClassifyFailure(const std::exception& error, TDacConnection* connection,
                                                bool atCommit, bool hadTransaction) {
  // An interrupt or a lost connection stops the work before the error itself is looked at.
  if (InterruptRequested() || (connection && connection->Lost())) return TWriteFailure::Stop;
  // Memory run out, in the program or the database's: written again, the
  // rows would meet the same, and none of them is at fault.
  if (IsOutOfMemory(error)) return TWriteFailure::Stop;
  const auto* dac = dynamic_cast<const EDacError*>(&error);
  // A failure that is not a database error, such as a conversion error, blames the row, unless it
  // came at commit.
  if (!dac) return atCommit ? TWriteFailure::Stop : TWriteFailure::Row;
  // The checks run in order: deadlock retries, then lock, cancel, memory, disk and connection
  // stops, then SQLite's primary codes, then commit or transaction state.
  const std::string& state = dac->SqlState();
  const int code = dac->NativeCode();
  const std::string provider = connection ? connection->ProviderName() : std::string();
  // The provider is compared exactly, so through ODBC both flags are false and the MySQL and
  // SQLite native codes are not tested.
  const bool mysql = provider == "MySQL";
  const bool sqlite = provider == "SQLite";
  // Deadlocks and serialization failures: the server chose this work to undo.
  if (state == "40001" || state == "40P01" || (mysql && code == 1213)) return TWriteFailure::Retry;
  // A lock held past the wait (the client's busy timeout, the server's lock
  // timeout), a cancelled statement, a full disk: written again, the rows
  // would meet the same.
  // Out of memory: MySQL's ER_OUTOFMEMORY, ER_OUT_OF_SORTMEMORY,
  // ER_OUT_OF_RESOURCES and the client's CR_OUT_OF_MEMORY, ODBC's HY001
  // (PostgreSQL's 53200 is of class 53).
  if ((mysql && (code == 1205 || code == 1317 || code == 1021 || code == 1114 || code == 1037 || code == 1038 ||
                 code == 1041 || code == 2008)) ||
      state == "55P03" || state == "57014" || state == "HY008" || state == "HY001" || StartsStr("53", state) ||
      StartsStr("58", state) || StartsStr("08", state))
    return TWriteFailure::Stop;
  if (sqlite) {
    // An extended SQLite code keeps its primary code in the low byte: 261 & 0xff is 5.
    const int primary = code & 0xff;
    // SQLITE_BUSY, SQLITE_LOCKED, SQLITE_NOMEM, SQLITE_READONLY, SQLITE_INTERRUPT,
    // SQLITE_IOERR, SQLITE_CORRUPT, SQLITE_FULL, SQLITE_CANTOPEN
    if (primary == 5 || primary == 6 || primary == 7 || primary == 8 || primary == 9 || primary == 10 ||
        primary == 11 || primary == 13 || primary == 14)
      return TWriteFailure::Stop;
  }
  // A commit refused for a reason not caught above is taken as refused data.
  if (atCommit) return TWriteFailure::Data;
  // Undone with the statement, by the server's rule rather than the row's.
  if (hadTransaction && connection && !connection->InTransaction()) return TWriteFailure::Stop;
  // A statement that failed while its transaction survived, or with none open, blames this row
  // only.
  return TWriteFailure::Row;
}

// True only for an interrupt outside a single transaction, with the connection alive and any
// transaction that was begun still open.
bool TDBWriteExecutor::StoppedBySignal(bool hadTransaction) const {
  if (!InterruptRequested() || SingleTransaction()) return false;
  TDacConnection* connection = FQuery ? FQuery->Connection() : nullptr;
  return connection && !connection->Lost() && (!hadTransaction || connection->InTransaction());
}

// Rolls back only an open transaction; a failing rollback is swallowed.
void TDBWriteExecutor::RollbackQuietly() {
  TDacConnection* connection = FQuery ? FQuery->Connection() : nullptr;
  try {
    if (connection && connection->InTransaction()) connection->Rollback();
  } catch (const std::exception&) {
    // The transaction is gone with the session; the failure says why.
  }
}

// Marks the work failed, rolls back and forgets the open rows before throwing, so the caller gets
// the message with no transaction left open.
void TDBWriteExecutor::FailWork(const std::string& message) {
  FWorkFailed = true;
  RollbackQuietly();
  ForgetOpenRows();
  throw Exception(message);
}

// The table text goes into the SQL as given, so it must already be qualified and quoted as the
// server needs.
int64_t TDBWriteExecutor::CountRows(TDacConnection* connection, const std::string& table) {
  TDacQuery query(connection);
  query.SetParamCheck(false);
  query.SetSQL("SELECT count(*) FROM " + table);
  query.Open();
  const int64_t rows = query.Fields(0).AsLargeInt();
  query.Close();
  return rows;
}

// Through ODBC the server version decides: a version starting with "PostgreSQL" gives
// "PostgreSQL", one containing "MariaDB" or "MySQL" gives "MySQL", one starting with "SQLite"
// gives "SQLite", and any other stays "ODBC".
std::string TDBWriteExecutor::ServerKindOf(TDacConnection* connection) {
  if (!connection) return {};
  const std::string provider = connection->ProviderName();
  if (provider != "ODBC") return provider;
  const std::string server = connection->ServerVersion();
  if (StartsText("PostgreSQL", server)) return "PostgreSQL";
  if (ContainsText(server, "MariaDB") || ContainsText(server, "MySQL")) return "MySQL";
  if (StartsText("SQLite", server)) return "SQLite";
  return provider;
}

// Keeps this executor's own total and adds the same rows to the shared count.
void TDBWriteExecutor::CountCommitted(int64_t rows) {
  FCommittedRows += rows;
  AddCommittedRows(rows);
}

// Holds the count of rows being committed for its own lifetime and sets it back to 0 when
// destroyed, also when the commit throws.
TDBWriteExecutor::TCommitUnderWay::TCommitUnderWay(int64_t rows) { SetRowsBeingCommitted(rows); }

TDBWriteExecutor::TCommitUnderWay::~TCommitUnderWay() { SetRowsBeingCommitted(0); }

namespace {
// True for native PostgreSQL, and for ODBC to a server whose version starts with "PostgreSQL".
bool DefersConstraints(TDacConnection* connection) {
  if (!connection) return false;
  const std::string& provider = connection->ProviderName();
  return provider == "PostgreSQL" || (provider == "ODBC" && StartsText("PostgreSQL", connection->ServerVersion()));
}
}  // namespace

// Makes deferrable constraints check at each statement, so a violating row fails at its own insert
// rather than at commit. False when the server does not defer them or the command fails.
bool TDBWriteExecutor::CheckConstraintsAtOnce() {
  TDacConnection* connection = FQuery ? FQuery->Connection() : nullptr;
  if (!DefersConstraints(connection)) return false;
  try {
    connection->ExecSQL("SET CONSTRAINTS ALL IMMEDIATE");
    return true;
  } catch (const std::exception&) {
    // Then the rows are found by their commits.
    return false;
  }
}

// Copies one record's cells in column order.
std::vector<std::string> TDBWriteExecutor::ValuesOf(const TRecordList& rows, int record) {
  std::vector<std::string> values;
  values.reserve(static_cast<size_t>(rows.FieldCount()));
  for (int c = 0; c < rows.FieldCount(); ++c) values.emplace_back(rows.GetValue(record, c));
  return values;
}

// Only EInOutError is caught, logged as a warning and turned into false; any other exception
// passes on.
bool TDBWriteExecutor::SpillReplaceRows(TRecordList& held) {
  try {
    held.Spill();
    return true;
  } catch (const EInOutError& e) {
    TLog::GetGlobalLogger()->Log(LogLevelWarn, std::string(e.what()) +
                                                   ": the Replace's rows are no longer held, and a refused commit of "
                                                   "its one transaction fails it whole.");
    return false;
  }
}

// Throws only when rows failed since StartRetry.
void TDBWriteExecutor::EndRetry() {
  if (FFailedRowCount > 0) throw Exception("Write error at index: " + FRetryFailedRows);
}

// Appending x and then a"b gives "x","a""b": each field is quoted and each inner quote is doubled.
void TDBWriteExecutor::AppendCsvField(std::string& line, std::string_view value) {
  if (!line.empty()) line += ',';
  line += '"';
  for (char ch : value) {
    if (ch == '"') line += '"';
    line += ch;
  }
  line += '"';
}

// At the 50th recorded entry the count-marker line is added once and the count moves past the cap,
// so later calls return at once.
void TDBWriteExecutor::AddError(int rowNumber, const std::string& message, const std::string& statement) {
  if (FRecordedErrorCount == MaxDetailedErrors) {
    FErrors.Add("Write Error Count>50");
    FRecordedErrorCount = MaxDetailedErrors + 1;
  }
  if (FRecordedErrorCount > MaxDetailedErrors) return;
  // A database's message may quote a whole value: cut for the log.
  std::string text = "At: " + IntToStr(rowNumber) + ", " + ReadableText(message, 1000);
  // The user's error list gets the text before any statement is added; only the debug log sees the
  // statement.
  FErrors.Add(text);
  // The converter tells the user of the row, by its place in the source; the
  // statement, with its parameter names, helps only whoever reads the debug log.
  if (message.find("ORA-12899") == std::string::npos && !statement.empty()) text += "\r\n" + statement;
  TLog::GetGlobalLogger()->Debug(text);
  ++FRecordedErrorCount;
}

// False without a query or a connection.
bool TDBWriteExecutor::ReadWideTextFlag() const {
  return FQuery && FQuery->Connection() && FQuery->Connection()->UseUnicode();
}

// The index must be below the count of field names; it is not checked.
const std::string& TDBWriteExecutor::FieldName(int columnIndex) const { return (*FFieldNames)[columnIndex]; }

// On SQLite connections integer columns are bound as 64-bit values.
void TDBWriteExecutor::SetQuery(TDacQuery* query) {
  FQuery = query;
  FWideIntegers = query && query->Connection() && SameText(query->Connection()->ProviderName(), "SQLite");
}

// Integer kinds become ftInteger (ftLargeint on SQLite), ftLargeint stays, the decimal and
// currency kinds become ftFMTBcd, and all others become ftFloat.
TFieldType TDBWriteExecutor::NumberParamType(TFieldType columnType) const {
  if (IsIntegerColumnType(columnType)) return FWideIntegers ? ftLargeint : ftInteger;
  if (columnType == ftLargeint) return ftLargeint;
  if (columnType == ftBCD || columnType == ftFMTBcd || columnType == ftCurrency) return ftFMTBcd;
  return ftFloat;
}

// 3000000000 bound to ftInteger is out of range: a strict column raises, and any other gets the
// text "3000000000".
void TDBWriteExecutor::SetIntegerValue(TDacValue& value, TFieldType paramType, int64_t n, std::string_view text,
                                       bool strictInteger) {
  if (paramType == ftLargeint || (n >= INT32_MIN && n <= INT32_MAX))
    value.SetInteger(n);
  else if (strictInteger)
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  else
    value.AssignText(IntToStr(n));
}

// For ftInteger with text "7.5" and source "7.5%", the message "'7.5' is not a valid integer
// value" becomes "'7.5%' is not a valid integer value". A message not starting with the quoted
// text is raised unchanged.
void TDBWriteExecutor::SetNumberValue(TDacValue& value, TFieldType paramType, std::string_view text,
                                      bool strictInteger, std::string_view source) {
  // A refusal quotes the value as the source wrote it ("7.5%", "2,5"), not
  // the number read from it.
  try {
    SetNumberValue(value, paramType, text, strictInteger);
  } catch (const EConvertError& e) {
    if (source.empty() || source == text) throw;
    std::string message = e.what();
    const std::string quoted = "'" + std::string(text) + "'";
    if (message.starts_with(quoted)) message.replace(0, quoted.size(), "'" + std::string(source) + "'");
    throw EConvertError(message);
  }
}

void TDBWriteExecutor::SetNumberValue(TDacValue& value, TFieldType paramType, std::string_view text,
                                      bool strictInteger) {
  switch (paramType) {
    case ftInteger:
    case ftLargeint: {
      int64_t n = 0;
      // A plain integer text binds directly.
      if (TryStrToInt64(text, n)) {
        SetIntegerValue(value, paramType, n, text, strictInteger);
        return;
      }
      // A whole number written with decimals or an exponent ("3.00", "1e3")
      // is that number; a fraction is no value of an integer column.
      std::string whole;
      if (!TNumberFormatParser::WholeNumberText(text, whole))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
      // A whole number too large for 64 bits goes as its text, unless the column is a strict
      // ftInteger.
      if (TryStrToInt64(whole, n))
        SetIntegerValue(value, paramType, n, text, strictInteger);
      else if (strictInteger && paramType == ftInteger)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
      else
        value.AssignText(whole);
      return;
    }
    case ftFMTBcd: {
      double check = 0;
      // The text is only checked as a number; it is bound as the text itself, so no digits are
      // lost to a double.
      if (!TryStrToFloat(text, check, PointSettings()))
        throw EConvertError("'" + std::string(text) + "' is not a valid number");
      value.AssignText(text);
      return;
    }
    default: {
      double d = 0;
      // Parsed with a point for decimals and bound as a double.
      if (!TryStrToFloat(text, d, PointSettings()))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
      value.SetFloat(d);
    }
  }
}

std::string_view TrimmedView(std::string_view s) { return TrimView(s); }

// FNullIfs and FDateColumns get one entry per field name, so they are indexed by column. Without a
// table structure every entry stays empty.
void TDBWriteExecutor::PrepareColumns() {
  int n = FFieldNames ? FFieldNames->Count() : 0;
  FNullIfs.assign(static_cast<size_t>(n), std::nullopt);
  FDateColumns.clear();
  FDateColumns.resize(static_cast<size_t>(n));
  TTableStruct* st = FSqlCreator ? FSqlCreator->GetTableStruct() : nullptr;
  if (!st) return;
  for (int i = 0; i < n; ++i) {
    const std::string& name = (*FFieldNames)[i];
    int at = st->NullIfs.IndexOfName(name);
    if (at >= 0) FNullIfs[static_cast<size_t>(i)] = st->NullIfs.ValueFromIndex(at);
    if (IsDateTimeFieldType(FSqlCreator->GetFieldType(i))) {
      FDateColumns[static_cast<size_t>(i)].Parser = NewDateFormatParser(st->GetDBType());
      FDateColumns[static_cast<size_t>(i)].Format = st->DateFormats.Values(name);
      FDateColumns[static_cast<size_t>(i)].Field = FSqlCreator->DateFieldOf(i);
      FDateColumns[static_cast<size_t>(i)].Order = st->SourceDateOrder(i);
      FDateColumns[static_cast<size_t>(i)].KeepsZone = FSqlCreator->KeepsTimeZone(i);
      // Only time-alone columns need the server kind, for ElapsedTimeText.
      if (FDateColumns[static_cast<size_t>(i)].Field.TimeAlone)
        FDateColumns[static_cast<size_t>(i)].ServerKind = ServerKindOf(FQuery ? FQuery->Connection() : nullptr);
      FDateColumns[static_cast<size_t>(i)].YearFirst = FSqlCreator->HandsFormatDatesYearFirst(i);
      bool dateOnly = false;
      // The shape stays AsRead unless the creator reshapes the column's date text.
      if (FSqlCreator->ShapesDateText(i, dateOnly))
        FDateColumns[static_cast<size_t>(i)].Shape = dateOnly ? TDateColumn::TShape::Date : TDateColumn::TShape::DateTime;
    }
  }
}

// The returned reference points into FDateText or FShapedDate, which the next call overwrites.
// Columns without a parser go through the creator's normalizing alone.
const std::string& TDBWriteExecutor::DateText(int columnIndex, const std::string& value) {
  TDateColumn& column = FDateColumns[static_cast<size_t>(columnIndex)];
  if (!column.Parser) return FDateText = FSqlCreator->NormalizeDateValue(columnIndex, value);
  // The program reads the date itself: the database never reads a text its own way.
  const std::string& name = FieldName(columnIndex);
  if (column.Field.TimeAlone && TSqlCreator::ElapsedTimeText(value, name, column.ServerKind, FDateText))
    return FDateText;
  const std::string& prepared = column.Parser->PrepareDateValue(value, column.Format, column.Field, name, column.Order);
  const std::string& text = column.YearFirst ? TSqlCreator::FormatDateYearFirst(*column.Parser, prepared, value,
                                                                                column.Format, column.Order, FYearFirst)
                                             : prepared;
  const std::string& fitted =
      TSqlCreator::FitDateTimeText(text, value, name, column.KeepsZone, FDateText) ? FDateText : text;
  if (column.Shape == TDateColumn::TShape::AsRead ||
      !TSqlCreator::ShapeDateText(fitted, column.Shape == TDateColumn::TShape::Date, FShapedDate))
    return fitted;
  return FShapedDate;
}

// A column without a NULLIF never matches; the comparison ignores case.
bool TDBWriteExecutor::IsNullIf(int columnIndex, std::string_view value) const {
  const auto& nullIf = FNullIfs[static_cast<size_t>(columnIndex)];
  return nullIf && SameText(*nullIf, value);
}

namespace {
// [-]digits[.digits]: the texts most number columns hold.
bool IsPlainDecimal(std::string_view s) {
  // "-12.5" passes. "12.", ".5", "-" and "1.2.3" fail, so only plain texts skip the parser.
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      ++digits;
    else if (s[i] == '.' && !point && digits > 0)
      point = true;
    else
      return false;
  }
  return digits > 0 && s.back() != '.';
}
}  // namespace

// The returned view may point into FNumberText, which the next call overwrites. With a separator
// other than a point, the parser's own check decides what counts as plain.
std::string_view TDBWriteExecutor::NumberText(int, std::string_view value) {
  // Most number texts of a load are plain already: they go as they are
  // (where a point may group thousands, the parser tells).
  if (FNumberParser.GetImportSeparator() == '.' ? IsPlainDecimal(value) : FNumberParser.IsPlainNumber(value))
    return value;
  if (!FNumberParser.ReadNumber(value, FNumberText))
    throw EConvertError("'" + std::string(value) + "' is not a valid number");
  return FNumberText;
}

// The parser decides which texts are booleans; any other text raises EConvertError.
bool TDBWriteExecutor::BooleanOf(std::string_view value) const {
  bool b = false;
  if (!FNumberParser.ReadBoolean(value, b))
    throw EConvertError("'" + std::string(value) + "' is not a valid boolean value");
  return b;
}

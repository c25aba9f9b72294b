#pragma once
// Builds the statements that write a destination table (insert, update,
// upsert, truncate, delete), one named parameter per field, in the dialect of
// the table's database kind; and turns one source value into the SQL literal
// that replaces a field's parameter when a statement is written out as text.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DateUtils.h"
#include "app/FieldTypes.h"
#include "app/StringList.h"
#include "db/NumberFormatParser.h"
#include "engine/DBWriter.h"
#include "engine/DateFormatParser.h"
#include "engine/DateLayout.h"
#include "engine/SampleRows.h"

class TDBHelper;
class TTableStruct;

class TSqlCreator : public TSqlCreatorBase {
public:
  TSqlCreator();
  ~TSqlCreator() override;
  TSqlCreator(const TSqlCreator&) = delete;
  TSqlCreator& operator=(const TSqlCreator&) = delete;

  // Borrows the structure and makes the dialect helper of its kind (none for
  // an empty or unknown kind).
  void SetTableStruct(TTableStruct* tableStruct) override;
  TTableStruct* GetTableStruct() const { return FTableStruct; }
  TDBHelper* GetDBHelper() const { return FDBHelper.get(); }

  // For file targets: the structure's date formats and numeric fields from
  // the samples; the date fields follow the date formats.
  void ReadSourceSample(const TSampleRows& rows);
  // The source columns of a numeric type become the number fields' fallback.
  void InitBySourceTableStruct(const std::map<std::string, TFieldType>& sourceFieldTypes);

  // Recomputes parameter names, field classes and value expressions from the
  // structure; forgets the number formats seen so far.
  void Prepare();

  // The statement of the structure's load type (Prepare first).
  std::string BuildSql();
  std::string BuildInsertSql();
  // Prepare, then the insert with bare parameters for SQL Server.
  std::string BuildParamInsertSql();
  // Raise Exception when the key is not one of the fields (the statement
  // would change every row).
  std::string BuildUpdateSql();
  // The kind's upsert; where the key column holds a unique key, the one that
  // lets the server settle a row that is there already.
  std::string BuildUpsertSql();
  // Whether an upsert has to run as an update by key, followed by an insert
  // when the update found no row (BuildSql is then the update): the kind
  // has no upsert statement (ODBC); or its statement needs a unique key on
  // the key column, and the table has none (MariaDB: the key is not the
  // table's one unique key); or a new row's insert lacks a column the table
  // requires, which an insert-or-update statement checks before it finds
  // the row of the key (only a new key is then rejected).
  bool UpsertUpdatesThenInserts();
  // Why UpsertUpdatesThenInserts, for the log; empty when it does not.
  std::string UpdateThenInsertReason();
  // The table's keys and required columns are asked of its server once, for
  // the statements of one work: the next work asks again.
  void ForgetTableKeys() {
    FKeyIsUnique.reset();
    FOmitted.reset();
  }
  std::string BuildTruncateSql();
  std::string BuildDeleteSql();

  // The statement with field fieldIndex's placeholder (a whole parameter
  // name, never inside a literal or a quoted name) replaced by the value as
  // an SQL literal. A number that is not a well-formed literal raises
  // EConvertError. nullDateTexts: a date field's text that stands for no
  // date (IsNullDateText) is NULL; without it only an empty text and the
  // null word are (a date the program wrote itself, or a value whose
  // writer read those texts already).
  virtual std::string BuildValue(const std::string& statement, int fieldIndex, const std::string& value,
                                 bool nullDateTexts = true);
  // The number a value of a number field shows, as a plain decimal with a
  // point (for SQL text and for parameters alike); EConvertError naming the
  // target ("SQL", "DB") when it shows none. Each value is read on its own;
  // the way the field's first number is written is logged.
  std::string ParseNumber(int fieldIndex, const std::string& text, const std::string& target);

  // How a number field reads a text that reads two ways ("1.234", "1,250":
  // TNumberFormatParser::ReadNumber). The field's own values may show its
  // decimal mark (0: they show none, or both); else the session's decimal
  // separator (0: none) decides for every field; else config.ini's import
  // setting, else the running settings'.
  void SetSessionDecimalSeparator(char separator) { FSessionDecimalSeparator = separator; }
  void SetFieldDecimalMark(int fieldIndex, char mark);
  // The decimal mark such a text is read with in the field, and whether the
  // running settings chose it (neither its values, the session nor config.ini).
  char TwoWayDecimalMark(int fieldIndex, bool& byRunningSettings) const;
  TDecimalMarkShown ShownDecimalMark(std::string_view text) const { return FNumberParser.ShownDecimalMark(text); }
  // Whether the field reads such texts as a number parser of config.ini or
  // the running settings does (FieldReading then hands every value back).
  bool ReadsTwoWaysAsParsers(int fieldIndex) const {
    bool byRunningSettings = false;
    return TwoWayDecimalMark(fieldIndex, byRunningSettings) == FNumberParser.GetImportSeparator();
  }
  // A value of a number field written so that every reader of number texts
  // (the executors' parsers read by config.ini or the running settings)
  // takes it the field's way: a text that reads two ways, where the field
  // reads it otherwise, loses its thousands separator ("1.234": "1234") or
  // gets a fourth decimal ("1.234": "1.2340"); any other value is handed
  // back as it is. The text may be kept in buffer.
  std::string_view FieldReading(int fieldIndex, std::string_view value, std::string& buffer) const;
  // The field's decimal mark where FieldReading writes its texts of two ways
  // anew, 0 where it hands every value back; and FieldReading with that mark.
  char TwoWayRewriteMark(int fieldIndex) const;
  std::string_view ReadingWith(char mark, std::string_view value, std::string& buffer) const;
  // The number a value of a number field reads as, the field's way, as the
  // rejected-rows file holds it: a plain decimal with a point and three
  // decimals marked (MarkThreeDecimals), so that the file loads again the
  // same under any settings. False for a value that shows no number (kept
  // as the source writes it).
  bool RejectedNumberText(int fieldIndex, std::string_view value, std::string& text) const;
  bool IsNullIfValue(const std::string& fieldName, const std::string& value) const;
  static bool IsNullDateText(std::string_view text);
  // An elapsed time of more than a day, or below 0 ("25:30:00", as a time
  // field takes a duration cell), for a time field of a server of the kind
  // (TDBWriteExecutor::ServerKindOf): false for any other text; true with
  // the text as the server reads it where the field holds it (MySQL's and
  // MariaDB's, from -838:59:59 to 838:59:59; PostgreSQL's up to 24:00:00);
  // EConvertError naming the field and what it holds elsewhere.
  static bool ElapsedTimeText(std::string_view value, const std::string& fieldName, const std::string& serverKind,
                              std::string& text);
  bool IsDateField(const std::string& fieldName) const;
  bool IsNumberField(const std::string& fieldName) const;
  bool IsLobField(const std::string& fieldName) const;
  bool HasLobFields() const;
  // Whether a field has a binary LOB type.
  bool HasBlobFields() const { return FHasBlob; }
  // Whether some field's native type text equals the text exactly.
  bool HasNativeType(const std::string& nativeType) const;
  TFieldType GetFieldType(int fieldIndex) const;    // ftUnknown for an untyped field
  std::string GetNativeType(int fieldIndex) const;  // "" when none
  const std::string& GetParamName(int fieldIndex) const;
  // What stands for field fieldIndex's value in the statements.
  const std::string& GetValueExpr(int fieldIndex) const;
  const TStringList& GetParamNames() const { return FParamNames; }
  const TStringList& GetValueExprs() const { return FValueExprs; }
  std::string GetQualifiedTableName() const;
  // The date text prepared for the database's conversion under the field's
  // format (TDateFormatParser::PrepareDateValue): EConvertError for a value
  // the program does not read as a date.
  std::string NormalizeDateValue(int fieldIndex, const std::string& value);
  // Whether the field's dates of its date format go to the database as the
  // program reads them, year first: the statement hands the text to the
  // database as it is (no conversion of the dialect reads it by the format's
  // mask), and a database reads a day-first text its own way.
  bool HandsFormatDatesYearFirst(int fieldIndex) const;
  // The text PrepareDateValue made of a value of the field (prepared), year
  // first where the field hands its dates so (HandsFormatDatesYearFirst);
  // yearFirst holds it then.
  static const std::string& FormatDateYearFirst(TDateFormatParser& parser, const std::string& prepared,
                                                const std::string& value, const std::string& format, TDateOrder order,
                                                std::string& yearFirst);
  // The date-time of a value: under the field's date format, else as the
  // program reads a date without one (ReadDateText). EConvertError when the
  // value is no date of its format, or none the program reads.
  TDateTime ValueToDateTime(int fieldIndex, const std::string& value);
  void ClearDateFormats();
  // Whether the field's column keeps a time's UTC offset (PostgreSQL's
  // timestamptz and timetz).
  bool KeepsTimeZone(int fieldIndex) const;
  // A date text as prepared for the database, fitted to the field the same
  // way on every target. A time with a UTC offset ("+02:00", "Z") is
  // refused (EConvertError naming the text and the field) unless the column
  // keeps one: converting it to a column without a time zone would guess
  // the zone the column's times are in. More than six decimals of a second
  // (what the databases hold at most) are rounded to six, carried into the
  // seconds and on. false: the text fits as it is; true: fitted is the text
  // to use. given: the value as the source wrote it, for the message.
  static bool FitDateTimeText(std::string_view text, std::string_view given, const std::string& fieldName,
                              bool keepsZone, std::string& fitted);
  // What the date parser needs to know of the field (a time field, a field
  // of the day alone, and whether the statement converts its texts by the
  // field's date format).
  TDateFormatParser::TDateField DateFieldOf(int fieldIndex) const;
  // Whether the field's dates are texts of one shape (SQLite keeps dates as
  // texts and compares them as texts; a time field is left as it is), and
  // whether that shape is the day alone (a date field).
  bool ShapesDateText(int fieldIndex, bool& dateOnly) const;
  // A date text of the program's ("yyyy-mm-dd" with or without a time to the
  // minute, the second or a fraction) in its column's one shape: the day
  // alone for dateOnly, else "yyyy-mm-dd hh:nn:ss" with ".ffffff" only where
  // the second has a fraction other than 0. False, shaped untouched, for a
  // text of another shape (with a zone, a time alone).
  static bool ShapeDateText(std::string_view text, bool dateOnly, std::string& shaped);

private:
  // The helper of the kind, or the base dialect (names as written) without one.
  const TDBHelper& Helper() const;
  std::string DateValueExpr(int fieldIndex, const std::string& plainExpr) const;
  // Prepare when the lists do not match the structure's fields.
  void EnsurePrepared();
  // The structure's KeyIsUnique, asked once until ForgetTableKeys.
  std::optional<bool> KeyIsUnique();
  // The structure's required columns that are not among the fields, asked
  // once until ForgetTableKeys.
  const std::vector<std::string>& OmittedRequiredColumns();
  enum class TUpsertWay { Statement, UniqueKeyStatement, UpdateThenInsert };
  TUpsertWay UpsertWay();
  const std::string& FieldName(int fieldIndex) const;
  // ParseNumber without the error: false when the text shows no number.
  bool ReadFieldNumber(int fieldIndex, std::string_view text, std::string& number);
  // The statement with every whole occurrence of target outside string
  // literals and quoted names replaced by the literal.
  std::string ReplacePlaceholder(const std::string& statement, const std::string& target,
                                 const std::string& literal) const;

  bool FHasBlob = false;
  TStringList FParamNames;
  TStringList FDateFields;
  TStringList FNumberFields;
  TStringList FLobFields;
  TStringList FValueExprs;
  TNumberFormatParser FNumberParser;
  std::vector<TNumberFormat> FNumberFormats;
  char FSessionDecimalSeparator = 0;
  std::vector<char> FFieldDecimalMarks;  // by field index, where its values show one
  TStringList FSourceNumberFields;
  TTableStruct* FTableStruct = nullptr;  // borrowed
  std::optional<std::optional<bool>> FKeyIsUnique;  // once asked
  std::optional<std::vector<std::string>> FOmitted;  // once asked
  std::unique_ptr<TDBHelper> FDBHelper;
  // How the dialect writes literals and quoted names, for ReplacePlaceholder.
  bool FBackslashEscapes = false;
  bool FBracketQuotes = false;
};

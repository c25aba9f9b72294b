/*
 * Builds the insert, update, upsert, truncate and delete statements for loading rows into a table
 * described by a TTableStruct, and turns each source value into the SQL literal that replaces its
 * field's placeholder. SetTableStruct must come first: it picks the database helper whose quoting,
 * escaping and conversion functions the rest uses. Prepare derives per-field state (distinct
 * parameter names, date, number and large-object lists, value expressions), which the builders and
 * BuildValue rely on. Date texts pass through parser preparation, year-first rewriting, fraction
 * fitting and, on SQLite, reshaping before being quoted.
 */
#include "db/SqlCreator.h"

#include <algorithm>

#include "app/DBTypes.h"
#include "app/FormatSettings.h"
#include "app/Log.h"
#include "app/PlainNumber.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBHelper.h"
#include "db/DBImportSettings.h"
#include "engine/DateFormatParser.h"
#include "engine/DateTextReader.h"
#include "engine/TableStruct.h"

namespace {
// Placeholder texts end where an SQL word ends.
bool IsWordChar(char c) {
  // Every byte from 0x80 up counts as a word character, so UTF-8 letters in a name never end a
  // placeholder.
  auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$' ||
         u >= 0x80;
}

// Optional sign, digits with at most one point, optional exponent: the only
// texts written into a statement without quotes.
bool IsNumberLiteral(std::string_view text) {
  // Examples: "-1.5e3", ".5" and "7." pass; "e5", ".", "1e" and any text with a blank or grouping
  // mark fail.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits before and after the point count together, so a lone sign or point is refused here.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

bool IsNullNumberText(const std::string& t) {
  // BuildValue passes trimmed, lower-cased text, so "NULL" and " N/A " match as well.
  return t.empty() || t == "null" || t == "(null)" || t == "n/a" || t == "na" || t == "nan" || t == "-" || t == "--";
}

std::string InvalidNumber(const std::string& value, const std::string& fieldName) {
  return Format("'%s' is not a valid number for the field %s", value, fieldName);
}
}  // namespace

TSqlCreator::TSqlCreator() = default;

TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* tableStruct) {
  // A new structure drops the cached key-uniqueness answer; the helper is made for the structure's
  // database type, or dropped when there is no structure.
  FTableStruct = tableStruct;
  FKeyIsUnique.reset();
  FDBHelper = tableStruct ? NewDBHelper(tableStruct->GetDBType()) : nullptr;
  // The helper is probed once: an escaped backslash that differs from a plain one means literals
  // take backslash escapes, and a quoted name starting with "[" means brackets quote names.
  // ReplacePlaceholder reads both flags.
  FBackslashEscapes = Helper().EscapeString("\\") != "\\";
  FBracketQuotes = StartsStr("[", Helper().QuoteName("a"));
}

const TDBHelper& TSqlCreator::Helper() const {
  // Without a helper, one shared default helper serves every call.
  static const TDBHelper plain;
  return FDBHelper ? *FDBHelper : plain;
}

void TSqlCreator::ReadSourceSample(const TSampleRows& rows) {
  // The sample fills the structure's date formats; each field that got a format is then taken as a
  // date field.
  FTableStruct->ReadSourceSampleForToFile(rows);
  FDateFields.Clear();
  for (int i = 0; i < FTableStruct->DateFormats.Count(); ++i) FDateFields.Add(FTableStruct->DateFormats.Names(i));
}

void TSqlCreator::InitBySourceTableStruct(const std::map<std::string, TFieldType>& sourceFieldTypes) {
  // Only the source's numeric fields are kept; Prepare uses this list when the structure has no
  // field types and the list isn't empty.
  FSourceNumberFields.Clear();
  for (const auto& [name, type] : sourceFieldTypes)
    if (IsNumericFieldType(type)) FSourceNumberFields.Add(name);
}

void TSqlCreator::Prepare() {
  const TTableStruct& ts = *FTableStruct;
  // Cached translations belong to earlier formats, so they go before the field state is rebuilt.
  ts.GetDateFormatParser()->ClearTranslationCache();

  // One distinct parameter name per field: two names that come out equal
  // would bind one value to both columns.
  constexpr size_t KeptLength = 26;
  FParamNames.Clear();
  for (const std::string& name : ts.FieldNames) {
    std::string p = MakeParamName(name);
    // Example: a 30-byte name that clashes becomes its first 26 bytes, cut on a UTF-8 boundary,
    // plus "_001"; a further clash reads "_001" after that head and tries "_002". A name shorter
    // than 26 bytes keeps its whole text as the head, so each repeat gains another "_001".
    while (FParamNames.IndexOf(p) >= 0) {
      std::string head = p.substr(0, Utf8PrefixBytes(p, KeptLength));
      std::string_view rest = std::string_view(p).substr(head.size());
      int counter = 1;
      int number = 0;
      if (rest.size() > 1 && rest[0] == '_' && TryStrToInt(rest.substr(1), number)) counter = number + 1;
      p = head + "_" + Format("%03d", counter);
    }
    FParamNames.Add(p);
  }

  FDateFields.Clear();
  FNumberFields.Clear();
  FLobFields.Clear();
  FHasBlob = false;
  // A typed structure sorts fields by type; an untyped one takes the fields with date formats as
  // dates and the source's numeric fields, else the structure's own numeric names, as numbers.
  if (!ts.FieldTypes.empty()) {
    for (const std::string& name : ts.FieldNames) {
      auto it = ts.FieldTypes.find(name);
      TFieldType type = it == ts.FieldTypes.end() ? ftUnknown : it->second;
      if (IsDateTimeFieldType(type)) {
        FDateFields.Add(name);
      } else if (IsNumericFieldType(type) || type == ftFMTBcd) {  // with decimals of more than 18 digits
        FNumberFields.Add(name);
      } else if (IsLobFieldType(type)) {
        FLobFields.Add(name);
        // FHasBlob is set only for binary large objects among the large-object fields.
        if (IsBlobFieldType(type)) FHasBlob = true;
      }
    }
  } else {
    for (int i = 0; i < ts.DateFormats.Count(); ++i) FDateFields.Add(ts.DateFormats.Names(i));
    FNumberFields.Assign(FSourceNumberFields.Empty() ? ts.NumericFieldNames : FSourceNumberFields);
  }

  // One format slot per field, all undetected until ReadFieldNumber meets a field's first value.
  FNumberFormats.assign(static_cast<size_t>(ts.FieldNames.Count()), nfUndefined);

  FValueExprs.Clear();
  const TDBHelper& helper = Helper();
  for (int i = 0; i < ts.FieldNames.Count(); ++i) {
    const std::string& name = ts.FieldNames[i];
    const std::string& p = FParamNames[i];
    std::string nt = ts.FieldNativeTypes.Values(name);
    // Large objects get the helper's large-object expression and are never wrapped in a date
    // conversion.
    if (FLobFields.IndexOf(name) >= 0) {
      FValueExprs.Add(nt.empty() ? ":" + p : helper.LobParamValueExpr(p, nt));
      continue;
    }
    // Without a native type the value is the bare parameter, e.g. ":P1"; date fields then pass
    // through DateValueExpr.
    std::string plain = nt.empty() ? ":" + p : helper.ParamValueExpr(p, nt);
    FValueExprs.Add(FDateFields.IndexOf(name) >= 0 ? DateValueExpr(i, plain) : plain);
  }
}

std::string TSqlCreator::DateValueExpr(int fieldIndex, const std::string& plainExpr) const {
  const TDBHelper& helper = Helper();
  // Kinds that don't convert dates with a string-to-date function keep the plain expression.
  if (!helper.UsesStringToDateFunction()) return plainExpr;
  const TTableStruct& ts = *FTableStruct;
  const std::string& name = FieldName(fieldIndex);
  // An untyped structure treats every date field as a date-time.
  TFieldType type = ftDateTime;
  if (!ts.FieldTypes.empty()) {
    auto it = ts.FieldTypes.find(name);
    type = it == ts.FieldTypes.end() ? ftUnknown : it->second;
  }
  TDateFormatParser& parser = *ts.GetDateFormatParser();
  std::string mask = parser.GetSqlDateFormat(parser.ConversionFormat(ts.DateFormats.Values(name), type), type);
  // An empty mask or the auto-detect format leaves conversion to the server and keeps the plain
  // expression.
  if (Trim(mask).empty() || LowerCase(mask) == AutoDetectDateFormat) return plainExpr;
  const std::string param = ":" + FParamNames[fieldIndex];
  // A mask holding "ParamName" is the whole expression itself: its first "ParamName" becomes the
  // parameter, e.g. ":P1".
  if (mask.find("ParamName") != std::string::npos) return ReplaceFirst(mask, "ParamName", param);
  // The mask comes from the session: it stays inside its literal.
  return helper.GetStringToDateFunction(type) + "(" + param + ",'" + helper.EscapeString(mask) + "')";
}

void TSqlCreator::EnsurePrepared() {
  // Only the count is compared: a change of fields that keeps the count needs an explicit Prepare.
  if (FValueExprs.Count() != FTableStruct->FieldNames.Count()) Prepare();
}

const std::string& TSqlCreator::FieldName(int fieldIndex) const { return FTableStruct->FieldNames[fieldIndex]; }

std::string TSqlCreator::BuildSql() {
  // Each full build prepares afresh, so later BuildValue calls see the current structure. Load
  // types are compared lower-cased, and anything but update or upsert builds an insert.
  Prepare();
  std::string loadType = LowerCase(FTableStruct->LoadType);
  if (loadType == "update") return BuildUpdateSql();
  // An upsert that must update first and insert only afterwards returns just the update statement
  // here.
  if (loadType == "upsert") return UpsertUpdatesThenInserts() ? BuildUpdateSql() : BuildUpsertSql();
  return BuildInsertSql();
}

std::string TSqlCreator::BuildInsertSql() {
  EnsurePrepared();
  const TStringList& names = FTableStruct->FieldNames;
  std::string columns, values;
  // Columns keep the structure's field order, so each column lines up with FValueExprs at the same
  // index.
  for (int i = 0; i < names.Count(); ++i) {
    if (i > 0) columns += ',', values += ',';
    columns += Helper().QuoteName(names[i]);
    values += FValueExprs[i];
  }
  return "insert into " + GetQualifiedTableName() + " (" + columns + ") \r\n  values (" + values + ") ";
}

std::string TSqlCreator::BuildParamInsertSql() {
  Prepare();
  // SQL Server converts bound parameters itself.
  if (FTableStruct->GetDBType() != DBTypeSqlServer) return BuildInsertSql();
  TStringList kept;
  kept.Assign(FValueExprs);
  // The value expressions become bare parameters only while this insert is built, then the
  // prepared ones are put back for the other statements.
  for (int i = 0; i < FValueExprs.Count(); ++i) FValueExprs[i] = ":" + FParamNames[i];
  std::string sql = BuildInsertSql();
  FValueExprs.Assign(kept);
  return sql;
}

std::string TSqlCreator::BuildUpdateSql() {
  EnsurePrepared();
  const TTableStruct& ts = *FTableStruct;
  std::string assignments, condition;
  for (int i = 0; i < ts.FieldNames.Count(); ++i) {
    std::string assignment = Helper().QuoteName(ts.FieldNames[i]) + "=" + FValueExprs[i];
    // The key is matched without regard to case; its assignment becomes the condition, so the key
    // column is only used to find the row and is never set.
    if (!ts.Key.empty() && SameText(ts.FieldNames[i], ts.Key))
      condition = "where " + assignment + " ";
    else
      assignments += assignment + ",";
  }
  // Without a condition the statement would change every row of the table.
  if (ts.Key.empty()) throw Exception("No key field is set for " + GetQualifiedTableName());
  // A key that is set but not among the written fields leaves no condition to form.
  if (condition.empty())
    throw Exception(Format("The key field \"%s\" is not one of the fields written to %s", ts.Key,
                           GetQualifiedTableName()));
  // Drops the trailing comma; when the key is the only field, the set list stays empty.
  if (!assignments.empty()) assignments.pop_back();
  return "update " + GetQualifiedTableName() + " set " + assignments + "\r\n" + condition;
}

std::string TSqlCreator::BuildUpsertSql() {
  EnsurePrepared();
  const TTableStruct& ts = *FTableStruct;
  // Both helper builders get the same inputs; the unique-key form is used only when UpsertWay
  // finds a unique key with every required column written.
  if (UpsertWay() == TUpsertWay::UniqueKeyStatement)
    return Helper().BuildUniqueKeyUpsertSql(ts.SchemaName, ts.TableName, ts.Key, ts.FieldNames, FValueExprs);
  return Helper().BuildUpsertSql(ts.SchemaName, ts.TableName, ts.Key, ts.FieldNames, FValueExprs);
}

TSqlCreator::TUpsertWay TSqlCreator::UpsertWay() {
  // Order of choice: no server answer gives the plain statement; a helper without an upsert
  // updates then inserts; a unique key with every required column written takes the unique-key
  // statement; otherwise a helper needing a unique key, or an omitted required column, forces
  // update-then-insert, and the rest use the plain statement.
  const std::optional<bool> unique = KeyIsUnique();
  // No server was asked (a script): the kind's statement.
  if (!unique) return TUpsertWay::Statement;
  const TDBHelper& helper = Helper();
  if (!helper.BuildsUpsert()) return TUpsertWay::UpdateThenInsert;
  // An insert-or-update statement checks the new row before it finds the
  // row of its key: without a required column it fails for a key that is there.
  const bool complete = OmittedRequiredColumns().empty();
  if (*unique && complete) return TUpsertWay::UniqueKeyStatement;
  // PostgreSQL's other statement updates first and inserts only a new key.
  return helper.UpsertNeedsUniqueKey() || !complete ? TUpsertWay::UpdateThenInsert : TUpsertWay::Statement;
}

bool TSqlCreator::UpsertUpdatesThenInserts() {
  // The load type is compared without case, so "Upsert" counts.
  return SameText(FTableStruct->LoadType, "upsert") && UpsertWay() == TUpsertWay::UpdateThenInsert;
}

std::string TSqlCreator::UpdateThenInsertReason() {
  // Empty whenever the load doesn't update then insert; otherwise the reasons are tried in the
  // order UpsertWay tests them.
  if (!UpsertUpdatesThenInserts()) return std::string();
  const std::string table = GetQualifiedTableName();
  if (!Helper().BuildsUpsert()) return "The target of " + table + " has no insert-or-update statement";
  const std::vector<std::string>& omitted = OmittedRequiredColumns();
  if (!omitted.empty())
    return "The load does not write " + JoinStrings(omitted, ", ") + " of " + table +
           ", which a new row needs (NOT NULL without a default): a new key is rejected";
  return "The key " + FTableStruct->Key + " of " + table + " is not a unique key that the database's " +
         "insert-or-update statement settles a row on alone (no primary key or unique index of its own, or, " +
         "on MariaDB, not the table's one unique key)";
}

std::optional<bool> TSqlCreator::KeyIsUnique() {
  // Asked once per structure, with an empty answer cached too; SetTableStruct resets the cache.
  if (!FKeyIsUnique) FKeyIsUnique = FTableStruct->KeyIsUnique();
  return *FKeyIsUnique;
}

const std::vector<std::string>& TSqlCreator::OmittedRequiredColumns() {
  // Computed on first call: the required columns that no written field names.
  if (!FOmitted) {
    FOmitted.emplace();
    for (const std::string& column : FTableStruct->RequiredColumns())
      if (FTableStruct->FieldNames.IndexOf(column) < 0) FOmitted->push_back(column);
  }
  return *FOmitted;
}

std::string TSqlCreator::BuildTruncateSql() { return "truncate table " + GetQualifiedTableName(); }

std::string TSqlCreator::BuildDeleteSql() { return "delete from " + GetQualifiedTableName(); }

std::string TSqlCreator::BuildValue(const std::string& statement, int fieldIndex, const std::string& value,
                                    bool nullDateTexts) {
  EnsurePrepared();
  const TDBHelper& helper = Helper();
  const std::string& name = FieldName(fieldIndex);
  std::string target = ":" + FParamNames[fieldIndex];
  // A field's null-if text, matched without case, turns the value into "null" before any type
  // handling.
  std::string x = IsNullIfValue(name, value) ? std::string("null") : value;
  std::string literal;
  if (FDateFields.IndexOf(name) >= 0) {
    std::string current = helper.CurrentDateExpr();
    // "'&" is read as "&" and line breaks are replaced before the date checks.
    x = ReplaceLineBreaks(ReplaceAll(x, "'&", "&"));
    std::string t = LowerCase(Trim(x));
    // With nullDateTexts the parser's no-date texts count as null; otherwise only an empty or
    // "null" text after trimming and lower-casing does.
    if (nullDateTexts ? IsNullDateText(t) : t.empty() || t == "null") {
      // The whole conversion goes, so that null stays null.
      target = FValueExprs[fieldIndex];
      literal = "null";
    } else if (!current.empty() && t == current) {
      target = FValueExprs[fieldIndex];
      literal = t;
    } else {
      // Other dates are normalized, escaped and quoted, and fill only the parameter inside the
      // conversion.
      literal = "'" + helper.EscapeString(NormalizeDateValue(fieldIndex, x)) + "'";
    }
  } else if (GetFieldType(fieldIndex) == ftBoolean) {
    std::string_view t = TrimView(x);
    bool b = false;
    if (IsNoBooleanText(t)) {
      literal = "null";
    } else if (!FNumberParser.ReadBoolean(t, b)) {
      throw EConvertError(Format("'%s' is not a valid boolean value for the field %s", value, name));
    } else if (ContainsText(FTableStruct->GetDBType(), "postgres")) {
      // Kinds whose type name contains "postgres" get True or False; every other kind gets 1 or 0.
      literal = b ? "True" : "False";
    } else {
      literal = b ? "1" : "0";
    }
  } else if (FNumberFields.IndexOf(name) >= 0) {
    x = ReplaceLineBreaks(ReplaceAll(x, "'&", "&"));
    std::string t = LowerCase(Trim(x));
    if (IsNullNumberText(t)) {
      literal = "null";
    } else {
      // For an integer column, "3.00" is written below as "3", while "3.5" is refused.
      if (!ReadFieldNumber(fieldIndex, x, literal)) throw EConvertError(InvalidNumber(value, name));
      // Anything else would be written into the statement as SQL.
      if (!IsNumberLiteral(literal)) throw EConvertError(InvalidNumber(value, name));
      // An integer column takes whole numbers only ("3.00" is 3).
      TFieldType type = GetFieldType(fieldIndex);
      std::string whole;
      if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint) {
        if (!TNumberFormatParser::WholeNumberText(literal, whole))
          throw EConvertError(Format("'%s' is not a valid integer value for the field %s", value, name));
        literal = std::move(whole);
      }
    }
  } else if (x == "null") {
    literal = "null";
  } else {
    literal = "'" + helper.EscapeString(ReplaceAll(x, "'&", "&")) + "'";
  }
  return ReplacePlaceholder(statement, target, literal);
}

std::string TSqlCreator::ReplacePlaceholder(const std::string& statement, const std::string& target,
                                            const std::string& literal) const {
  // An empty target leaves the statement unchanged.
  if (target.empty()) return statement;
  // A target starting with a word character or ":" must not follow one, and one ending with a word
  // character must not be followed by one; e.g. ":P1" is not replaced inside ":P10" or "::P1".
  const bool wordStart = IsWordChar(target.front()) || target.front() == ':';
  const bool wordEnd = IsWordChar(target.back());
  std::string result;
  result.reserve(statement.size() + literal.size());
  size_t i = 0;
  const size_t n = statement.size();
  while (i < n) {
    if (statement.compare(i, target.size(), target) == 0 &&
        !(wordStart && i > 0 && (IsWordChar(statement[i - 1]) || statement[i - 1] == ':')) &&
        !(wordEnd && i + target.size() < n && IsWordChar(statement[i + target.size()]))) {
      result += literal;
      i += target.size();
      continue;
    }
    char c = statement[i];
    char close = 0;
    // Quoted runs are looked for only where no placeholder matched at this position.
    if (c == '\'' || c == '"' || c == '`')
      close = c;
    else if (c == '[' && FBracketQuotes)
      close = ']';
    if (close == 0) {
      result += c;
      ++i;
      continue;
    }
    // A literal or a quoted name is copied whole: a value that holds a
    // placeholder's text is never read as one.
    size_t end = i + 1;
    while (end < n) {
      // With backslash escapes a backslash skips the next character, so \' doesn't close the
      // literal.
      if (close == '\'' && FBackslashEscapes && statement[end] == '\\') {
        end += 2;
        continue;
      }
      if (statement[end] == close) {
        // A doubled closing mark, as in 'it''s', stays part of the quoted text.
        if (end + 1 < n && statement[end + 1] == close) {
          end += 2;
          continue;
        }
        break;
      }
      ++end;
    }
    // An unclosed quote is copied through to the end of the statement.
    end = std::min(end + 1, n);
    result.append(statement, i, end - i);
    i = end;
  }
  return result;
}

std::string TSqlCreator::ParseNumber(int fieldIndex, const std::string& text, const std::string& target) {
  std::string number;
  if (!ReadFieldNumber(fieldIndex, text, number))
    throw EConvertError(Format("'%s' is not a valid number (%s)", text, target));
  return number;
}

bool TSqlCreator::ReadFieldNumber(int fieldIndex, std::string_view text, std::string& number) {
  // The slots are resized here too, in case the field count changed since Prepare.
  if (FNumberFormats.size() != static_cast<size_t>(FTableStruct->FieldNames.Count()))
    FNumberFormats.assign(static_cast<size_t>(FTableStruct->FieldNames.Count()), nfUndefined);
  // The way the first number of a field is written is logged; each value is
  // read on its own, so a first value never decides how later ones read.
  TNumberFormat& format = FNumberFormats.at(static_cast<size_t>(fieldIndex));
  if (format == nfUndefined) {
    format = FNumberParser.GetNumberFormat(text);
    TLog::GetGlobalLogger()->Debug("In TSqlCreator.ParseNumber, " + FieldName(fieldIndex) + " => " +
                                   NumberFormatName(format));
  }
  bool byRunningSettings = false;
  // The detected format is only logged; reading uses the field's two-way decimal mark.
  return FNumberParser.ReadNumber(text, number, TwoWayDecimalMark(fieldIndex, byRunningSettings));
}

void TSqlCreator::SetFieldDecimalMark(int fieldIndex, char mark) {
  // Negative indexes are ignored; a zero mark past the table isn't stored, since a missing entry
  // already means no mark.
  if (fieldIndex < 0) return;
  if (static_cast<size_t>(fieldIndex) >= FFieldDecimalMarks.size()) {
    if (!mark) return;
    FFieldDecimalMarks.resize(static_cast<size_t>(fieldIndex) + 1, 0);
  }
  FFieldDecimalMarks[static_cast<size_t>(fieldIndex)] = mark;
}

char TSqlCreator::TwoWayDecimalMark(int fieldIndex, bool& byRunningSettings) const {
  byRunningSettings = false;
  // A field's own nonzero mark wins.
  if (fieldIndex >= 0 && static_cast<size_t>(fieldIndex) < FFieldDecimalMarks.size() &&
      FFieldDecimalMarks[static_cast<size_t>(fieldIndex)])
    return FFieldDecimalMarks[static_cast<size_t>(fieldIndex)];
  // The session's, else config.ini's, else the running settings'.
  byRunningSettings = !FSessionDecimalSeparator && TDBImportSettings::ConfiguredDecimalSeparator() == 0;
  return FNumberParser.TwoWayMark(FSessionDecimalSeparator);
}

char TSqlCreator::TwoWayRewriteMark(int fieldIndex) const {
  // Fields the parsers already read both ways need no rewrite: zero means keep the text.
  if (ReadsTwoWaysAsParsers(fieldIndex)) return 0;
  bool byRunningSettings = false;
  return TwoWayDecimalMark(fieldIndex, byRunningSettings);
}

std::string_view TSqlCreator::FieldReading(int fieldIndex, std::string_view value, std::string& buffer) const {
  const char mark = TwoWayRewriteMark(fieldIndex);
  return mark ? ReadingWith(mark, value, buffer) : value;
}

std::string_view TSqlCreator::ReadingWith(char mark, std::string_view value, std::string& buffer) const {
  // Most values are told by their shape alone.
  TDecimalMarkShown shown;
  if (!DecimalMarkShownByPlainShape(value, shown)) shown = FNumberParser.ShownDecimalMark(value);
  // Only a value whose mark reads both ways is rewritten; any other comes back unchanged and the
  // buffer is untouched.
  if (shown.Kind != TDecimalMarkShown::TwoWays) return value;
  // Its one "." or ",".
  const size_t at = value.find(shown.Mark);
  buffer.assign(value);
  // Example: "1,234" with mark "." drops the comma to "1234"; with mark "," a zero after the three
  // digits gives "1,2340", which reads only as decimals.
  if (value[at] != mark)
    buffer.erase(at, 1);
  else
    buffer.insert(at + 4, 1, '0');
  return buffer;
}

bool TSqlCreator::RejectedNumberText(int fieldIndex, std::string_view value, std::string& text) const {
  bool byRunningSettings = false;
  // False when the text doesn't read as a number; otherwise the read number with its three
  // decimals marked.
  if (!FNumberParser.ReadNumber(value, text, TwoWayDecimalMark(fieldIndex, byRunningSettings))) return false;
  MarkThreeDecimals(text);
  return true;
}

bool TSqlCreator::IsNullIfValue(const std::string& fieldName, const std::string& value) const {
  int index = FTableStruct->NullIfs.IndexOfName(fieldName);
  // A field without a null-if entry never matches.
  return index >= 0 && SameText(FTableStruct->NullIfs.ValueFromIndex(index), value);
}

bool TSqlCreator::IsNullDateText(std::string_view text) { return IsNoDateText(text); }

bool TSqlCreator::ElapsedTimeText(std::string_view value, const std::string& fieldName,
                                  const std::string& serverKind, std::string& text) {
  TDuration d;
  if (!ReadDurationText(value, d)) return false;
  const bool mysql = SameText(serverKind, DBTypeMySQL);
  const bool postgres = SameText(serverKind, DBTypePostgreSQL);
  const bool zeroRest = d.Minutes == 0 && d.Seconds == 0 && d.Fraction.find_first_not_of('0') == std::string_view::npos;
  // MySQL holds up to 838:59:59 of either sign with no nonzero fraction at the limit; for
  // PostgreSQL only an unsigned 24:00:00 with no fraction passes; every other kind refuses any
  // text read as a duration.
  const bool holds = mysql ? d.Hours < 838 || (d.Hours == 838 && d.Minutes == 59 && d.Seconds == 59 &&
                                                d.Fraction.find_first_not_of('0') == std::string_view::npos)
                           : postgres && !d.Negative && d.Hours == 24 && zeroRest;
  if (!holds) {
    const char* range = mysql      ? "from -838:59:59 to 838:59:59"
                        : postgres ? "from 00:00:00 to 24:00:00"
                                   : "from 00:00:00 to 23:59:59";
    throw EConvertError("'" + std::string(TrimView(value)) + "' is an elapsed time that the time field " + fieldName +
                        " does not hold: it holds times " + range + ".");
  }
  // Hours get at least two digits and keep any more: 5 hours, 3 minutes, 7 seconds gives
  // "05:03:07", and 838:59:59 stays as it is.
  text = d.Negative ? "-" : "";
  if (d.Hours < 10) text += '0';
  text += IntToStr(d.Hours);
  text += Format(":%.2d:%.2d", d.Minutes, d.Seconds);
  if (!d.Fraction.empty()) (text += '.') += d.Fraction;
  return true;
}

bool TSqlCreator::IsDateField(const std::string& fieldName) const { return FDateFields.IndexOf(fieldName) >= 0; }

bool TSqlCreator::IsNumberField(const std::string& fieldName) const { return FNumberFields.IndexOf(fieldName) >= 0; }

bool TSqlCreator::IsLobField(const std::string& fieldName) const { return FLobFields.IndexOf(fieldName) >= 0; }

bool TSqlCreator::HasLobFields() const { return !FLobFields.Empty(); }

bool TSqlCreator::HasNativeType(const std::string& nativeType) const {
  const TStringList& types = FTableStruct->FieldNativeTypes;
  // Compares each native type as written, with case.
  for (int i = 0; i < types.Count(); ++i)
    if (types.ValueFromIndex(i) == nativeType) return true;
  return false;
}

TFieldType TSqlCreator::GetFieldType(int fieldIndex) const {
  // A field missing from the type map counts as ftUnknown.
  auto it = FTableStruct->FieldTypes.find(FieldName(fieldIndex));
  return it == FTableStruct->FieldTypes.end() ? ftUnknown : it->second;
}

std::string TSqlCreator::GetNativeType(int fieldIndex) const {
  return FTableStruct->FieldNativeTypes.Values(FieldName(fieldIndex));
}

const std::string& TSqlCreator::GetParamName(int fieldIndex) const { return FParamNames[fieldIndex]; }

const std::string& TSqlCreator::GetValueExpr(int fieldIndex) const { return FValueExprs[fieldIndex]; }

std::string TSqlCreator::GetQualifiedTableName() const {
  return Helper().QualifiedName(FTableStruct->SchemaName, FTableStruct->TableName);
}

bool TSqlCreator::HandsFormatDatesYearFirst(int fieldIndex) const {
  // Only kinds that send texts without a conversion function, and only non-time fields with a set
  // format other than auto-detect, get the year-first rewrite.
  if (Helper().UsesStringToDateFunction() || GetFieldType(fieldIndex) == ftTime) return false;
  const std::string format = FTableStruct->DateFormats.Values(FieldName(fieldIndex));
  return !format.empty() && !SameText(format, AutoDetectDateFormat);
}

const std::string& TSqlCreator::FormatDateYearFirst(TDateFormatParser& parser, const std::string& prepared,
                                                    const std::string& value, const std::string& format,
                                                    TDateOrder order, std::string& yearFirst) {
  // Most kinds' parsers rebuild such a text year first already: digits
  // with "-", then maybe a time of ":" and "." after a blank or "T", and a
  // zone (a year-first layout of other words, "2024-05-06 01:45:10 PM", is
  // none).
  const bool already =
      prepared.size() >= 10 && prepared[4] == '-' && prepared[7] == '-' &&
      std::all_of(prepared.begin(), prepared.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }) &&
      (prepared.size() == 10 ||
       ((prepared[10] == ' ' || prepared[10] == 'T') &&
        std::all_of(prepared.begin() + 11, prepared.end(), [](char c) {
          return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '+' || c == '-' || c == 'Z';
        })));
  // A text already year first is kept; otherwise the parser's rewrite is used when it succeeds.
  // The returned reference may point at yearFirst, so that string must outlive its use.
  if (already || !parser.YearFirstValueText(value, format, order, yearFirst)) return prepared;
  return yearFirst;
}

std::string TSqlCreator::NormalizeDateValue(int fieldIndex, const std::string& value) {
  const std::string& name = FieldName(fieldIndex);
  std::string elapsed;
  // Time fields first try the elapsed-time form, which throws for durations the kind doesn't hold.
  if (GetFieldType(fieldIndex) == ftTime && ElapsedTimeText(value, name, FTableStruct->GetDBType(), elapsed))
    return elapsed;
  TDateFormatParser& parser = *FTableStruct->GetDateFormatParser();
  const std::string& format = FTableStruct->DateFormats.Values(name);
  // The parser's text may then be rewritten year first, have its fraction and zone fitted, and on
  // SQLite be reshaped.
  std::string text = parser.PrepareDateValue(value, format, DateFieldOf(fieldIndex), name,
                                             FTableStruct->SourceDateOrder(fieldIndex));
  if (HandsFormatDatesYearFirst(fieldIndex)) {
    std::string yearFirst;
    text = FormatDateYearFirst(parser, text, value, format, FTableStruct->SourceDateOrder(fieldIndex), yearFirst);
  }
  std::string fitted;
  if (FitDateTimeText(text, value, name, KeepsTimeZone(fieldIndex), fitted)) text = std::move(fitted);
  bool dateOnly = false;
  if (ShapesDateText(fieldIndex, dateOnly) && ShapeDateText(text, dateOnly, fitted)) return fitted;
  return text;
}

TDateFormatParser::TDateField TSqlCreator::DateFieldOf(int fieldIndex) const {
  TDateFormatParser::TDateField field;
  const TFieldType type = GetFieldType(fieldIndex);
  field.TimeAlone = type == ftTime;
  field.DayAlone = type == ftDate;
  field.ConvertsByFormat = Helper().UsesStringToDateFunction();
  // As the statement converts it (DateValueExpr): a structure without types takes date-times.
  field.Type = FTableStruct->FieldTypes.empty() ? ftDateTime : type;
  return field;
}

bool TSqlCreator::ShapesDateText(int fieldIndex, bool& dateOnly) const {
  const TFieldType type = GetFieldType(fieldIndex);
  // Only SQLite date and date-time fields are reshaped; time fields are not.
  if (!SameText(FTableStruct->GetDBType(), DBTypeSQLite) || !IsDateTimeFieldType(type) || type == ftTime) return false;
  dateOnly = type == ftDate;
  return true;
}

namespace {
bool DigitsAt(std::string_view text, size_t at, size_t count) {
  // A run reaching past the end is refused.
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}
}  // namespace

bool TSqlCreator::ShapeDateText(std::string_view text, bool dateOnly, std::string& shaped) {
  // yyyy-mm-dd[( |T)hh:nn[:ss[.fraction]]], and nothing after it.
  if (!DigitsAt(text, 0, 4) || text.size() < 10 || text[4] != '-' || !DigitsAt(text, 5, 2) || text[7] != '-' ||
      !DigitsAt(text, 8, 2))
    return false;
  // The defaults fill a date-only text: "yyyy-mm-dd" becomes "yyyy-mm-dd 00:00:00" unless
  // dateOnly.
  std::string_view clock = "00:00", seconds = "00", fraction;
  size_t i = 10;
  if (i < text.size()) {
    if ((text[i] != ' ' && text[i] != 'T') || !DigitsAt(text, i + 1, 2) || i + 3 >= text.size() ||
        text[i + 3] != ':' || !DigitsAt(text, i + 4, 2))
      return false;
    // The clock "hh:nn" is required; seconds and a fraction may follow.
    clock = text.substr(i + 1, 5);
    i += 6;
    if (i < text.size() && text[i] == ':') {
      if (!DigitsAt(text, i + 1, 2)) return false;
      seconds = text.substr(i + 1, 2);
      i += 3;
      if (i < text.size() && text[i] == '.') {
        size_t end = i + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        fraction = text.substr(i + 1, end - i - 1);
        i = end;
      }
    }
    if (i != text.size()) return false;  // a zone, or words: the text stays as it is
  }
  shaped.assign(text.substr(0, 10));
  if (dateOnly) return true;
  shaped += ' ';
  shaped += clock;
  shaped += ':';
  shaped += seconds;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (fraction.empty()) return true;
  shaped += '.';
  shaped += fraction;
  if (fraction.size() < 6) shaped.append(6 - fraction.size(), '0');
  return true;
}


bool TSqlCreator::KeepsTimeZone(int fieldIndex) const {
  // A native type naming a time zone keeps offsets; for any other, FitDateTimeText refuses them.
  const std::string type = LowerCase(GetNativeType(fieldIndex));
  return type.find("with time zone") != std::string::npos || StartsStr("timestamptz", type) ||
         StartsStr("timetz", type);
}

namespace {
bool AllDigits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

bool TSqlCreator::FitDateTimeText(std::string_view text, std::string_view given, const std::string& fieldName,
                                  bool keepsZone, std::string& fitted) {
  // The shape the program writes a date-time in: [yyyy-mm-dd ]hh:nn:ss[.fraction][zone].
  const size_t colon = text.find(':');
  // The first colon must have two digits before it and ":nn:ss" after it.
  if (colon == std::string_view::npos || colon < 2 || text.size() < colon + 6 || text[colon + 3] != ':') return false;
  const size_t clock = colon - 2;
  if (!AllDigits(text.substr(clock, 2)) || !AllDigits(text.substr(colon + 1, 2)) ||
      !AllDigits(text.substr(colon + 4, 2)))
    return false;
  size_t pos = colon + 6;
  size_t fractionAt = pos, fractionSize = 0;
  if (pos < text.size() && text[pos] == '.') {
    fractionAt = ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    fractionSize = pos - fractionAt;
  }
  const std::string_view zone = text.substr(pos);
  const bool hasZone = !zone.empty() && (zone == "Z" || zone == "z" ||
                                         ((zone[0] == '+' || zone[0] == '-') && zone.size() >= 3 &&
                                          AllDigits(zone.substr(1, 2))));
  // Anything after the fraction that isn't Z or a signed offset with two hour digits leaves the
  // text unfitted.
  if (!zone.empty() && !hasZone) return false;
  if (hasZone && !keepsZone)
    throw EConvertError("'" + std::string(TrimView(given)) + "' is not a date for the field " + fieldName +
                        ": it is a time with a UTC offset (" + std::string(zone) +
                        "), which the field, without a time zone, does not keep. Give the time without the offset, "
                        "in the time zone the field's times are in.");
  // Up to six fraction digits need no fitting: false, and the caller keeps its text.
  if (fractionSize <= 6) return false;
  // Rounded to the microsecond.
  int micro = StrToInt(text.substr(fractionAt, 6));
  // Only the seventh digit decides the rounding: "12:00:00.1234567" gives ".123457".
  const bool up = text[fractionAt + 6] >= '5';
  std::string head(text.substr(0, fractionAt - 1));
  if (up && ++micro == 1000000) {
    micro = 0;
    // The second after: the date-time is encoded, a second added and written again.
    int y = 0, m = 0, d = 0, h = StrToInt(text.substr(clock, 2)), n = StrToInt(text.substr(colon + 1, 2)),
        sec = StrToInt(text.substr(colon + 4, 2));
    // A date is taken to be present when "yyyy-mm-dd " fills the eleven characters before the
    // clock.
    const bool dated = clock >= 11 && AllDigits(text.substr(clock - 11, 4)) && text[clock - 7] == '-' &&
                       text[clock - 4] == '-';
    if (dated) {
      y = StrToInt(text.substr(clock - 11, 4));
      m = StrToInt(text.substr(clock - 6, 2));
      d = StrToInt(text.substr(clock - 3, 2));
    }
    TDateTime at = 0;
    if (dated && TryEncodeDateTime(y, m, d, h, n, sec, 0, at)) {
      int ms = 0;
      // One second is added; a tenth of a millisecond more keeps floating-point rounding from
      // decoding to the second before, and the milliseconds are dropped.
      DecodeDateTime(at + 1.0 / 86400 + 0.1 / 86400000, y, m, d, h, n, sec, ms);
      head = std::string(text.substr(0, clock - 11)) + Format("%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, sec);
    } else if (!dated && h * 3600 + n * 60 + sec < 86399) {
      const int next = h * 3600 + n * 60 + sec + 1;
      head = std::string(text.substr(0, clock)) + Format("%02d:%02d:%02d", next / 3600, next / 60 % 60, next % 60);
    } else {
      // No second after it to carry into: the last microsecond of it.
      micro = 999999;
    }
  }
  // The zone text, if any, stays after the six-digit fraction.
  fitted = head + "." + Format("%06d", micro) + std::string(zone);
  return true;
}

TDateTime TSqlCreator::ValueToDateTime(int fieldIndex, const std::string& value) {
  TDateFormatParser& parser = *FTableStruct->GetDateFormatParser();
  const std::string& name = FieldName(fieldIndex);
  std::string format = FTableStruct->DateFormats.Values(name);
  // Each value is a date of its own: a first value does not decide how the
  // later ones read, and nothing is guessed.
  auto readItself = [&](TDateTextValue& read) {
    std::string text, fitted;
    if (!ReadDateText(value, DefaultFormatSettings(), GetFieldType(fieldIndex) == ftTime, text, &read,
                      FTableStruct->SourceDateOrder(fieldIndex)))
      return false;
    // A date-time value keeps no UTC offset: one is refused, and the
    // fraction is rounded, as on the other paths.
    if (FitDateTimeText(text, value, name, false, fitted))
      ReadDateText(fitted, DefaultFormatSettings(), GetFieldType(fieldIndex) == ftTime, text, &read);
    return true;
  };
  TDateTextValue read;
  // Without a format, or with auto-detect, the value must read on its own or the call throws.
  if (format.empty() || SameText(format, AutoDetectDateFormat)) {
    if (readItself(read)) return read.Value;
    throw EConvertError(NoDateText(value, name, DefaultFormatSettings()));
  }
  // A format stored in the kind's syntax is decoded by the name it stands for.
  std::string formatName = parser.GetDatabaseFormatMap().Values(format);
  if (formatName.empty()) formatName = format;
  // A value that fits the format is decoded by the format's name.
  if (parser.FitsFormat(value, format) == TDateFormatParser::TFormatFit::Fits)
    return parser.DecodeDateValue(value, formatName);
  // A year-first format (the one detection falls back to among them) takes
  // any date the program reads, as the statements' path does.
  if (StartsStr("yyyy-mm-dd", formatName) && readItself(read)) return read.Value;
  throw EConvertError("'" + value + "' is not a date of the format " + format + " of the field " + name + ".");
}

// Clears the structure's formats, so an untyped structure's next Prepare takes no date fields from
// formats.
void TSqlCreator::ClearDateFormats() { FTableStruct->DateFormats.Clear(); }

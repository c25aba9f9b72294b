/*
 * Builds a CREATE TABLE script from the borrowed TTableInfo. BuildSql marks key columns and
 * single-column unique columns NOT NULL and makes field names unique within the length limit. It
 * then writes the column and primary-key text and one statement per index that is not on a key
 * column. Subclasses supply the dialect through virtual hooks and through CreateDBHelper, which
 * Initialize calls, so Initialize and SetTableInfo must come before BuildSql.
 */
#include "db/TableCreator.h"

#include <random>

#include "app/SysUtils.h"
#include "db/DBHelper.h"
#include "db/DBImportSettings.h"
#include "db/DataStructUtil.h"
#include "db/SqlExecutor.h"
#include "db/TableInfo.h"

namespace {
// maximumLength counts UTF-8 characters, and the cut falls on a character boundary.
std::string CutChars(const std::string& s, int maximumLength) {
  return s.substr(0, Utf8PrefixBytes(s, static_cast<size_t>(maximumLength)));
}

int CharCount(const std::string& s) { return static_cast<int>(Utf8Length(s)); }

std::string WithEnd(std::string text, char end) {
  if (text.empty() || text.back() != end) text += end;
  return text;
}

int RandomBelow(int n) {
  // One generator per process, seeded once. n must be at least 1, and only 100 is passed.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

}  // namespace

TTableCreator::TTableCreator() = default;
TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
  FillFieldTypes();
  FillLobTypes();
  FQuoteChars = {"\"", "[", "]"};
  FInvalidChars = {"(", ")", "'", "#", "$"};
  FSeparators = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
  FWideSeparators = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // full-width ( and )
  CreateDBHelper();
  FFieldTypeModes.Clear();
  FFieldTypeModes.Add(LowerCase(FDefaultFieldType));
  if (FDBHelper) FFieldTypeModes.Add(LowerCase(FDBHelper->NClobTypeNames()));
  // Runs after the modes are filled, so FFieldTypeModes keeps the subclass's own default while
  // untyped columns get the setting's.
  if (!TDBImportSettings::DefaultFieldType().empty()) FDefaultFieldType = TDBImportSettings::DefaultFieldType();
}

std::string TTableCreator::GetQualifiedTableName() {
  return FDBHelper->QualifiedName(FTableInfo->SchemaName, FTableInfo->TableName);
}

std::string TTableCreator::AddAutoIncrement(const std::string& columnText) {
  return columnText + GetAutoIncrementText();
}

bool TTableCreator::Execute(const std::string& sql) {
  BeforeExecute(sql);
  bool result = FSqlExecutor->Execute(sql);
  AfterExecute();
  return result;
}

std::string TTableCreator::Normalize(const std::string& name, int maximumLength, bool nested) {
  std::string s = Trim(name);
  for (const auto& c : FQuoteChars) s = ReplaceAll(s, c, "");
  for (const auto& c : FInvalidChars) s = ReplaceAll(s, c, "");
  // Example: "items.item.price" splits into items, item and price. "items" is "item" plus "s", so
  // the parts start at "item", and the separators below turn "item.price" into "item_price".
  if (nested && s.find('.') != std::string::npos) {
    // Names from nested data: "items.item.price" is the price of an item.
    std::vector<std::string> parts = SplitString(s, ".");
    size_t start = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      if (parts[i] == parts[i + 1] + "s") {
        start = i + 1;
        continue;
      }
      // A part with a dash loses the text from the dash on when that text and the next part match
      // by StartsStr, so "order-id.id" becomes "order.id".
      size_t dash = parts[i].find('-');
      if (dash != std::string::npos && StartsStr(parts[i].substr(dash + 1), parts[i + 1]))
        parts[i] = parts[i].substr(0, dash);
    }
    s = JoinStrings(std::vector<std::string>(parts.begin() + static_cast<std::ptrdiff_t>(start), parts.end()), ".");
  }
  for (const auto& sep : FSeparators) s = ReplaceAll(s, sep, "_");
  for (const auto& sep : FWideSeparators) s = ReplaceAll(s, sep, "_");
  // The cut comes after every replacement, so the limit holds for the final text before the
  // dialect's NormalizeName sees it.
  if (CharCount(s) > maximumLength) s = CutChars(s, maximumLength);
  return NormalizeName(s);
}

std::string TTableCreator::NormalizeTableName(const std::string& name) {
  return Normalize(name, GetMaxTableNameLength(), false);
}

std::string TTableCreator::NormalizeFieldName(const std::string& name) {
  return Normalize(name, GetMaxFieldNameLength(), true);
}

std::string TTableCreator::CheckName(const std::string& name, const char* what, int maximumLength) {
  // A name that is too long gets only the length message, even if it also holds bad characters.
  if (CharCount(name) > maximumLength) return std::string(what) + " length can not > " + IntToStr(maximumLength) + ".";
  std::string found;
  // Quote characters and full-width separators are not checked here, though Normalize removes
  // them.
  for (const auto& c : FInvalidChars)
    if (name.find(c) != std::string::npos) found += c + " ";
  for (const auto& sep : FSeparators)
    if (name.find(sep) != std::string::npos) found += sep + " ";
  if (found.empty()) return {};
  return std::string(what) + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) {
  return CheckName(name, "Table Name", GetMaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) {
  return CheckName(name, "Field Name", GetMaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) {
  return CheckName(name, "Index Name", GetMaxFieldNameLength());
}

void TTableCreator::BuildSql() {
  // MarkKeyColumns runs first because BuildTableSql reads NotNulls for each column.
  MarkKeyColumns();
  BuildTableSql();
  BuildIndexSqls();
}

void TTableCreator::MarkKeyColumns() {
  TTableInfo& t = *FTableInfo;
  // NOT NULL chosen for other columns stays: the key columns are added to it.
  for (int i = 0; i < t.PrimaryKeys.Count(); ++i)
    if (TableInfoFlag(t.PrimaryKeys.ValueFromIndex(i))) t.NotNulls.SetValue(t.PrimaryKeys.Names(i), "-1");
  for (int i = 0; i < t.IndexColumns.Count(); ++i) {
    std::string columns = t.IndexColumns.ValueFromIndex(i);
    // A comma in the column list means several columns, so only a single-column unique index makes
    // its column NOT NULL.
    if (t.IndexKinds.Values(t.IndexColumns.Names(i)) == "UNIQUE" && columns.find(',') == std::string::npos)
      t.NotNulls.SetValue(columns, "-1");
  }
}

void TTableCreator::BuildTableSql() {
  TTableInfo& t = *FTableInfo;
  int limit = GetMaxFieldNameLength();
  FUniqueFieldNames.Clear();
  for (const auto& original : t.FieldNames) {
    // Example with a limit of 10: "abcdefghijk" and "abcdefghijz" both cut to "abcdefghij". The
    // second is at the limit, so its base is cut to 8 characters and it becomes "abcdefgh_2".
    std::string name = CharCount(original) > limit ? CutChars(original, limit) : original;
    if (FUniqueFieldNames.IndexOf(name) >= 0) {
      std::string base = CharCount(name) >= limit ? CutChars(name, limit - 2) : name;
      for (int n = 2;; ++n) {
        std::string candidate = base + "_" + IntToStr(n);
        if (FUniqueFieldNames.IndexOf(candidate) < 0) {
          name = candidate;
          break;
        }
      }
    }
    FUniqueFieldNames.Add(name);
  }
  FSqlText = "create table " + GetQualifiedTableName() + " (" + "\r\n";
  std::string keys;
  for (const auto& name : FUniqueFieldNames) {
    FFieldInfo = TFieldInfo();
    FFieldInfo.Name = name;
    FFieldInfo.DataType = t.FieldTypes.Values(name);
    FFieldInfo.NotNull = TableInfoFlag(t.NotNulls.Values(name));
    FFieldInfo.PrimaryKey = TableInfoFlag(t.PrimaryKeys.Values(name));
    FFieldInfo.AutoIncrement = TableInfoFlag(t.AutoIncrements.Values(name));
    FFieldInfo.DefaultValue = Trim(t.DefaultValues.Values(name));
    // Columns that FieldTypes gives no type take FDefaultFieldType.
    if (FFieldInfo.DataType.empty()) FFieldInfo.DataType = FDefaultFieldType;
    std::string column = FDBHelper->QuoteName(name) + " " + FormatFieldType(FFieldInfo.DataType);
    if (!FFieldInfo.DefaultValue.empty()) column += GetDefaultClause();
    if (FFieldInfo.NotNull) column += " not null ";
    if (FFieldInfo.AutoIncrement) column = AddAutoIncrement(column);
    if (FFieldInfo.PrimaryKey) keys += FDBHelper->QuoteName(name) + ",";
    FSqlText += column + "," + "\r\n";
  }
  // Text that already holds "PRIMARY KEY", for example from a type or auto-increment text a
  // subclass writes, gets no second key. Trim takes off the last "\r\n", so the trailing comma is
  // the last character.
  if (keys.empty() || UpperCase(FSqlText).find("PRIMARY KEY") != std::string::npos) {
    FSqlText = Trim(FSqlText);
    if (!FSqlText.empty() && FSqlText.back() == ',') FSqlText.pop_back();
  } else {
    // Drops the comma after the last key column.
    keys.pop_back();
    // Example constraint name: table "order items-x" gives "pk_orderitems_x", cut to the
    // field-name limit.
    std::string constraint = ReplaceAll(ReplaceAll(t.TableName, " ", ""), "-", "_");
    constraint = CutChars("pk_" + constraint, GetMaxFieldNameLength());
    FSqlText += "CONSTRAINT " + constraint + " PRIMARY KEY(" + keys + ")";
  }
  FSqlText += "\r\n)" + GetTableOptionsText();
}

void TTableCreator::BuildIndexSqls() {
  TTableInfo& t = *FTableInfo;
  FIndexSqls.Clear();
  TStringList used;
  for (int i = 0; i < t.IndexColumns.Count(); ++i) {
    std::string indexName = t.IndexColumns.Names(i);
    std::vector<std::string> columns = SplitString(t.IndexColumns.ValueFromIndex(i), ",");
    bool onKey = false;
    // An index that uses any primary-key column gets no statement.
    for (const auto& c : columns) onKey = onKey || TableInfoFlag(t.PrimaryKeys.Values(c));
    if (onKey) continue;
    std::string name = indexName;
    // Where index names share one scope across tables, the table name is appended unless the name
    // starts with it (StartsText), so "ix_date" on "orders" becomes "ix_date_orders".
    if (!IndexNameIsTableScoped() && !StartsText(t.TableName, name)) name += "_" + t.TableName;
    name = ReplaceAll(name, " ", "");
    if (CharCount(name) > GetMaxFieldNameLength()) name = CutChars(name, GetMaxFieldNameLength());
    name = ReplaceAll(name, ".", "_");
    // A repeated name loses its last three characters and takes "_" plus a random number under
    // 100, for example "ix_orders" to "ix_ord_42". This repeats until no earlier index uses the
    // name; names of 3 characters or fewer are kept as they are.
    while (used.IndexOf(name) >= 0 && name.size() > 3)
      name = name.substr(0, name.size() - 3) + "_" + IntToStr(RandomBelow(100));
    used.Add(name);
    std::string quoted;
    for (const auto& c : columns) quoted += (quoted.empty() ? "" : ",") + FDBHelper->QuoteName(c);
    std::string kind = t.IndexKinds.Values(indexName) == "UNIQUE" ? "unique " : "";
    FIndexSqls.Add("create " + kind + "index " + name + " on " + GetQualifiedTableName() + " (" + quoted + ")");
  }
}

std::string TTableCreator::GetSqlText() const {
  // Each statement ends in exactly one ";" because WithEnd adds it only when it is missing; blank
  // index statements are skipped.
  std::string text = WithEnd(FSqlText, ';');
  for (const auto& index : FIndexSqls) {
    std::string statement = Trim(index);
    if (!statement.empty()) text += "\r\n" + WithEnd(statement, ';');
  }
  return text;
}

// A default text that is a plain number goes in as it is; anything else is a
// string literal, so no default can end the clause.
bool TTableCreator::IsPlainNumber(const std::string& s) {
  // The character filter runs first, so TryStrToFloat sees only signs, digits, "." and exponents.
  // "1e5" passes, while "0x10" and "1,5" do not, and "." is the decimal separator whatever the
  // locale.
  double d = 0;
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  return !s.empty() && s.find_first_not_of("+-0123456789.eE") == std::string::npos && TryStrToFloat(s, d, fs);
}

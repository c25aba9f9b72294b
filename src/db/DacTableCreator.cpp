/*
 * Supplies one target kind's column types, LOB types, type formatting and DEFAULT clause to a
 * table creator. The kind is chosen by its name. The constructor stores the name before calling
 * Initialize, so the Fill and Create overrides already see it.
 */
#include "db/DacTableCreator.h"

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBHelper.h"

TDacTableCreator::TDacTableCreator(std::string dbType) : FDBType(std::move(dbType)) { Initialize(); }

// The helper is made for the same kind name; GetDefaultClause uses it to escape text defaults.
void TDacTableCreator::CreateDBHelper() { FDBHelper = NewDBHelper(FDBType); }

void TDacTableCreator::FillFieldTypes() {
  if (FDBType == "SQLite") {
    FFieldTypeNames = {"blob", "date", "datetime", "decimal(18,4)", "double", "integer", "text", "varchar(255)"};
    FDefaultFieldType = "text";
  } else if (FDBType == "PostgreSQL" || FDBType == "Redshift") {
    FFieldTypeNames = {"bigint", "boolean", "bytea", "date", "double precision", "integer", "numeric",
                       "text", "timestamp", "varchar(255)"};
    FDefaultFieldType = "varchar(255)";
  } else if (FDBType == "MySQL") {
    FFieldTypeNames = {"bigint", "blob", "date", "datetime", "decimal(20,6)", "double", "int", "longtext", "text",
                       "varchar(255)"};
    FDefaultFieldType = "varchar(255)";
  } else {
    FFieldTypeNames = {"char(255)", "date", "decimal(18,4)", "float", "integer", "timestamp", "varchar(255)"};
    FDefaultFieldType = "varchar(255)";
  }
}

// Chosen by the same kind name as FillFieldTypes, with the same fallback for other kinds.
void TDacTableCreator::FillLobTypes() {
  if (FDBType == "SQLite")
    FLobTypeNames = {"blob"};
  else if (FDBType == "PostgreSQL" || FDBType == "Redshift")
    FLobTypeNames = {"bytea", "text"};
  else if (FDBType == "MySQL")
    FLobTypeNames = {"blob", "longblob", "longtext", "mediumtext", "text"};
  else
    FLobTypeNames = {"blob", "clob"};
}

std::string TDacTableCreator::FormatFieldType(const std::string& type) {
  if (FDBType != "SQLite") return type;
  // SQLite keeps a NUMERIC value as a double when it can: beyond 15 digits
  // that rounds, so such decimals are kept as text.
  std::string lower = LowerCase(Trim(type));
  // The precision is the text between "(" and ","; without a comma it is the text between "(" and
  // ")". For example, "decimal(20,4)" gives 20, which becomes TEXT, while "numeric(10)" gives 10
  // and is kept. A precision that does not parse keeps the type.
  if (StartsStr("decimal(", lower) || StartsStr("numeric(", lower) || StartsStr("number(", lower)) {
    int precision = 0;
    if (TryStrToInt(Trim(TextBetween(lower, "(", ",").empty() ? TextBetween(lower, "(", ")")
                                                                  : TextBetween(lower, "(", ",")),
                    precision) &&
        precision > 15)
      return "TEXT";
  }
  return type;
}

std::string TDacTableCreator::GetDefaultClause() {
  const std::string& d = FFieldInfo.DefaultValue;
  // A value IsPlainNumber accepts goes unquoted, so 5 gives " DEFAULT 5 ". Any other value, such
  // as an empty one or O'Neil, is quoted after the helper escapes it.
  if (IsPlainNumber(d)) return " DEFAULT " + d + " ";
  return " DEFAULT '" + FDBHelper->EscapeString(d) + "' ";
}

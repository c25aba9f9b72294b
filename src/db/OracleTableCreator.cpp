/*
 * Fills the shared table creator with Oracle's column type names, its LOB types and its helper. It
 * also uppercases names and builds each column's DEFAULT clause from the current FFieldInfo. The
 * constructor runs Initialize, which sets the creator up.
 */
#include "db/OracleTableCreator.h"

#include "app/SysUtils.h"
#include "db/DBHelper.h"

TOracleTableCreator::TOracleTableCreator() { Initialize(); }

void TOracleTableCreator::CreateDBHelper() { FDBHelper = NewDBHelper("Oracle"); }

void TOracleTableCreator::FillFieldTypes() {
  FFieldTypeNames = {"binary_double", "binary_float", "blob", "clob", "char(255)", "date", "long", "long raw",
                     "nclob", "number", "nvarchar2(255)", "raw(2000)", "timestamp",
                     "timestamp with local time zone", "timestamp with time zone", "varchar2(255)"};
  // Columns with no mapped type become nvarchar2(255).
  FDefaultFieldType = "nvarchar2(255)";
}

void TOracleTableCreator::FillLobTypes() { FLobTypeNames = {"blob", "clob", "long", "long raw", "nclob"}; }

std::string TOracleTableCreator::NormalizeName(const std::string& name) { return UpperCase(name); }

std::string TOracleTableCreator::GetDefaultClause() {
  const std::string& type = FFieldInfo.DataType;
  const std::string& d = FFieldInfo.DefaultValue;
  // Date columns default to sysdate and any timestamp type to CURRENT_TIMESTAMP, whatever default
  // value was given.
  if (type == "date") return " DEFAULT sysdate ";
  if (type.find("timestamp") != std::string::npos) return " DEFAULT CURRENT_TIMESTAMP ";
  // Apart from number(1), every other type gets its default as an escaped, quoted literal.
  if (type != "number(1)") return " DEFAULT '" + FDBHelper->EscapeString(d) + "' ";
  if (SameText(d, "false")) return " DEFAULT 0 ";
  if (SameText(d, "true")) return " DEFAULT 1 ";
  // For number(1), "false" and "true" in any case become 0 and 1, and a plain number stays
  // unquoted. "TRUE" gives " DEFAULT 1 "; any other text is quoted.
  if (IsPlainNumber(d)) return " DEFAULT " + d + " ";
  return " DEFAULT '" + FDBHelper->EscapeString(d) + "' ";
}

/*
 * Gives DBF tables their SQL dialect: bracket-quoted names, qualified names without a schema, and
 * fixed blob and memo type names. A select that contains "where " makes counting refused. Before
 * columns are created, their types are corrected when the target connection's "DBFFormat" option
 * names Visual FoxPro or auto.
 */
#include "db/DBFDBHelper.h"

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBObjectFactory.h"

std::string TDBFDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '[', ']'); }

std::string TDBFDBHelper::QualifiedName(std::string_view /*schema*/, std::string_view table) const {
  // The schema is ignored and the table name is trimmed before quoting.
  return QuoteTableName(Trim(table));
}

std::string TDBFDBHelper::BlobTypeNames() const { return "General"; }

std::string TDBFDBHelper::ClobTypeNames() const { return "Memo"; }

bool TDBFDBHelper::CanCountRecords(TDacConnection* /*connection*/, std::string_view selectText) const {
  // The test works on lower-cased text, so "select * from t WHERE x=1" refuses counting.
  return LowerCase(selectText).find("where ") == std::string::npos;
}

void TDBFDBHelper::AdjustColumnTypes(TStringList& columnTypes) const {
  TDBObjectFactory* target = DestDBObjectFactory();
  // With no target factory or connection, the types are left as they are.
  if (!target || !target->GetConnection()) return;
  AdjustColumnTypesForFormat(columnTypes, target->GetConnection()->SpecificOptions().Values("DBFFormat"));
}

void TDBFDBHelper::AdjustColumnTypesForFormat(TStringList& columnTypes, std::string_view dbfFormat) {
  if (dbfFormat != "dfVisualFoxPro" && dbfFormat != "dfAuto") return;
  for (int i = 0; i < columnTypes.Count(); ++i) {
    std::string type = LowerCase(columnTypes.ValueFromIndex(i));
    std::string adjusted;
    size_t var = type.find("varchar");
    if (var != std::string::npos)
      adjusted = type == "varchar(255)" ? std::string("char(254)") : type.substr(var + 3);
    else if (type.find("datetime") != std::string::npos)
      adjusted = "date";
    else if (type == "integer" || type == "double" || type == "float")
      adjusted = "numeric";
    else
      continue;
    columnTypes[i] = columnTypes.Names(i) + "=" + adjusted;
  }
}

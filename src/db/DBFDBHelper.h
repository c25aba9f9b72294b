#pragma once
// The SQL dialect of DBF tables: bracket quoting, no schema, the Visual FoxPro column types.
#include "db/DBHelper.h"

class TDBFDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  std::string QualifiedName(std::string_view schema, std::string_view table) const override;
  std::string BlobTypeNames() const override;
  std::string ClobTypeNames() const override;
  bool CanCountRecords(TDacConnection* connection, std::string_view selectText) const override;
  // Visual FoxPro has no varchar, datetime, integer or double columns; the
  // target connection's "DBFFormat" option tells whether it is the format.
  void AdjustColumnTypes(TStringList& columnTypes) const override;
  // The same correction for a known format ("dfVisualFoxPro", "dfAuto", other: nothing).
  static void AdjustColumnTypesForFormat(TStringList& columnTypes, std::string_view dbfFormat);
};

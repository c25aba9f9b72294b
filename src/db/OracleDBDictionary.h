#pragma once
// The Oracle dictionary: its answers come from the server's data-dictionary
// views. Schema and table names go into the statements as literals, with
// their apostrophes doubled; a name in double quotes is looked up without
// them and with its case kept, any other name exactly as given.
#include "db/DBDictionary.h"

// Tables and views come from the catalog reads of the connection, as for
// the other kinds.
class TOracleDBDictionary : public TDacDBDictionary {
public:
  TStringList GetSchemas() override;
  std::string GetCurrentSchema() override;
  TStringList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;

  // A name as it goes into a literal: trimmed, dequoted, apostrophes doubled.
  static std::string LiteralName(const std::string& name);
};

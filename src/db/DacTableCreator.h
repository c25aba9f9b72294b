#pragma once
#include <string>

#include "db/TableCreator.h"

// The creator of a target kind other than Oracle: that kind's column types,
// with the types it would not keep exactly replaced (SQLite: a decimal wider
// than a double holds becomes TEXT, since a NUMERIC column rounds it).
class TDacTableCreator final : public TTableCreator {
public:
  explicit TDacTableCreator(std::string dbType);
  std::string FormatFieldType(const std::string& type) override;
  std::string GetDefaultClause() override;
  std::string GetAutoIncrementText() override { return {}; }

protected:
  void CreateDBHelper() override;
  void FillFieldTypes() override;
  void FillLobTypes() override;

private:
  std::string FDBType;
};

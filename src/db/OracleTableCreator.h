#pragma once
// Oracle's table creator: Oracle column types, 30-character names in upper
// case, and Oracle's default clauses.
#include "db/TableCreator.h"

class TOracleTableCreator final : public TTableCreator {
public:
  TOracleTableCreator();
  std::string GetDefaultClause() override;
  std::string GetAutoIncrementText() override { return {}; }
  bool IndexNameIsTableScoped() override { return false; }
  int GetMaxTableNameLength() override { return 30; }
  int GetMaxFieldNameLength() override { return 30; }
  std::string NormalizeName(const std::string& name) override;

protected:
  void CreateDBHelper() override;
  void FillFieldTypes() override;
  void FillLobTypes() override;
};

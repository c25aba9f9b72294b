#pragma once
// The table of a database-table source.
#include <string>

#include "engine/DataConvertModel.h"

class TSourceTableOptions : public TDataConvertModel {
public:
  std::string Schema;      // copies of the schema options' values; neither saved nor compared
  bool ShowViews = false;
  std::string SourceTable;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // "SourceTable", else the older "Table".
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

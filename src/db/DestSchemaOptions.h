#pragma once
// The target schema of a table destination.
#include <string>

#include "engine/DataConvertModel.h"

class TDestSchemaOptions : public TDataConvertModel {
public:
  // Starts with the current schema of the target connection, when there is one.
  TDestSchemaOptions();

  std::string DestSchema;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // "DestSchema", else the older "Schema"; empty when the file has neither.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

#pragma once
// The schema of a database-table source and the tables (and views) it holds.
#include <string>

#include "app/StringList.h"
#include "engine/DataConvertModel.h"

class TSourceSchemaOptions : public TDataConvertModel {
public:
  // Starts with the source dictionary's schema, else the connection's current
  // schema, and lists its objects (nothing without a connected source).
  TSourceSchemaOptions();

  std::string SourceSchema;
  bool ShowViews = false;
  TStringList ObjectNames;  // the schema's tables, then its views when ShowViews

  // The tables (and views) of SourceSchema, read again from the source dictionary.
  void RefreshObjectNames();
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // "SourceSchema", else the older "Schema"; then the object names are read again.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

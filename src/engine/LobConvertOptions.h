#pragma once
// Whether large text and binary values of a database-table source are exported.
#include <string>

#include "engine/DataConvertModel.h"

class TLobConvertOptions : public TDataConvertModel {
public:
  bool ExportClob = false;
  bool ExportBlob = false;

  // Copies the settings of another LOB options object.
  virtual void Assign(const TLobConvertOptions& other);

  // "ExportBlob", then "ExportClob" (false when missing).
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

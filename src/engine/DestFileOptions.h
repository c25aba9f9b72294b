#pragma once
// The output file and its encoding of a file destination.
#include <string>

#include "engine/DataConvertModel.h"

class TDestFileOptions : public TDataConvertModel {
public:
  std::string DestFile;
  std::string Encoding;  // "ANSI", "Unicode" and the other names the file writers accept

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // "DestFile", else the older "DataFile"; "Encoding", else the older boolean
  // "UseUnicode" ("Unicode" or "ANSI"; a value that is no boolean raises).
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

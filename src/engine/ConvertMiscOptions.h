#pragma once
// How many rejected rows a run tolerates, and the log file of a windowed run.
#include <string>

#include "engine/DataConvertModel.h"

class TConvertMiscOptions : public TDataConvertModel {
public:
  // The converter stops an item when its rejected rows exceed this; 0 = no limit.
  int ErrorsToAllow = 0;
  // A windowed run appends its messages to this file; empty for none.
  std::string LogFile;
  // The decimal separator ("." or ",") that reads the source's number texts
  // of two ways ("1.234") wherever the session runs; 0 when the session names
  // none (config.ini's, else the running settings' then).
  char DecimalSeparator = 0;

  // "ErrorsToAllow" (50 when missing or not a number), "LogFile",
  // "DecimalSeparator" (written when set; any other value than "." or ","
  // is refused as ESessionKeyError).
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

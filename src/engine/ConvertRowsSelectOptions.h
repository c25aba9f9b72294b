#pragma once
// Which rows of each item a run loads: all, or a window after skipped rows.
#include <string>

#include "engine/DataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
  // "Part" (any case) loads a window of rows; anything else ("All") every row.
  std::string LoadRowsType;
  int LoadRows = 0;  // rows of the window
  int SkipRows = 0;  // rows skipped before the window

  bool IsPartRows() const;

  // "LoadRowsType", "LoadRows", "SkipRows" (numbers 0 when missing).
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

#pragma once
// The source of every item of this product's sessions: one workbook file (or
// a downloaded URL), one sheet or all of them, with or without a header row.
#include <memory>
#include <string>

#include "files/FileSourceOptions.h"

class TExcelReader;

class TExcelSourceOptions : public TFileSourceOptions {
public:
  std::string Sheet;  // "ALL" in any case reads every sheet
  bool Header = false;

  // The reader made by CreateDataReader (the same object as the plain reader).
  TExcelReader* GetExcelReader() const { return FExcelReader; }

  std::unique_ptr<TDataReader> CreateDataReader() override;
  void ConfigDataReader() override;
  bool HasHeader() const override { return Header; }
  std::string GetSourceText() const override;
  // "sheet <name> of <file>", the sheet as the workbook spells it once read
  // (the first sheet for "ALL"); the file alone for delimited text.
  std::string GetSourcePlaceText() const override;
  // Unless the name is "ALL", the item name becomes the name without "$".
  void SetSheetName(const std::string& name);

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  TExcelReader* FExcelReader = nullptr;  // owned by the base as its plain reader
  // In a folder set, the file is delimited text read by its own one sheet,
  // not by the sheet the set names.
  bool FReadsOwnSheet = false;
};

#pragma once
// The items of an N To 1 session: the files of a folder (a mask, optionally
// its sub-folders), as paths relative to the folder.
#include <string>

#include "app/StringList.h"
#include "engine/SourceSetChoiceOptions.h"
#include "files/FolderScanner.h"

class TFolderChoiceOptions : public TSourceSetChoiceOptions {
public:
  std::string DataFolder;
  std::string Filter;  // the file masks (TFileMasks): "*.*", "*.csv", "orders_*.csv;*.xlsx"
  bool Recursive = false;
  // The file's name as a last column "FileName" of every item (without its
  // extension when WithoutFileExt); handed to each item's source options.
  bool FileNameAsColumn = false;
  bool WithoutFileExt = false;
  bool MoveFiles = false;
  std::string MoveToFolder;
  TStringList Items;  // relative to DataFolder
  TFolderScanner Scanner;

  std::string ToItemName(const std::string& fullPath) const override;
  std::string ToFullPath(const std::string& itemName) const override;
  std::string ToShortName(const std::string& item) const override;
  std::string GetFirstItem() override { return Scanner.GetFirstFile(); }
  int GetItemCount() override { return Scanner.GetFileCount(); }
  TStringList GetItems() override { return Items; }
  std::string GetRootText() override { return DataFolder; }
  std::string NoItemsText() override;
  int IndexOfItem(const std::string& item) override;
  void ConfigSourceItem(TSourceOptions* sourceOptions, int index) override;
  void ConfigSourceOptions(TSourceOptions* sourceOptions) override;
  // Moves the converted files to MoveToFolder when MoveFiles is set; a file
  // that cannot be moved stays, with a line that says why.
  TStringList ProcessConvertedItems(const TStringList& items) override;

  // Scans the folder.
  void AfterLoad() override;
  void ScanItemsAgain() override { AfterLoad(); }
  // The office owner files the scan left out.
  TStringList GetLeftOutItems() override;
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

#pragma once
// LOB values of a database-table source written to separate files, spread
// over numbered sub-folders.
#include <string>

#include "engine/LobConvertOptions.h"

class TBlobUnloadOptions : public TLobConvertOptions {
public:
  bool ToSeparateFile = false;
  std::string FolderRoot;
  int FolderFileCount = 1000;  // files per sub-folder

  void Assign(const TLobConvertOptions& other) override;
  // FolderRoot/<n div FolderFileCount>/<n>, both numbers as eight digits.
  std::string GetBlobFilePath(int n) const;
  // Creates FolderRoot and the sub-folder of file n when missing (one level
  // each); a failure is not reported.
  void ForceBlobFolder(int n) const;

  // The inherited keys, then "ToSeparateFile", "FolderRoot", "FolderFileCount" (1000 when missing).
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  std::string SubFolder(int n) const;
};

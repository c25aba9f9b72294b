/*
 * Adds the separate-file settings for LOB values to the inherited LOB conversion options, copying,
 * saving, loading and comparing them after the base class's part. File n goes to sub-folder n /
 * FolderFileCount, so with the default 1000, file 2500 lands in FolderRoot/00000002/00002500.
 */
#include "engine/BlobUnloadOptions.h"

#include <filesystem>

#include "app/IniFile.h"

void TBlobUnloadOptions::Assign(const TLobConvertOptions& other) {
  TLobConvertOptions::Assign(other);
  // When the other options are of another class, only the inherited fields are copied.
  if (auto* o = dynamic_cast<const TBlobUnloadOptions*>(&other)) {
    ToSeparateFile = o->ToSeparateFile;
    FolderRoot = o->FolderRoot;
    FolderFileCount = o->FolderFileCount;
  }
}

std::string TBlobUnloadOptions::SubFolder(int n) const {
  // A count below 1 would divide by zero: every file then goes to folder 0.
  int folder = FolderFileCount > 0 ? n / FolderFileCount : 0;
  return FolderRoot + "/" + Format("%.8d", folder);
}

std::string TBlobUnloadOptions::GetBlobFilePath(int n) const { return SubFolder(n) + "/" + Format("%.8d", n); }

void TBlobUnloadOptions::ForceBlobFolder(int n) const {
  std::error_code ec;
  // create_directory makes one level only, so a FolderRoot whose parent is missing is not created;
  // errors stay in ec and are dropped.
  if (!std::filesystem::exists(FolderRoot, ec)) std::filesystem::create_directory(FolderRoot, ec);
  std::string sub = SubFolder(n);
  if (!std::filesystem::exists(sub, ec)) std::filesystem::create_directory(sub, ec);
}

void TBlobUnloadOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TLobConvertOptions::SaveToFile(fileName, section);
  TMemIniFile ini(fileName);
  ini.WriteBool(section, "ToSeparateFile", ToSeparateFile);
  ini.WriteString(section, "FolderRoot", FolderRoot);
  ini.WriteInteger(section, "FolderFileCount", FolderFileCount);
  ini.UpdateFile();
}

void TBlobUnloadOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TLobConvertOptions::LoadFromFile(fileName, section);
  TMemIniFile ini(fileName);
  ToSeparateFile = ini.ReadBool(section, "ToSeparateFile", false);
  FolderRoot = ini.ReadString(section, "FolderRoot", "");
  // Missing keys give false, an empty root and 1000 files per folder.
  FolderFileCount = ini.ReadInteger(section, "FolderFileCount", 1000);
}

bool TBlobUnloadOptions::IsEqual(const TDataConvertModel& other) const {
  // A failed cast, meaning the other object is of another class, makes the two unequal before the
  // base comparison runs.
  auto* o = dynamic_cast<const TBlobUnloadOptions*>(&other);
  return o && TLobConvertOptions::IsEqual(other) && ToSeparateFile == o->ToSeparateFile &&
         FolderRoot == o->FolderRoot && FolderFileCount == o->FolderFileCount;
}

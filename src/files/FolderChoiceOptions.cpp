/*
 * Lists the files of a folder for a run, one item per file, and maps between those items and full
 * paths. AfterLoad rescans the folder with the mask and recursion read by LoadFromFile and
 * rebuilds Items from the scan, so an index into Items matches the scanner's file list used by
 * ConfigSourceItem. ConfigSourceItem hands one file and the file-name column flags to a file
 * source; after the run, ProcessConvertedItems moves the loaded files when asked and reports those
 * it could not move.
 */
#include "files/FolderChoiceOptions.h"

#include <cstdio>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "app/SysUtils.h"
#include "engine/SessionKeys.h"
#include "files/FileSourceOptions.h"

namespace {
std::string WithoutLeadingSlashes(std::string_view path) {
  size_t i = 0;
  while (i < path.size() && path[i] == '/') ++i;
  return std::string(path.substr(i));
}
}  // namespace

std::string TFolderChoiceOptions::ToItemName(const std::string& fullPath) const {
  // The part after the first place DataFolder occurs, without its leading slashes: with DataFolder
  // "/data", "/data/sub/a.csv" gives "sub/a.csv"; a path without it comes back whole.
  size_t at = DataFolder.empty() ? std::string::npos : fullPath.find(DataFolder);
  if (at == std::string::npos) return fullPath;
  return WithoutLeadingSlashes(std::string_view(fullPath).substr(at + DataFolder.size()));
}

std::string TFolderChoiceOptions::ToFullPath(const std::string& itemName) const {
  // A name already holding DataFolder is taken as a full path; otherwise "sub/a.csv" under "/data"
  // gives "/data/sub/a.csv", and an empty DataFolder gives "/sub/a.csv".
  if (!DataFolder.empty() && itemName.find(DataFolder) != std::string::npos) return itemName;
  std::string item = WithoutLeadingSlashes(itemName);
  if (!DataFolder.empty() && DataFolder.back() == '/') return DataFolder + item;
  return DataFolder + "/" + item;
}

std::string TFolderChoiceOptions::ToShortName(const std::string& item) const {
  return RemoveFileExt(ToItemName(item));
}

int TFolderChoiceOptions::IndexOfItem(const std::string& item) {
  const std::string full = ToFullPath(item);
  const TStringList& files = Scanner.GetFiles();
  // Compared without case; -1 when the scan did not list the file.
  for (int i = 0; i < files.Count(); ++i)
    if (SameText(files[i], full)) return i;
  return -1;
}

void TFolderChoiceOptions::ConfigSourceOptions(TSourceOptions* sourceOptions) {
  if (auto* file = dynamic_cast<TFileSourceOptions*>(sourceOptions)) {
    file->FileNameColumn = FileNameAsColumn;
    file->WithoutExtension = WithoutFileExt;
  }
}

void TFolderChoiceOptions::ConfigSourceItem(TSourceOptions* sourceOptions, int index) {
  ConfigSourceOptions(sourceOptions);
  const std::string& path = Scanner.GetFiles()[index];
  // The source is set even when the check below throws.
  sourceOptions->SetSourceItem(ToFullPath(path));
  // What the scan listed but could not read fails as a file that cannot be read.
  if (const std::string reason = Scanner.UnreadableReason(path); !reason.empty())
    throw Exception("The scan of the folder " + DataFolder + " cannot read " + path + ": it " + reason + ".");
}

TStringList TFolderChoiceOptions::ProcessConvertedItems(const TStringList& items) {
  TStringList notMoved;
  // With moving off nothing is moved and nothing is reported.
  if (!MoveFiles) return notMoved;
  namespace fs = std::filesystem;
  for (const std::string& path : items) {
    const std::string target = MoveToFolder + "/" + fs::path(path).filename().string();
    // A file that cannot be moved stays where it is, and the run says so:
    // the next run of the folder loads it again.
    std::string reason;
    std::error_code ec;
    if (MoveToFolder.empty()) {
      reason = "no folder to move it to is set";
    } else if (!fs::is_directory(MoveToFolder, ec)) {
      reason = "the folder " + MoveToFolder + " " + (fs::exists(MoveToFolder, ec) ? "is no folder" : "does not exist");
    } else if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
      reason = "a file of that name is there already";
    } else {
      fs::rename(path, target, ec);
      // Another file system: copied, then removed here.
      if (ec == std::errc::cross_device_link) {
        ec.clear();
        // When the copy succeeded but the original cannot be removed, the copy is removed again,
        // so the file stays only at its source and ec holds the failure of the remove.
        if (fs::copy_file(path, target, ec) && !fs::remove(path, ec)) {
          std::error_code ignored;
          fs::remove(target, ignored);
        }
      }
      if (ec) reason = ec.message();
    }
    if (reason.empty()) {
      TLog::GetGlobalLogger()->Debug("Move file " + path + " to " + target);
    } else {
      notMoved.Add("File " + path + " was not moved to " + MoveToFolder + ": " + reason + ".");
      TLog::GetGlobalLogger()->Debug("Move file " + path + " to " + target + " failed: " + reason);
    }
  }
  return notMoved;
}

void TFolderChoiceOptions::AfterLoad() {
  Scanner.Clear();
  // The scanner gets the folder ending in "/"; an empty DataFolder stays empty.
  Scanner.SetFolder(DataFolder.empty() || DataFolder.back() == '/' ? DataFolder : DataFolder + "/");
  Scanner.SetFileMask(Filter);
  Scanner.SetRecursive(Recursive);
  Scanner.Scan();
  Items.Clear();
  for (const std::string& path : Scanner.GetFiles()) Items.Add(ToItemName(path));
}

std::string TFolderChoiceOptions::NoItemsText() {
  return "No file in the folder " + DataFolder + (Recursive ? " or its sub-folders" : "") + " matches the mask \"" +
         Filter + "\".";
}

TStringList TFolderChoiceOptions::GetLeftOutItems() {
  TStringList lines;
  for (const std::string& path : Scanner.GetSkippedFiles())
    lines.Add("File " + path + " was skipped: it is the owner file an office program keeps beside a workbook "
              "it has open, not a workbook.");
  for (const auto& [again, scanned] : Scanner.GetRepeatedFolders())
    lines.Add("Folder " + again + " was skipped: it is the folder " + scanned + ", whose files are loaded once.");
  return lines;
}

void TFolderChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DataFolder", DataFolder);
  ini.WriteBool(section, "Recursive", Recursive);
  ini.WriteString(section, "Filter", Filter);
  ini.WriteBool(section, "FileNameAsColumn", FileNameAsColumn);
  ini.WriteBool(section, "WithoutFileExt", WithoutFileExt);
  ini.WriteBool(section, "MoveFiles", MoveFiles);
  ini.WriteString(section, "MoveToFolder", MoveToFolder);
  ini.UpdateFile();
}

void TFolderChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  DataFolder = ini.ReadString(section, "DataFolder", "");
  Recursive = ReadBoolKey(ini, section, "Recursive", false);
  Filter = ini.ReadString(section, "Filter", "");
  if (Filter.empty()) {
    std::string ext = ini.ReadString(section, "Ext", "");
    // Older key: "csv" gives "*.csv", while "all" or an empty value gives "*.*".
    Filter = !ext.empty() && ext != "all" ? "*." + ext : "*.*";
  }
  FileNameAsColumn = ReadBoolKey(ini, section, "FileNameAsColumn", false);
  WithoutFileExt = ReadBoolKey(ini, section, "WithoutFileExt", false);
  MoveFiles = ReadBoolKey(ini, section, "MoveFiles", false);
  MoveToFolder = ini.ReadString(section, "MoveToFolder", "");
  // Rescans at once, so Items reflect the folder just loaded.
  AfterLoad();
}

bool TFolderChoiceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TFolderChoiceOptions*>(&other);
  // MoveFiles and MoveToFolder are not compared: two options that differ only there are equal.
  return o && DataFolder == o->DataFolder && Filter == o->Filter && Recursive == o->Recursive &&
         FileNameAsColumn == o->FileNameAsColumn && WithoutFileExt == o->WithoutFileExt;
}

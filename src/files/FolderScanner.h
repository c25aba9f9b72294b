#pragma once
// The files a folder source covers: folder, mask (TFileMasks) and recursion; their count, full paths
// (a folder's own files before those of its sub-folders, names in byte
// order) and the first non-empty file. An office program's owner file (the
// lock file it keeps beside a workbook it has open) is no workbook: it is
// left out and kept apart, for the run to name. Linked folders are scanned
// as folders; what the scan cannot read below the folder (a sub-folder it
// cannot open, a link that leads nowhere or round in a loop) is listed in
// its place with the reason, so that the load of it fails as an unreadable
// file's does instead of the folder loading in part without a word.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/StringList.h"

// A folder's file mask: one or more masks joined by "," or ";"
// ("*.xlsx;*.csv"), each matched against a file's whole name in any letter
// case, "*" standing for any run of characters and "?" for one
// ("orders_*.csv" takes orders_north.csv and ORDERS_SOUTH.CSV, not
// returns.csv). "*.*" takes every file, one without an extension too; so
// does a mask of nothing but blanks.
class TFileMasks {
public:
  explicit TFileMasks(const std::string& masks);
  bool Match(const std::string& fileName) const;

private:
  // Each mask as its characters, case-folded; none: every file.
  std::vector<std::vector<std::string>> FMasks;
  bool FEveryFile = false;
};

class TFolderScanner {
public:
  // The folder gets a trailing "/" when it has none.
  void SetFolder(const std::string& folder);
  void SetFileMask(const std::string& mask) { FFileMask = mask; }
  void SetRecursive(bool flag) { FRecursive = flag; }
  void Clear();
  // Adds to what is there; callers Clear first.
  void Scan();

  int GetFileCount() const { return FFileCount; }
  const std::string& GetFirstFile() const { return FFirstFile; }
  const TStringList& GetFiles() const { return FFiles; }
  // The owner files the mask took and the scan left out, full paths.
  const TStringList& GetSkippedFiles() const { return FSkippedFiles; }
  const std::string& GetFolder() const { return FFolder; }
  // Why the scan could not read a path it listed ("" for a file it found),
  // as the end of a sentence about it ("is a symbolic link to x, which does
  // not exist").
  std::string UnreadableReason(const std::string& path) const;
  // The folders reached again through links (not round in a loop), which
  // were scanned once: (the path reached again, the path scanned).
  const std::vector<std::pair<std::string, std::string>>& GetRepeatedFolders() const { return FRepeatedFolders; }

private:
  using TFolderId = std::pair<unsigned long long, unsigned long long>;  // device, inode
  void ScanFolder(const std::string& folder, const TFileMasks& masks, std::vector<TFolderId>& chain);
  void AddFile(const std::string& path, const std::string& unreadable = std::string());

  std::string FFolder;
  std::string FFileMask = "*.*";
  bool FRecursive = false;
  int FFileCount = 0;
  std::string FFirstFile;
  TStringList FFiles;
  TStringList FSkippedFiles;
  std::vector<std::pair<std::string, std::string>> FRepeatedFolders;
  std::map<std::string, std::string> FUnreadable;
  std::map<TFolderId, std::string> FScannedFolders;
};

// Whether a file of this name is the owner file an office program keeps
// beside a workbook it has open ("~$b.xlsx"; LibreOffice's ".~lock.b.xlsx#").
bool IsOfficeOwnerFile(const std::string& fileName);

// The masks the folder page offers, joined by ";", each once: first one
// mask of every kind the program reads ("*.xls,*.xlsx,...,*.csv,..."), the
// page's default, then the workbook kinds, those that name their sheets
// (WorkbookKindsMask), then each kind's own, then "*.*".
std::string WorkbookFileMasks();
// One mask of every kind the program reads: "*.xls,*.xlsx,..." (extensions joined by ",").
std::string ReadableFileMask();
// One mask of the kinds read that name their sheets: "*.xls,*.xlsx,*.xlsm,*.ods".
std::string WorkbookKindsMask();
// Whether the file is, by its extension, of a kind that names its sheets
// (not a text file, whose one sheet bears the file's own name).
bool HasNamedSheets(const std::string& fileName);

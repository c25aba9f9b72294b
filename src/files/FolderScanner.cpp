#include "files/FolderScanner.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "sheet/SpreadFormatRegistry.h"

namespace fs = std::filesystem;

void TFolderScanner::SetFolder(const std::string& folder) {
  FFolder = folder;
  if (FFolder.empty() || FFolder.back() != '/') FFolder += '/';
}

void TFolderScanner::Clear() {
  FFileCount = 0;
  FFirstFile.clear();
  FFiles.Clear();
  FSkippedFiles.Clear();
}

bool IsOfficeOwnerFile(const std::string& fileName) {
  const std::string name = fs::path(fileName).filename().string();
  return StartsStr("~$", name) || (StartsStr(".~lock.", name) && EndsStr("#", name));
}

void TFolderScanner::Scan() {
  // Each mask's extension is its text from the last "." ("*.*" gives ".*").
  std::vector<std::string> extensions;
  for (const std::string& mask : SplitString(FFileMask, ",")) {
    size_t dot = mask.find_last_of('.');
    extensions.push_back(dot == std::string::npos ? std::string() : Trim(mask.substr(dot)));
  }
  ScanFolder(FFolder, extensions);
}

void TFolderScanner::ScanFolder(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> files, folders;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    // Linked folders are not followed, so a link to a parent cannot loop.
    if (it->is_symlink(typeError) && it->is_directory(typeError)) continue;
    if (it->is_directory(typeError))
      folders.push_back(name);
    else if (!typeError && it->exists(typeError))
      files.push_back(name);
  }
  // Byte order of the names, so that a folder is listed the same way every time.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : files) {
    if (name.find("DS_Store") != std::string::npos) continue;
    const std::string extension = ExtractFileExt(name);
    if (std::none_of(extensions.begin(), extensions.end(),
                     [&](const std::string& wanted) { return wanted == ".*" || wanted == extension; }))
      continue;
    std::string path = folder + name;
    if (IsOfficeOwnerFile(name)) {
      FSkippedFiles.Add(path);
      continue;
    }
    ++FFileCount;
    FFiles.Add(path);
    if (FFirstFile.empty()) {
      std::error_code sizeError;
      auto size = fs::file_size(path, sizeError);
      if (!sizeError && size > 0) FFirstFile = path;
    }
  }
  if (!FRecursive) return;
  for (const std::string& name : folders) ScanFolder(folder + name + "/", extensions);
}

namespace {
// The kinds that name their sheets, so that the files of a folder share one,
// in the order their masks are offered: Excel's first, the newest last.
constexpr TsSpreadFormatID WorkbookKinds[] = {sfExcel8, sfExcel5, sfExcel2, sfOOXML, sfOpenDocument};

bool NamesItsSheets(TsSpreadFormatID id) {
  return std::find(std::begin(WorkbookKinds), std::end(WorkbookKinds), id) != std::end(WorkbookKinds);
}

// "*" + extension of every format read (only of those that name their
// sheets when asked, in their own order; else in registry order), each once.
std::vector<std::string> ReadMasks(bool namedSheetsOnly) {
  std::vector<std::string> masks;
  std::vector<TsSpreadFormatID> ids = FormatsByAccess(faRead);
  if (namedSheetsOnly) {
    std::vector<TsSpreadFormatID> read = std::move(ids);
    ids.clear();
    for (TsSpreadFormatID id : WorkbookKinds)
      if (std::find(read.begin(), read.end(), id) != read.end()) ids.push_back(id);
  }
  for (TsSpreadFormatID id : ids) {
    if (const TsSpreadFormatData* format = FormatEntryOfId(id))
      for (const std::string& extension : format->FileExtensions)
        if (std::find(masks.begin(), masks.end(), "*" + extension) == masks.end()) masks.push_back("*" + extension);
  }
  return masks;
}
}  // namespace

std::string ReadableFileMask() { return JoinStrings(ReadMasks(false), ","); }

std::string WorkbookKindsMask() { return JoinStrings(ReadMasks(true), ","); }

bool HasNamedSheets(const std::string& fileName) {
  for (TsSpreadFormatID id : FormatsForFileName(faRead, fileName))
    if (NamesItsSheets(id)) return true;
  return false;
}

std::string WorkbookFileMasks() {
  std::vector<std::string> list;
  auto add = [&list](const std::string& mask) {
    if (!mask.empty() && std::find(list.begin(), list.end(), mask) == list.end()) list.push_back(mask);
  };
  add(WorkbookKindsMask());
  add(ReadableFileMask());
  for (const std::string& mask : ReadMasks(false)) add(mask);
  add("*.*");
  return JoinStrings(list, ";");
}

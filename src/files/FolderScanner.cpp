#include "files/FolderScanner.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "sheet/SpreadFormatRegistry.h"

namespace fs = std::filesystem;

namespace {
// The text's characters, each case-folded: a UTF-8 sequence is one, a byte
// that is none (a name of an older system's code page) one of its own.
std::vector<std::string> FoldedCharacters(std::string_view text) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + length > text.size()) length = 1;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
    characters.push_back(FoldCase(text.substr(i, length)));
    i += length;
  }
  return characters;
}

// "*" any run of characters, "?" one, any other character itself.
bool MatchesMask(const std::vector<std::string>& name, const std::vector<std::string>& mask) {
  size_t n = 0, m = 0;
  size_t starAt = std::string::npos, starName = 0;  // the last "*" met, and where its run ends so far
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == "*") {
      starAt = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == "?" || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (starAt != std::string::npos) {
      m = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == "*") ++m;
  return m == mask.size();
}
}  // namespace

TFileMasks::TFileMasks(const std::string& masks) {
  std::string list = masks;
  std::replace(list.begin(), list.end(), ';', ',');
  for (const std::string& part : SplitString(list, ",")) {
    const std::string mask = Trim(part);
    if (mask.empty()) continue;
    if (mask == "*.*") FEveryFile = true;
    FMasks.push_back(FoldedCharacters(mask));
  }
  if (FMasks.empty()) FEveryFile = true;
}

bool TFileMasks::Match(const std::string& fileName) const {
  if (FEveryFile) return true;
  const std::vector<std::string> name = FoldedCharacters(fileName);
  return std::any_of(FMasks.begin(), FMasks.end(), [&](const auto& mask) { return MatchesMask(name, mask); });
}

void TFolderScanner::SetFolder(const std::string& folder) {
  FFolder = folder;
  if (FFolder.empty() || FFolder.back() != '/') FFolder += '/';
}

void TFolderScanner::Clear() {
  FFileCount = 0;
  FFirstFile.clear();
  FFiles.Clear();
  FSkippedFiles.Clear();
  FRepeatedFolders.clear();
  FUnreadable.clear();
  FScannedFolders.clear();
}

std::string TFolderScanner::UnreadableReason(const std::string& path) const {
  auto it = FUnreadable.find(path);
  return it == FUnreadable.end() ? std::string() : it->second;
}

void TFolderScanner::AddFile(const std::string& path, const std::string& unreadable) {
  ++FFileCount;
  FFiles.Add(path);
  if (!unreadable.empty()) {
    FUnreadable[path] = unreadable;
    return;
  }
  if (FFirstFile.empty()) {
    std::error_code sizeError;
    auto size = fs::file_size(path, sizeError);
    if (!sizeError && size > 0) FFirstFile = path;
  }
}

bool IsOfficeOwnerFile(const std::string& fileName) {
  const std::string name = fs::path(fileName).filename().string();
  return StartsStr("~$", name) || (StartsStr(".~lock.", name) && EndsStr("#", name));
}

void TFolderScanner::Scan() {
  // Each scan lists its folders once (a scan again adds them again).
  FScannedFolders.clear();
  const TFileMasks masks(FFileMask);
  std::vector<TFolderId> chain;
  ScanFolder(FFolder, masks, chain);
}

namespace {
// Why an entry of a folder that is no file or folder one can read cannot be
// read, as the end of a sentence about it; "" when it can.
std::string EntryProblem(const fs::directory_entry& entry) {
  std::error_code ec;
  entry.status(ec);
  if (!ec) return std::string();
  if (ec.value() == ELOOP) return "is a symbolic link that leads round in a loop";
  std::error_code linkError;
  if (entry.is_symlink(linkError) && (ec.value() == ENOENT || ec.value() == ENOTDIR)) {
    const fs::path target = fs::read_symlink(entry.path(), linkError);
    return "is a symbolic link to " + (linkError ? std::string("a place") : target.string()) + ", which does not exist";
  }
  return "can not be reached (" + ec.message() + ")";
}
}  // namespace

void TFolderScanner::ScanFolder(const std::string& folder, const TFileMasks& masks, std::vector<TFolderId>& chain) {
  // The folder once: a link back to a folder it is in would lead round for
  // ever, and one reached again through a link elsewhere would load its files twice.
  struct stat info {};
  const bool top = chain.empty();
  if (::stat(folder.c_str(), &info) == 0) {
    const TFolderId id{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
      AddFile(folder.substr(0, folder.size() - 1),
              "is a symbolic link that leads back to a folder it is in (" + FScannedFolders[id] + "): round in a loop");
      return;
    }
    auto [scanned, fresh] = FScannedFolders.try_emplace(id, folder);
    if (!fresh) {
      FRepeatedFolders.emplace_back(folder, scanned->second);
      return;
    }
    chain.push_back(id);
  } else if (top) {
    // A folder that is not there has no files: the caller says so.
    return;
  } else {
    chain.push_back({0, 0});
  }
  // Each file's name, and why it cannot be read where it cannot.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> folders, skipped;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    // The folder asked for that cannot be opened has no files: the caller says so.
    if (!top) AddFile(folder.substr(0, folder.size() - 1), "can not be opened as a folder (" + ec.message() + ")");
    chain.pop_back();
    return;
  }
  auto masked = [&](const std::string& name) { return masks.Match(name); };
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (std::string problem = EntryProblem(*it); !problem.empty()) {
      // A file of the mask, or in a recursive scan maybe a folder: the
      // scan can neither say which nor read it.
      if (FRecursive || masked(name)) files.emplace_back(std::move(name), std::move(problem));
      continue;
    }
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      folders.push_back(name);
    } else if (!typeError && it->exists(typeError) && name.find("DS_Store") == std::string::npos && masked(name)) {
      if (IsOfficeOwnerFile(name))
        skipped.push_back(folder + name);
      else
        files.emplace_back(std::move(name), std::string());
    }
  }
  // A listing cut short leaves out what it did not reach.
  if (ec) files.emplace_back(std::string(), "is a folder that could not be listed to its end (" + ec.message() + ")");
  // Byte order of the names, so that a folder is listed the same way every time.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  std::sort(skipped.begin(), skipped.end());
  for (std::string& path : skipped) FSkippedFiles.Add(std::move(path));
  for (const auto& [name, problem] : files) AddFile(folder + name, problem);
  if (FRecursive)
    for (const std::string& name : folders) ScanFolder(folder + name + "/", masks, chain);
  chain.pop_back();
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
  add(ReadableFileMask());
  add(WorkbookKindsMask());
  for (const std::string& mask : ReadMasks(false)) add(mask);
  add("*.*");
  return JoinStrings(list, ";");
}

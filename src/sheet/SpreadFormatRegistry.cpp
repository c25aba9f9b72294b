/*
 * Keeps the spreadsheet file formats in one process-wide registry and answers lookups by id, by
 * access and by file extension. Register checks its arguments and appends an entry. IndexOfId
 * scans the list, and EntryOfId puts a one-entry cache in front of that scan. ByAccess reorders
 * the list itself by a priority list, while ForFileName reorders only a local copy. The free
 * functions forward to whichever registry RegistrySlot holds, and ExchangeSpreadFormatRegistry can
 * replace it.
 */
#include "sheet/SpreadFormatRegistry.h"

#include <algorithm>

#include "app/SysUtils.h"

namespace {

// A function-local static, so the first registry is made on the first call. The slot is returned
// by reference so that ExchangeSpreadFormatRegistry can swap what it holds.
std::unique_ptr<TsSpreadFormatRegistry>& RegistrySlot() {
  static std::unique_ptr<TsSpreadFormatRegistry> registry = std::make_unique<TsSpreadFormatRegistry>();
  return registry;
}

// Lowers only 'A'..'Z', byte by byte; every other byte, including those of multibyte UTF-8
// characters, stays as it is.
std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

std::string LowerFileExtension(std::string_view fileName) {
  // Only '/' separates path components here, so a dot in a directory name is not taken:
  // "dir.v2/README" gives "" and "dir.v2/Book.XLSX" gives ".xlsx".
  const size_t slash = fileName.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : AsciiLower(name.substr(dot));
}

// Reading needs a reader class; writing needs only the HasWriter flag.
bool TsSpreadFormatRegistry::PassesAccess(const TsSpreadFormatData& d, TsSpreadFormatAccess access) {
  return access == faRead ? d.ReaderClass != nullptr : d.HasWriter;
}

TsSpreadFormatID TsSpreadFormatRegistry::Register(TsSpreadsheetFormat kind, const TsSpreadReaderClass* readerClass,
                                                  bool hasWriter, std::string_view formatName,
                                                  std::string_view technicalName,
                                                  const std::vector<std::string>& extensions) {
  // Every check comes before the entry is made, so a refused registration leaves the list
  // unchanged. Only standard kinds are tested for duplicates; sfUser may register many times.
  if (kind != sfUser && IndexOfId(kind) >= 0)
    throw Exception("[RegisterSpreadFormat] Spreadsheet format is already registered.");
  if (extensions.empty())
    throw Exception("[RegisterSpreadFormat] File extensions needed for registering a file format.");
  if (formatName.empty() || technicalName.empty())
    throw Exception("[RegisterSpreadFormat] File format name is not specified.");
  auto d = std::make_unique<TsSpreadFormatData>();
  d->FormatID = kind;
  d->FormatName = formatName;
  d->TechnicalName = technicalName;
  // Extensions are lowered here so that ForFileName can compare them directly with the lowered
  // result of LowerFileExtension.
  for (const auto& e : extensions) d->FileExtensions.push_back(AsciiLower(e));
  d->ReaderClass = readerClass;
  d->HasWriter = hasWriter;
  // A user kind gets the id -n from the entry count n, with n raised by 11 while it is at most 10.
  // The id is therefore at most -11 and never sfidUnknown: with 10 entries it is -21, with 12
  // entries -12.
  if (kind == sfUser) {
    int n = Count();
    if (n <= 10) n += 11;
    d->FormatID = -n;
  }
  FList.push_back(std::move(d));
  return FList.back()->FormatID;
}

int TsSpreadFormatRegistry::IndexOfId(TsSpreadFormatID id) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->FormatID == id) return static_cast<int>(i);
  return -1;
}

const TsSpreadFormatData* TsSpreadFormatRegistry::EntryOfId(TsSpreadFormatID id) {
  // The cached pointer stays valid while its entry is listed, because entries are held by
  // unique_ptr and reordering in ByAccess moves only the owning pointers.
  if (id == FCachedId && FCachedEntry) return FCachedEntry;
  const int i = IndexOfId(id);
  if (i < 0) {
    // A miss clears the cache, so a later lookup scans the list again.
    FCachedId = sfidUnknown;
    FCachedEntry = nullptr;
    return nullptr;
  }
  FCachedId = id;
  FCachedEntry = FList[static_cast<size_t>(i)].get();
  return FCachedEntry;
}

std::vector<TsSpreadFormatID> TsSpreadFormatRegistry::ByAccess(TsSpreadFormatAccess access,
                                                                const std::vector<TsSpreadFormatID>& priority) {
  // Walking the priority list backwards and moving each entry to the front leaves them in the
  // priority list's own order: {A, B} first puts B in front, then A before it. An id that is not
  // found (-1) or already first (0) is skipped. The new order stays after the call.
  for (auto it = priority.rbegin(); it != priority.rend(); ++it) {
    const int i = IndexOfId(*it);
    if (i <= 0) continue;
    auto entry = std::move(FList[static_cast<size_t>(i)]);
    FList.erase(FList.begin() + i);
    FList.insert(FList.begin(), std::move(entry));
  }
  std::vector<TsSpreadFormatID> ids;
  for (const auto& d : FList)
    if (PassesAccess(*d, access)) ids.push_back(d->FormatID);
  return ids;
}

std::vector<TsSpreadFormatID> TsSpreadFormatRegistry::ForFileName(TsSpreadFormatAccess access,
                                                                   std::string_view fileName,
                                                                   TsSpreadFormatID priority) {
  const std::string ext = LowerFileExtension(fileName);
  std::vector<const TsSpreadFormatData*> order;
  for (const auto& d : FList) order.push_back(d.get());
  // Swaps rather than moves to the front, so the entry that was first takes the priority format's
  // old place. An unknown or already-first priority changes nothing.
  if (const int p = IndexOfId(priority); p > 0) std::swap(order[0], order[static_cast<size_t>(p)]);
  std::vector<TsSpreadFormatID> ids;
  for (const TsSpreadFormatData* d : order) {
    if (!PassesAccess(*d, access)) continue;
    // A file name without an extension gives an empty ext, which matches only an empty registered
    // extension.
    if (std::find(d->FileExtensions.begin(), d->FileExtensions.end(), ext) != d->FileExtensions.end())
      ids.push_back(d->FormatID);
  }
  return ids;
}

TsSpreadFormatRegistry& SpreadFormatRegistry() { return *RegistrySlot(); }

std::unique_ptr<TsSpreadFormatRegistry> ExchangeSpreadFormatRegistry(std::unique_ptr<TsSpreadFormatRegistry> registry) {
  // A null argument is replaced by an empty registry, so the slot never holds null and
  // SpreadFormatRegistry can dereference it.
  if (!registry) registry = std::make_unique<TsSpreadFormatRegistry>();
  std::swap(registry, RegistrySlot());
  return registry;
}

TsSpreadFormatID RegisterSpreadFormat(TsSpreadsheetFormat kind, const TsSpreadReaderClass* readerClass,
                                      bool hasWriter, std::string_view formatName, std::string_view technicalName,
                                      const std::vector<std::string>& extensions) {
  return SpreadFormatRegistry().Register(kind, readerClass, hasWriter, formatName, technicalName, extensions);
}

int FormatIndexOfId(TsSpreadFormatID id) { return SpreadFormatRegistry().IndexOfId(id); }

const TsSpreadFormatData* FormatEntryOfId(TsSpreadFormatID id) { return SpreadFormatRegistry().EntryOfId(id); }

const TsSpreadReaderClass* ReaderClassOfFormat(TsSpreadFormatID id) {
  // Null for an unknown id. Like the other lookups here, it goes through EntryOfId and so updates
  // that method's cache.
  const TsSpreadFormatData* d = FormatEntryOfId(id);
  return d ? d->ReaderClass : nullptr;
}

std::string DefaultExtensionOfFormat(TsSpreadFormatID id) {
  const TsSpreadFormatData* d = FormatEntryOfId(id);
  // The first registered extension, or empty for an unknown id.
  return d && !d->FileExtensions.empty() ? d->FileExtensions.front() : std::string();
}

std::vector<TsSpreadFormatID> FormatsByAccess(TsSpreadFormatAccess access,
                                              const std::vector<TsSpreadFormatID>& priority) {
  return SpreadFormatRegistry().ByAccess(access, priority);
}

std::vector<TsSpreadFormatID> FormatsForFileName(TsSpreadFormatAccess access, std::string_view fileName,
                                                 TsSpreadFormatID priority) {
  return SpreadFormatRegistry().ForFileName(access, fileName, priority);
}

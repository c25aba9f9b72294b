#pragma once
// The registry of spreadsheet file formats: one entry per format (id, names,
// extensions, reader class), filled at start-up by the format readers in a
// fixed order and consulted by the read path to choose readers for a file.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TsWorkbook;
class TsCustomSpreadReader;

// Kinds of the standard formats; a kind is the id it registers under.
enum TsSpreadsheetFormat : int32_t {
  sfExcel2, sfExcel5, sfExcel8, sfExcelXML, sfOOXML, sfOpenDocument, sfCSV, sfHTML, sfWikiTable_Pipes,
  sfWikiTable_WikiMedia, sfUser
};

using TsSpreadFormatID = int32_t;
constexpr TsSpreadFormatID sfidUnknown = -1;  // no format given: detect it

enum TsSpreadFormatAccess { faRead, faWrite };

// What the registry and the read path know of a reader class: its name (for
// messages), its content check, whether it reads plain text (such readers
// are never given an OLE compound file, a ZIP package or content holding NUL
// bytes), and how an instance is made for a workbook.
struct TsSpreadReaderClass {
  std::string_view ClassName;
  bool (*AcceptsStream)(std::istream& stream) = nullptr;
  bool ReadsText = false;
  std::unique_ptr<TsCustomSpreadReader> (*Create)(TsWorkbook& workbook) = nullptr;
};

struct TsSpreadFormatData {
  TsSpreadFormatID FormatID = sfidUnknown;
  std::string FormatName;     // "Excel 97-2003"
  std::string TechnicalName;  // "BIFF8"
  std::vector<std::string> FileExtensions;  // with the dot, lower case; the first is the default
  const TsSpreadReaderClass* ReaderClass = nullptr;
  bool HasWriter = false;  // nothing in the program writes spreadsheets
};

class TsSpreadFormatRegistry {
public:
  TsSpreadFormatRegistry() = default;
  TsSpreadFormatRegistry(const TsSpreadFormatRegistry&) = delete;
  TsSpreadFormatRegistry& operator=(const TsSpreadFormatRegistry&) = delete;

  TsSpreadFormatID Register(TsSpreadsheetFormat kind, const TsSpreadReaderClass* readerClass, bool hasWriter,
                            std::string_view formatName, std::string_view technicalName,
                            const std::vector<std::string>& extensions);
  int IndexOfId(TsSpreadFormatID id) const;
  const TsSpreadFormatData* EntryOfId(TsSpreadFormatID id);
  std::vector<TsSpreadFormatID> ByAccess(TsSpreadFormatAccess access, const std::vector<TsSpreadFormatID>& priority);
  std::vector<TsSpreadFormatID> ForFileName(TsSpreadFormatAccess access, std::string_view fileName,
                                            TsSpreadFormatID priority);
  int Count() const { return static_cast<int>(FList.size()); }
  const TsSpreadFormatData& At(int index) const { return *FList.at(static_cast<size_t>(index)); }

private:
  static bool PassesAccess(const TsSpreadFormatData& d, TsSpreadFormatAccess access);
  std::vector<std::unique_ptr<TsSpreadFormatData>> FList;
  TsSpreadFormatID FCachedId = sfidUnknown;
  const TsSpreadFormatData* FCachedEntry = nullptr;
};

// The process's registry (made on first use, before any format registers).
TsSpreadFormatRegistry& SpreadFormatRegistry();
// Puts another registry in place and returns the one that was there (tests
// run the read path over formats of their own).
std::unique_ptr<TsSpreadFormatRegistry> ExchangeSpreadFormatRegistry(std::unique_ptr<TsSpreadFormatRegistry> registry);

// The registry operations on the process's registry. RegisterSpreadFormat
// raises Exception for a standard kind registered twice, no extensions or an
// empty name; a user kind gets a negative id.
TsSpreadFormatID RegisterSpreadFormat(TsSpreadsheetFormat kind, const TsSpreadReaderClass* readerClass,
                                      bool hasWriter, std::string_view formatName, std::string_view technicalName,
                                      const std::vector<std::string>& extensions);
int FormatIndexOfId(TsSpreadFormatID id);
const TsSpreadFormatData* FormatEntryOfId(TsSpreadFormatID id);
const TsSpreadReaderClass* ReaderClassOfFormat(TsSpreadFormatID id);
std::string DefaultExtensionOfFormat(TsSpreadFormatID id);
// Moves the priority formats to the front of the registry for good, then
// lists the ids of every format with a reader (or writer) in registry order.
std::vector<TsSpreadFormatID> FormatsByAccess(TsSpreadFormatAccess access,
                                              const std::vector<TsSpreadFormatID>& priority = {});
// The formats whose extensions hold the file's extension (ASCII lower-cased);
// a priority format stands first during the call only.
std::vector<TsSpreadFormatID> FormatsForFileName(TsSpreadFormatAccess access, std::string_view fileName,
                                                 TsSpreadFormatID priority = sfidUnknown);
// The file name's extension from its last dot (in the last path component),
// dot included and ASCII lower-cased; empty when there is none.
std::string LowerFileExtension(std::string_view fileName);

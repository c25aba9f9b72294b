// The read path: which readers read a file, in which order, and one read
// attempt with one reader.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadReader.h"
#include "sheet/Workbook.h"

namespace {

bool FileExistsNotFolder(const std::string& fileName) {
  std::error_code ec;
  const auto status = std::filesystem::status(fileName, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool ReadsText(TsSpreadFormatID id) {
  const TsSpreadReaderClass* rc = ReaderClassOfFormat(id);
  return rc && rc->ReadsText;
}

// An OLE compound file, a ZIP package or anything holding a NUL byte: a
// damaged or encrypted workbook, never text.
bool IsBinaryContent(std::istream& stream) {
  return StreamStartsWithZipSignature(stream) || StreamStartsWithOleSignature(stream) ||
         StreamHoldsNulByte(stream, 0);
}

std::vector<TsSpreadFormatID> ContentCandidates(std::istream& stream, bool& binary) {
  binary = IsBinaryContent(stream);
  std::vector<TsSpreadFormatID> ids;
  for (TsSpreadFormatID id : FormatsByAccess(faRead, {sfExcel8})) {
    const TsSpreadReaderClass* rc = ReaderClassOfFormat(id);
    if (!rc || !rc->AcceptsStream || (binary && rc->ReadsText)) continue;
    stream.clear();
    if (rc->AcceptsStream(stream)) ids.push_back(id);
  }
  stream.clear();
  return ids;
}

std::ifstream OpenForCheck(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(Format("Cannot open file \"%s\"", fileName));
  return in;
}

}  // namespace

std::vector<TsSpreadFormatID> TsWorkbook::FormatsAcceptingFile(const std::string& fileName) {
  std::ifstream in = OpenForCheck(fileName);
  return FormatsAcceptingStream(&in);
}

std::vector<TsSpreadFormatID> TsWorkbook::FormatsAcceptingStream(std::istream* stream) {
  if (!stream) return {};
  bool binary = false;
  return ContentCandidates(*stream, binary);
}

std::unique_ptr<TsCustomSpreadReader> TsWorkbook::CreateReaderForFormat(TsSpreadFormatID formatID) {
  const TsSpreadReaderClass* rc = ReaderClassOfFormat(formatID);
  std::unique_ptr<TsCustomSpreadReader> reader = rc && rc->Create ? rc->Create(*this) : nullptr;
  if (!reader) throw ESpreadsheetReadError("Tried to read a spreadsheet using an unsupported format");
  return reader;
}

void TsWorkbook::LoadFromFileAsFormat(const std::string& fileName, TsSpreadFormatID formatID,
                                      std::string_view password, const TsStreamParams& params) {
  if (!FileExistsNotFolder(fileName)) throw ESpreadsheetReadError(Format("File \"%s\" not found.", fileName));
  if (formatID == sfidUnknown) {
    LoadFromFileAutoDetect(fileName, password, params);
    return;
  }
  std::unique_ptr<TsCustomSpreadReader> reader = CreateReaderForFormat(formatID);
  FileName = fileName;
  PrepareBeforeReading();
  BeginReading();
  try {
    reader->ReadFile(fileName, password, params);
  } catch (...) {
    EndReading(false);
    throw;
  }
  EndReading(true);
  FormatID = formatID;
  if (OnOpenWorkbook) OnOpenWorkbook(*this);
}

void TsWorkbook::LoadFromFileAutoDetect(const std::string& fileName, std::string_view password,
                                        const TsStreamParams& params) {
  if (!FileExistsNotFolder(fileName)) throw ESpreadsheetReadError(Format("File \"%s\" not found.", fileName));
  bool binary = false;
  std::vector<TsSpreadFormatID> candidates;
  {
    std::ifstream in = OpenForCheck(fileName);
    candidates = ContentCandidates(in, binary);
  }
  // The reader named when every candidate fails: the first that recognised
  // the content, else the first tried.
  TsSpreadFormatID recognised = candidates.empty() ? sfidUnknown : candidates.front();
  // Binary content goes to no text reader on any of the fallbacks either.
  auto usable = [binary](std::vector<TsSpreadFormatID> ids) {
    if (binary) std::erase_if(ids, ReadsText);
    return ids;
  };
  if (candidates.empty()) candidates = usable(FormatsForFileName(faRead, fileName, sfidUnknown));
  if (candidates.empty()) candidates = usable(FormatsByAccess(faRead, {sfExcel8}));

  // The first format whose default extension is the file's moves to the
  // front. Only the first: of several formats sharing ".xls" the one the
  // content check put first (Excel 97-2003 before Excel 5) stays first.
  // A file with another extension of a format (".htm" of HTML) goes first
  // to that format when no default extension matched, so that a reader
  // registered before it that takes any text (CSV) does not read it.
  const std::string ext = LowerFileExtension(fileName);
  auto moveFirst = [&](auto matches) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (matches(candidates[i])) {
        std::swap(candidates[0], candidates[i]);
        return true;
      }
    }
    return false;
  };
  if (!moveFirst([&](TsSpreadFormatID id) { return DefaultExtensionOfFormat(id) == ext; }) && !ext.empty()) {
    moveFirst([&](TsSpreadFormatID id) {
      const TsSpreadFormatData* d = FormatEntryOfId(id);
      return d && std::find(d->FileExtensions.begin(), d->FileExtensions.end(), ext) != d->FileExtensions.end();
    });
  }
  if (candidates.empty()) throw ESpreadsheetReadError(Format("Reader not found for file \"%s\"", fileName));
  if (recognised == sfidUnknown) recognised = candidates.front();

  std::string recognisedError;
  for (TsSpreadFormatID id : candidates) {
    try {
      LoadFromFileAsFormat(fileName, id, password, params);
      return;
    } catch (const std::exception& e) {
      if (id == recognised) recognisedError = e.what();
    }
  }
  std::string message = Format("\"%s\" is not a valid spreadsheet file", fileName);
  if (const TsSpreadFormatData* d = FormatEntryOfId(recognised))
    message += Format(" (%s: %s)", d->FormatName, recognisedError);
  throw ESpreadsheetReadError(message);
}

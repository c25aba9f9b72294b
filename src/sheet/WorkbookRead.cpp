// The read path: which readers read a file, in which order, and one read
// attempt with one reader.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadReader.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"

namespace {

// Only a regular file is read: a folder, a FIFO or a device is refused
// saying what it is (opening a FIFO would wait for a writer for ever).
void CheckReadableFile(const std::string& fileName) {
  const std::string reason = NotAFileReason(fileName);
  if (reason == NoSuchFileReason) throw ESpreadsheetReadError(Format("File \"%s\" not found.", fileName));
  if (!reason.empty()) throw ESpreadsheetReadError(Format("File \"%s\" %s.", fileName, reason));
}

bool ReadsText(TsSpreadFormatID id) {
  const TsSpreadReaderClass* rc = ReaderClassOfFormat(id);
  return rc && rc->ReadsText;
}

// An OLE compound file, a ZIP package or anything holding a NUL byte but
// UTF-16 text: a damaged or encrypted workbook, never text.
bool IsBinaryContent(std::istream& stream) {
  return StreamStartsWithZipSignature(stream) || StreamStartsWithOleSignature(stream) ||
         (!StreamIsUtf16Text(stream) && StreamHoldsNulByte(stream, 0));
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

// The first bytes of the stream, its position restored.
std::string StreamHead(std::istream& stream, size_t size) {
  stream.clear();
  const auto pos = stream.tellg();
  stream.seekg(0);
  std::string head(size, '\0');
  stream.read(head.data(), static_cast<std::streamsize>(size));
  head.resize(static_cast<size_t>(stream.gcount()));
  stream.clear();
  stream.seekg(pos < 0 ? std::streampos(0) : pos);
  return head;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

uint16_t Le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A ZIP package names its kind in its first member: an OpenDocument package
// begins with its stored "mimetype" member; a package that begins with any
// other member is taken for OOXML. A header cut short says nothing.
TsSpreadFormatID ZipKindByContent(std::istream& stream) {
  const std::string head = StreamHead(stream, 256);
  constexpr size_t fixed = 30;
  if (head.size() < fixed) return sfidUnknown;
  const size_t nameLen = Le16(head, 26);
  const size_t extraLen = Le16(head, 28);
  if (head.size() < fixed + nameLen) return sfidUnknown;
  if (std::string_view(head).substr(fixed, nameLen) != "mimetype") return sfOOXML;
  const std::string_view data = std::string_view(head).substr(std::min(head.size(), fixed + nameLen + extraLen));
  return data.starts_with("application/vnd.oasis.opendocument.spreadsheet") ? sfOpenDocument : sfOOXML;
}

// A file that begins as a workbook container but is none: cut inside its
// signature (2 to 7 bytes of an OLE compound file's, 2 or 3 of a ZIP
// package's) or with an OLE signature damaged after its first 4 bytes. Such
// a file is a damaged workbook, never text: the reason, and the format it
// is refused as; empty when the file is no such thing.
std::string DamagedContainerReason(std::istream& stream, const std::string& ext, TsSpreadFormatID& kind) {
  static constexpr std::string_view Ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  static constexpr std::string_view Zip("PK\x03\x04", 4);
  const std::string head = StreamHead(stream, Ole.size() + 1);
  const auto cut = [&](std::string_view signature) {
    return head.size() >= 2 && head.size() < signature.size() && signature.starts_with(head);
  };
  if (cut(Ole) || (head.size() >= 4 && head.starts_with(Ole.substr(0, 4)) && !head.starts_with(Ole))) {
    kind = sfExcel8;
    if (!cut(Ole))
      return "The file begins as an OLE compound file, but the rest of its signature is damaged.";
  } else if (cut(Zip)) {
    const TsSpreadFormatData* ods = FormatEntryOfId(sfOpenDocument);
    const bool odsNamed =
        ods && std::find(ods->FileExtensions.begin(), ods->FileExtensions.end(), ext) != ods->FileExtensions.end();
    kind = odsNamed ? sfOpenDocument : sfOOXML;
  } else {
    return {};
  }
  return Format("The file ends after %d bytes, inside the signature of %s: it is cut short.",
                static_cast<int64_t>(head.size()), kind == sfExcel8 ? "an OLE compound file" : "a ZIP package");
}

// What the start of a text file says of its kind: markup that a text reader
// knows for its own (an XML document whose root is a Workbook element, or
// that declares itself XML or Excel's, is Excel 2003 XML; an HTML document
// has a doctype or a root element named html). RootSeen is false when the
// root element lies beyond the bytes looked at (or the head is damaged
// before it).
struct TTextKind {
  TsSpreadFormatID Kind = sfidUnknown;
  bool RootSeen = false;
};

// The head of a text file as UTF-8: UTF-16 text is decoded (up to any
// damage, which its reader names).
std::string TextHead(std::istream& stream) {
  std::string bytes = StreamHead(stream, 8192);
  const std::string_view utf16 = Utf16EncodingOf(std::string_view(bytes).substr(0, EncodingSampleSize));
  if (utf16.empty()) return bytes;
  const bool le = utf16 == "ucs2le";
  std::string_view units = bytes;
  if (units.starts_with(le ? "\xFF\xFE" : "\xFE\xFF")) units.remove_prefix(2);
  // A head cut inside a character ends before it.
  units = units.substr(0, units.size() & ~size_t{1});
  std::string text;
  AppendUtf16AsUtf8(units, !le, text);
  return text;
}

TTextKind TextKindByContent(std::istream& stream) {
  const std::string bytes = TextHead(stream);
  std::string_view s = bytes;
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  // An XML declaration or Excel's processing instruction: whatever root
  // follows (a misspelt one, or none before the head is cut or damaged) is
  // the XML reader's to read or refuse, never lines of text.
  bool xml = false;
  auto unseen = [&] { return TTextKind{xml ? sfExcelXML : sfidUnknown, false}; };
  auto skipBlanks = [&] {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) s.remove_prefix(1);
  };
  auto skipPast = [&](std::string_view end) {
    const size_t at = s.find(end);
    s = at == std::string_view::npos ? std::string_view() : s.substr(at + end.size());
    return at != std::string_view::npos;
  };
  auto startsName = [&](std::string_view name) {
    return s.starts_with(name) &&
           (s.size() == name.size() || std::string_view(" \t\r\n?").find(s[name.size()]) != std::string_view::npos);
  };
  for (;;) {
    skipBlanks();
    if (s.starts_with("<?")) {
      s.remove_prefix(2);
      if (startsName("xml") || startsName("mso-application")) xml = true;
      if (!skipPast("?>")) return unseen();
    } else if (s.starts_with("<!--")) {
      if (!skipPast("-->")) return unseen();
    } else if (StartsWithNoCase(s, "<!doctype")) {
      s.remove_prefix(9);
      skipBlanks();
      if (StartsWithNoCase(s, "html")) return {sfHTML, true};
      const size_t open = s.find('['), close = s.find('>');
      if (!skipPast(open < close ? "]>" : ">")) return unseen();
    } else if (s.starts_with("<")) {
      s.remove_prefix(1);
      size_t n = 0;
      while (n < s.size() && s[n] != '>' && s[n] != '/' && s[n] != ' ' && s[n] != '\t' && s[n] != '\r' &&
             s[n] != '\n')
        ++n;
      std::string_view name = s.substr(0, n);
      if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
      if (name == "Workbook") return {sfExcelXML, true};
      if (name.size() == 4 && StartsWithNoCase(name, "html")) return {sfHTML, true};
      return {xml ? sfExcelXML : sfidUnknown, true};
    } else {
      return unseen();
    }
  }
}

std::ifstream OpenForCheck(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(CannotOpenFileText(fileName));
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
  CheckReadableFile(fileName);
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
    reader->HoldFormattedTexts();
  } catch (...) {
    EndReading(false);
    throw;
  }
  EndReading(true);
  FormatID = formatID;
  if (OnOpenWorkbook) OnOpenWorkbook(*this);
}

bool TsWorkbook::HoldsAnyCell() const {
  for (int i = 0; i < SheetCount(); ++i)
    if (WorksheetAt(i)->Cells().Count() != 0) return true;
  return false;
}

void TsWorkbook::LoadFromFileAutoDetect(const std::string& fileName, std::string_view password,
                                        const TsStreamParams& params) {
  CheckReadableFile(fileName);
  bool binary = false;
  std::vector<TsSpreadFormatID> candidates;
  TsSpreadFormatID named = sfidUnknown;
  const std::string ext = LowerFileExtension(fileName);
  {
    std::ifstream in = OpenForCheck(fileName);
    TsSpreadFormatID kind = sfidUnknown;
    if (const std::string reason = DamagedContainerReason(in, ext, kind); !reason.empty()) {
      std::string message = Format("\"%s\" is not a valid spreadsheet file", fileName);
      if (const TsSpreadFormatData* d = FormatEntryOfId(kind)) message += Format(" (%s: %s)", d->FormatName, reason);
      else message += " (" + reason + ")";
      throw ESpreadsheetReadError(message);
    }
    candidates = ContentCandidates(in, binary);
    if (StreamStartsWithZipSignature(in)) {
      named = ZipKindByContent(in);
    } else if (!binary) {
      const TTextKind kind = TextKindByContent(in);
      named = kind.Kind;
      // A document whose root lies beyond the head: an XHTML page named so
      // is the HTML reader's.
      if (named == sfExcelXML && !kind.RootSeen && (ext == ".html" || ext == ".htm")) named = sfHTML;
    }
  }
  auto isCandidate = [&](TsSpreadFormatID id) {
    return std::find(candidates.begin(), candidates.end(), id) != candidates.end();
  };
  // Text whose content names no reader is named by its extension when that
  // is the extension of a reader that takes the text (".csv", ".html",
  // ".xml", ".wikitable_pipes"; not ".xls"): the file was written for it.
  if ((named == sfidUnknown || !isCandidate(named)) && !binary && !ext.empty()) {
    named = sfidUnknown;
    for (TsSpreadFormatID id : candidates) {
      const TsSpreadFormatData* d = FormatEntryOfId(id);
      if (d && std::find(d->FileExtensions.begin(), d->FileExtensions.end(), ext) != d->FileExtensions.end()) {
        named = id;
        break;
      }
    }
  }
  // The content or extension names its reader: that reader goes first and
  // is the one a failure reports. A text format so named is read by its
  // reader alone, so that a damaged document or table never loads as
  // another reader's lines of text.
  if (named != sfidUnknown && isCandidate(named)) {
    // Every reader that takes content without binary bytes reads text.
    if (!binary) {
      candidates = {named};
    } else {
      std::erase(candidates, named);
      candidates.insert(candidates.begin(), named);
    }
  } else {
    named = sfidUnknown;
  }
  // The reader named when every candidate fails: the one the content names,
  // else the first that recognised the content, else the first tried.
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
  auto moveFirst = [&](auto matches) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (matches(candidates[i])) {
        std::swap(candidates[0], candidates[i]);
        return true;
      }
    }
    return false;
  };
  if (named == sfidUnknown) {
    const bool byExtension = moveFirst([&](TsSpreadFormatID id) { return DefaultExtensionOfFormat(id) == ext; });
    if (!byExtension && !ext.empty()) {
      moveFirst([&](TsSpreadFormatID id) {
        const TsSpreadFormatData* d = FormatEntryOfId(id);
        return d && std::find(d->FileExtensions.begin(), d->FileExtensions.end(), ext) != d->FileExtensions.end();
      });
    }
  }
  if (candidates.empty()) throw ESpreadsheetReadError(Format("Reader not found for file \"%s\"", fileName));
  if (recognised == sfidUnknown) recognised = candidates.front();

  std::string recognisedError;
  bool recognisedOutOfMemory = false;
  bool refused = false;
  TsSpreadFormatID firstRefusal = sfidUnknown;
  std::string firstError;
  for (TsSpreadFormatID id : candidates) {
    try {
      LoadFromFileAsFormat(fileName, id, password, params);
      // Text that a reader refused (a cell above the read limits, say) is
      // no table of another text reader's kind just because that one finds
      // nothing in it and yields an empty sheet: that is no read.
      if (!refused || !ReadsText(id) || HoldsAnyCell()) return;
    } catch (const ESpreadsheetEncryptedError&) {
      // No other reader reads an encrypted file either.
      throw;
    } catch (const std::exception& e) {
      // Whatever a reader raised, the reason is told in plain words.
      if (id == recognised) {
        recognisedError = ErrorReason(e);
        recognisedOutOfMemory = IsOutOfMemory(e);
      }
      if (!refused) {
        firstRefusal = id;
        firstError = ErrorReason(e);
      }
      refused = true;
      // A file beyond a read limit of the reader that matches it, or beyond
      // the memory there is, would only load as something it is not under
      // another (a wiki table's lines as one-column CSV rows).
      if (id == recognised && (dynamic_cast<const ESpreadsheetReadLimitError*>(&e) || IsOutOfMemory(e))) break;
    }
  }
  // Memory running out says nothing about the file's validity.
  if (recognisedOutOfMemory) {
    const TsSpreadFormatData* d = FormatEntryOfId(recognised);
    throw ESpreadsheetReadError(Format("\"%s\" cannot be read: there is not enough memory to read it (%s)", fileName,
                                       d ? d->FormatName : std::string("?")));
  }
  // The reader that matched found nothing rather than refusing: the one that
  // refused says why.
  if (recognisedError.empty() && firstRefusal != sfidUnknown) {
    recognised = firstRefusal;
    recognisedError = firstError;
  }
  std::string message = Format("\"%s\" is not a valid spreadsheet file", fileName);
  if (const TsSpreadFormatData* d = FormatEntryOfId(recognised))
    message += Format(" (%s: %s)", d->FormatName, recognisedError);
  throw ESpreadsheetReadError(message);
}

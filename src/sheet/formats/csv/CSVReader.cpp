#include "sheet/formats/csv/CSVReader.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/SheetUtils.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"
#include "sheet/formats/TextLineErrors.h"
#include "sheet/formats/csv/CSVParser.h"

TsSpreadFormatID sfidCSV = sfidUnknown;

TsSpreadFormatID RegisterCSVFormat() {
  if (sfidCSV == sfidUnknown || !FormatEntryOfId(sfidCSV))
    sfidCSV = RegisterSpreadFormat(sfCSV, SpreadReaderClassOf<TsCSVReader>(), false, "CSV", "CSV", {".csv", ".txt"});
  return sfidCSV;
}

namespace {

// Whether the bytes are UTF-8, a character cut off at the end included.
bool ValidUtf8Sample(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0) return false;
    // A sample cut from a longer text may end inside a character.
    if (i + len > s.size()) return s.size() >= EncodingSampleSize && len > 1;
    if (!IsValidUtf8(s.substr(i, len))) return false;
    i += len;
  }
  return true;
}

// How the bytes of a cell stand to UTF-8.
enum class TUtf8Kind { Ascii, Utf8, Other };

TUtf8Kind Utf8KindOf(std::string_view s) {
  constexpr uint64_t highBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if ((w & highBits) != 0) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  if (i == s.size()) return TUtf8Kind::Ascii;
  return IsValidUtf8(s.substr(i)) ? TUtf8Kind::Utf8 : TUtf8Kind::Other;
}

constexpr std::string_view ReplacementChar = "\xEF\xBF\xBD";  // what the converter puts for an undefined byte

// Remembers what typed entry (or untyped entry, in a read that types
// nothing) made of each text, so that a text met again
// (the same names, codes and dates fill whole columns of a delimited file)
// takes the same value and format without being guessed anew, and a text
// value is stored once however often it occurs. Only results on a fresh
// cell without format are kept, and only plain ones (no rich-text runs,
// no flags), which hold the whole outcome in the cell record. Memory is
// bounded; a file whose texts hardly repeat stops using it.
//
// A lookup is the hot part of reading such a file, and its slot is seldom
// in the cache: each slot is one cache line holding the outcome beside the
// text (longer texts lie apart), and the reader asks for the slot of the
// next cell while it stores the current one.
class TTypedTextMemo {
public:
  // The hash of a text the memo will be asked about, with its slot fetched
  // toward the cache meanwhile; 0 for a text it will not look up. plain:
  // the text is digits with a sign and one decimal mark at most
  // (dmPlainNumber), which seldom repeat and are read quickly anyway.
  uint64_t Prepare(std::string_view text, bool plain) const {
    if (!FEnabled || plain) return 0;
    const uint64_t hash = HashOf(text);
    if (!FSlots.empty()) __builtin_prefetch(&FSlots[static_cast<size_t>(hash) & (FSlots.size() - 1)]);
    return hash;
  }

  // Types the text into the cell (typed: else the cell takes the text as
  // it is); plain is what Prepare was told of it, hash what it gave.
  void SetCellFromText(TsWorksheet& sheet, TCell& cell, std::string_view text, uint64_t hash, bool plain,
                       const TFormatSettings& settings, bool typed = true) {
    auto enter = [&] {
      if (typed) sheet.SetCellFromText(&cell, text, settings);
      else sheet.SetCellText(&cell, text);
    };
    if (!FEnabled || cell.FormatIndex != 0 || !cell.Flags.Empty() || plain) {
      enter();
      return;
    }
    ++FLookups;
    if (FSlots.empty()) FSlots = TSlotTable(1024);
    size_t at = 0;
    if (Find(text, hash, at)) {
      ++FHits;
      const TSlot& slot = FSlots[at];
      cell.ContentKind = slot.Kind;
      cell.FormatIndex = slot.FormatIndex;
      std::memcpy(&cell.NumberValue, &slot.Value, sizeof slot.Value);
      sheet.NotifyCellChanged(cell.Row, cell.Col);
      return;
    }
    enter();
    if (cell.StoreFlags != 0 || !cell.Flags.Empty() || cell.ContentKind == ckFormula || at == kNoSlot) return;
    const bool longKey = text.size() > sizeof(TSlot::Key);
    if (FCount >= MaxEntries || (longKey && FLongKeys.size() + text.size() > MaxLongKeyBytes)) {
      // Full: kept only while it serves most texts.
      if (FHits * 2 < FLookups) FEnabled = false;
      return;
    }
    TSlot& slot = FSlots[at];
    std::memcpy(&slot.Value, &cell.NumberValue, sizeof slot.Value);
    slot.FormatIndex = cell.FormatIndex;
    slot.Hash = static_cast<uint32_t>(hash >> 32);
    slot.KeyLength = static_cast<uint32_t>(text.size());
    slot.Kind = cell.ContentKind;
    if (longKey) {
      slot.KeyOffset = static_cast<uint32_t>(FLongKeys.size());
      FLongKeys.append(text);
    } else {
      std::memcpy(slot.Key, text.data(), text.size());
    }
    if (++FCount * 2 > FSlots.size()) Grow();
  }

private:
  static constexpr size_t MaxEntries = size_t{1} << 18;
  static constexpr size_t MaxLongKeyBytes = size_t{16} << 20;
  // A text whose probe runs longer than this is neither found nor kept, so
  // that texts made to collide cannot make each lookup walk the table.
  static constexpr size_t MaxProbes = 64;
  static constexpr size_t kNoSlot = ~size_t{0};

  struct alignas(64) TSlot {
    uint64_t Value;  // the cell's value slot, bit for bit
    int32_t FormatIndex;
    uint32_t Hash;       // the upper half of the text's hash
    uint32_t KeyLength;  // 0: free (empty texts never get here)
    uint32_t KeyOffset;  // in FLongKeys, for a text longer than Key
    TCellContentKind Kind;
    char Key[39];
  };
  static_assert(sizeof(TSlot) == 64);

  // Zeroed slots; a table of megabytes asks for huge pages, as it is read
  // at random and each miss of the address cache costs as much as the read.
  class TSlotTable {
  public:
    TSlotTable() = default;
    explicit TSlotTable(size_t count) : FCount(count) {
      const size_t bytes = count * sizeof(TSlot);
      const bool huge = bytes >= kHugePage;
      void* p = std::aligned_alloc(huge ? kHugePage : alignof(TSlot), huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes);
      if (!p) throw std::bad_alloc();
      if (huge) madvise(p, bytes, MADV_HUGEPAGE);
      std::memset(p, 0, bytes);
      FSlots.reset(static_cast<TSlot*>(p));
    }
    bool empty() const { return FCount == 0; }
    size_t size() const { return FCount; }
    TSlot& operator[](size_t i) { return FSlots.get()[i]; }
    const TSlot& operator[](size_t i) const { return FSlots.get()[i]; }
    const TSlot* begin() const { return FSlots.get(); }
    const TSlot* end() const { return FSlots.get() + FCount; }

  private:
    static constexpr size_t kHugePage = size_t{2} << 20;
    struct TFree {
      void operator()(TSlot* p) const { std::free(p); }
    };
    std::unique_ptr<TSlot[], TFree> FSlots;
    size_t FCount = 0;
  };

  std::string_view KeyOf(const TSlot& slot) const {
    return slot.KeyLength > sizeof slot.Key ? std::string_view(FLongKeys).substr(slot.KeyOffset, slot.KeyLength)
                                            : std::string_view(slot.Key, slot.KeyLength);
  }

  // Word-at-a-time mixing of the bytes: cells are short and the lookup
  // runs for most cells of a file.
  static uint64_t HashOf(std::string_view text) {
    constexpr uint64_t k1 = 0xBF58476D1CE4E5B9ull, k2 = 0x94D049BB133111EBull;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      h = (h ^ w) * k1;
      h ^= h >> 29;
    }
    if (i < text.size()) {
      uint64_t w = 0;
      std::memcpy(&w, text.data() + i, text.size() - i);
      h = (h ^ w) * k1;
      h ^= h >> 29;
    }
    h *= k2;
    return h ^ (h >> 32);
  }

  // True with the text's slot; else false with the free slot it would
  // take (kNoSlot when none is near).
  bool Find(std::string_view text, uint64_t hash, size_t& at) const {
    const size_t mask = FSlots.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    size_t i = static_cast<size_t>(hash) & mask;
    for (size_t probes = 0; probes < MaxProbes; ++probes, i = (i + 1) & mask) {
      const TSlot& slot = FSlots[i];
      if (slot.KeyLength == 0) {
        at = i;
        return false;
      }
      if (slot.Hash == tag && slot.KeyLength == text.size() && KeyOf(slot) == text) {
        at = i;
        return true;
      }
    }
    at = kNoSlot;
    return false;
  }

  void Grow() {
    TSlotTable old = std::move(FSlots);
    FSlots = TSlotTable(old.size() * 2);
    const size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old) {
      if (slot.KeyLength == 0) continue;
      size_t i = static_cast<size_t>(HashOf(KeyOf(slot))) & mask;
      while (FSlots[i].KeyLength != 0) i = (i + 1) & mask;
      FSlots[i] = slot;
    }
  }

  TSlotTable FSlots;
  std::string FLongKeys;
  size_t FCount = 0;
  size_t FLookups = 0;
  size_t FHits = 0;
  bool FEnabled = true;
};

// The layout the program writes its rejected-rows files in: every value in
// double quotes (inner quotes doubled), values joined by commas. A first
// line of two or more such values is read so; in a file of ";" it would be
// one cell with stray quotes, so no such file is taken for one. A sample
// that ends inside the line counts when a comma came before.
bool HasQuotedCommaLayout(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t pos = 0;
  int commas = 0;
  for (;;) {
    if (pos >= text.size() || text[pos] != '"') return false;
    ++pos;
    for (;;) {
      const size_t quote = text.find('"', pos);
      if (quote == std::string_view::npos) return commas > 0;
      pos = quote + 1;
      if (pos < text.size() && text[pos] == '"') {
        ++pos;
        continue;
      }
      break;
    }
    if (pos >= text.size() || text[pos] == '\r' || text[pos] == '\n') return commas > 0;
    if (text[pos] != ',') return false;
    ++commas;
    ++pos;
  }
}
}  // namespace

TsCSVParams& CSVParams() {
  static TsCSVParams params = [] {
    TsCSVParams p;
    ResetFormatSettingsToUnset(p.FormatSettings);
    return p;
  }();
  return params;
}

std::string GuessEncoding(std::string_view sample) {
  if (sample.empty()) return {};
  if (sample.starts_with("\xEF\xBB\xBF")) return "utf8bom";
  if (const std::string_view utf16 = Utf16EncodingOf(sample); !utf16.empty()) return std::string(utf16);
  if (sample.starts_with("{%encoding ")) {
    std::string_view rest = sample.substr(11);
    const size_t end = rest.find_first_of("}\r\n");
    return Trim(std::string(rest.substr(0, end)));
  }
  // Valid multi-byte characters beside bytes that are not UTF-8: UTF-8
  // damaged by a stray byte, which the read refuses at its line, not text
  // of a code page that would turn every character into two.
  if (ValidUtf8Sample(sample) || HoldsMultiByteUtf8(sample)) return "utf8";
  return SystemAnsiCodePage();
}

bool TsCSVReader::AcceptsStream(std::istream& stream) {
  if (StreamStartsWithZipSignature(stream) || StreamStartsWithOleSignature(stream)) return false;
  return StreamIsUtf16Text(stream) || !StreamHoldsNulByte(stream, 4096);
}

TsCSVReader::TsCSVReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {
  FFormatSettings = CSVParams().FormatSettings;
  MergeUnsetFormatSettings(FFormatSettings, workbook.FormatSettings());
}

void TsCSVReader::ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params) {
  FWorksheetName = std::filesystem::path(fileName).stem().string();
  // Cells are cut as the bytes come, so the file is read piece by piece
  // instead of whole into memory first.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(CannotOpenFileText(fileName));
  FFileName = fileName;
  ReadFromStream(in, password, params);
}

void TsCSVReader::ReadStrings(const TStringList& lines, const TsStreamParams& params) {
  TsMemoryStream stream(lines.Text());
  ReadFromStream(stream, {}, params);
}

void TsCSVReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams& params) {
  const TsCSVParams& p = CSVParams();
  const bool detect = p.DetectContentType && !ContentDetectionTurnedOff(params);
  // The sample the encoding is guessed from; the stream goes back to where
  // it stood.
  const std::streampos origin = stream.tellg();
  std::string sample(EncodingSampleSize, '\0');
  stream.read(sample.data(), static_cast<std::streamsize>(sample.size()));
  sample.resize(static_cast<size_t>(stream.gcount()));
  stream.clear();
  std::string encoding = p.Encoding;
  if (encoding.empty()) encoding = GuessEncoding(sample);
  if (encoding.empty()) encoding = "utf8";

  TsWorksheet* sheet = AppendSheetOfFile(FWorksheetName);

  TCSVParser parser;
  // The program reads its own rejected-rows file back as it is written.
  const bool ownRejectedRows = p.Delimiter == ';' && !SameText(encoding, "ucs2le") && !SameText(encoding, "ucs2be") &&
                               HasQuotedCommaLayout(sample);
  parser.ChangeDelimiter(ownRejectedRows ? ',' : p.Delimiter);
  parser.LineEnding = p.LineEnding == 1 ? "\r\n" : p.LineEnding == 2 ? "\r" : p.LineEnding == 3 ? "\n" : "";
  parser.ChangeQuoteChar(p.QuoteChar);
  parser.EqualColCountPerRow = false;
  parser.MaxCellSize = static_cast<size_t>(std::min<uint64_t>(ReadLimits.MaxTextCellSize, SIZE_MAX));

  // UTF-16 is turned into UTF-8 as a whole before the cells are cut: its
  // delimiters and line breaks are two bytes. Other encodings are cut as
  // bytes, straight from the stream, and each cell converted.
  std::string storage, converted;
  // The bytes from the origin on, held in memory.
  auto wholeRest = [&]() -> std::string_view {
    if (origin >= 0) {
      stream.seekg(origin);
      return StreamRemainder(stream, storage);
    }
    // A stream that cannot go back: the sample and what follows it.
    std::string rest;
    storage = sample;
    storage += StreamRemainder(stream, rest);
    return storage;
  };
  bool utf8 = SameText(encoding, "utf8") || SameText(encoding, "utf-8");
  if (SameText(encoding, "ucs2le") || SameText(encoding, "ucs2be")) {
    const bool le = SameText(encoding, "ucs2le");
    std::string_view bytes = wholeRest();
    if (bytes.size() >= 2 && bytes.substr(0, 2) == (le ? "\xFF\xFE" : "\xFE\xFF")) bytes.remove_prefix(2);
    // Damaged UTF-16 would load as other characters from the damage on (a
    // stray byte turns Latin text into CJK): the file is refused instead.
    const TUtf16Damage damage = AppendUtf16AsUtf8(bytes, !le, converted);
    if (damage != TUtf16Damage::None)
      throw ESpreadsheetReadError(TextLineError(FFileName, LineAtEnd(converted), Utf16DamageText(damage)));
    parser.AttachBytes(converted);
    utf8 = true;
  } else {
    // The byte-order mark of UTF-8 is no part of the first cell.
    std::streamoff skip = 0;
    if (SameText(encoding, "utf8bom")) {
      if (std::string_view(sample).starts_with("\xEF\xBB\xBF")) skip = 3;
      utf8 = true;
    }
    if (origin >= 0) parser.AttachSource(stream, origin + skip);
    else parser.AttachBytes(wholeRest().substr(static_cast<size_t>(skip)));
  }
  // Cells arrive as UTF-8 or in a single-byte code page. A file guessed
  // UTF-8 from its start that holds other bytes further on is read in the
  // code page the guess falls back to, when every cell before was ASCII
  // (the same text in both); else, and for a byte the code page does not
  // define, the read fails naming the line.
  const bool guessedUtf8 = utf8 && p.Encoding.empty() && SameText(encoding, "utf8");
  // A sample holding multi-byte characters is UTF-8 from its first cell on.
  bool utf8BeyondAscii = guessedUtf8 && HoldsMultiByteUtf8(sample);
  std::unique_ptr<TEncodingConverter> converter;
  std::string codePage;
  auto useCodePage = [&](std::string_view name) {
    codePage = ConverterNameOfCodePage(name);
    converter = std::make_unique<TEncodingConverter>(codePage);
    // Bytes of an encoding that cannot be converted would load as they are.
    if (!converter->Converts())
      throw ESpreadsheetReadError(Format("The text of \"%s\" is in the encoding \"%s\", which cannot be converted to "
                                         "UTF-8 on this system.",
                                         FFileName, codePage));
  };
  if (!utf8) useCodePage(encoding);

  TTypedTextMemo memo;
  auto store = [&](uint32_t row, uint32_t col, std::string_view cellText, uint64_t hash, bool plain) {
    TCell* cell = sheet->CreateCell(row, col);
    // Untyped, each text is still stored once however often it occurs.
    if (!detect) memo.SetCellFromText(*sheet, *cell, cellText, hash, plain, FFormatSettings, false);
    else if (cellText == p.TrueText) sheet->SetCellBoolean(cell, true);
    else if (cellText == p.FalseText) sheet->SetCellBoolean(cell, false);
    else memo.SetCellFromText(*sheet, *cell, cellText, hash, plain, FFormatSettings);
  };
  // Untyped, every cell is a text: what the texts of each column show of
  // their decimal marks is noted as they come.
  TsColumnMarks& marks = sheet->ColumnMarks();
  marks.SetComplete(!detect);
  // Each cell is stored a few cells after it was cut, so that the memo's
  // slot for it is on its way to the cache meanwhile.
  struct TPending {
    uint32_t Row = 0, Col = 0;
    uint64_t Hash = 0;
    bool Plain = false;
    std::string Text;
  };
  constexpr size_t kAhead = 4;
  TPending pending[kAhead];
  size_t cut = 0;  // cells cut so far; the last kAhead of them are pending
  std::string text;
  uint64_t lineBytes = 0;  // of the row so far, each cell with its delimiter
  int64_t lineRow = 0;
  while (parser.ReadNextCell()) {
    if (parser.CellTooLong())
      throw ESpreadsheetReadLimitError(CellTooLongError(FFileName, parser.CurrentLine(), ReadLimits.MaxTextCellSize));
    std::string_view cellText = parser.CurrentCellText();
    if (parser.CurrentRow() != lineRow) {
      lineRow = parser.CurrentRow();
      lineBytes = 0;
    }
    lineBytes += cellText.size() + 1;
    if (lineBytes > ReadLimits.MaxTextLineSize)
      throw ESpreadsheetReadLimitError(LineTooLongError(FFileName, parser.CurrentLine(), ReadLimits.MaxTextLineSize));
    if (static_cast<uint64_t>(parser.CurrentCol()) >= ReadLimits.MaxTextLineFields)
      throw ESpreadsheetReadLimitError(TooManyFieldsError(FFileName, parser.CurrentLine(), ReadLimits.MaxTextLineFields));
    if (cellText.empty()) continue;
    // UTF-16 text is no longer in bytes here: a NUL is a character U+0000.
    if (std::memchr(cellText.data(), 0, cellText.size()))
      throw ESpreadsheetReadError(TextLineError(FFileName, parser.CurrentLine(), "holds a NUL byte: the file is not text"));
    if (!converter) {
      const TUtf8Kind kind = Utf8KindOf(cellText);
      if (kind == TUtf8Kind::Utf8) {
        utf8BeyondAscii = true;
      } else if (kind == TUtf8Kind::Other) {
        if (!guessedUtf8 || utf8BeyondAscii)
          throw ESpreadsheetReadError(TextLineError(FFileName, parser.CurrentLine(), "holds bytes that are not UTF-8 in a file of UTF-8 text"));
        useCodePage(SystemAnsiCodePage());
      }
    }
    if (converter) {
      text.clear();
      converter->AppendUtf8(cellText, text);
      if (text.find(ReplacementChar) != std::string::npos)
        throw ESpreadsheetReadError(
            TextLineError(FFileName, parser.CurrentLine(), Format("holds a byte that the code page %s does not define", codePage)));
      cellText = text;
    }
    const auto row = static_cast<uint32_t>(parser.CurrentRow()), col = static_cast<uint32_t>(parser.CurrentCol());
    bool plain;
    if (detect) {
      // Typed, the marks are not noted: only whether the text is plain.
      TDecimalMarkShown shown;
      plain = DecimalMarkShownByPlainShape(cellText, shown);
    } else {
      const uint8_t bits = DecimalMarkBits(cellText);
      plain = bits & dmPlainNumber;
      marks.Add(row, col, bits);
    }
    const uint64_t hash = memo.Prepare(cellText, plain);
    TPending& next = pending[cut % kAhead];
    if (cut >= kAhead) store(next.Row, next.Col, next.Text, next.Hash, next.Plain);
    next.Row = row;
    next.Col = col;
    next.Hash = hash;
    next.Plain = plain;
    next.Text.assign(cellText);
    ++cut;
  }
  for (size_t i = cut > kAhead ? cut - kAhead : 0; i < cut; ++i) {
    const TPending& last = pending[i % kAhead];
    store(last.Row, last.Col, last.Text, last.Hash, last.Plain);
  }
  if (stream.bad())
    throw EInOutError(FFileName.empty() ? std::string("Cannot read the stream") : Format("Cannot read file \"%s\"", FFileName));
}

#include "sheet/formats/csv/CSVReader.h"

#include <langinfo.h>

#include <filesystem>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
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
    if (i + len > s.size()) return s.size() >= 1000 && len > 1;
    if (!IsValidUtf8(s.substr(i, len))) return false;
    i += len;
  }
  return true;
}

std::string SystemAnsiCodePage() {
  const char* cs = nl_langinfo(CODESET);
  const std::string name = cs ? cs : "";
  if (name.empty() || SameText(name, "UTF-8") || SameText(name, "ANSI_X3.4-1968")) return "ISO-8859-1";
  return name;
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
  if (sample.starts_with("\xFF\xFE")) return "ucs2le";
  if (sample.starts_with("\xFE\xFF")) return "ucs2be";
  if (sample.starts_with("{%encoding ")) {
    std::string_view rest = sample.substr(11);
    const size_t end = rest.find_first_of("}\r\n");
    return Trim(std::string(rest.substr(0, end)));
  }
  if (ValidUtf8Sample(sample)) return "utf8";
  return SystemAnsiCodePage();
}

bool TsCSVReader::AcceptsStream(std::istream& stream) {
  if (StreamStartsWithZipSignature(stream) || StreamStartsWithOleSignature(stream)) return false;
  const std::streampos pos = stream.tellg();
  char bom[2] = {};
  stream.read(bom, 2);
  const bool utf16 = stream.gcount() == 2 && ((bom[0] == '\xFF' && bom[1] == '\xFE') || (bom[0] == '\xFE' && bom[1] == '\xFF'));
  stream.clear();
  stream.seekg(pos);
  return utf16 || !StreamHoldsNulByte(stream, 4096);
}

TsCSVReader::TsCSVReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {
  FFormatSettings = CSVParams().FormatSettings;
  MergeUnsetFormatSettings(FFormatSettings, workbook.FormatSettings());
}

void TsCSVReader::ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params) {
  FWorksheetName = std::filesystem::path(fileName).stem().string();
  TsCustomSpreadReader::ReadFile(fileName, password, params);
}

void TsCSVReader::ReadStrings(const TStringList& lines, const TsStreamParams& params) {
  TsMemoryStream stream(lines.Text());
  ReadFromStream(stream, {}, params);
}

void TsCSVReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  const TsCSVParams& p = CSVParams();
  std::string storage;
  std::string_view bytes = StreamRemainder(stream, storage);
  std::string encoding = p.Encoding;
  if (encoding.empty()) encoding = GuessEncoding(bytes.substr(0, std::min<size_t>(bytes.size(), 1000)));
  if (encoding.empty()) encoding = "utf8";

  TsWorksheet* sheet = FWorkbook.AppendWorksheet(FWorksheetName, true);

  // UTF-16 is turned into UTF-8 as a whole before the cells are cut: its
  // delimiters and line breaks are two bytes. Other encodings are cut as
  // bytes and each cell converted.
  std::string converted;
  bool utf8 = SameText(encoding, "utf8") || SameText(encoding, "utf-8");
  if (SameText(encoding, "utf8bom")) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    utf8 = true;
  } else if (SameText(encoding, "ucs2le") || SameText(encoding, "ucs2be")) {
    const bool le = SameText(encoding, "ucs2le");
    if (bytes.size() >= 2 && bytes.substr(0, 2) == (le ? "\xFF\xFE" : "\xFE\xFF")) bytes.remove_prefix(2);
    TEncodingConverter conv(le ? "UTF-16LE" : "UTF-16BE");
    conv.AppendUtf8(bytes, converted);
    bytes = converted;
    utf8 = true;
  }
  std::unique_ptr<TEncodingConverter> converter;
  if (!utf8) converter = std::make_unique<TEncodingConverter>(encoding);

  TCSVParser parser;
  parser.ChangeDelimiter(p.Delimiter);
  parser.LineEnding = p.LineEnding == 2 ? "\r" : p.LineEnding == 3 ? "\n" : "\r\n";
  parser.ChangeQuoteChar(p.QuoteChar);
  parser.EqualColCountPerRow = false;
  parser.AttachBytes(bytes);

  std::string text;
  while (parser.ReadNextCell()) {
    std::string_view cellText = parser.CurrentCellText();
    if (cellText.empty()) continue;
    if (converter) {
      text.clear();
      converter->AppendUtf8(cellText, text);
      cellText = text;
    } else if (!IsValidUtf8(cellText)) {
      // Bytes that are not UTF-8 are repaired, not passed on.
      text = RepairUtf8(cellText);
      cellText = text;
    }
    TCell* cell = sheet->CreateCell(static_cast<uint32_t>(parser.CurrentRow()),
                                    static_cast<uint32_t>(parser.CurrentCol()));
    if (!p.DetectContentType) sheet->SetCellText(cell, cellText);
    else if (cellText == p.TrueText) sheet->SetCellBoolean(cell, true);
    else if (cellText == p.FalseText) sheet->SetCellBoolean(cell, false);
    else sheet->SetCellFromText(cell, cellText, FFormatSettings);
  }
}

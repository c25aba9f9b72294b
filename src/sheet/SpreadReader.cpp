/*
 * Provides the shared base of the spreadsheet readers: sniffing of a stream's content, the
 * process-wide read limits, and helpers that format readers call while they fill a workbook.
 * TsBasicSpreadReader opens a file either as a stream or wholly in memory, and by default splits
 * the content into lines for ReadStrings. TsCustomSpreadReader adds sheet creation with name
 * repair, checks against ReadLimits, and reports gathered per sheet. RefuseOutsideGrid and
 * NoteFormulaWithoutValue count problems during the read; ReportOutsideGrid and
 * ReportFormulasWithoutValues log a summary and reset the count, so they belong after each sheet.
 * The Normalize methods fold uniform column and row records into the sheet's defaults.
 */
#include "sheet/SpreadReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/FileUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormatRender.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"

namespace {

// One static set of limits for the whole process; DefaultReadLimits hands it out and
// SetDefaultReadLimits overwrites it.
TsReadLimits& ReadLimitsSlot() {
  static TsReadLimits limits;
  return limits;
}

// Reads up to size bytes from the start of the stream, restoring its position.
size_t PeekStart(std::istream& stream, char* buf, size_t size) {
  // Clearing first lets a stream that is already at end of file seek back. A failed tellg (-1) is
  // restored as position 0. The bytes always come from offset 0, whatever the current position.
  stream.clear();
  const auto pos = stream.tellg();
  stream.seekg(0);
  stream.read(buf, static_cast<std::streamsize>(size));
  const auto n = static_cast<size_t>(stream.gcount());
  stream.clear();
  stream.seekg(pos < 0 ? std::streampos(0) : pos);
  return n;
}

// Equality of single-precision sizes: 0.0001 relative to the smaller
// magnitude, at least 0.0001.
bool SameSingle(double a, double b) {
  // Example: 10 and 10.0009 give eps = max(0.001, 0.0001) = 0.001, so they count as equal. 0 and
  // 0.00005 are equal through the 0.0001 floor.
  const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4, 1e-4);
  return std::fabs(a - b) <= eps;
}

bool IsPlainRecord(int32_t formatIndex, TsColRowFlags flags) {
  // A record with the default cell format that is neither hidden nor a page break carries only its
  // size, so it can go once that size becomes the sheet's default.
  return formatIndex == 0 && !flags.Contains(crfHidden) && !flags.Contains(crfPageBreak);
}

// First block a text reader's check looks into for NUL bytes.
constexpr uint64_t NulCheckBytes = 65536;

}  // namespace

const TsReadLimits& DefaultReadLimits() { return ReadLimitsSlot(); }
void SetDefaultReadLimits(const TsReadLimits& limits) { ReadLimitsSlot() = limits; }

bool StreamStartsWithOleSignature(std::istream& stream) {
  // A stream shorter than the 8 signature bytes is never taken for a compound file.
  static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  char buf[8];
  return PeekStart(stream, buf, sizeof buf) == sizeof buf && std::memcmp(buf, Signature, sizeof buf) == 0;
}

bool StreamHoldsNulByte(std::istream& stream, uint64_t maxBytes) {
  stream.clear();
  const auto pos = stream.tellg();
  stream.seekg(0);
  char buf[16384];
  uint64_t seen = 0;
  bool found = false;
  // A maxBytes of 0 scans the whole stream. Otherwise each read is cut to what is left, so 65536
  // bytes take four 16384-byte reads. A read of 0 bytes ends the loop at end of stream.
  while (!found && (maxBytes == 0 || seen < maxBytes)) {
    size_t want = sizeof buf;
    if (maxBytes != 0) want = static_cast<size_t>(std::min<uint64_t>(want, maxBytes - seen));
    stream.read(buf, static_cast<std::streamsize>(want));
    const auto n = static_cast<size_t>(stream.gcount());
    if (n == 0) break;
    found = std::memchr(buf, 0, n) != nullptr;
    seen += n;
  }
  stream.clear();
  stream.seekg(pos < 0 ? std::streampos(0) : pos);
  return found;
}

bool StreamIsUtf16Text(std::istream& stream) {
  char buf[EncodingSampleSize];
  const size_t n = PeekStart(stream, buf, sizeof buf);
  // UTF-16 text holds NUL bytes in most ASCII characters, which is why AcceptsStream asks this
  // before its NUL check.
  return !Utf16EncodingOf(std::string_view(buf, n)).empty();
}

// --- TsBasicSpreadReader ---

bool TsBasicSpreadReader::AcceptsStream(std::istream& stream) {
  // ZIP packages and compound files are refused outright. Any other content passes if it is UTF-16
  // or has no NUL byte in its first 64 KiB.
  return !StreamStartsWithZipSignature(stream) && !StreamStartsWithOleSignature(stream) &&
         (StreamIsUtf16Text(stream) || !StreamHoldsNulByte(stream, NulCheckBytes));
}

void TsBasicSpreadReader::ReadFile(const std::string& fileName, std::string_view password,
                                   const TsStreamParams& params) {
  // With woFileStream the reader works on the opened file itself instead of a copy in memory.
  if (FWorkbook.Options.Contains(woFileStream)) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInOutError(CannotOpenFileText(fileName));
    ReadFromStream(in, password, params);
    return;
  }
  // The whole file in memory: readers seek freely and the file is closed
  // before reading starts.
  TsMemoryStream stream(LoadFileText(fileName));
  ReadFromStream(stream, password, params);
}

void TsBasicSpreadReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams& params) {
  std::string storage;
  TStringList lines;
  // The password is not used. The content is split into lines, and those lines go to ReadStrings.
  lines.SetText(StreamRemainder(stream, storage));
  ReadStrings(lines, params);
}

void TsBasicSpreadReader::ReadStrings(const TStringList&, const TsStreamParams&) {
  // This base version raises Exception for any content.
  throw Exception("Tried to read a spreadsheet using an unsupported format");
}

// --- TsCustomSpreadReader ---

TsCustomSpreadReader::TsCustomSpreadReader(TsWorkbook& workbook)
    : TsBasicSpreadReader(workbook), ReadLimits(DefaultReadLimits()) {
  // Virtual mode needs both the workbook option and an OnReadCellData handler; the option alone
  // leaves it off.
  FIsVirtualMode = workbook.Options.Contains(woVirtualMode) && static_cast<bool>(workbook.OnReadCellData);
}

TsCustomSpreadReader::~TsCustomSpreadReader() = default;

void TsCustomSpreadReader::CheckSheetCount() const {
  // Called before a sheet is added, so with a limit of 3 the attempt to add a fourth sheet, when 3
  // already exist, raises ESpreadsheetReadLimitError.
  if (static_cast<uint64_t>(FWorkbook.SheetCount()) >= ReadLimits.MaxSheetCount)
    throw ESpreadsheetReadLimitError(Format("The file holds more than %s sheets, the limit of a read.",
                                            std::to_string(ReadLimits.MaxSheetCount)));
}

void TsCustomSpreadReader::HoldSheetText(TsWorksheet& sheet) const {
  // Puts the read's byte limits on text stored in the new sheet and on text copied within the
  // workbook.
  sheet.SetCellTextLimit(ReadLimits.MaxSheetTextBytes);
  FWorkbook.SetCopiedTextLimit(ReadLimits.MaxCopiedTextBytes);
}

void TsCustomSpreadReader::HoldFormattedTexts() {
  // Nothing to do unless some number format has a text section.
  if (!FWorkbook.HasTextSections()) return;
  // What each cell format's text section makes of a text, found once.
  struct TShape {
    bool Known = false, Shows = false;
    uint64_t Repeats = 0, Added = 0;
  };
  // One shape per cell format, indexed by format index and filled lazily the first time a text
  // cell uses that format.
  std::vector<TShape> shapes(static_cast<size_t>(FWorkbook.CellFormatCount()));
  for (int i = 0; i < FWorkbook.SheetCount(); ++i) {
    TsWorksheet& sheet = *FWorkbook.WorksheetAt(i);
    const auto& store = sheet.Cells().StoreView();
    for (ptrdiff_t r = 0; r < store.RowEntryCount(); ++r) {
      for (ptrdiff_t k = 0; k < store.RowCount(r); ++k) {
        const TCell& cell = store.At(r, k);
        if (cell.ContentKind != ckText || cell.FormatIndex < 0 ||
            static_cast<size_t>(cell.FormatIndex) >= shapes.size())
          continue;
        TShape& shape = shapes[static_cast<size_t>(cell.FormatIndex)];
        // TextSectionShape says whether the format's text section shows the text and how it grows
        // it (repeats and added bytes). This runs once per format, not once per cell.
        if (!shape.Known) {
          shape.Known = true;
          const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(cell.FormatIndex);
          shape.Shows = TextSectionShape(FWorkbook.NumberFormatAt(fmt->NumberFormatIndex), shape.Repeats, shape.Added);
        }
        if (!shape.Shows) continue;
        const uint64_t own = cell.Text().size();
        // The length the cell shows, from its own text size and the section's repeats and added
        // bytes. Above MaxTextCellSize the read stops with ESpreadsheetReadLimitError.
        const uint64_t shown = TextSectionLength(shape.Repeats, shape.Added, own);
        if (shown > ReadLimits.MaxTextCellSize)
          throw ESpreadsheetReadLimitError(Format(
              "The cell %s of sheet \"%s\" shows more than %d bytes by its number format, the read limit.",
              FormatCellAddress(cell.Row, cell.Col, rfAllRel), sheet.Name(), ReadLimits.MaxTextCellSize));
        // Only the growth beyond the stored text is held against the sheet's text budget.
        if (shown > own) sheet.HoldCellText(cell, shown - own);
      }
    }
  }
}

TsWorksheet* TsCustomSpreadReader::AppendSheetOfFile(std::string_view name) {
  CheckSheetCount();
  // The name is cut to MaxSheetNameChars UTF-8 characters, and each character found in
  // InvalidSheetNameChars becomes '_'. A name left empty becomes "Sheet<n+1>", where n is the
  // current sheet count.
  std::string valid(name.substr(0, Utf8PrefixBytes(name, MaxSheetNameChars)));
  for (char& c : valid)
    if (InvalidSheetNameChars.find(c) != std::string_view::npos) c = '_';
  if (valid.empty()) valid = Format("Sheet%d", FWorkbook.SheetCount() + 1);
  if (FWorkbook.WorksheetNamed(valid)) {
    // Numbers are counted per repaired name across calls. A third sheet named "Data" therefore
    // tries "Data3" next instead of starting again at 2.
    unsigned& number = FSheetNameNumbers[valid];
    std::string numbered;
    do {
      // The number replaces the last characters of a name at the limit.
      const std::string digits = std::to_string(++number);
      // Example: with a limit of 31 characters and a 31-character name, number 2 keeps the first
      // 30 characters and appends "2".
      numbered.assign(valid, 0, Utf8PrefixBytes(valid, MaxSheetNameChars - digits.size()));
      numbered += digits;
    } while (FWorkbook.WorksheetNamed(numbered));
    valid = std::move(numbered);
  }
  TsWorksheet* sheet = FWorkbook.AppendWorksheet(valid, true);
  HoldSheetText(*sheet);
  // The sheet keeps the name as written in the file; a repaired name is also logged.
  sheet->SetNameInFile(name);
  if (sheet->Name() != name)
    FWorkbook.LogErrorText(Format("Sheet name \"%s\" is not valid: the sheet is named \"%s\".", name, sheet->Name()));
  return sheet;
}

// The base check accepts any content.
bool TsCustomSpreadReader::ConfirmFormat(std::istream&) { return true; }

bool ContentDetectionTurnedOff(const TsStreamParams& params) {
  // The first parameter whose name matches DetectContentTypeParam (case ignored) decides. "0", or
  // "false" in any case, turns detection off; any other value leaves it on. Without the parameter,
  // detection stays on.
  for (const auto& [name, value] : params.Values)
    if (SameText(name, DetectContentTypeParam)) return value == "0" || SameText(value, "false");
  return false;
}

namespace {
// Column letters of any column number, for messages about cells outside
// the grid.
std::string ColumnText(uint64_t col) {
  std::string s;
  // Bijective base 26: column 0 is "A", 26 is "AA" (n = 27 gives 'A', then n = 1 gives 'A'), and
  // 16383 is "XFD". It takes uint64_t so that columns past the grid still get letters.
  for (uint64_t n = col + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}
constexpr uint64_t OutsideGridListed = 10;
}  // namespace

void TsCustomSpreadReader::RefuseOutsideGrid(const TsWorksheet& sheet, uint64_t row, int64_t col, uint32_t lastRow) {
  // Only the first OutsideGridListed (10) places are logged one by one. The counter keeps growing
  // for the summary in ReportOutsideGrid. A negative col stands for a whole row.
  if (++FOutsideGridCount > OutsideGridListed) return;
  if (col < 0)
    FWorkbook.LogErrorFormatted("Row %s of sheet \"%s\" is beyond the sheet's last row (%u); it is not read.",
                                std::to_string(row + 1), sheet.Name(), lastRow);
  else
    FWorkbook.LogErrorFormatted(
        "Cell %s%s of sheet \"%s\" is beyond the sheet's last row (%u) or column (XFD); it is not read.",
        ColumnText(static_cast<uint64_t>(col)), std::to_string(row + 1), sheet.Name(), lastRow);
}

void TsCustomSpreadReader::ReportOutsideGrid(const TsWorksheet& sheet) {
  if (FOutsideGridCount > OutsideGridListed)
    FWorkbook.LogErrorFormatted("%s more rows and cells of sheet \"%s\" beyond its last row or column are not read.",
                                std::to_string(FOutsideGridCount - OutsideGridListed), sheet.Name());
  // Reset so the next sheet counts from zero.
  FOutsideGridCount = 0;
}

void TsCustomSpreadReader::NoteFormulaWithoutValue(uint32_t row, uint32_t col) {
  // Only the first formula's place is kept; the rest are only counted.
  if (FValuelessFormulas++ > 0) return;
  FFirstValuelessRow = row;
  FFirstValuelessCol = col;
}

void TsCustomSpreadReader::ReportFormulasWithoutValues(const TsWorksheet& sheet) {
  if (FValuelessFormulas == 0) return;
  const std::string first = FormatCellAddress(FFirstValuelessRow, FFirstValuelessCol, rfAllRel);
  const std::string remedy = "open the file in a spreadsheet program that calculates formulas and save it there to "
                             "keep their values.";
  if (FValuelessFormulas == 1)
    FWorkbook.LogErrorFormatted("Sheet \"%s\": the formula of cell %s is saved without its value, so the cell loads "
                                "empty: %s",
                                sheet.Name(), first, remedy);
  else
    FWorkbook.LogErrorFormatted("Sheet \"%s\": %s formula cells are saved without their values (the first %s), so "
                                "they load empty: %s",
                                sheet.Name(), std::to_string(FValuelessFormulas), first, remedy);
  // Reset so the count starts again for the next sheet.
  FValuelessFormulas = 0;
}

void TsCustomSpreadReader::StoreNumberAsText(TsWorksheet& sheet, TCell* cell, double value) {
  char buf[GeneralNumberBufSize];
  // The text is in general number format with the workbook's decimal separator.
  const size_t n = FormatGeneralNumberTo(buf, value, FWorkbook.FormatSettings().DecimalSeparator);
  sheet.SetCellText(cell, std::string_view(buf, n));
}

namespace {

// The text is a finite number and nothing else.
bool IsFiniteNumberText(std::string_view text, double& number) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, number);
  // from_chars must consume the whole text, so leading spaces or a '+' sign fail. "inf" and "nan"
  // parse but fail the finiteness test.
  return !text.empty() && ec == std::errc() && p == end && std::isfinite(number);
}

}  // namespace

void TsCustomSpreadReader::StoreBooleanText(TsWorksheet& sheet, TCell* cell, std::string_view text, bool anyNumber) {
  double number = 0;
  // The order matters. Exact "1" and "0" and true and false (case ignored) are tried first. Only
  // then, with anyNumber, any finite number counts, nonzero being true: "-3" gives true and "0.0"
  // false.
  if (text == "1" || SameText(text, "true")) {
    sheet.SetCellBoolean(cell, true);
  } else if (text == "0" || SameText(text, "false")) {
    sheet.SetCellBoolean(cell, false);
  } else if (anyNumber && IsFiniteNumberText(text, number)) {
    sheet.SetCellBoolean(cell, number != 0);
  } else if (text.empty()) {
    // No value at all: a formatted empty cell, nothing lost.
    sheet.SetCellBlank(cell);
  } else {
    // Any other text is logged and the cell is left blank, and the read goes on.
    FWorkbook.LogErrorFormatted("Error reading cell %s!%s: \"%s\" is no boolean value; the cell is left empty.",
                                sheet.Name(), FormatCellAddress(cell->Row, cell->Col, rfAllRel), text);
    sheet.SetCellBlank(cell);
  }
}

void TsCustomSpreadReader::NormalizeColumns(TsWorksheet& sheet) {
  std::vector<TCol> cols;
  sheet.ColRecords().ForEach([&](const TCol& c) { cols.push_back(c); });
  // A format that writes a record for every column: trailing records of the
  // last record's width over empty columns say nothing.
  if (!cols.empty() && cols.size() == FLimits.MaxColCount) {
    const double lastWidth = cols.back().Width;
    const int64_t lastRow = sheet.MaxRowIndex();
    // Trailing records are removed from the end while their width is within 0.001 of the last
    // record's, they carry no options, and their column holds no cell in the rows searched. The
    // first used or different column ends the removal.
    while (!cols.empty()) {
      const TCol& c = cols.back();
      if (std::fabs(c.Width - lastWidth) >= 0.001 || !c.Options.Empty()) break;
      bool used = false;
      if (lastRow >= 1) {
        // Only the enumerator's first result is looked at; the loop breaks after it.
        for (TCell* cell : sheet.Cells().RangeEnumerator(1, c.Col, lastRow, c.Col)) {
          used = cell != nullptr;
          break;
        }
      }
      if (used) break;
      sheet.RemoveColRecord(c.Col);
      cols.pop_back();
    }
  }
  // Fewer than two records give no common width to turn into a default.
  if (cols.size() < 2) return;
  // A record without a custom width counts at the sheet's default width.
  auto effective = [&](const TCol& c) {
    return c.ColWidthType == cwtCustom ? double(c.Width) : double(sheet.DefaultColWidth());
  };
  const double w = effective(cols.front());
  for (const TCol& c : cols)
    if (!SameSingle(effective(c), w)) return;
  // Every effective width agrees within SameSingle, so that width becomes the default. Plain
  // records are then dropped; records with a format, or a hidden or page-break flag, stay.
  sheet.SetDefaultColWidth(static_cast<float>(w), FWorkbook.Units());
  for (auto it = cols.rbegin(); it != cols.rend(); ++it)
    if (IsPlainRecord(it->FormatIndex, it->Options)) sheet.RemoveColRecord(it->Col);
}

void TsCustomSpreadReader::NormalizeRows(TsWorksheet& sheet) {
  std::vector<TRow> rows;
  sheet.RowRecords().ForEach([&](const TRow& r) { rows.push_back(r); });
  if (rows.size() < 2) return;
  const double h = rows.front().Height;
  for (const TRow& r : rows)
    if (std::fabs(r.Height - h) >= 0.001) return;
  const double defaultHeight = sheet.GetDefaultRowHeightInUnits(FWorkbook.Units());
  // Rows after the last record take the default height. If the records stop before the sheet's
  // last row, changing the default would change those rows too, so it is allowed only when the
  // common height already equals the current default.
  if (sheet.MaxRowIndex() != int64_t{rows.back().Row} && std::fabs(h - defaultHeight) >= 0.001) return;
  sheet.SetDefaultRowHeight(static_cast<float>(h), FWorkbook.Units());
  // Plain records are removed; the others stay, with a height that now equals the default.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (IsPlainRecord(it->FormatIndex, it->Options)) sheet.RemoveRowRecord(it->Row);
}

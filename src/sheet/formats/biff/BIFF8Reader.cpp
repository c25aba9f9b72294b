/*
 * Reads Excel 97 and later workbooks from the compound file's "Workbook" stream, where texts are
 * UTF-16 strings. ReadWorkbookGlobals reads fonts, formats, XFs, sheet names, external references
 * and the shared string table (SST). ReadWorksheet then dispatches each sheet's records, and
 * everything not handled here goes to the base class. Every wide-string read first calls
 * SyncRemaining, so the shared TsBIFF8StringReader knows how many bytes are left in the current
 * record before a CONTINUE begins. Comments arrive in three pieces that must come in order: OBJ
 * marks a pending comment, TXO gives its length, and CONTINUE carries its text. A later NOTE
 * record attaches the text to a cell by object id. Shared strings are added once to the workbook's
 * text table, and the ref is cached per SST index.
 */
#include "sheet/formats/biff/BIFF8Reader.h"

#include <cstring>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/formats/ole/OLEStorage.h"

namespace {

// A marker for an SST entry not yet added to the workbook's shared string table.
constexpr TsTextRef NoRef = 0xFFFFFFFF;
// Texts with a NUL never enter the shared table. Cells using them take the SetCellText path.
constexpr TsTextRef NulRef = 0xFFFFFFFE;  // a shared string holding a NUL

constexpr unsigned char URLMonikerId[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                            0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr unsigned char FileMonikerId[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bytes are taken as little-endian pairs, and an odd trailing byte is dropped. For example, 41 00
// 42 00 gives "AB".
std::string Utf16BytesToUtf8(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return Utf16ToUtf8(text);
}

// Characters a file URI keeps as they are.
bool IsUriChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("-._~/:!$&'()*+,;=@", c) != nullptr;
}

std::string FileNameToUri(std::string_view path) {
  std::string uri = "file:";
  if (!path.empty() && path[0] != '\\' && path[0] != '/') uri += "///";
  for (unsigned char c : path) {
    if (c == '\\') c = '/';
    if (IsUriChar(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += Format("%%%02X", c);
    }
  }
  return uri;
}

}  // namespace

void LoadBIFF8DefaultPalette(TsPalette& palette) {
  // The palette is cleared first, then filled with the built-in colours followed by the standard
  // Excel colours.
  palette.RemoveAll();
  palette.AddBuiltinColors(false);
  palette.AppendStandardExcelColors();
}

TsSpreadBIFF8Reader::TsSpreadBIFF8Reader(TsWorkbook& workbook) : TsSpreadBIFFReader(workbook) {
  // This reader's strings are wide, so FByteStrings is turned off before any record is read.
  FByteStrings = false;
  PopulatePalette();
}

bool TsSpreadBIFF8Reader::AcceptsStream(std::istream& stream) { return OLEStreamHoldsStream(stream, "Workbook"); }

void TsSpreadBIFF8Reader::PopulatePalette() { LoadBIFF8DefaultPalette(FPalette); }

void TsSpreadBIFF8Reader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  ReadFromCompoundFile(stream, "Workbook");
}

void TsSpreadBIFF8Reader::SyncRemaining() {
  if (!FStringReader) FStringReader = std::make_unique<TsBIFF8StringReader>(*FStream);
  FStrings = FStringReader.get();
  // Remaining is the byte count up to the current record's end. For example, an end at 120 and a
  // position of 100 give 20. The string reader needs it to notice where a string continues into
  // the next record, and it goes stale once another record is read.
  FStrings->Remaining = static_cast<int64_t>(RecordEnd()) - static_cast<int64_t>(FStream->Position());
}

std::string TsSpreadBIFF8Reader::ReadWideUtf8(bool countIsByte) {
  SyncRemaining();
  return Utf16ToUtf8(FStrings->ReadWideString(countIsByte));
}

// --- globals ---

void TsSpreadBIFF8Reader::ReadWorkbookGlobals() {
  // Per-workbook tables are emptied so that reading again does not mix in indexes from an earlier
  // workbook.
  FComments.clear();
  FSST.clear();
  FSSTRefs.clear();
  FSSTUsed.clear();
  FSSTRuns.clear();
  FHasSST = false;
  ReadSubstream(false, [this] {
    switch (FRecordId) {
      case 0x0017: ReadExternSheet(); break;
      case 0x0018: ReadDefinedName(); break;
      case 0x0031: ReadFont(); break;
      case 0x0085: ReadBoundSheet(); break;
      case 0x00E0: ReadXF(); break;
      case 0x00FC: ReadSST(); break;
      case 0x01AE: ReadExternBook(); break;
      case 0x041E: ReadFormat(); break;
      default: ReadCompoundGlobalsRecord(); break;
    }
  });
  FixPaletteColors();
}

void TsSpreadBIFF8Reader::ReadBoundSheet() {
  FStream->ReadDWord();
  const uint8_t visibility = FStream->ReadByte();
  FStream->ReadByte();
  const std::string name = ReadWideUtf8(true);
  TsWorksheet* sheet = AppendSheetOfFile(name);
  // Option bit 3 marks a hidden sheet.
  if (visibility != 0) sheet->Options.Include(static_cast<TsSheetOption>(3));
}

void TsSpreadBIFF8Reader::ReadFont() {
  auto font = ReadFontSizeAndStyle();
  font->Color = FontColor(FStream->ReadWord());
  // Only a weight of exactly 700 counts as bold.
  if (FStream->ReadWord() == 700) font->Style.Include(fssBold);
  // The escapement word is stored as the font position without mapping.
  font->Position = FStream->ReadWord();
  if (FStream->ReadByte() != 0) font->Style.Include(fssUnderline);
  FStream->ReadBytes(3);
  font->FontName = ReadWideUtf8(true);
  AppendReadFont(std::move(font));
}

void TsSpreadBIFF8Reader::ReadFormat() {
  const uint16_t index = FStream->ReadWord();
  // A format with index 0 is skipped before its string is read.
  if (index == 0) return;
  SetNumberFormat(index, ReadWideUtf8(false));
}

void TsSpreadBIFF8Reader::ReadXF() {
  TsCellFormat fmt;
  const uint16_t fontIndex = FStream->ReadWord();
  const uint16_t formatIndex = FStream->ReadWord();
  const uint16_t protection = FStream->ReadWord();
  const uint8_t align = FStream->ReadByte();
  const uint8_t rotation = FStream->ReadByte();
  const uint8_t indent = FStream->ReadByte();
  FStream->ReadByte();
  const uint32_t border1 = FStream->ReadDWord();
  const uint32_t border2 = FStream->ReadDWord();
  const uint16_t colors = FStream->ReadWord();

  ApplyXFBasics(fmt, protection, align);
  // Only the angles 90, 180 and 255 map to a rotation. Any other value leaves the text horizontal.
  switch (rotation) {
    case 90: fmt.TextRotation = rt90DegreeCounterClockwiseRotation; break;
    case 180: fmt.TextRotation = rt90DegreeClockwiseRotation; break;
    case 255: fmt.TextRotation = rtStacked; break;
    default: break;
  }
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);
  // Bits 6-7 of the indent byte give the reading order. A value of 0 leaves uffBiDi unset.
  const uint8_t order = (indent >> 6) & 3;
  if (order <= 2) fmt.BiDiMode = static_cast<TsBiDiMode>(order);
  if (order != 0) fmt.UsedFormattingFields.Include(uffBiDi);

  const TsCellBorder sides[4] = {cbWest, cbEast, cbNorth, cbSouth};
  const uint32_t sideColors[4] = {(border1 >> 16) & 0x7F, (border1 >> 23) & 0x7F, border2 & 0x7F,
                                  (border2 >> 7) & 0x7F};
  // Each side's style is a 4-bit field of border1, in the order west, east, north, south. For
  // example, border1 = 0x21 gives west style 1 and east style 2. The colours come from sideColors
  // at the same index.
  for (int i = 0; i < 4; ++i) ApplyXFBorder(fmt, sides[i], (border1 >> (4 * i)) & 0xF, sideColors[i]);
  const uint32_t diagStyle = (border2 >> 21) & 0xF;
  // Both diagonals share one colour and one style, and the colour is set even when there is no
  // diagonal style. Bits 30 and 31 of border1 choose which diagonals are drawn.
  fmt.BorderStyles[cbDiagUp].Color = fmt.BorderStyles[cbDiagDown].Color = BorderColor((border2 >> 14) & 0x7F);
  if (diagStyle != 0) {
    fmt.BorderStyles[cbDiagUp].LineStyle = fmt.BorderStyles[cbDiagDown].LineStyle = BorderLineStyle(diagStyle);
    if (border1 & 0x40000000) fmt.Border.Include(cbDiagDown);
    if (border1 & 0x80000000) fmt.Border.Include(cbDiagUp);
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  // Bits 26-31 of border2 hold the fill pattern. The colours word holds the foreground in bits 0-6
  // and the background in bits 7-13.
  ApplyXFFill(fmt, (border2 >> 26) & 0x3F, colors & 0x7F, (colors >> 7) & 0x7F);
  AppendXF(std::move(fmt), fontIndex, formatIndex);
}

void TsSpreadBIFF8Reader::ReadSST() {
  // Only the first SST record is read. Any later one is ignored.
  if (FHasSST) return;
  FHasSST = true;
  SyncRemaining();
  FStrings->ReadSST(FSST);
  // FSSTRefs and FSSTUsed run parallel to FSST and are indexed by SST position.
  FSSTRefs.assign(FSST.size(), NoRef);
  FSSTUsed.assign(FSST.size(), false);
}

// --- worksheets ---

void TsSpreadBIFF8Reader::ReadWorksheet() {
  // Object ids of comments are numbered per sheet.
  FComments.clear();
  // A comment left pending from an OBJ on the previous sheet must not take text from this sheet's
  // CONTINUE records.
  FPendingComment = false;
  ReadSubstream(true, [this] {
    switch (FRecordId) {
      case 0x0018: ReadDefinedName(); break;
      case 0x001C: ReadNote8(); break;
      case 0x003C: ReadContinue(); break;
      case 0x005D: ReadObj(); break;
      case 0x00D6: ReadRichString(); break;
      case 0x00E5: ReadMergedCells(); break;
      case 0x00FD: ReadLabelSST(); break;
      case 0x01B6: ReadTxo(); break;
      case 0x01B8: ReadHyperlink(); break;
      case 0x0204: ReadLabel(); break;
      case 0x0207: ReadStringRecord(); break;
      case 0x0800: ReadHyperlinkTooltip(); break;
      case 0x0862: ReadSheetExt(); break;
      default: ReadCompoundSheetRecord(); break;
    }
  });
}

// --- formulas ---

std::unique_ptr<TsBiffFormulaTokenReader> TsSpreadBIFF8Reader::CreateTokenReader() {
  return std::make_unique<TsBiffFormulaTokenReader>(TsBiffTokenLayout::Biff8);
}

void TsSpreadBIFF8Reader::ReadRPNSheetIndex(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                                            int32_t& last) {
  const auto index = static_cast<int16_t>(reader.ReadWord());
  book.clear();
  first = last = -1;
  // Only references into this workbook name sheets; others stay unresolved,
  // and one into another workbook names one.
  if (index < 0 || static_cast<size_t>(index) >= FExternSheets.size()) return;
  const TExternSheet& entry = FExternSheets[static_cast<size_t>(index)];
  // A book index past the EXTERNBOOK list leaves the reference unresolved.
  if (entry.Book >= FBookIsInternal.size()) return;
  if (!FBookIsInternal[entry.Book]) {
    book = "?";
    return;
  }
  first = entry.FirstSheet;
  last = entry.LastSheet;
}

void TsSpreadBIFF8Reader::ReadExternBook() {
  FStream->ReadWord();  // sheet count
  const uint16_t kind = FStream->ReadWord();
  // FBookIsInternal is indexed in EXTERNBOOK record order, which is what TExternSheet::Book
  // counts. The kind 0x0401 marks this workbook.
  FBookIsInternal.push_back(kind == 0x0401);
}

void TsSpreadBIFF8Reader::ReadExternSheet() {
  const uint16_t count = FStream->ReadWord();
  // Each EXTERNSHEET record replaces the earlier list. The loop stops once fewer than 6 bytes
  // remain, so a count larger than the record holds reads only the entries that fit.
  FExternSheets.clear();
  for (uint16_t i = 0; i < count && FStream->Position() + 6 <= RecordEnd(); ++i) {
    TExternSheet entry;
    entry.Book = FStream->ReadWord();
    entry.FirstSheet = FStream->ReadWord();
    entry.LastSheet = FStream->ReadWord();
    FExternSheets.push_back(entry);
  }
}

void TsSpreadBIFF8Reader::ReadDefinedName() {
  const TNameHeader h = ReadNameHeader();
  if (!h.BuiltIn) return;
  SyncRemaining();
  std::u16string name;
  // The name length comes from the header, and the runs are not wanted here.
  FStrings->ReadWideString(h.NameLength, name, nullptr);
  AppendDefinedName(Utf16ToUtf8(name), h);
}

TsRichTextParams TsSpreadBIFF8Reader::MapRuns(const std::vector<TsBIFFRichTextRun>& runs) {
  TsRichTextParams params;
  params.reserve(runs.size());
  for (const TsBIFFRichTextRun& run : runs)
    params.push_back({run.FirstChar, FontIndexToWorkbookFont(static_cast<uint32_t>(run.FontIndex)), -1});
  return params;
}

void TsSpreadBIFF8Reader::ReadLabelSST() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint32_t index = FStream->ReadDWord();
  // Indexes run from 0 to FSST.size()-1. With 10 strings, index 10 is logged and the cell is not
  // created.
  if (index >= FSST.size()) {
    // A reference past the table leaves the cell without its text; the
    // rest of the workbook loads.
    FWorkbook.LogErrorFormatted(
        "Error reading cell %s!%s: it refers to shared string %s, but the shared string table (SST) holds %s; the "
        "cell is left empty.",
        FWorksheet->Name(), FormatCellAddress(row, col, rfAllRel), std::to_string(index), std::to_string(FSST.size()));
    return;
  }
  TCell* cell = AddCell(row, col);
  const TsBIFFSharedString& entry = FSST[index];
  // The first cell showing a shared string holds the text the file writes
  // once; each further one a copy held to the sheet's text limit.
  if (FSSTUsed[index]) FWorksheet->HoldCellText(*cell, entry.Text.size() + TsWorksheet::RunBytes(entry.Runs.size()));
  FSSTUsed[index] = true;
  TsTextRef* ref = nullptr;
  const bool plain = entry.Runs.empty();
  // The shared table is used only for non-empty text, and plain text only if the cell is still
  // empty and has no flags. Otherwise the text is set as a copy.
  if (!entry.Text.empty() && (!plain || (cell->ContentKind == ckEmpty && cell->Flags.Empty()))) {
    // Each shared string is stored once in the workbook's text table; one
    // with a NUL goes the way of every text, which leaves the NUL out and
    // names the cell.
    ref = &FSSTRefs[index];
    // The first cell to use the entry adds it to the workbook table, and later cells reuse the
    // cached ref.
    if (*ref == NoRef)
      *ref = entry.Text.find('\0') == std::string::npos ? FWorkbook.SharedStrings().Add(entry.Text) : NulRef;
  }
  if (ref && *ref != NulRef && plain) {
    FWorksheet->StoreCellTextRef(*cell, *ref);
  } else if (ref && *ref != NulRef) {
    // Text and runs stay shared: sheets of such cells (every sheet of the
    // workbook loads at once) hold them once.
    std::shared_ptr<const TsRichTextParams>& runs = FSSTRuns[index];
    if (!runs) runs = std::make_shared<const TsRichTextParams>(MapRuns(entry.Runs));
    FWorksheet->SetCellSharedText(cell, *ref, runs);
  } else {
    // Empty text, text with a NUL, and plain text for a cell that already held something all store
    // their own copy here.
    FWorksheet->SetCellText(cell, entry.Text, MapRuns(entry.Runs));
  }
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF8Reader::ReadLabel() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t count = FStream->ReadWord();
  SyncRemaining();
  std::u16string text;
  std::vector<TsBIFFRichTextRun> runs;
  FStrings->ReadWideString(count, text, &runs);
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, Utf16ToUtf8(text), MapRuns(runs));
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF8Reader::ReadRichString() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t count = FStream->ReadWord();
  SyncRemaining();
  const std::string text = Utf16ToUtf8(FStrings->ReadShortWideString(count));
  const uint16_t runCount = FStream->ReadWord();
  std::vector<TsBIFFRichTextRun> runs;
  // Each run takes 4 bytes, so the reservation is capped by the bytes available. An oversized
  // runCount then cannot over-allocate.
  runs.reserve(std::min<size_t>(runCount, FStream->Available() / 4));
  for (uint16_t i = 0; i < runCount; ++i) {
    // Run offsets are 0-based in the file. Adding 1 makes them 1-based, as in ReadRichString of
    // Excel 5.
    const int first = FStream->ReadWord() + 1;
    const int font = FStream->ReadWord();
    runs.push_back({first, font});
  }
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, text, MapRuns(runs));
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF8Reader::ReadStringRecord() {
  // The text is handed to CompletePendingString, which pairs it with the formula cell that expects
  // it.
  const std::string text = ReadWideUtf8(false);
  CompletePendingString(text);
}

void TsSpreadBIFF8Reader::ReadHeaderFooter(bool isHeader) {
  // An empty record, or a text count of 0, leaves the header or footer unchanged.
  if (FRecordLength == 0) return;
  const uint16_t count = FStream->ReadWord();
  if (count == 0) return;
  SyncRemaining();
  std::u16string text;
  FStrings->ReadWideString(count, text, nullptr);
  if (isHeader)
    FWorksheet->PageLayout().SetHeaderText(1, Utf16ToUtf8(text));
  else
    FWorksheet->PageLayout().SetFooterText(1, Utf16ToUtf8(text));
}

void TsSpreadBIFF8Reader::ReadMergedCells() {
  const uint16_t count = FStream->ReadWord();
  for (uint16_t i = 0; i < count; ++i) {
    // Each range takes 8 bytes: first and last row, then first and last column.
    uint32_t row1 = FStream->ReadWord(), row2 = FStream->ReadWord();
    uint32_t col1 = FStream->ReadWord(), col2 = FStream->ReadWord();
    // A range beyond the sheet's 65536 rows and 256 columns is cut to them.
    if (CapRange(row1, col1, row2, col2)) FWorksheet->MergeCellRange(row1, col1, row2, col2);
  }
}

// --- comments ---

void TsSpreadBIFF8Reader::ReadObj() {
  while (true) {
    // The subrecords are walked as pairs of type and size words. Type 0 ends the walk.
    const uint16_t type = FStream->ReadWord();
    uint16_t size = FStream->ReadWord();
    const size_t afterHeader = FStream->Position();
    if (type == 0) break;
    if (type == 0x13) {
      // A size of 0x1FEE in a type 0x13 subrecord is taken as 16 bytes. A size of 0 ends the walk.
      if (size == 0x1FEE) size = 16;
      else if (size == 0) break;
    }
    if (type == 0x15) {
      const uint16_t objectType = FStream->ReadWord();
      const uint16_t objectId = FStream->ReadWord();
      // Object type 0x19 makes the object a pending comment. Its object id is kept for the NOTE
      // record, and the text length waits for TXO.
      if (objectType == 0x19) {
        FPendingComment = true;
        FPendingObjectId = objectId;
        FPendingTextLength = 0;
        break;
      }
      FPendingComment = false;
    }
    const size_t next = afterHeader + size;
    // A next subrecord that starts at or past the stream's end is logged, and the rest of the
    // record is left unread.
    if (next >= FStream->Size()) {
      FWorkbook.LogErrorText(
          Format("File structure error in %s record, position %d.", "OBJ", static_cast<int64_t>(afterHeader)));
      break;
    }
    // The subrecords end with their record.
    if (next + 4 > RecordEnd()) break;
    FStream->SetPosition(next);
  }
}

void TsSpreadBIFF8Reader::ReadTxo() {
  const std::string_view data = FStream->ReadBytes(18);
  // Bytes 10-11 of the TXO data are the comment's text length, read little-endian. For example, 0C
  // 00 gives 12.
  FPendingTextLength = static_cast<uint16_t>(static_cast<unsigned char>(data[10]) |
                                             (static_cast<unsigned char>(data[11]) << 8));
}

void TsSpreadBIFF8Reader::ReadContinue() {
  // Only the CONTINUE that follows a pending comment with a known length is read. The flag is
  // cleared afterwards, so later CONTINUE records are skipped.
  if (!FPendingComment || FPendingTextLength == 0) return;
  SyncRemaining();
  std::u16string text;
  FStrings->ReadWideString(FPendingTextLength, text, nullptr);
  // An empty text is not stored, so its NOTE finds no match.
  if (!text.empty()) FComments.push_back({FPendingObjectId, Utf16ToUtf8(text)});
  FPendingComment = false;
}

void TsSpreadBIFF8Reader::ReadNote8() {
  const uint16_t row = FStream->ReadWord();
  const uint16_t col = FStream->ReadWord();
  FStream->ReadWord();
  const uint16_t objectId = FStream->ReadWord();
  // The first stored comment with the NOTE's object id is attached. A NOTE with no match adds
  // nothing.
  for (const TComment& comment : FComments) {
    if (comment.ObjectId == objectId) {
      FWorksheet->SetCellCommentAt(row, col, comment.Text);
      return;
    }
  }
}

// --- hyperlinks ---

void TsSpreadBIFF8Reader::ReadHyperlink() {
  uint32_t row1 = FStream->ReadWord(), row2 = FStream->ReadWord();
  uint32_t col1 = FStream->ReadWord(), col2 = FStream->ReadWord();
  // The 16 bytes and the dword before the flags are skipped.
  FStream->ReadBytes(16);
  FStream->ReadDWord();
  const uint32_t flags = FStream->ReadDWord();
  // Each optional string is a dword count of UTF-16 units followed by 2×count bytes.
  const auto readCountedUtf16 = [this]() {
    const uint32_t count = FStream->ReadDWord();
    return Utf16BytesToUtf8(FStream->ReadBytes(static_cast<size_t>(count) * 2));
  };
  if (flags & 0x10) readCountedUtf16();  // display name
  if (flags & 0x80) readCountedUtf16();  // target frame
  std::string target;
  if (flags & 0x01) {
    const std::string_view id = FStream->ReadBytes(16);
    if (std::memcmp(id.data(), URLMonikerId, 16) == 0) {
      const uint32_t size = FStream->ReadDWord();
      target = Utf16BytesToUtf8(FStream->ReadBytes(size));
      // A trailing NUL is dropped from the decoded URL.
      if (!target.empty() && target.back() == '\0') target.pop_back();
    } else if (std::memcmp(id.data(), FileMonikerId, 16) == 0) {
      const uint16_t upLevels = FStream->ReadWord();
      const uint32_t length = FStream->ReadDWord();
      std::string_view path = FStream->ReadBytes(length);
      if (!path.empty() && path.back() == '\0') path.remove_suffix(1);
      std::string ansiPath;
      // Each up-level adds "..\", up to 256 of them. For example, upLevels 2 and path "a.xls" give
      // "..\..\a.xls".
      for (uint16_t i = 0; i < upLevels && i < 256; ++i) ansiPath += "..\\";
      ansiPath += path;
      FStream->ReadBytes(24);
      const uint32_t unicodeSize = FStream->ReadDWord();
      // After 24 skipped bytes, a nonzero size means a UTF-16 path follows, which replaces the
      // ANSI one. Otherwise the ANSI path is decoded as cp1252.
      if (unicodeSize != 0) {
        const uint32_t bytes = FStream->ReadDWord();
        FStream->ReadWord();
        target = Utf16BytesToUtf8(FStream->ReadBytes(bytes));
      } else {
        target = ConvertEncodingToUtf8("cp1252", ansiPath);
      }
      // Flag 0x02 turns the file path into a file URI through FileNameToUri.
      if (flags & 0x02) target = FileNameToUri(target);
    }
  }
  std::string location;
  const bool hasLocation = (flags & 0x08) != 0;
  if (hasLocation) {
    location = readCountedUtf16();
    if (!location.empty() && location.back() == '\0') location.pop_back();
  }
  std::string link;
  // Target "doc.xls" with location "Sheet1!A1" gives "doc.xls#Sheet1!A1". With no target the link
  // is "#Sheet1!A1", or just "#" when there is no location either.
  if (!target.empty() && hasLocation)
    link = target + "#" + location;
  else if (target.empty())
    link = "#" + location;
  else
    link = target;
  if (CapRange(row1, col1, row2, col2)) FWorksheet->SetRangeHyperlink(row1, col1, row2, col2, link);
}

void TsSpreadBIFF8Reader::ReadHyperlinkTooltip() {
  FStream->ReadWord();
  uint32_t row1 = FStream->ReadWord(), row2 = FStream->ReadWord();
  uint32_t col1 = FStream->ReadWord(), col2 = FStream->ReadWord();
  // The 10 header bytes are one word and four range words. A record shorter than that holds no tip
  // and is ignored.
  if (FRecordLength < 10) return;
  std::string tip = Utf16BytesToUtf8(FStream->ReadBytes(FRecordLength - 10u));
  if (!tip.empty() && tip.back() == '\0') tip.pop_back();
  if (!CapRange(row1, col1, row2, col2)) return;
  // The first linked cell of the range holds the tip the file writes, each
  // further one a copy held to the sheet's text limit.
  bool first = true;
  for (uint32_t r = row1; r <= row2; ++r) {
    for (uint32_t c = col1; c <= col2; ++c) {
      TCell* cell = FWorksheet->LookupCell(r, c);
      // Only cells in the range that already have a hyperlink get the tip. Their target and
      // ShowsTarget are read back and set again together with the tip.
      if (cell && cell->Flags.Contains(flHyperlink)) {
        if (!first) FWorksheet->HoldCellCopy(*cell, tip.size());
        first = false;
        const TsHyperlink link = FWorksheet->ReadHyperlink(cell);
        FWorksheet->SetCellHyperlink(cell, link.Target, tip, link.ShowsTarget);
      }
    }
  }
}

void TsSpreadBIFF8Reader::ReadSheetExt() {
  // The record's first word must repeat the id 0x0862, or the record is ignored. After 14 skipped
  // bytes, a palette index gives the tab colour.
  if (FStream->ReadWord() != 0x0862) return;
  FStream->ReadBytes(14);
  FWorksheet->ChangeTabColor(FPalette.ColorAt(FStream->ReadWord()));
}

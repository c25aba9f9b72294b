/*
 * Reads Excel 5 and Excel 95 workbooks from the compound file's "Book" stream. The globals
 * substream is read first, then each worksheet, through the base reader's ReadSubstream; a switch
 * on FRecordId sends each record to a handler here, and any other record goes to the base class.
 * Texts are byte strings turned into UTF-8 with ConvertBytes. EXTERNCOUNT and EXTERNSHEET records
 * build FLinkLists, keyed by the substream they appear in through FLinkSheet. ReadRPNSheetIndex
 * later looks up that list to resolve sheet references in formulas. Cell texts longer than their
 * record are gathered from CONTINUE records into the shared FTextBytes buffer.
 */
#include "sheet/formats/biff/BIFF5Reader.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"

void LoadBIFF5DefaultPalette(TsPalette& palette) {
  static constexpr TsColor Colors[64] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x8080FF, 0x802060, 0xFFFFC0, 0xA0E0F0, 0x600080, 0xFF8080, 0x0080C0, 0xC0C0FF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CFFF, 0x69FFFF, 0xE0FFE0, 0xFFFF80, 0xA6CAF0, 0xDD9CB3, 0xB38FEE, 0xE3E3E3,
      0x2A6FF9, 0x3FB8CD, 0x488436, 0x958C41, 0x8E5E42, 0xA0627A, 0x624FAC, 0x969696,
      0x1D2FBE, 0x286676, 0x004500, 0x453E01, 0x6A2813, 0x85396A, 0x4A3285, 0x424242};
  palette.LoadColorArray(Colors, 63, true);  // stored as 0xRRGGBB
}

TsSpreadBIFF5Reader::TsSpreadBIFF5Reader(TsWorkbook& workbook) : TsSpreadBIFFReader(workbook) {
  // The palette is loaded in the constructor, so colour indexes read by FontColor and the XF
  // handlers already have a palette when the globals are read.
  PopulatePalette();
}

bool TsSpreadBIFF5Reader::AcceptsStream(std::istream& stream) { return OLEStreamHoldsStream(stream, "Book"); }

void TsSpreadBIFF5Reader::PopulatePalette() { LoadBIFF5DefaultPalette(FPalette); }

void TsSpreadBIFF5Reader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  ReadFromCompoundFile(stream, "Book");
}

void TsSpreadBIFF5Reader::ReadWorkbookGlobals() {
  // A value of -1 tags link lists met in the globals. ReadExternSheet and ReadRPNSheetIndex only
  // use the list whose Sheet equals the current FLinkSheet.
  FLinkSheet = -1;
  ReadSubstream(false, [this] {
    switch (FRecordId) {
      case 0x0016: ReadExternCount(); break;
      case 0x0017: ReadExternSheet(); break;
      case 0x0018: ReadDefinedName(); break;
      case 0x0031: ReadFont(); break;
      case 0x0085: ReadBoundSheet(); break;
      case 0x00E0: ReadXF(); break;
      case 0x041E: ReadFormat(); break;
      default: ReadCompoundGlobalsRecord(); break;
    }
  });
  FixPaletteColors();
}

void TsSpreadBIFF5Reader::ReadWorksheet() {
  // Each worksheet tags its lists with FSheetCounter, so a formula on that sheet resolves against
  // the names collected in that same sheet's substream.
  FLinkSheet = FSheetCounter;
  ReadSubstream(true, [this] {
    switch (FRecordId) {
      case 0x0016: ReadExternCount(); break;
      case 0x0017: ReadExternSheet(); break;
      case 0x001C: ReadNote(); break;
      case 0x0099: ReadStandardWidth(); break;
      case 0x00D6: ReadRichString(); break;
      case 0x0204: ReadLabel(); break;
      case 0x0207: ReadStringRecord(); break;
      default: ReadCompoundSheetRecord(); break;
    }
  });
}

void TsSpreadBIFF5Reader::ReadBoundSheet() {
  // This skips the dword before the visibility byte and the byte after it. Any nonzero visibility
  // value marks the sheet hidden.
  FStream->ReadDWord();
  const uint8_t visibility = FStream->ReadByte();
  FStream->ReadByte();
  const uint8_t length = FStream->ReadByte();
  TsWorksheet* sheet = AppendSheetOfFile(ReadByteString(length));
  if (visibility != 0) sheet->Options.Include(static_cast<TsSheetOption>(3));  // hidden
}

void TsSpreadBIFF5Reader::ReadFont() {
  auto font = ReadFontSizeAndStyle();
  font->Color = FontColor(FStream->ReadWord());
  // The weight word counts as bold from 700 up, so 700 and 900 both give fssBold and 400 does not.
  if (FStream->ReadWord() > 699) font->Style.Include(fssBold);
  const uint16_t escapement = FStream->ReadWord();
  // An escapement of 1 gives superscript and 2 gives subscript. Every other value, including 0,
  // gives normal.
  font->Position = escapement == 1 ? fpSuperscript : escapement == 2 ? fpSubscript : fpNormal;
  if (FStream->ReadByte() != 0) font->Style.Include(fssUnderline);
  // Three bytes are skipped, so the name's one-byte length comes next.
  FStream->ReadBytes(3);
  const uint8_t length = FStream->ReadByte();
  font->FontName = ReadByteString(length);
  AppendReadFont(std::move(font));
}

void TsSpreadBIFF5Reader::ReadFormat() {
  const uint16_t index = FStream->ReadWord();
  // The length is a single byte, so a format string read here is at most 255 bytes.
  const uint8_t length = FStream->ReadByte();
  SetNumberFormat(index, ReadByteString(length));
}

void TsSpreadBIFF5Reader::ReadXF() {
  TsCellFormat fmt;
  const uint16_t fontIndex = FStream->ReadWord();
  const uint16_t formatIndex = FStream->ReadWord();
  const uint16_t protection = FStream->ReadWord();
  const uint16_t align = FStream->ReadWord();
  const uint32_t fill = FStream->ReadDWord();
  const uint32_t borders = FStream->ReadDWord();

  // Only the low byte of the align word goes to ApplyXFBasics. Bits 8-9 choose the rotation: for
  // example, 0x0300 gives (0x0300>>8)&3 = 3, which is clockwise.
  ApplyXFBasics(fmt, protection, static_cast<uint8_t>(align));
  switch ((align >> 8) & 3) {
    case 1: fmt.TextRotation = rtStacked; break;
    case 2: fmt.TextRotation = rt90DegreeCounterClockwiseRotation; break;
    case 3: fmt.TextRotation = rt90DegreeClockwiseRotation; break;
    default: break;
  }
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);

  // The fill dword holds the pattern in bits 16-21, the foreground colour in bits 0-6 and the
  // background colour in bits 7-13. Its bits 22-24 and 25-31 carry the bottom border's style and
  // colour. For example, 0x00410081 gives pattern 1, foreground 1 and background 1.
  ApplyXFFill(fmt, (fill >> 16) & 0x3F, fill & 0x7F, (fill >> 7) & 0x7F);
  ApplyXFBorder(fmt, cbSouth, (fill >> 22) & 7, (fill >> 25) & 0x7F);
  // The borders dword holds the top, left and right styles as 3-bit fields at bits 0, 3 and 6.
  // Their 7-bit colours sit at bits 9, 16 and 23.
  ApplyXFBorder(fmt, cbNorth, borders & 7, (borders >> 9) & 0x7F);
  ApplyXFBorder(fmt, cbWest, (borders >> 3) & 7, (borders >> 16) & 0x7F);
  ApplyXFBorder(fmt, cbEast, (borders >> 6) & 7, (borders >> 23) & 0x7F);
  AppendXF(std::move(fmt), fontIndex, formatIndex);
}

std::string TsSpreadBIFF5Reader::ReadCellText(size_t length, uint32_t row, uint32_t col) {
  // ReadContinuedBytes collects up to length bytes into FTextBytes, following CONTINUE records. A
  // shorter result is logged, and the bytes it does have are still converted and stored.
  const std::string_view bytes = ReadContinuedBytes(length, FTextBytes);
  if (bytes.size() < length)
    FWorkbook.LogErrorText(Format("Sheet \"%s\", cell %s: the text ends after %d of its %d bytes; the cell holds "
                                  "the part the file has.",
                                  FWorksheet->Name(), FormatCellAddress(row, col, rfAllRel),
                                  static_cast<int64_t>(bytes.size()), static_cast<int64_t>(length)));
  std::string text = ConvertBytes(bytes);
  LogUndecodedText(row, col);
  return text;
}

void TsSpreadBIFF5Reader::ReadLabel() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t length = FStream->ReadWord();
  const std::string text = ReadCellText(length, row, col);
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, text);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF5Reader::ReadRichString() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t length = FStream->ReadWord();
  // A rich string's text is read straight from its own record, not through ReadCellText, so it
  // does not follow CONTINUE records.
  const std::string text = ReadByteString(length);
  LogUndecodedText(row, col);
  const uint8_t runCount = FStream->ReadByte();
  TsRichTextParams runs;
  for (uint8_t i = 0; i < runCount; ++i) {
    // Each run is two bytes: a 0-based character offset and a font index. Adding 1 gives the
    // 1-based start, so offset 0 becomes 1.
    const int first = FStream->ReadByte() + 1;
    const int font = FStream->ReadByte();
    runs.push_back({first, FontIndexToWorkbookFont(static_cast<uint32_t>(font)), -1});
  }
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, text, runs);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF5Reader::ReadStringRecord() {
  const uint16_t length = FStream->ReadWord();
  // The length is read before the check. Without a pending formula cell the STRING record is
  // ignored, and a zero length gives an empty text without reading any bytes.
  if (!FHasPendingCell) return;
  CompletePendingString(length != 0 ? ReadCellText(length, FPendingRow, FPendingCol) : std::string());
}

void TsSpreadBIFF5Reader::ReadStandardWidth() {
  // The width word is in 1/256 of a character, so 2048 gives 8 characters.
  FWorksheet->SetDefaultColWidth(FStream->ReadWord() / 256.0f, suChars);
}

// --- formulas ---

void TsSpreadBIFF5Reader::ReadExternCount() { FLinkLists.push_back({FLinkSheet, {}}); }

void TsSpreadBIFF5Reader::ReadExternSheet() {
  const uint8_t length = FStream->ReadByte();
  const uint8_t type = FStream->ReadByte();
  if (type != 3) return;  // only sheets of this workbook are kept
  std::string name = ReadByteString(length);
  // The name joins the first list tagged with the current substream, and only if it is not already
  // there. If that substream had no EXTERNCOUNT, the name is dropped.
  for (TLinkList& list : FLinkLists)
    if (list.Sheet == FLinkSheet) {
      if (std::find(list.Names.begin(), list.Names.end(), name) == list.Names.end())
        list.Names.push_back(std::move(name));
      return;
    }
}

void TsSpreadBIFF5Reader::ReadRPNSheetIndex(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                                            int32_t& last) {
  // A negative index refers into this workbook. It is followed by 8 skipped bytes and then the
  // first and last sheet words.
  const auto index = static_cast<int16_t>(reader.ReadWord());
  book.clear();
  first = last = -1;
  if (index < 0) {
    // A reference into this workbook names its sheets.
    for (int i = 0; i < 8; ++i) reader.ReadByte();
    first = static_cast<int16_t>(reader.ReadWord());
    last = reader.ReadWord();
    return;
  }
  // A reference through the external-sheet list names a book; a position
  // the list lacks is treated alike.
  book = "?";
  // A positive index is 1-based in the current substream's list. With Names {A, B}, index 2 gives
  // "B", while index 3 or 0 leaves "?".
  for (const TLinkList& list : FLinkLists)
    if (list.Sheet == FLinkSheet) {
      if (index >= 1 && static_cast<size_t>(index) <= list.Names.size()) book = list.Names[static_cast<size_t>(index) - 1];
      break;
    }
}

void TsSpreadBIFF5Reader::ReadDefinedName() {
  const TNameHeader h = ReadNameHeader();
  // Only built-in names are kept. For other names the name bytes are not read at all.
  if (!h.BuiltIn) return;
  std::string name = ReadByteString(h.NameLength);
  AppendDefinedName(std::move(name), h);
}

#include "sheet/formats/biff/BIFF5Reader.h"

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/ole/OLEStorage.h"

// Declared with the Excel 97-2003 reader, whose XF records use the same
// pattern numbers.
TsFillStyle BIFFPatternToFill(uint32_t pattern, bool& found);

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
  PopulatePalette();
}

bool TsSpreadBIFF5Reader::AcceptsStream(std::istream& stream) { return OLEStreamHoldsStream(stream, "Book"); }

void TsSpreadBIFF5Reader::PopulatePalette() { LoadBIFF5DefaultPalette(FPalette); }

void TsSpreadBIFF5Reader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  stream.clear();
  stream.seekg(0);
  std::string storage;
  const std::string_view file = StreamRemainder(stream, storage);
  std::string bookStream;
  TOLEStorage::ReadNamedStream(file, bookStream, "Book");
  InternalReadFromStream(bookStream);
}

void TsSpreadBIFF5Reader::ReadWorkbookGlobals() {
  while (NextRecord()) {
    switch (FRecordId) {
      case 0x0012: ReadProtect(true); break;
      case 0x0013: ReadPassword(true); break;
      case 0x0019: ReadWindowProtect(); break;
      case 0x0022: ReadDateMode(); break;
      case 0x0031: ReadFont(); break;
      case 0x0042: ReadCodePage(); break;
      case 0x0085: ReadBoundSheet(); break;
      case 0x0092: ReadPalette(); break;
      case 0x00E0: ReadXF(); break;
      case 0x041E: ReadFormat(); break;
      default: break;
    }
    FStream->SetPosition(RecordEnd());
    if (FRecordId == 0x000A) break;
  }
  FixPaletteColors();
}

void TsSpreadBIFF5Reader::ReadWorksheet() {
  while (NextRecord()) {
    switch (FRecordId) {
      case 0x0006: ReadFormulaCell(); break;
      case 0x0012: ReadProtect(false); break;
      case 0x0013: ReadPassword(false); break;
      case 0x0014: ReadHeaderFooter(true); break;
      case 0x0015: ReadHeaderFooter(false); break;
      case 0x001A: ReadColPageBreaks(); break;
      case 0x001B: ReadRowPageBreaks(); break;
      case 0x001C: ReadNote(); break;
      case 0x001D: ReadSelection(); break;
      case 0x0026: ReadMargin(0); break;
      case 0x0027: ReadMargin(1); break;
      case 0x0028: ReadMargin(2); break;
      case 0x0029: ReadMargin(3); break;
      case 0x002A: ReadPrintHeaders(); break;
      case 0x002B: ReadPrintGridLines(); break;
      case 0x0041: ReadPane(); break;
      case 0x0055: ReadDefColWidth(); break;
      case 0x0063: ReadObjectProtect(); break;
      case 0x007D: ReadColInfo(); break;
      case 0x0081: ReadWsBool(); break;
      case 0x0083: ReadHCenter(); break;
      case 0x0084: ReadVCenter(); break;
      case 0x0099: ReadStandardWidth(); break;
      case 0x00A0: ReadZoom(); break;
      case 0x00A1: ReadPageSetup(); break;
      case 0x00BD: ReadMulRKCells(); break;
      case 0x00BE: ReadMulBlankCells(); break;
      case 0x00D6: ReadRichString(); break;
      case 0x0201: ReadBlankCell(); break;
      case 0x0203: ReadNumberCell(); break;
      case 0x0204: ReadLabel(); break;
      case 0x0205: ReadBooleanCell(); break;
      case 0x0207: ReadStringRecord(); break;
      case 0x0208: ReadRowInfo(); break;
      case 0x023E: ReadWindow2(); break;
      case 0x027E: ReadRKCell(); break;
      default: break;
    }
    FStream->SetPosition(RecordEnd());
    if (FRecordId == 0x000A) break;
  }
}

void TsSpreadBIFF5Reader::ReadBoundSheet() {
  FStream->ReadDWord();
  const uint8_t visibility = FStream->ReadByte();
  FStream->ReadByte();
  const uint8_t length = FStream->ReadByte();
  TsWorksheet* sheet = FWorkbook.AppendWorksheet(ReadByteString(length), true);
  if (visibility != 0) sheet->Options.Include(static_cast<TsSheetOption>(3));  // hidden
}

void TsSpreadBIFF5Reader::ReadFont() {
  auto font = std::make_unique<TsFont>();
  font->Size = FStream->ReadWord() / 20.0f;
  const uint16_t options = FStream->ReadWord();
  if (options & 1) font->Style.Include(fssBold);
  if (options & 2) font->Style.Include(fssItalic);
  if (options & 4) font->Style.Include(fssUnderline);
  if (options & 8) font->Style.Include(fssStrikeOut);
  font->Color = FontColor(FStream->ReadWord());
  if (FStream->ReadWord() > 699) font->Style.Include(fssBold);
  const uint16_t escapement = FStream->ReadWord();
  font->Position = escapement == 1 ? fpSuperscript : escapement == 2 ? fpSubscript : fpNormal;
  if (FStream->ReadByte() != 0) font->Style.Include(fssUnderline);
  FStream->ReadBytes(3);
  const uint8_t length = FStream->ReadByte();
  font->FontName = ReadByteString(length);
  if (FFonts.empty()) FWorkbook.ChangeDefaultFont(font->FontName, font->Size);
  AppendFont(std::move(font));
}

void TsSpreadBIFF5Reader::ReadFormat() {
  const uint16_t index = FStream->ReadWord();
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

  fmt.FontIndex = FontIndexToWorkbookFont(fontIndex);
  if (fmt.FontIndex > 1) fmt.UsedFormattingFields.Include(uffFont);
  if (formatIndex != 0) AttachNumberFormat(fmt, NumberFormatText(formatIndex));
  switch (protection & 7) {
    case 0: fmt.Protection = {}; break;
    case 1: fmt.Protection = {cpLockCell}; break;
    case 2: fmt.Protection = {cpHideFormulas}; break;
    case 3: fmt.Protection = {cpLockCell, cpHideFormulas}; break;
    default: break;
  }
  if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
  if ((align & 7) <= 3) {
    fmt.HorAlignment = static_cast<TsHorAlignment>(align & 7);
    if (fmt.HorAlignment != haDefault) fmt.UsedFormattingFields.Include(uffHorAlign);
  }
  if (align & 8) fmt.UsedFormattingFields.Include(uffWordWrap);
  switch ((align >> 4) & 7) {
    case 0: fmt.VertAlignment = vaTop; break;
    case 1: fmt.VertAlignment = vaCenter; break;
    default: break;
  }
  if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
  switch ((align >> 8) & 3) {
    case 1: fmt.TextRotation = rtStacked; break;
    case 2: fmt.TextRotation = rt90DegreeCounterClockwiseRotation; break;
    case 3: fmt.TextRotation = rt90DegreeClockwiseRotation; break;
    default: break;
  }
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);

  bool found = false;
  const TsFillStyle style = BIFFPatternToFill((fill >> 16) & 0x3F, found);
  if (found) {
    const uint32_t fg = fill & 0x7F, bg = (fill >> 7) & 0x7F;
    fmt.Background.Style = style;
    fmt.Background.FgColor = fg == 64 ? scBlack : PaletteReference(fg);
    fmt.Background.BgColor = bg == 65 ? scTransparent : PaletteReference(bg);
    fmt.UsedFormattingFields.Include(uffBackground);
  }
  const auto lineColor = [](uint32_t index) { return index > 63 ? scBlack : PaletteReference(index); };
  const auto addBorder = [&](TsCellBorder side, uint32_t style, uint32_t color) {
    fmt.BorderStyles[side].Color = lineColor(color);
    if (style == 0) return;
    fmt.Border.Include(side);
    fmt.BorderStyles[side].LineStyle = static_cast<TsLineStyle>(style - 1);
    fmt.UsedFormattingFields.Include(uffBorder);
  };
  addBorder(cbSouth, (fill >> 22) & 7, (fill >> 25) & 0x7F);
  addBorder(cbNorth, borders & 7, (borders >> 9) & 0x7F);
  addBorder(cbWest, (borders >> 3) & 7, (borders >> 16) & 0x7F);
  addBorder(cbEast, (borders >> 6) & 7, (borders >> 23) & 0x7F);
  AppendXF(std::move(fmt));
}

void TsSpreadBIFF5Reader::ReadLabel() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t length = FStream->ReadWord();
  const std::string text = ReadByteString(length);
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, text);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF5Reader::ReadRichString() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  TCell* cell = AddCell(row, col);
  const uint16_t length = FStream->ReadWord();
  const std::string text = ReadByteString(length);
  const uint8_t runCount = FStream->ReadByte();
  TsRichTextParams runs;
  for (uint8_t i = 0; i < runCount; ++i) {
    const int first = FStream->ReadByte() + 1;
    const int font = FStream->ReadByte();
    runs.push_back({first, FontIndexToWorkbookFont(static_cast<uint32_t>(font)), -1});
  }
  FWorksheet->SetCellText(cell, text, runs);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF5Reader::ReadStringRecord() {
  const uint16_t length = FStream->ReadWord();
  CompletePendingString(length != 0 ? ReadByteString(length) : std::string());
}

void TsSpreadBIFF5Reader::ReadStandardWidth() {
  FWorksheet->SetDefaultColWidth(FStream->ReadWord() / 256.0f, suChars);
}

#include "sheet/formats/biff/BIFF2Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/formats/ExcelDateTime.h"

TsSpreadBIFF2Reader::TsSpreadBIFF2Reader(TsWorkbook& workbook) : TsSpreadBIFFReader(workbook) {
  FLimits.MaxPaletteSize = 8;
}

bool TsSpreadBIFF2Reader::AcceptsStream(std::istream& stream) {
  // Clearing comes first because a stream at end of file or in a failed state ignores seekg. The
  // position is restored whether or not the bytes match, and a failed tellg (-1) restores 0.
  stream.clear();
  const auto pos = stream.tellg();
  stream.seekg(0);
  char buf[4] = {};
  stream.read(buf, 4);
  // A stream shorter than four bytes is refused.
  const bool ok = stream.gcount() == 4 && buf[0] == 0x09 && buf[1] == 0x00 && buf[2] == 0x04 && buf[3] == 0x00;
  stream.clear();
  stream.seekg(pos < 0 ? std::streampos(0) : pos);
  return ok;
}

void TsSpreadBIFF2Reader::RegisterStandardNumberFormats() {
  // No built-in formats: FORMAT records are numbered from 0 in file order.
  FFirstCustomFormatIndex = 0;
  FNumFormats.clear();
}

void TsSpreadBIFF2Reader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  stream.clear();
  stream.seekg(0);
  std::string storage;
  // The view handed on may point into storage, which lives until ReadFromBytes returns.
  ReadFromBytes(StreamRemainder(stream, storage));
}

void TsSpreadBIFF2Reader::ReadFromBytes(std::string_view bytes) {
  CheckNotEncrypted(bytes);
  FStream = std::make_unique<TsBIFFStream>(bytes);
  FWorkbook.SetExcel1900Serials(DateMode() == edm1900);
  FWorksheet = FWorkbook.AppendWorksheet("Sheet");
  HoldSheetText(*FWorksheet);
  bool bofSeen = false;
  // Records the rest of the file depends on: fonts, formats, cell formats,
  // code page and date system. Others are skippable when short.
  static constexpr uint16_t Structural[] = {0x0009, 0x001E, 0x0022, 0x0031, 0x0042, 0x0043, 0x0044, 0x0045};
  while (NextRecord()) {
    const bool skippable = std::find(std::begin(Structural), std::end(Structural), FRecordId) == std::end(Structural);
    HandleRecord(skippable, [&] { ReadRecord(bofSeen); });
    // Jumping to RecordEnd after every record keeps the stream aligned, whether the handler read
    // all, part or none of the record.
    FStream->SetPosition(RecordEnd());
    // This runs after the first record, so a file whose first record isn't BOF stops at once.
    if (!bofSeen) throw ESpreadsheetReadError("BOF record not found.");
    // Record 0x000A ends the read, and any bytes after it are ignored.
    if (FRecordId == 0x000A) break;
  }
  ReportFormulasWithoutValues(*FWorksheet);
  NormalizeColumns(*FWorksheet);
  NormalizeRows(*FWorksheet);
  if (FStandIns) FStandIns->Calculate();
}

void TsSpreadBIFF2Reader::ReadRecord(bool& bofSeen) {
  switch (FRecordId) {
    case 0x0001: ReadBlankCell(); break;
    case 0x0002: ReadInteger(); break;
    case 0x0003: ReadNumberCell(); break;
    case 0x0004: ReadLabel2(); break;
    case 0x0005: ReadBooleanCell(); break;
    case 0x0006: ReadFormula2(); break;
    case 0x0007:  // STRING of Excel 2.1
    case 0x0207: ReadString2(); break;
    case 0x0008: ReadRowInfo(); break;
    case 0x0009: bofSeen = true; break;
    case 0x0012: ReadProtect2(); break;
    case 0x0013: ReadPassword2(); break;
    case 0x0019: ReadWindowProtect(); break;
    case 0x001C: ReadNote(); break;
    case 0x001E: ReadFormat2(); break;
    case 0x0020: ReadColumnDefault(); break;
    case 0x0022: ReadDateMode(); break;
    case 0x0024: ReadColWidth(); break;
    case 0x0025: ReadDefaultRowHeight(); break;
    case 0x0031: ReadFont2(); break;
    case 0x003E: ReadWindow2(); break;
    case 0x0042: ReadCodePage(); break;
    case 0x0043: ReadXF2(); break;
    case 0x0044: FIXFE = FStream->ReadWord(); break;
    case 0x0045: ReadFontColor(); break;
    default: ReadCommonSheetRecord(); break;
  }
}

void TsSpreadBIFF2Reader::ReadRowColXF(uint32_t& row, uint32_t& col, uint32_t& xf) {
  row = FStream->ReadWord();
  col = FStream->ReadWord();
  const std::string_view attributes = FStream->ReadBytes(3);
  // The low six bits of the first attribute byte are the XF index. The value 63 defers to the
  // index of the last 0x0044 record (FIXFE), so a byte 0x7F gives 63 and thus FIXFE.
  xf = static_cast<unsigned char>(attributes[0]) & 0x3F;
  if (xf == 63) xf = FIXFE;
}

void TsSpreadBIFF2Reader::ReadInteger() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint16_t value = FStream->ReadWord();
  TCell* cell = AddCell(row, col);
  // A whole day under a date format is a date as a NUMBER record's is (of the 1904 system too).
  StoreNumber(cell, xf, value);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF2Reader::ReadLabel2() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const uint8_t length = FStream->ReadByte();
  const std::string text = ConvertBytes(FStream->ReadBytes(length));
  LogUndecodedText(row, col);
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellText(cell, text);
  ApplyCellFormatting(cell, xf);
}

namespace {

// Excel 2.1 operands: one-byte attribute operands, function numbers and
// shared-formula columns.
class TsBiff2FormulaTokenReader : public TsBiffFormulaTokenReader {
public:
  TsBiff2FormulaTokenReader() : TsBiffFormulaTokenReader(TsBiffTokenLayout::Biff5) {}

protected:
  void ReadRPNAttr(uint8_t attr) override {
    switch (attr) {
      case 0x01:
      case 0x02:
      case 0x08:
      case 0x10:
      case 0x20: Skip(1); break;
      // Attribute 0x04 holds a count byte n followed by 2n + 1 bytes to pass over. Unlisted
      // attributes carry no operand here.
      case 0x04: Skip(2 * size_t{ReadByte()} + 1); break;
      default: break;
    }
  }
  uint16_t ReadRPNFunctionIndex() override { return ReadByte(); }
  void ReadRPNSharedFormulaBase(uint32_t& row, uint32_t& col) override {
    row = ReadWord();
    col = ReadByte();
  }
};

}  // namespace

std::unique_ptr<TsBiffFormulaTokenReader> TsSpreadBIFF2Reader::CreateTokenReader() {
  return std::make_unique<TsBiff2FormulaTokenReader>();
}

void TsSpreadBIFF2Reader::ReadFormula2() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  unsigned char result[8];
  std::memcpy(result, FStream->ReadBytes(8).data(), 8);
  const bool standIn = AsksForCalculation(FStream->ReadByte());
  TCell* cell = FWorksheet->ObtainCell(row, col);
  StoreFormulaResult(cell, xf, result, standIn);
  if (standIn) ReadStandInTokenArray(cell);
  else ReadCellTokenArray(cell);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFF2Reader::ReadString2() {
  const uint8_t length = FStream->ReadByte();
  // An empty STRING record, or one with no pending cell, still completes the pending string with
  // an empty text, which clears the waiting state.
  if (length == 0 || !FHasPendingCell) {
    CompletePendingString({});
    return;
  }
  const std::string text = ConvertBytes(FStream->ReadBytes(length));
  LogUndecodedText(FPendingRow, FPendingCol);
  CompletePendingString(text);
}

void TsSpreadBIFF2Reader::ReadProtect2() {
  ReadProtect(true);
  FWorksheet->ChangeProtection(FWorkbook.HasProtection());
}

void TsSpreadBIFF2Reader::ReadPassword2() {
  const uint16_t hash = FStream->ReadWord();
  // A hash of 0 sets no password. Any other hash is kept as four lower-case hex digits: 0x1A2B →
  // "1a2b".
  if (hash == 0) return;
  TsCryptoInfo info;
  info.PasswordHash = Format("%.4x", hash);
  info.Algorithm = 1;  // Excel's hash
  FWorkbook.CryptoInfo = info;
  FWorksheet->CryptoInfo = info;
}

void TsSpreadBIFF2Reader::ReadFormat2() {
  const uint8_t length = FStream->ReadByte();
  // FORMAT records are stored in file order, so a record's number format index is the count of
  // those before it.
  FNumFormats.push_back(ConvertBytes(FStream->ReadBytes(length)));
}

void TsSpreadBIFF2Reader::ApplyAttributeByte(TsCellFormat& fmt, uint8_t b) {
  // The low three bits set the alignment only when they are 0 to 3; values 4 to 7 leave it as it
  // was. Bits 3-6 set the four borders, and bit 7 a 50% gray fill.
  if ((b & 7) <= 3) {
    fmt.HorAlignment = static_cast<TsHorAlignment>(b & 7);
    if (fmt.HorAlignment != haDefault) fmt.UsedFormattingFields.Include(uffHorAlign);
  }
  constexpr std::pair<uint8_t, TsCellBorder> sides[] = {{0x08, cbWest}, {0x10, cbEast}, {0x20, cbNorth},
                                                        {0x40, cbSouth}};
  for (const auto& [bit, side] : sides) {
    if (b & bit) {
      fmt.Border.Include(side);
      fmt.UsedFormattingFields.Include(uffBorder);
    }
  }
  if (b & 0x80) {
    fmt.Background.Style = fsGray50;
    fmt.Background.FgColor = scBlack;
    fmt.Background.BgColor = scTransparent;
    fmt.UsedFormattingFields.Include(uffBackground);
  }
}

void TsSpreadBIFF2Reader::ReadColumnDefault() {
  const uint32_t first = FStream->ReadWord();
  // The end is exclusive and clamped to MaxColCount, so if first is not below it, nothing is set.
  // In b1, the top two bits give the font and the low six the number format. Every column in the
  // range shares one registered format.
  const uint32_t lastPlusOne = std::min<uint32_t>(FStream->ReadWord(), FLimits.MaxColCount);
  const std::string_view attributes = FStream->ReadBytes(3);
  const auto b1 = static_cast<uint8_t>(attributes[1]), b2 = static_cast<uint8_t>(attributes[2]);
  TsCellFormat fmt;
  ApplyFontAndFormat(fmt, b1 >> 6, b1 & 0x3F, 0, "COLUMNDEFAULT record", -1, first);
  ApplyAttributeByte(fmt, b2);
  const int index = FWorkbook.RegisterCellFormat(fmt);
  for (uint32_t col = first; col < lastPlusOne; ++col) FWorksheet->SetColFormatIndex(col, index);
}

void TsSpreadBIFF2Reader::ReadColWidth() {
  const uint8_t first = FStream->ReadByte();
  const uint8_t last = FStream->ReadByte();
  const uint16_t width = FStream->ReadWord();
  // The width is in 1/256 of a character, so 2560 gives 10 characters before conversion to the
  // workbook's units. A width within 0.001 of the default sets nothing; otherwise first to last,
  // inclusive, get it.
  const double w = FWorkbook.ConvertSizeUnits(width / 256.0, suChars, FWorkbook.Units());
  if (std::fabs(w - FWorksheet->GetDefaultColWidthInUnits(FWorkbook.Units())) <= 0.001) return;
  for (uint32_t col = first; col <= last; ++col)
    FWorksheet->SetColWidth(col, static_cast<float>(w), FWorkbook.Units(), cwtCustom);
}

void TsSpreadBIFF2Reader::ReadDefaultRowHeight() {
  // The height is in twentieths of a point, with its top bit masked off: 255 gives 12.75 points.
  FWorksheet->SetDefaultRowHeight((FStream->ReadWord() & 0x7FFF) / 20.0f, suPoints);
}

void TsSpreadBIFF2Reader::ReadRowInfo() {
  // 13 bytes without cell attributes, 18 with them: the XF index is taken
  // only when the record holds it.
  const uint32_t row = FStream->ReadWord();
  FStream->ReadWord();
  FStream->ReadWord();
  const uint16_t height = FStream->ReadWord();
  FStream->ReadWord();
  const uint8_t hasAttributes = FStream->ReadByte();
  FStream->ReadWord();
  uint32_t xf = 0;
  if (FRecordLength >= 18) {
    FStream->ReadBytes(3);
    xf = FStream->ReadWord();
  }
  const float h =
      static_cast<float>(FWorkbook.ConvertSizeUnits((height & 0x7FFF) / 20.0, suPoints, FWorkbook.Units()));
  // A row at the default height (within 0.01) is skipped unless the attribute byte is 1. Otherwise
  // the row gets the height, marked auto when bit 15 is set, and the cell format of xf, which is 0
  // when the record is short.
  if (std::fabs(h - FWorksheet->GetDefaultRowHeightInUnits(FWorkbook.Units())) < 0.01 && hasAttributes != 1) return;
  TRow* record = FWorksheet->ObtainRow(row);
  record->Height = h;
  record->RowHeightType = (height & 0x8000) ? rhtAuto : rhtCustom;
  record->FormatIndex = XFToCellFormatIndex(xf, row, -1);
}

void TsSpreadBIFF2Reader::ReadFont2() {
  auto font = ReadFontSizeAndStyle();
  const uint8_t length = FStream->ReadByte();
  font->FontName = ConvertBytes(FStream->ReadBytes(length));
  // Moving a unique_ptr leaves the font where it is, so FLastFont points to the font that
  // AppendReadFont receives.
  FLastFont = font.get();
  AppendReadFont(std::move(font));
}

void TsSpreadBIFF2Reader::ReadFontColor() {
  const uint16_t index = FStream->ReadWord();
  if (!FLastFont) return;
  // A color record applies to the last font read and is ignored before any font. 0x7FFF means
  // black.
  FLastFont->Color = index == 0x7FFF ? scBlack : FPalette.ColorAt(index);
}

void TsSpreadBIFF2Reader::ReadXF2() {
  const std::string_view data = FStream->ReadBytes(4);
  const auto b0 = static_cast<uint8_t>(data[0]), b2 = static_cast<uint8_t>(data[2]),
             b3 = static_cast<uint8_t>(data[3]);
  TsCellFormat fmt;
  ApplyAttributeByte(fmt, b3);
  fmt.Protection = {};
  if (b2 & 0x40) fmt.Protection.Include(cpLockCell);
  if (b2 & 0x80) fmt.Protection.Include(cpHideFormulas);
  // Protection is marked as used only when it differs from lock-only.
  if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
  AppendXF(std::move(fmt), b0, b2 & 0x3F, 0);
}

void TsSpreadBIFF2Reader::ReadWindow2() {
  // The first byte is skipped. The next three turn grid lines, headers and frozen panes on when
  // they are not zero.
  FStream->ReadByte();
  FWorksheet->Options.Set(soGridLines, FStream->ReadByte() != 0);
  FWorksheet->Options.Set(soHeaders, FStream->ReadByte() != 0);
  FWorksheet->Options.Set(soFrozenPanes, FStream->ReadByte() != 0);
}

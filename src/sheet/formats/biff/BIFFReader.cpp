/*
 * Loads a binary BIFF workbook stream into a TsWorkbook. ReadFromCompoundFile pulls the named
 * stream out of an OLE compound file. InternalReadFromStream refuses encrypted files, reads the
 * globals and then each worksheet's records in order, handing each record id to the
 * ReadCompound*Record switches, which fall back to ReadCommonSheetRecord. XF records are kept in
 * parallel per-XF vectors and resolved lazily: the first cell that uses an XF attaches its font
 * and number format, registers the format with the workbook and caches both the index and the
 * number kind. Byte strings are decoded through the converter chosen by the CODEPAGE record, and
 * COUNTRY or CODEPAGE picks the language of number formats saved by id alone.
 */
#include "sheet/formats/biff/BIFFReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"
#include "sheet/formats/BuiltInBiffFormats.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/biff/BIFFValues.h"
#include "sheet/formats/ole/OLEStorage.h"
#include "sheet/formats/ole/VirtualLayerOLE.h"

namespace {

// No unpaired surrogate in the UTF-16LE bytes (even length).
bool IsSoundUtf16LE(std::string_view bytes) {
  // Each pair of bytes is one little-endian code unit; an odd trailing byte is never read, so
  // callers check the length is even.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    // A low surrogate reached here had no high surrogate before it.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate in the last code unit has no partner left to pair with.
      if (i + 3 >= bytes.size()) return false;
      const unsigned next = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (next < 0xDC00 || next > 0xDFFF) return false;
      // Skips the low surrogate just checked: bytes 3D D8 00 DE give 0xD83D then 0xDE00, a valid
      // pair, and the loop resumes after both.
      i += 2;
    }
  }
  return true;
}


}  // namespace


TsSpreadBIFFReader::TsSpreadBIFFReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {
  // CapRange clips ranges to these limits, rows 0..65535 and columns 0..255.
  FLimits.MaxRowCount = 65536;
  FLimits.MaxColCount = 256;
  FLimits.MaxPaletteSize = 64;
  FLimits.MaxSheetNameLength = 31;
  FPalette.AddBuiltinColors(false);
}

TsSpreadBIFFReader::~TsSpreadBIFFReader() = default;

void TsSpreadBIFFReader::RegisterStandardNumberFormats() {
  // With custom formats numbered from 164, ApplyFontAndFormat treats format 0 as General, and
  // empty built-in slots below 164 may take an implied format.
  FFirstCustomFormatIndex = 164;
  AddBuiltInBiffFormats(FNumFormats, FWorkbook.FormatSettings(), 163);
}

// --- record loop ---

bool TsSpreadBIFFReader::NextRecord() {
  // FRecordStart is the first byte after the header; ShortRecord takes FRecordStart - 4 as the
  // header's offset.
  if (FStream->AtEnd()) return false;
  FStream->ReadRecordHeader(FRecordId, FRecordLength);
  FRecordStart = FStream->Position();
  return true;
}

// Returns n bytes that may run past the current record into the CONTINUE records (0x003C) after
// it. The result is a view into the stream when the record holds all n bytes, and otherwise a copy
// built in joined. It can be shorter than n when the chain ends early. For example, with 6 bytes
// left and n = 10, it takes those 6 and then 4 from a following CONTINUE.
std::string_view TsSpreadBIFFReader::ReadContinuedBytes(size_t n, std::string& joined) {
  const size_t pos = FStream->Position();
  // A position already past the record's end gives 0 rather than an unsigned wrap-around.
  const size_t inRecord = RecordEnd() > pos ? RecordEnd() - pos : 0;
  const std::string_view bytes = FStream->ReadBytes(std::min(n, inRecord));
  if (bytes.size() == n) return bytes;
  joined.assign(bytes);
  const TsBIFFStream::TState state = FStream->State();
  FStream->SetPosition(RecordEnd());
  // Each further record needs its 4-byte header before any of its bytes can be taken.
  while (joined.size() < n && FStream->Available() >= 4) {
    uint16_t id, length;
    FStream->ReadRecordHeader(id, length);
    // A CONTINUE record cut by the end of the stream has no byte to give.
    if (id != 0x003C || length > FStream->Available()) break;
    joined += FStream->ReadBytes(std::min<size_t>(n - joined.size(), length));
  }
  // Restores the state saved after the in-record bytes, so the main loop still meets the CONTINUE
  // records as records of their own.
  FStream->SetState(state);
  return joined;
}

// Handles a record too short for its fields. Non-skippable records abort the read. Skippable ones
// are logged and naming the cell when the record holds at least a row and a column.
void TsSpreadBIFFReader::ShortRecord(bool skippable) {
  const size_t position = FRecordStart - 4;
  if (!skippable)
    throw ESpreadsheetReadError(Format("File structure error in record 0x%.4X at position %d: the record is shorter "
                                       "than its fields.",
                                       FRecordId, position));
  // Records of cell values start with the cell's row and column.
  static constexpr uint16_t CellRecords[] = {0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x00BD, 0x00BE, 0x00D6,
                                             0x00FD, 0x0201, 0x0203, 0x0204, 0x0205, 0x0206, 0x027E, 0x0406};
  std::string what = "the record is skipped";
  const bool cellRecord = std::find(std::begin(CellRecords), std::end(CellRecords), FRecordId) != std::end(CellRecords);
  if (cellRecord && FRecordLength >= 4) {
    // Rewinds to the record's first byte so the row and column are read again, whatever the
    // handler had already consumed.
    FStream->SetPosition(FRecordStart);
    const uint32_t row = FStream->ReadWord();
    const uint32_t col = FStream->ReadWord();
    what = "cell " + FormatCellAddress(row, col, rfAllRel) + " is skipped";
  }
  FWorkbook.LogErrorText(Format("Sheet \"%s\": record 0x%.4X at position %d is shorter than its fields; %s.",
                                FWorksheet->Name(), FRecordId, position, what));
}

// Walks the raw record headers without a TsBIFFStream, from the first record until FILEPASS, EOF
// (0x000A) or the end of the bytes.
void TsSpreadBIFFReader::CheckNotEncrypted(std::string_view records) const {
  // FILEPASS (0x002F) stands in the first substream, before the records it
  // encrypts: read as plain, those would be taken for damage (a date mode
  // of 61059, say).
  size_t at = 0;
  while (at + 4 <= records.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(records.data()) + at;
    const uint16_t id = static_cast<uint16_t>(p[0] | p[1] << 8);
    const uint16_t length = static_cast<uint16_t>(p[2] | p[3] << 8);
    if (id == 0x002F) throw ESpreadsheetEncryptedError(EncryptedFileText(FWorkbook.FileName, "its records are encrypted"));
    if (id == 0x000A) break;
    // Advances past header and body: a BOF at 0 with length 16 moves at to 20. A length running
    // past the end stops the loop through the while test.
    at += 4 + size_t{length};
  }
}

void TsSpreadBIFFReader::InternalReadFromStream(std::string_view workbookStream) {
  if (workbookStream.empty()) throw ESpreadsheetReadError("The workbook stream is empty: it holds no record.");
  // Runs before any record is parsed, so encrypted records never reach the handlers.
  CheckNotEncrypted(workbookStream);
  FStream = std::make_unique<TsBIFFStream>(workbookStream);
  FSheetCounter = 0;
  // Uses the date mode in force before the globals; ReadDateMode sets it again if the file has a
  // DATEMODE record.
  FWorkbook.SetExcel1900Serials(FDateMode == edm1900);
  ReadWorkbookGlobals();
  const int n = FWorkbook.SheetCount();
  // The k-th pass fills WorksheetAt(k), so sheets are matched by order. Reading stops when every
  // sheet has been read or the stream ends, and a workbook without sheets reads none.
  while (n > 0 && !FStream->AtEnd()) {
    FWorksheet = FWorkbook.WorksheetAt(FSheetCounter);
    // Pending STRING targets, notes and shared formulas belong to one sheet and are cleared before
    // the next.
    FHasPendingCell = false;
    FHasPendingNote = false;
    FSharedFormulas.clear();
    FWaitingForShared.clear();
    ReadWorksheet();
    ReportFormulasWithoutValues(*FWorksheet);
    NormalizeColumns(*FWorksheet);
    NormalizeRows(*FWorksheet);
    // The break stops the loop after the last sheet, even if more bytes follow.
    if (++FSheetCounter == n) break;
  }
  if (FStandIns) FStandIns->Calculate();
  ApplyPrintNames();
}

void TsSpreadBIFFReader::ReadFromCompoundFile(std::istream& stream, std::string_view streamName) {
  // Clears error flags left by an earlier read attempt so that the seek to the start takes effect.
  stream.clear();
  stream.seekg(0);
  std::string storage;
  const std::string_view file = StreamRemainder(stream, storage);
  std::string workbookStream;
  TOLEStorage::ReadNamedStream(file, workbookStream, streamName);
  // When file views the local copy, that copy is freed; workbookStream holds its own bytes and
  // file is not used after this.
  if (file.data() == storage.data()) storage = std::string();  // the container is no longer needed
  // An unreadable stream and an empty one both end here with the same error, naming the stream.
  if (workbookStream.empty())
    throw ESpreadsheetReadError(Format("The stream \"%s\" of the compound file is empty or cannot be read whole: it "
                                       "holds no record.",
                                       std::string(streamName)));
  InternalReadFromStream(workbookStream);
}

// Returns false for ids it does not handle so that the caller can treat them as unknown.
bool TsSpreadBIFFReader::ReadCommonSheetRecord() {
  switch (FRecordId) {
    case 0x0014: ReadHeaderFooter(true); break;
    case 0x0015: ReadHeaderFooter(false); break;
    case 0x001A: ReadColPageBreaks(); break;
    case 0x001B: ReadRowPageBreaks(); break;
    case 0x001D: ReadSelection(); break;
    // The margin records 0x0026 to 0x0029 pass the indexes 0 to 3 in id order.
    case 0x0026: ReadMargin(0); break;
    case 0x0027: ReadMargin(1); break;
    case 0x0028: ReadMargin(2); break;
    case 0x0029: ReadMargin(3); break;
    case 0x002A: ReadPrintHeaders(); break;
    case 0x002B: ReadPrintGridLines(); break;
    case 0x0041: ReadPane(); break;
    case 0x0055: ReadDefColWidth(); break;
    case 0x0063: ReadObjectProtect(); break;
    default: return false;
  }
  return true;
}

// Handles worksheet records of the compound-file formats and hands any other id to
// ReadCommonSheetRecord.
bool TsSpreadBIFFReader::ReadCompoundSheetRecord() {
  switch (FRecordId) {
    case 0x0006: ReadFormulaCell(); break;
    case 0x0012: ReadProtect(false); break;
    case 0x0013: ReadPassword(false); break;
    case 0x04BC: ReadSharedFormula(); break;
    case 0x007D: ReadColInfo(); break;
    case 0x0081: ReadWsBool(); break;
    case 0x0083: ReadHCenter(); break;
    case 0x0084: ReadVCenter(); break;
    case 0x00A0: ReadZoom(); break;
    case 0x00A1: ReadPageSetup(); break;
    case 0x00BD: ReadMulRKCells(); break;
    case 0x00BE: ReadMulBlankCells(); break;
    case 0x0201: ReadBlankCell(); break;
    case 0x0203: ReadNumberCell(); break;
    case 0x0205: ReadBooleanCell(); break;
    case 0x0208: ReadRowInfo(); break;
    case 0x023E: ReadWindow2(); break;
    case 0x027E: ReadRKCell(); break;
    default:
      // The ids of Excel 3 and 4 FORMULA records, whose fields these share
      // (JExcelApi writes every formula it copies as 0x0406); out of the
      // switch, which they would widen.
      if (FRecordId == 0x0206 || FRecordId == 0x0406) {
        ReadFormulaCell();
        break;
      }
      return ReadCommonSheetRecord();
  }
  return true;
}

// Handles records of the globals substream and returns false for any other id.
bool TsSpreadBIFFReader::ReadCompoundGlobalsRecord() {
  switch (FRecordId) {
    case 0x0012: ReadProtect(true); break;
    case 0x0013: ReadPassword(true); break;
    case 0x0019: ReadWindowProtect(); break;
    case 0x0022: ReadDateMode(); break;
    case 0x0042:
      ReadCodePage();
      // Reads the same code-page word again after ReadCodePage. The language is therefore set only
      // when ReadCodePage did not throw.
      FStream->SetPosition(FRecordStart);
      FCodePageLanguage = ImpliedFormatLanguageOfCodePage(FStream->ReadWord());
      break;
    case 0x008C: ReadCountry(); break;
    case 0x0092: ReadPalette(); break;
    default: return false;
  }
  return true;
}

// --- cells ---

void TsSpreadBIFFReader::ReadRowColXF(uint32_t& row, uint32_t& col, uint32_t& xf) {
  row = FStream->ReadWord();
  col = FStream->ReadWord();
  xf = FStream->ReadWord();
}

TCell* TsSpreadBIFFReader::AddCell(uint32_t row, uint32_t col) {
  // A file with two value records for one cell keeps the last value.
  if (TCell* cell = FWorksheet->LookupCell(row, col)) return cell;
  return FWorksheet->CreateCell(row, col);
}

void TsSpreadBIFFReader::ApplyCellFormatting(TCell* cell, uint32_t xf) {
  // A null cell is ignored; the row and column only name the place in messages about undefined
  // fonts or formats.
  if (cell) cell->FormatIndex = XFToCellFormatIndex(xf, cell->Row, cell->Col);
}

TsErrorValue TsSpreadBIFFReader::ErrorCodeToValue(uint8_t code) { return BIFFErrorCodeToValue(code, errOK); }

void TsSpreadBIFFReader::ReadBlankCell() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  TCell* cell = AddCell(row, col);
  FWorksheet->SetCellBlank(cell);
  ApplyCellFormatting(cell, xf);
}

// Kind 0 is a boolean and kind 1 an error code; any other kind leaves the cell as AddCell returned
// it.
void TsSpreadBIFFReader::StoreBoolErr(TCell* cell, uint8_t value, uint8_t kind) {
  if (kind == 0)
    FWorksheet->SetCellBoolean(cell, value != 0);
  else if (kind == 1)
    FWorksheet->SetCellError(cell, ErrorCodeToValue(value));
}

void TsSpreadBIFFReader::ReadBooleanCell() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  // The value byte comes before the kind byte, as StoreBoolErr expects.
  const uint8_t value = FStream->ReadByte();
  const uint8_t kind = FStream->ReadByte();
  TCell* cell = AddCell(row, col);
  StoreBoolErr(cell, value, kind);
  ApplyCellFormatting(cell, xf);
}

// Caches a kind per XF in FXFNumberKind: 0 for a plain number, 1 for a date or time, 2 for a time
// interval and 3 for text. The value -1 means not yet worked out. An XF out of range gives 0.
int8_t TsSpreadBIFFReader::NumberKindOfXF(uint32_t xf, const TCell& cell) {
  if (xf >= FXFList.size()) return 0;
  int8_t& kind = FXFNumberKind[xf];
  if (kind >= 0) return kind;
  // Resolving first attaches the XF's number format, which the tests below read.
  ResolveXF(xf, cell.Row, cell.Col);
  const TsCellFormat& format = FXFList[xf];
  const TsNumberFormat nf = format.NumberFormat;
  // The kind names one-section formats only: an elapsed format with a second
  // section ('[h]:mm;-[h]:mm') is told by its first section, as for xlsx.
  const TsNumFormatParams* params =
      format.NumberFormatStr.empty() ? nullptr : FWorkbook.NumberFormatAt(format.NumberFormatIndex);
  // Intervals are tested before the date range so that '[h]:mm' gives an elapsed time, not a time
  // of day.
  if (nf == nfTimeInterval || IsTimeIntervalFormat(params)) {
    kind = 2;
  } else if (nf >= nfShortDateTime && nf <= nfLongTimeAM) {
    kind = 1;
  } else if (nf == nfText && IsPlainTextFormat(params)) {
    kind = 3;
  } else {
    kind = IsDateOrTimeFormat(params) ? 1 : 0;
  }
  return kind;
}

void TsSpreadBIFFReader::StoreDate(TCell* cell, uint32_t xf, double serial) {
  const TsNumFormatParams* params = xf < FXFList.size() ? FWorkbook.NumberFormatAt(FXFList[xf].NumberFormatIndex) : nullptr;
  // Some serials stay numbers; the others are converted with the file's date mode, and a converted
  // date may log a warning.
  if (FWorkbook.KeepsSerialAsNumber(serial, params)) return FWorksheet->SetCellNumber(cell, serial);
  const TDateTime date = ConvertExcelDateTimeToDateTime(serial, FDateMode, params);
  FWorksheet->SetCellDateTime(cell, date);
  const std::string late = LateDateLogText(FWorksheet->Name(), cell->Row, cell->Col, date);
  if (!late.empty()) FWorkbook.LogErrorText(late);
}

void TsSpreadBIFFReader::StoreNumber(TCell* cell, uint32_t xf, double value) {
  switch (NumberKindOfXF(xf, *cell)) {
    case 1: StoreDate(cell, xf, value); break;
    // An interval keeps the raw serial as the date-time value, without date-mode conversion.
    case 2: FWorksheet->SetCellDateTime(cell, value); break;
    case 3: StoreNumberAsText(*FWorksheet, cell, value); break;
    default: FWorksheet->SetCellNumber(cell, value); break;
  }
}

void TsSpreadBIFFReader::ReadNumberCell() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  const double value = FStream->ReadDouble();
  TCell* cell = AddCell(row, col);
  StoreNumber(cell, xf, value);
  ApplyCellFormatting(cell, xf);
}

void TsSpreadBIFFReader::ReadRKCell() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  // RK packs a number into four bytes; DecodeRK expands it to a double.
  const double value = DecodeRK(FStream->ReadDWord());
  TCell* cell = AddCell(row, col);
  StoreNumber(cell, xf, value);
  ApplyCellFormatting(cell, xf);
}

// MULRK holds a row, a first column, a 6-byte XF-and-RK entry per cell and then a 2-byte last
// column, which is left unread.
void TsSpreadBIFFReader::ReadMulRKCells() {
  const uint32_t row = FStream->ReadWord();
  uint32_t col = FStream->ReadWord();
  int64_t remaining = static_cast<int64_t>(FRecordLength) - 4;
  // Length 18 leaves 14 after row and column; two cells are read (14, then 8) and the final 2
  // bytes are the last column.
  while (remaining > 6) {
    const uint32_t xf = FStream->ReadWord();
    const double value = DecodeRK(FStream->ReadDWord());
    TCell* cell = AddCell(row, col);
    StoreNumber(cell, xf, value);
    ApplyCellFormatting(cell, xf);
    ++col;
    remaining -= 6;
  }
}

void TsSpreadBIFFReader::ReadMulBlankCells() {
  const uint32_t row = FStream->ReadWord();
  uint32_t col = FStream->ReadWord();
  int64_t remaining = static_cast<int64_t>(FRecordLength) - 4;
  // Each entry is a 2-byte XF. Length 10 gives remaining 6, so two cells are read, and the 2 bytes
  // left are the last column.
  while (remaining > 2) {
    const uint32_t xf = FStream->ReadWord();
    TCell* cell = AddCell(row, col);
    FWorksheet->SetCellBlank(cell);
    ApplyCellFormatting(cell, xf);
    ++col;
    remaining -= 2;
  }
}

// Reads the 8-byte formula result. Bytes 6 and 7 equal to FF FF mark a non-number whose type is
// byte 0; otherwise the bytes are a double. The values are set between HoldFormulas and
// ReleaseFormulas.
void TsSpreadBIFFReader::StoreFormulaResult(TCell* cell, uint32_t xf, const unsigned char* r, bool standIn) {
  FWorkbook.HoldFormulas();
  if (r[6] == 0xFF && r[7] == 0xFF) {
    switch (r[0]) {
      case 0:
        // Type 0 means the text arrives in a later STRING record, so only the cell's position is
        // kept for CompletePendingString.
        FHasPendingCell = true;
        FPendingRow = cell->Row;
        FPendingCol = cell->Col;
        break;
      case 1: FWorksheet->SetCellBoolean(cell, r[2] == 1); break;
      case 2: FWorksheet->SetCellError(cell, ErrorCodeToValue(r[2])); break;
      case 3:
        // Written so by programs that leave the calculation to the one
        // that opens the file (xlwt), and for a formula whose value is "".
        if (!standIn) NoteFormulaWithoutValue(cell->Row, cell->Col);
        FWorksheet->SetCellBlank(cell);
        break;
      default: break;
    }
  } else {
    double value;
    std::memcpy(&value, r, 8);  // the stream's doubles are little-endian, as this machine's
    const int8_t kind = NumberKindOfXF(xf, *cell);
    // Here kind 3 stores a plain number, unlike StoreNumber.
    if (kind == 1)
      StoreDate(cell, xf, value);
    else if (kind == 2)
      FWorksheet->SetCellDateTime(cell, value);
    else
      FWorksheet->SetCellNumber(cell, value);
  }
  FWorkbook.ReleaseFormulas();
}

void TsSpreadBIFFReader::ReadFormulaCell() {
  uint32_t row, col, xf;
  ReadRowColXF(row, col, xf);
  unsigned char result[8];
  // The result bytes are copied out before the next reads on the stream.
  std::memcpy(result, FStream->ReadBytes(8).data(), 8);
  const bool standIn = AsksForCalculation(FStream->ReadWord());
  FStream->ReadDWord();
  TCell* cell = FWorksheet->ObtainCell(row, col);
  StoreFormulaResult(cell, xf, result, standIn);
  if (standIn) ReadStandInTokenArray(cell);
  else ReadCellTokenArray(cell);
  ApplyCellFormatting(cell, xf);
}

// Fills the cell remembered by StoreFormulaResult, looked up again by row and column. Empty text
// leaves that cell unset, and the pending mark is cleared in every case.
void TsSpreadBIFFReader::CompletePendingString(std::string_view utf8) {
  if (FHasPendingCell && !utf8.empty()) {
    if (TCell* cell = FWorksheet->LookupCell(FPendingRow, FPendingCol)) FWorksheet->StoreCellText(*cell, utf8);
  }
  FHasPendingCell = false;
}

// --- formats ---

std::unique_ptr<TsFont> TsSpreadBIFFReader::ReadFontSizeAndStyle() {
  auto font = std::make_unique<TsFont>();
  // The size is in twentieths of a point: 240 gives 12.0.
  font->Size = FStream->ReadWord() / 20.0f;
  const uint16_t options = FStream->ReadWord();
  if (options & 1) font->Style.Include(fssBold);
  if (options & 2) font->Style.Include(fssItalic);
  if (options & 4) font->Style.Include(fssUnderline);
  if (options & 8) font->Style.Include(fssStrikeOut);
  return font;
}

void TsSpreadBIFFReader::AppendReadFont(std::unique_ptr<TsFont> font) {
  // The first font read becomes the workbook's default font.
  if (FFonts.empty()) FWorkbook.ChangeDefaultFont(font->FontName, font->Size);
  AppendFont(std::move(font));
}

void TsSpreadBIFFReader::ApplyXFBasics(TsCellFormat& fmt, uint16_t protection, uint8_t align) {
  // Only the low 3 bits are read; values 4 to 7 keep the existing protection.
  switch (protection & 7) {
    case 0: fmt.Protection = {}; break;
    case 1: fmt.Protection = {cpLockCell}; break;
    case 2: fmt.Protection = {cpHideFormulas}; break;
    case 3: fmt.Protection = {cpLockCell, cpHideFormulas}; break;
    default: break;
  }
  // Locked-only is treated as the default, so only other protections mark the field as used.
  if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
  // Align 0x1A gives horizontal 2, word wrap (bit 3) and vertical (0x1A >> 4) & 7 = 1, centre.
  // Horizontal values above 3 are left unset.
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
}

void TsSpreadBIFFReader::ApplyXFFill(TsCellFormat& fmt, uint32_t pattern, uint32_t fg, uint32_t bg) {
  bool found = false;
  const TsFillStyle style = BIFFPatternToFill(pattern, found);
  if (!found) return;
  fmt.Background.Style = style;
  // The code maps foreground index 64 to black and background index 65 to transparent; other
  // indexes go through the palette.
  fmt.Background.FgColor = fg == 64 ? scBlack : PaletteReference(fg);
  fmt.Background.BgColor = bg == 65 ? scTransparent : PaletteReference(bg);
  fmt.UsedFormattingFields.Include(uffBackground);
}

void TsSpreadBIFFReader::ApplyXFBorder(TsCellFormat& fmt, TsCellBorder side, uint32_t style, uint32_t color) {
  // The colour is stored even for style 0, which adds no border side.
  fmt.BorderStyles[side].Color = BorderColor(color);
  if (style == 0) return;
  fmt.Border.Include(side);
  fmt.BorderStyles[side].LineStyle = BorderLineStyle(style);
  fmt.UsedFormattingFields.Include(uffBorder);
}

// Appends one entry to each parallel per-XF vector, so an XF number indexes all of them. The
// caches start at -1, and the font and format references stay unresolved until the XF's first use.
void TsSpreadBIFFReader::AppendXF(TsCellFormat format, uint32_t fontIndex, uint32_t formatIndex, int fontUsedAbove) {
  format.ID = static_cast<int32_t>(FXFList.size());
  FXFList.push_back(std::move(format));
  FXFCellFormat.push_back(-1);
  FXFNumberKind.push_back(-1);
  FXFRefs.push_back({fontIndex, formatIndex, static_cast<int8_t>(fontUsedAbove), false});
}

void TsSpreadBIFFReader::ResolveXF(uint32_t xf, int64_t row, int64_t col) {
  TXFRefs& refs = FXFRefs[xf];
  // Each XF is resolved only once; the row and column of its first user appear in any message it
  // logs.
  if (refs.Resolved) return;
  refs.Resolved = true;
  ApplyFontAndFormat(FXFList[xf], refs.Font, refs.Format, refs.FontUsedAbove, Format("XF record %d", xf), row, col);
}

void TsSpreadBIFFReader::ApplyFontAndFormat(TsCellFormat& fmt, uint32_t fontIndex, uint32_t formatIndex,
                                            int fontUsedAbove, std::string_view record, int64_t row, int64_t col) {
  auto undefined = [&](const char* what, uint32_t index, const char* instead) {
    FWorkbook.LogErrorText(Format("The %s (used first by %s) names the %s %d, which the file does not define: its "
                                  "cells show %s.",
                                  record, SheetPlaceText(FWorksheet ? FWorksheet->Name() : std::string(), row, col),
                                  what, index, instead));
  };
  // An undefined font is logged and replaced by font 0.
  if (!TryWorkbookFont(fontIndex, fmt.FontIndex)) {
    undefined("font", fontIndex, "the default font");
    fmt.FontIndex = 0;
  }
  // The font only counts as used when its index is above fontUsedAbove.
  if (fmt.FontIndex > fontUsedAbove) fmt.UsedFormattingFields.Include(uffFont);
  // Format 0 is General where formats are numbered after the built-in ones,
  // and in an Excel 2.1 file that has no FORMAT record.
  if (formatIndex == 0 && (FFirstCustomFormatIndex > 0 || FNumFormats.empty())) return;
  const std::string* text = NumberFormatText(formatIndex);
  // Gaps that SetNumberFormat leaves below the first custom index are empty strings, and they take
  // an implied built-in format for the file's language.
  if (text && text->empty() && static_cast<int64_t>(formatIndex) < FFirstCustomFormatIndex) {
    // An id saved without its code: East Asian Excel's dates and times, or
    // an id no Excel defines.
    const std::string implied = ImpliedBuiltInFormat(static_cast<int>(formatIndex), ImpliedLanguage(),
                                                     FWorkbook.FormatSettings());
    if (!implied.empty()) return AttachNumberFormat(fmt, implied);
    // With no implied format either, the index is logged as undefined below.
    text = nullptr;
  }
  if (text) AttachNumberFormat(fmt, *text);
  else undefined("number format", formatIndex, "their values as General");
}

int TsSpreadBIFFReader::XFToCellFormatIndex(uint32_t xf, int64_t row, int64_t col) {
  // An XF beyond the list gets cell format 0. Otherwise the registered index is cached, so each XF
  // is registered with the workbook once.
  if (xf >= FXFList.size()) return 0;
  int& index = FXFCellFormat[xf];
  if (index < 0) {
    ResolveXF(xf, row, col);
    index = FWorkbook.RegisterCellFormat(FXFList[xf]);
  }
  return index;
}

bool TsSpreadBIFFReader::TryWorkbookFont(uint32_t fontIndex, int& workbookFont) {
  // Returns false only for an index past the fonts read; with no font read, any index gives
  // workbook font 0.
  workbookFont = 0;
  if (FFonts.empty()) return true;
  if (fontIndex >= FFonts.size()) return false;
  const TsFont* font = FFonts[fontIndex].get();
  if (!font) {
    // The empty slot (index 4) gives -1.
    workbookFont = -1;
    return true;
  }
  // Reuses an equal workbook font and appends one only when none matches.
  workbookFont = FWorkbook.IndexOfFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
  if (workbookFont < 0)
    workbookFont = FWorkbook.AppendFont(font->FontName, font->Size, font->Style, font->Color, font->Position);
  return true;
}

int TsSpreadBIFFReader::FontIndexToWorkbookFont(uint32_t fontIndex) {
  int index = 0;
  return TryWorkbookFont(fontIndex, index) ? index : 0;
}

void TsSpreadBIFFReader::AppendFont(std::unique_ptr<TsFont> font) {
  FFonts.push_back(std::move(font));
  // There is no font 4 in these files: the fifth font record is font 5.
  if (FFonts.size() == 4) FFonts.push_back(nullptr);
}

const std::string* TsSpreadBIFFReader::NumberFormatText(uint32_t index) const {
  return index < FNumFormats.size() ? &FNumFormats[index] : nullptr;
}

void TsSpreadBIFFReader::SetNumberFormat(uint32_t index, std::string text) {
  // Growing fills new slots with empty strings, which ApplyFontAndFormat treats as ids saved
  // without code.
  if (index >= FNumFormats.size()) FNumFormats.resize(index + 1);
  FNumFormats[index] = std::move(text);
}

void TsSpreadBIFFReader::AttachNumberFormat(TsCellFormat& format, const std::string& text) {
  // Empty text and "General" leave the format as General and its fields unused.
  if (text.empty() || SameText(text, "General")) return;
  format.NumberFormatIndex = FWorkbook.RegisterNumberFormat(text);
  const TsNumFormatParams* params = FWorkbook.NumberFormatAt(format.NumberFormatIndex);
  if (params && ImpliedLanguage() == TImpliedFormatLanguage::Japanese) {
    // The weekdays ('aaa') of a Japanese workbook's formats are Japanese
    // where the section names no locale of its own.
    TsNumFormatSections sections = params->Sections;
    bool changed = false;
    for (TsNumFormatSection& section : sections) {
      auto& el = section.Elements;
      const auto has = [&](TsNumFormatToken kind) {
        return std::any_of(el.begin(), el.end(), [&](const TsNumFormatElement& e) { return e.Kind == kind; });
      };
      if (!has(feWeekday) || has(feLocale)) continue;
      // A locale element goes at the front of each section that has a weekday but no locale.
      el.insert(el.begin(), TsNumFormatElement(feLocale, 0, "411"));
      changed = true;
    }
    if (changed) {
      format.NumberFormatIndex = FWorkbook.NumFormatList().AddSections(sections);
      params = FWorkbook.NumberFormatAt(format.NumberFormatIndex);
    }
  }
  format.NumberFormat = params ? params->DetectedKind() : nfCustom;
  // The original text is kept even when the registered sections gained a locale.
  format.NumberFormatStr = text;
  format.UsedFormattingFields.Include(uffNumberFormat);
}

// --- byte strings, code page, date mode ---

std::string TsSpreadBIFFReader::ConvertBytes(std::string_view bytes) {
  // Reset on each call, so LogUndecodedText reports the last conversion only.
  FUndecoded = 0;
  if (FCodePage.empty() || FCodePage == "UTF-8") {
    // Without a CODEPAGE record, text that is UTF-8 is taken as such and any
    // other is in the system's code page, as the program that wrote it had.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // The system code-page converter is made once and is then reused by every string of a file
    // without a CODEPAGE record.
    if (!FConverter && FCodePage.empty())
      FConverter = std::make_unique<TEncodingConverter>(ConverterNameOfCodePage(SystemAnsiCodePage()));
    if (FCodePage.empty() && FConverter->Converts()) return FConverter->ToUtf8(bytes, &FUndecoded);
    FUndecoded = 1;
    // Declared UTF-8 that does not validate is repaired and counted as one undecoded sequence.
    return RepairUtf8(bytes);
  }
  if (FCodePage == "ucs2le") {
    // Byte strings are 8-bit whatever the code page says, and so office
    // programs read them: code page 1200 names no 8-bit one, so they are
    // Windows Latin-1. Writers that declare it (Gnumeric) store other texts
    // as UTF-16LE bytes, though, which hold bytes no 8-bit text does (NUL,
    // control characters), or after a byte-order mark: a text of even length
    // that holds such a byte or starts with FF FE and is sound UTF-16LE is
    // taken as UTF-16, without its mark.
    const bool marked = bytes.starts_with("\xFF\xFE");
    bool controls = false;
    for (char c : bytes)
      controls = controls || (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n');
    // For example, FF FE 41 00 is marked, even and sound, so the mark is dropped and "A" is
    // returned.
    const bool utf16 = (controls || marked) && bytes.size() % 2 == 0 && IsSoundUtf16LE(bytes);
    if (utf16 && marked) bytes.remove_prefix(2);
    return TEncodingConverter(utf16 ? "ucs2le" : "cp1252").ToUtf8(bytes, &FUndecoded);
  }
  if (!FConverter) FConverter = std::make_unique<TEncodingConverter>(FCodePage);
  return FConverter->ToUtf8(bytes, &FUndecoded);
}

void TsSpreadBIFFReader::LogUndecodedText(uint32_t row, uint32_t col) {
  // Nothing is logged when the last conversion decoded every byte.
  if (FUndecoded == 0) return;
  // FCodePageValue stays 0 until a CODEPAGE record is read.
  const std::string page = FCodePageValue != 0 ? Format("the code page %d", FCodePageValue)
                                               : Format("the system's code page (%s)", SystemAnsiCodePage());
  const bool one = FUndecoded == 1;
  FWorkbook.LogErrorText(Format("Sheet \"%s\", cell %s: %d byte %s of the text %s no %s of %s (a double-byte "
                                "character cut short or invalid); the cell shows %s as U+FFFD.",
                                FWorksheet->Name(), FormatCellAddress(row, col, rfAllRel), FUndecoded,
                                one ? "sequence" : "sequences", one ? "is" : "are", one ? "character" : "characters",
                                page, one ? "it" : "each"));
}

void TsSpreadBIFFReader::ReadCodePage() {
  const uint16_t value = FStream->ReadWord();
  FCodePageValue = value;
  std::string name = BIFFCodePageName(value);
  // The same code page again keeps the existing converter.
  if (name == FCodePage) return;
  FCodePage = std::move(name);
  FConverter.reset();
  // Excel 97-2003 texts are UTF-16 whatever the code page says.
  if (!FByteStrings || FCodePage == "ucs2le" || FCodePage == "UTF-8") return;
  // Only byte-string files build the converter here, so that an unsupported code page fails before
  // any text is read.
  FConverter = std::make_unique<TEncodingConverter>(FCodePage);
  // Its texts would load as bytes that are no text.
  if (!FConverter->Converts())
    throw ESpreadsheetReadError(Format("The workbook's texts are in the code page %d, which cannot be converted to "
                                       "UTF-8 on this system.",
                                       value));
}

// COUNTRY: the country of Excel's own language, then the one of the
// system's settings, whose language defines the implied formats.
void TsSpreadBIFFReader::ReadCountry() {
  // It only tells the language of the formats saved by id alone: a damaged
  // one leaves that to the code page.
  if (FRecordLength < 4) {
    FWorkbook.LogErrorText(Format("The COUNTRY record is %d bytes long, shorter than its 4; it is ignored, and the "
                                  "formats saved by number alone take the language of the code page.",
                                  static_cast<int>(FRecordLength)));
    return;
  }
  const uint16_t excel = FStream->ReadWord();
  const uint16_t system = FStream->ReadWord();
  // The system's country is preferred, and Excel's country is used only when it implies no
  // language.
  FCountryLanguage = ImpliedFormatLanguageOfCountry(system);
  if (FCountryLanguage == TImpliedFormatLanguage::None) FCountryLanguage = ImpliedFormatLanguageOfCountry(excel);
}

TImpliedFormatLanguage TsSpreadBIFFReader::ImpliedLanguage() const {
  // A language from COUNTRY overrides the one implied by the code page.
  return FCountryLanguage != TImpliedFormatLanguage::None ? FCountryLanguage : FCodePageLanguage;
}

void TsSpreadBIFFReader::ReadDateMode() {
  const uint16_t mode = FStream->ReadWord();
  // The error is thrown before any date state changes.
  if (mode > 1) throw ESpreadsheetReadError(Format("Error reading file. Got unknown date mode number %d.", mode));
  FDateMode = mode;
  // The shift and the 1900-serial flag both follow the new mode.
  FWorkbook.SetDateShift(mode == edm1904 ? 1462 : 0);
  FWorkbook.SetExcel1900Serials(mode == edm1900);
}

// Orders the corners, rejects a range that starts outside the grid and clips its end. Rows
// 70000..5 become 5..70000 and then 5..65535.
bool TsSpreadBIFFReader::CapRange(uint32_t& row1, uint32_t& col1, uint32_t& row2, uint32_t& col2) const {
  const uint32_t lastRow = FLimits.MaxRowCount - 1, lastCol = FLimits.MaxColCount - 1;
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  if (row1 > lastRow || col1 > lastCol) return false;
  row2 = std::min(row2, lastRow);
  col2 = std::min(col2, lastCol);
  return true;
}

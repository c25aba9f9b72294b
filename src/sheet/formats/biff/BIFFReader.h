#pragma once
// The base of the Excel record readers (Excel 97-2003, Excel 5/95, Excel 2.1):
// the reader state the record handlers fill (cell formats of XF records,
// fonts, number formats, palette, code page, date mode), the record loop of
// the compound-file versions, the cell-value records whose layout the
// versions share, the rules that make a stored number a number, date or text
// cell, and the records of sheet layout, page setup, protection, palette and
// notes.
//
// The whole record stream is in memory. Every handler reads through a
// TsBIFFStream, which keeps its reads inside the record; the loop finds the
// next record from the record's own length. A record shorter than its
// fields is that record's damage in a worksheet (logged, the record
// skipped) and the file's elsewhere.
#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/TextEncoding.h"
#include "sheet/Palette.h"
#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"
#include "sheet/formats/BuiltInBiffFormats.h"
#include "sheet/formats/StandInFormulas.h"
#include "sheet/formats/biff/BIFFFormulaTokens.h"
#include "sheet/formats/biff/BIFFStream.h"
#include "sheet/formats/biff/BIFFValues.h"
#include "sheet/formats/ole/OLEStorage.h"  // OLEStreamHoldsStream

struct TCell;

// A built-in name of a NAME record: its one character is Excel's built-in
// name code (6 the print area, 7 the print titles); the sheet index is -1
// for a workbook-wide name.
struct TsBIFFDefinedName {
  std::string Name;
  TsRPNFormula Formula;
  int32_t SheetIndex = -1;
};

class TsSpreadBIFFReader : public TsCustomSpreadReader {
public:
  explicit TsSpreadBIFFReader(TsWorkbook& workbook);
  ~TsSpreadBIFFReader() override;

  void RegisterStandardNumberFormats() override;

  // Names of routines in messages.
  static constexpr std::string_view ClassName = "TsSpreadBIFFReader";
  static constexpr bool ReadsText = false;

  // Reads a workbook stream already copied out of its compound file (the
  // version readers' ReadFromStream copies it first).
  void ReadFromWorkbookStream(std::string_view workbookStream) { InternalReadFromStream(workbookStream); }

  int DateMode() const { return FDateMode; }
  const std::string& CodePage() const { return FCodePage; }
  const TsPalette& Palette() const { return FPalette; }

protected:
  // --- the record loop of the compound-file versions ---
  // Reads the globals, then one worksheet substream per sheet in file order.
  void InternalReadFromStream(std::string_view workbookStream);
  // Raises ESpreadsheetEncryptedError when the first substream of the
  // records holds a FILEPASS record.
  void CheckNotEncrypted(std::string_view records) const;
  virtual void ReadWorkbookGlobals() = 0;
  virtual void ReadWorksheet() = 0;
  // Reads the header of the next record: FRecordId, FRecordLength and the
  // position of its data (FRecordStart). False at the end of the stream.
  bool NextRecord();
  // Position of the record after the current one.
  size_t RecordEnd() const { return FRecordStart + FRecordLength; }
  // The next n bytes of the current record and, where it ends first, of the
  // CONTINUE records right after it (an Excel 5 record holds 2080 bytes at
  // most); fewer when those records end first. The CONTINUE records stay
  // records of their own for the record loop, and the stream stays in the
  // current record. The view is into the stream, or into joined when the
  // bytes span records.
  std::string_view ReadContinuedBytes(size_t n, std::string& joined);
  // Gives each record of the substream to the handler, up to and with its
  // EOF record. A worksheet's records may be skipped when short. A BOF
  // after the substream's own starts a substream inside it (an embedded
  // chart), which is passed over up to its EOF.
  template <class Handler>
  void ReadSubstream(bool inWorksheet, Handler&& handle) {
    bool started = false;
    int nested = 0;
    while (NextRecord()) {
      const bool inside = nested > 0;
      if (FRecordId == 0x0809) {
        if (started) ++nested;
        started = true;
      } else if (inside) {
        if (FRecordId == 0x000A) --nested;
      } else {
        HandleRecord(inWorksheet, handle);
      }
      FStream->SetPosition(RecordEnd());
      if (FRecordId == 0x000A && !inside) break;
    }
  }
  // Runs the handler of the current record. One that reads past the record's
  // end is logged and skipped when skippable, else fails the read.
  template <class Handler>
  void HandleRecord(bool skippable, Handler&& handle) {
    try {
      handle();
    } catch (const EBIFFShortRecord&) {
      ShortRecord(skippable);
    }
  }
  void ShortRecord(bool skippable);
  // The records every version reads alike in a worksheet; false for others.
  bool ReadCommonSheetRecord();
  // The worksheet records Excel 5 and later read alike (and the common ones).
  bool ReadCompoundSheetRecord();
  // The globals records Excel 5 and later read alike.
  bool ReadCompoundGlobalsRecord();
  // Copies the named stream out of the compound file and reads it.
  void ReadFromCompoundFile(std::istream& stream, std::string_view streamName);

  // --- cell values ---
  // The record handlers read from the reader's record stream; the stream
  // forms of the base stay visible beside them.
  using TsCustomSpreadReader::ReadBlankCell;
  using TsCustomSpreadReader::ReadBooleanCell;
  using TsCustomSpreadReader::ReadFormulaCell;
  using TsCustomSpreadReader::ReadNumberCell;
  virtual void ReadRowColXF(uint32_t& row, uint32_t& col, uint32_t& xf);
  void ReadBlankCell();
  void ReadBooleanCell();
  void ReadNumberCell();
  void ReadRKCell();
  void ReadMulRKCells();
  void ReadMulBlankCells();
  void ReadFormulaCell();
  // The cell of a value record: the existing one at the position, else new.
  TCell* AddCell(uint32_t row, uint32_t col);
  // The number rules: a date/time, a text (the "@" format) or a number cell.
  void StoreNumber(TCell* cell, uint32_t xf, double value);
  // A serial of a date format (of the XF) as a date/time cell; one after
  // 9999-12-31 is logged.
  void StoreDate(TCell* cell, uint32_t xf, double serial);
  void StoreBoolErr(TCell* cell, uint8_t value, uint8_t kind);
  // The cached result of a FORMULA record (8 bytes); a stand-in's (the
  // record asks for its calculation) is no value the file lacks.
  void StoreFormulaResult(TCell* cell, uint32_t xf, const unsigned char* result, bool standIn = false);
  // Whether a FORMULA record's option flags ask for its calculation when the
  // workbook is opened (what programs that calculate nothing write: Excel's
  // own files never carry the flag).
  static bool AsksForCalculation(uint16_t options) { return (options & 0x0002) != 0; }
  // A STRING record's text completes the pending formula cell.
  void CompletePendingString(std::string_view utf8);
  void ApplyCellFormatting(TCell* cell, uint32_t xf);
  static TsErrorValue ErrorCodeToValue(uint8_t code);

  // --- formulas (BIFFFormulas.cpp) ---
  // The token reader of the version, its hooks set to this reader.
  virtual std::unique_ptr<TsBiffFormulaTokenReader> CreateTokenReader();
  virtual uint32_t ReadRPNTokenArraySize() { return FStream->ReadWord(); }
  // The book and sheets of a 3-D reference's sheet operand; the base names no
  // sheet and reads nothing.
  virtual void ReadRPNSheetIndex(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                                 int32_t& last);
  // Parses token bytes with the version's token reader.
  bool ParseRPNTokens(std::string_view bytes, TsRPNFormula& formula, const TsCellRange* base,
                      const TsCellRange* sharedBase);
  // Parses the next n bytes of the record, and of the CONTINUE records after
  // it where the record ends first, as tokens; false (the formula not
  // supported) when the records hold fewer.
  bool ReadRPNTokens(size_t n, TsRPNFormula& formula, const TsCellRange* base, const TsCellRange* sharedBase);
  // Reads a cell's token array (size, then tokens) and stores its formula on
  // the cell, or the shared formula it refers to; false when a token is not
  // supported.
  bool ReadRPNTokenArray(TCell* cell);
  // A FORMULA record's token array: an unsupported one is logged (or, with
  // the abort option, raised) and the cell keeps its cached value.
  void ReadCellTokenArray(TCell* cell);
  // The token array of a FORMULA record that asks for its calculation: its
  // formula is noted to be calculated after the last sheet. Without
  // formulas read it is stored as text, and what cannot be read is the
  // stand-in's failure, not logged by itself.
  void ReadStandInTokenArray(TCell* cell);
  // Stores a cell's formula as read from its tokens.
  bool StoreCellFormula(TCell* cell, const TsRPNFormula& formula);
  void FormulaNotSupported(const TCell* cell);
  // A SHRFMLA record: kept for the cells that refer to it.
  void ReadSharedFormula();
  struct TSharedFormula {
    uint32_t Row2 = 0, Col2 = 0;  // the range's last row and column
    std::string Tokens;
    bool Readable = false;  // the records hold its whole token array
  };
  static uint64_t SharedFormulaKey(uint32_t row, uint32_t col) { return uint64_t{row} << 32 | col; }
  // Stores the shared formula (first cell row1, col1) on a cell that refers
  // to it; false when its tokens are not supported.
  bool StoreSharedFormula(TCell* cell, uint32_t row1, uint32_t col1, const TSharedFormula& shared);
  // The fields of a NAME record before its name, which Excel 5 and later
  // share; only built-in names are read.
  struct TNameHeader {
    bool BuiltIn;
    uint8_t NameLength;
    uint16_t FormulaSize;
    uint16_t SheetNumber;  // 1-based, 0 for the workbook
  };
  TNameHeader ReadNameHeader();
  // Keeps a built-in name whose formula follows in the record.
  void AppendDefinedName(std::string name, const TNameHeader& header);
  // Print ranges and repeated rows and columns of every sheet from the
  // built-in names.
  void ApplyPrintNames();

  // --- formats ---
  // The fields Excel 5 and later XF records share besides font and number
  // format: protection, horizontal and vertical alignment, word wrap.
  void ApplyXFBasics(TsCellFormat& fmt, uint16_t protection, uint8_t align);
  // A fill pattern with its foreground and background colour indexes.
  static void ApplyXFFill(TsCellFormat& fmt, uint32_t pattern, uint32_t fg, uint32_t bg);
  // A border side's colour; its line where the style is not 0 (none).
  static void ApplyXFBorder(TsCellFormat& fmt, TsCellBorder side, uint32_t style, uint32_t color);
  static TsColor BorderColor(uint32_t index) { return index > 63 ? scBlack : PaletteReference(index); }
  static TsLineStyle BorderLineStyle(uint32_t style) {
    return static_cast<TsLineStyle>(std::min<uint32_t>(style - 1, lsSlantDashDot));
  }
  // Appends a cell-format record made from an XF record, with the font and
  // number format it names. These are looked up when a cell, row or column
  // first uses the XF: a FORMAT record may follow the XF records, and what
  // an XF no cell uses names does not matter. A font above fontUsedAbove
  // marks the format's font as used.
  void AppendXF(TsCellFormat format, uint32_t fontIndex, uint32_t formatIndex, int fontUsedAbove = 1);
  // The workbook's cell-format index of an XF (registered on first use by
  // the cell (row, col) of the current sheet, col -1 for a row's, row -1 for
  // a column's), 0 for an XF index no XF record has.
  int XFToCellFormatIndex(uint32_t xf, int64_t row, int64_t col);
  // The font and number format of a cell format from their indexes; what
  // the file does not define is logged with the record and the place that
  // used it first, and left out (default font, General).
  void ApplyFontAndFormat(TsCellFormat& fmt, uint32_t fontIndex, uint32_t formatIndex, int fontUsedAbove,
                          std::string_view record, int64_t row, int64_t col);
  // The workbook font of a font index; 0 when the file has no such font.
  int FontIndexToWorkbookFont(uint32_t fontIndex);
  // The number-format text of a format index; nullptr beyond the list.
  const std::string* NumberFormatText(uint32_t index) const;
  // Puts a FORMAT record's text at its index.
  void SetNumberFormat(uint32_t index, std::string text);
  // Registers the text in the workbook and gives the format its index, kind
  // and text; nothing for an empty text or "General".
  void AttachNumberFormat(TsCellFormat& format, const std::string& text);
  void AppendFont(std::unique_ptr<TsFont> font);
  // A FONT record's size and style bits, which every version starts with.
  std::unique_ptr<TsFont> ReadFontSizeAndStyle();
  // Appends a font read from a FONT record; the first is the workbook's default.
  void AppendReadFont(std::unique_ptr<TsFont> font);
  // Whether the file has a font of that index (the placeholder font 4 gives
  // the workbook font -1).
  bool TryWorkbookFont(uint32_t fontIndex, int& workbookFont);

  // --- byte strings ---
  std::string ConvertBytes(std::string_view bytes);
  // Logs the cell when its text, just converted, held byte sequences that
  // are no character of the code page (each shows as U+FFFD).
  void LogUndecodedText(uint32_t row, uint32_t col);
  void ReadCodePage();
  void ReadCountry();
  // The language that defines the formats saved by id alone; None when the file does not tell.
  TImpliedFormatLanguage ImpliedLanguage() const;
  void ReadDateMode();

  // --- sheet layout, page setup, protection, palette, notes ---
  virtual void ReadRowInfo();
  void ReadColInfo();
  void ReadDefColWidth();
  virtual void ReadWindow2();
  void ReadPane();
  void ReadSelection();
  void ReadZoom();
  void ReadMargin(int side);
  void ReadPageSetup();
  void ReadPrintGridLines();
  void ReadPrintHeaders();
  void ReadHCenter();
  void ReadVCenter();
  void ReadWsBool();
  void ReadRowPageBreaks();
  void ReadColPageBreaks();
  virtual void ReadHeaderFooter(bool isHeader);
  void ReadProtect(bool inGlobals);
  void ReadPassword(bool inGlobals);
  void ReadWindowProtect();
  void ReadObjectProtect();
  void ReadPalette();
  void FixPaletteColors();
  virtual void PopulatePalette();
  void ReadNote();
  // Lines joined with CR LF, whatever their breaks were.
  static std::string NormalizeLineBreaks(std::string_view text);
  // A colour index of a FONT record: 0-7 the palette's colour now, 0x7FFF
  // black, others a palette reference.
  TsColor FontColor(uint32_t index) const;
  static TsColor PaletteReference(uint32_t index);
  static bool IsPaletteReference(TsColor color);

  // Caps a range read from the file at the format's limits; false when it
  // lies wholly outside them.
  bool CapRange(uint32_t& row1, uint32_t& col1, uint32_t& row2, uint32_t& col2) const;

  std::unique_ptr<TsBIFFStream> FStream;
  uint16_t FRecordId = 0;
  uint16_t FRecordLength = 0;
  size_t FRecordStart = 0;
  TsWorksheet* FWorksheet = nullptr;
  int FSheetCounter = 0;

  std::vector<TsCellFormat> FXFList;
  std::vector<int> FXFCellFormat;  // workbook index per XF, -1 until registered
  // Per XF: the font and number format it names, until its first use.
  struct TXFRefs {
    uint32_t Font = 0;
    uint32_t Format = 0;
    int8_t FontUsedAbove = 1;
    bool Resolved = false;
  };
  std::vector<TXFRefs> FXFRefs;
  // Per XF: 0 number, 1 date/time (converted by date mode), 2 time interval
  // (unchanged), 3 text ("@"), -1 not decided yet.
  std::vector<int8_t> FXFNumberKind;
  std::vector<std::unique_ptr<TsFont>> FFonts;  // null at the placeholder 4
  std::vector<std::string> FNumFormats;
  int FFirstCustomFormatIndex = 164;
  TsPalette FPalette;
  std::string FCodePage;
  uint16_t FCodePageValue = 0;  // of the CODEPAGE record; 0 before one
  std::unique_ptr<TEncodingConverter> FConverter;
  size_t FUndecoded = 0;  // sequences the last conversion could not decode
  // Whether the version's texts are byte strings in the code page (Excel 5
  // and 2.1), which a code page no converter knows leaves unreadable.
  bool FByteStrings = true;
  int FDateMode = 0;
  TImpliedFormatLanguage FCodePageLanguage = TImpliedFormatLanguage::None;
  TImpliedFormatLanguage FCountryLanguage = TImpliedFormatLanguage::None;
  // The formula cell whose text result the next STRING record holds, and
  // the cell of a note continued in later NOTE records; kept by position,
  // since adding cells may move cells in the store.
  bool FHasPendingCell = false;
  uint32_t FPendingRow = 0, FPendingCol = 0;
  bool FHasPendingNote = false;
  uint32_t FPendingNoteRow = 0, FPendingNoteCol = 0;
  std::string FPendingNote;
  uint32_t FPendingNoteLength = 0;
  int FActivePane = 3;
  std::vector<TsBIFFDefinedName> FDefinedNames;
  std::unique_ptr<TsBiffFormulaTokenReader> FTokenReader;
  // The current sheet's shared formulas by their first cell, and the cells
  // that referred to one before its record came.
  std::unordered_map<uint64_t, TSharedFormula> FSharedFormulas;
  std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, uint32_t>>> FWaitingForShared;
  // The formulas whose results are stand-ins; made at the first.
  std::unique_ptr<TsStandInFormulas> FStandIns;
  // Why the stand-in formula just read cannot be stored; empty when it was.
  std::string FStandInFailure;
  // Tokens of a stand-in's formula are read without formulas read: what
  // they cannot give is not logged by itself.
  bool FQuietTokens = false;

private:
  void ResolveXF(uint32_t xf, int64_t row, int64_t col);
  int8_t NumberKindOfXF(uint32_t xf, const TCell& cell);
};

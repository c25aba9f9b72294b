#pragma once
// Base classes of the format readers. A reader lives for one read attempt:
// the read path makes it for the workbook, calls ReadFile and frees it. A
// reader fills the workbook through the worksheet writers and raises when
// the input is not a file of its format or is damaged.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/StringList.h"
#include "sheet/NumFormat.h"
#include "sheet/ReadLimits.h"
#include "sheet/SpreadFormatRegistry.h"

class TsWorkbook;
class TsWorksheet;
struct TCell;

// Parameters handed unchanged from the caller of the read path to the
// reader, as name=value pairs.
struct TsStreamParams {
  std::vector<std::pair<std::string, std::string>> Values;
};

// The parameter that turns content detection off for one read of a text
// format whose reader types its cells (CSV, HTML): with the value "0" or
// "false" every cell holds its text as the file writes it.
inline constexpr std::string_view DetectContentTypeParam = "DetectContentType";
// Whether the parameters turn content detection off.
bool ContentDetectionTurnedOff(const TsStreamParams& params);

struct TsSpreadsheetFormatLimits {
  uint32_t MaxRowCount = 65536;
  uint32_t MaxColCount = 256;
  uint32_t MaxPaletteSize = 2147483647;
  uint32_t MaxSheetNameLength = 2147483647;
};

class TsBasicSpreadReaderWriter {
public:
  explicit TsBasicSpreadReaderWriter(TsWorkbook& workbook) : FWorkbook(workbook) {}
  virtual ~TsBasicSpreadReaderWriter() = default;
  TsBasicSpreadReaderWriter(const TsBasicSpreadReaderWriter&) = delete;
  TsBasicSpreadReaderWriter& operator=(const TsBasicSpreadReaderWriter&) = delete;

  TsWorkbook& Workbook() const { return FWorkbook; }
  const TsSpreadsheetFormatLimits& Limits() const { return FLimits; }

protected:
  TsWorkbook& FWorkbook;
  TsSpreadsheetFormatLimits FLimits;
};

class TsBasicSpreadReader : public TsBasicSpreadReaderWriter {
public:
  using TsBasicSpreadReaderWriter::TsBasicSpreadReaderWriter;

  // The content check of the text readers: not a ZIP package, not an OLE
  // compound file, and UTF-16 text (by its byte-order mark or its shape) or
  // no NUL byte in the first block.
  static bool AcceptsStream(std::istream& stream);

  // Opens the file by the workbook's options (by default the whole file in a
  // TsMemoryStream, the file closed before reading) and reads the stream.
  virtual void ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params);
  // The base splits the text into lines and calls ReadStrings.
  virtual void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params);
  // The base raises Exception "Tried to read a spreadsheet using an unsupported format".
  virtual void ReadStrings(const TStringList& lines, const TsStreamParams& params);
};

class TsCustomSpreadReader : public TsBasicSpreadReader {
public:
  explicit TsCustomSpreadReader(TsWorkbook& workbook);
  ~TsCustomSpreadReader() override;

  // A second-level content check a reader's AcceptsStream may call.
  static bool ConfirmFormat(std::istream& stream);

  // Called once after construction: the format's built-in number formats.
  virtual void RegisterStandardNumberFormats() {}

  // Record handlers of the record-based formats.
  virtual void ReadBlankCell(std::istream&) {}
  virtual void ReadBooleanCell(std::istream&) {}
  virtual void ReadFormulaCell(std::istream&) {}
  virtual void ReadLabelCell(std::istream&) {}
  virtual void ReadNumberCell(std::istream&) {}

  // Called by a reader after a sheet: a column or row default that all
  // records share replaces those records.
  void NormalizeColumns(TsWorksheet& sheet);
  void NormalizeRows(TsWorksheet& sheet);

  // Appends the worksheet of a sheet of the file. A name the workbook cannot
  // take gets '_' for each character a sheet name must not have, its first
  // MaxSheetNameChars characters when longer, "Sheet<n>" (n its place) when
  // empty and a number when another sheet has it (in place of its last
  // characters at the limit); the change is logged, so that every sheet
  // loads.
  TsWorksheet* AppendSheetOfFile(std::string_view name);
  // Raises ESpreadsheetReadLimitError when the workbook holds as many sheets
  // as a read may make (see TsReadLimits::MaxSheetCount).
  void CheckSheetCount() const;
  // Holds the text of a sheet the reader made to the read's limit, and the
  // copies of all sheets to theirs (see TsReadLimits::MaxSheetTextBytes and
  // MaxCopiedTextBytes); AppendSheetOfFile does so itself.
  void HoldSheetText(TsWorksheet& sheet) const;
  // After the read: the texts that text cells show by a number format's
  // text section ('@@', '"Name: "@') are held to the limit of a cell, and
  // what the format adds to a cell's own text counts against its sheet's
  // text limit, as a repeated text does. Raises ESpreadsheetReadLimitError
  // naming the first cell beyond either.
  void HoldFormattedTexts();
  // Longer names are no sheet names of any office program; they are cut.
  static constexpr size_t MaxSheetNameChars = 255;

  // A number under the text format "@" becomes the text it shows as a
  // General number (15 significant digits, the workbook's decimal
  // separator), whatever text the file writes beside it.
  void StoreNumberAsText(TsWorksheet& sheet, TCell* cell, double value);
  // A boolean as a file writes it: "1" and "0", "true" and "false" in any
  // letter case; with anyNumber, as Excel reads its files, every number
  // other than 0 is TRUE. No text at all makes the cell blank; any other
  // text leaves the cell empty, and the log names it.
  void StoreBooleanText(TsWorksheet& sheet, TCell* cell, std::string_view text, bool anyNumber);

  // A row (col < 0) or cell of the file beyond the sheet's last row (lastRow
  // rows) or column (XFD), which is not read: the first few are logged one
  // by one, the rest counted by ReportOutsideGrid at the sheet's end.
  void RefuseOutsideGrid(const TsWorksheet& sheet, uint64_t row, int64_t col, uint32_t lastRow);
  void ReportOutsideGrid(const TsWorksheet& sheet);
  // A formula cell the file holds no value for (xlwt and openpyxl write
  // their formulas so, for the program that opens the file to calculate):
  // it loads empty. The first of a sheet is kept, the others counted, and
  // ReportFormulasWithoutValues logs them in one line at the sheet's end.
  void NoteFormulaWithoutValue(uint32_t row, uint32_t col);
  void ReportFormulasWithoutValues(const TsWorksheet& sheet);

  bool IsVirtualMode() const { return FIsVirtualMode; }
  // Caps on package members and XML parts (from DefaultReadLimits).
  TsReadLimits ReadLimits;

protected:
  std::unique_ptr<TsNumFormatList> FNumFormatList;  // made by the format readers
  std::vector<std::shared_ptr<void>> FObjectList;  // objects the reader owns
  TStringList FStringList;
  bool FIsVirtualMode = false;
  uint64_t FOutsideGridCount = 0;  // rows and cells of the current sheet beyond the grid
  uint64_t FValuelessFormulas = 0;  // formula cells of the current sheet without a value
  uint32_t FFirstValuelessRow = 0, FFirstValuelessCol = 0;

private:
  // The last number a name was made unique with, so that many sheets of one
  // name do not try every number again.
  std::unordered_map<std::string, unsigned> FSheetNameNumbers;
};

// The registry's description of a reader class T. T declares
//   static constexpr std::string_view ClassName = "TsCSVReader";
//   static constexpr bool ReadsText = true;   // false for binary formats
// and may hide AcceptsStream (and ConfirmFormat) with its own content check.
template <class T>
const TsSpreadReaderClass* SpreadReaderClassOf() {
  static const TsSpreadReaderClass readerClass{
      T::ClassName, &T::AcceptsStream, T::ReadsText, [](TsWorkbook& workbook) -> std::unique_ptr<TsCustomSpreadReader> {
        auto reader = std::make_unique<T>(workbook);
        reader->RegisterStandardNumberFormats();
        return reader;
      }};
  return &readerClass;
}

// Content signatures the checks share; each restores the stream's position.
bool StreamStartsWithOleSignature(std::istream& stream);
// Whether the stream holds a NUL byte in its first maxBytes (0: to its end).
bool StreamHoldsNulByte(std::istream& stream, uint64_t maxBytes);
// Whether the stream's first bytes are UTF-16 text (see Utf16EncodingOf).
bool StreamIsUtf16Text(std::istream& stream);

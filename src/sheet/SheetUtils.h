#pragma once
// Free routines of the workbook model: cell references in A1, R1C1 and
// OpenDocument notation, error texts, length units, colour texts and tints,
// the ZIP signature test and record initialisers.
#include <bit>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/SheetTypes.h"

struct TCell;
class TsWorkbook;

// --- A1 references (zero-based indexes; '$' marks an absolute part) ---
bool TryParseCellTextFlags(std::string_view text, uint32_t& row, uint32_t& col, TsRelFlags& flags);
bool TryParseCellText(std::string_view text, uint32_t& row, uint32_t& col);
bool TryParseCellRangeTextFlags(std::string_view text, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                                uint32_t& col2, TsRelFlags& flags);
bool TryParseCellRangeText(std::string_view text, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                           uint32_t& col2);
// "Sheet!A1" with the given separator; without it the sheet name is empty.
bool TryParseSheetCellText(std::string_view text, char separator, std::string& sheetName, uint32_t& row,
                           uint32_t& col);
// "Sheet1:Sheet2!A1:B2"; a single cell gives 0xFFFFFFFF as last row and column.
bool TryParseSheetA1RangeText(std::string_view text, std::string& sheet1, std::string& sheet2, uint32_t& row1,
                              uint32_t& col1, uint32_t& row2, uint32_t& col2, TsRelFlags& flags);
bool TryParseRowText(std::string_view text, uint32_t& row);
bool TryParseColumnLetters(std::string_view text, uint32_t& col);

std::string ColumnLetters(uint32_t col);
// A place of a sheet as a message names it: "cell B3 of sheet "Data"", or
// with col -1 "row 3 of ...", with row -1 "column B of ...".
std::string SheetPlaceText(std::string_view sheetName, int64_t row, int64_t col);
std::string FormatCellAddress(uint32_t row, uint32_t col, TsRelFlags flags);
std::string FormatCellRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                            bool compact);
std::string FormatSheetCellRange(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                                 uint32_t row2, uint32_t col2, TsRelFlags flags, bool compact);

// --- R1C1 references (relative parts count from a base cell) ---
bool TryParseR1C1CellText(std::string_view text, uint32_t baseRow, uint32_t baseCol, uint32_t& row,
                          uint32_t& col, TsRelFlags& flags);
bool TryParseR1C1RangeText(std::string_view text, uint32_t baseRow, uint32_t baseCol, uint32_t& row1,
                           uint32_t& col1, uint32_t& row2, uint32_t& col2, TsRelFlags& flags);
bool TryParseSheetCellRangeText(std::string_view text, uint32_t baseRow, uint32_t baseCol, std::string& sheet1,
                                std::string& sheet2, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                                uint32_t& col2, TsRelFlags& flags);
std::string FormatR1C1Cell(uint32_t row, uint32_t col, TsRelFlags flags, uint32_t baseRow, uint32_t baseCol);
std::string FormatR1C1Range(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                            uint32_t baseRow, uint32_t baseCol);
std::string FormatSheetR1C1Range(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                                 uint32_t row2, uint32_t col2, TsRelFlags flags, uint32_t baseRow,
                                 uint32_t baseCol);

// --- OpenDocument references ---
std::string FormatOdsCellRange(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                               uint32_t row2, uint32_t col2, TsRelFlags flags);
std::string FormatOdsRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                           bool compact);

// --- sheet names ---
bool SheetNameNeedsQuotes(std::string_view name);
std::string UnquoteSheetName(std::string_view text);

// --- error values ---
bool TryTextToErrorValue(std::string_view text, TsErrorValue& value);
std::string ErrorValueText(TsErrorValue value);

// --- lengths (1 inch = 72 points = 25.4 mm) ---
// Dots per inch used to convert pixels; process-wide.
extern int32_t ScreenPixelsPerInch;
inline double InToMM(double x) { return x * 25.4; }
inline double MMToIn(double x) { return x / 25.4; }
inline double PtsToIn(double x) { return x / 72.0; }
inline double mmToPts(double x) { return x * 72.0 / 25.4; }
inline double PtsToMM(double x) { return x * 0.35277777777777775; }
inline double pxToPts(double px, int32_t resolution) { return px / resolution * 72.0; }
int64_t PtsToPx(double pts, int32_t resolution);
// "12pt", "1in", "2.54cm", "25.4mm", "96px" or a bare number in the default
// unit, to points. Raises ESpreadsheetError for a bad number or unit.
double LengthTextToPoints(std::string_view text, std::string_view defaultUnit = "pt");

// --- colours ---
// Empty: not defined; '#RRGGBB'; an HTML colour name; bare RRGGBB digits.
TsColor ColorTextToColor(std::string_view text);
// "#RRGGBB", or with argb "00RRGGBB".
std::string ColorToHexText(TsColor color, bool argb = false);
// 0x00RRGGBB to the model's 0x00BBGGRR.
TsColor RGBToColor(uint32_t rgb);
TsColor MakePaletteIndexColor(uint32_t index);
inline bool IsPaletteIndexColor(TsColor color) { return (color & 0x80000000u) != 0; }
// Lighter (tint > 0) or darker (tint < 0) by tint (-1 .. 1) of the lightness.
TsColor ApplyColorTint(TsColor color, double tint);

// --- other ---
// Comparison operators of a condition prefix.
enum TsCompareOperation : int32_t { coNone, coEqual, coNotEqual, coLess, coGreater, coLessEqual, coGreaterEqual };
// The leading operator of a condition ("<=" ...; none is equal) and the rest.
TsCompareOperation ParseCompareOperatorPrefix(std::string_view text, std::string& rest);
// Target "location#bookmark" split at its first '#'.
void SplitHyperlinkTarget(std::string_view target, std::string& location, std::string& bookmark);
// Whether the stream starts with a ZIP local header (PK\3\4); the position is kept.
bool StreamStartsWithZipSignature(std::istream& stream);
bool HasFormula(const TCell* cell);
bool SameFont(const TsFont* font, std::string_view name, double size, TsFontStyles style, TsColor color,
              int32_t position);
// Empties the content of a stored cell: kind, value, flags and format index.
// Row and column stay: they are the cell's place in its worksheet.
void ClearCell(TCell& cell);
void ResetCellFormat(TsCellFormat& format);
void ClearCryptoInfo(TsCryptoInfo& info);
void InitImage(TsImage& image, uint32_t row, uint32_t col, double offsetX, double offsetY, double scaleX,
               double scaleY);
void ClearRowColRange(TsRowColRange& range);
// Settings for formula texts: '.' decimal, ',' thousands and list separator;
// with a workbook its date and time separators and date and time formats.
TFormatSettings FormulaFormatSettings(const TsWorkbook* workbook);
inline int32_t PickInteger(bool flag, int32_t a, int32_t b) { return flag ? a : b; }
inline uint8_t PickByte(bool flag, uint8_t a, uint8_t b) { return flag ? a : b; }
template <typename T>
void SortPair(T& a, T& b) {
  if (a > b) std::swap(a, b);
}

// File fields are little-endian.
template <typename T>
constexpr T LEToN(T v) {
  static_assert(std::endian::native == std::endian::little, "big-endian hosts are not supported");
  return v;
}
template <typename T>
constexpr T NToLE(T v) {
  return LEToN(v);
}

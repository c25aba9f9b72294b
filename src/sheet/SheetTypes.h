#pragma once
// The shared enumerations and plain records of the workbook model: cell
// content kinds, error values, colours, fonts, cell-format records, borders,
// fills, ranges and units. Enumerator order is part of the model (readers
// store the ordinal values of files), so new members go at the end.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A set of enumerators kept as bits (bit n = enumerator with value n).
template <typename E, typename Bits = uint32_t>
class TsSet {
public:
  constexpr TsSet() = default;
  constexpr TsSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  static constexpr TsSet FromBits(Bits bits) {
    TsSet s;
    s.FBits = bits;
    return s;
  }
  constexpr Bits ToBits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr void Include(E e) { FBits = static_cast<Bits>(FBits | Bit(e)); }
  constexpr void Exclude(E e) { FBits = static_cast<Bits>(FBits & ~Bit(e)); }
  constexpr void Set(E e, bool on) {
    if (on) Include(e); else Exclude(e);
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Clear() { FBits = 0; }
  constexpr bool operator==(const TsSet&) const = default;

private:
  static constexpr Bits Bit(E e) { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(e)); }
  Bits FBits = 0;
};

// --- colours: 0x00BBGGRR (red in the low byte) ---
using TsColor = uint32_t;
constexpr TsColor scNotDefined = 0x40000000;
constexpr TsColor scTransparent = 0x20000000;
constexpr TsColor scBlack = 0x000000;
constexpr TsColor scWhite = 0xFFFFFF;
constexpr TsColor scRed = 0x0000FF;
constexpr TsColor scBlue = 0xFF0000;

// --- cells ---
enum TCellContentKind : uint8_t { ckEmpty, ckFormula, ckNumber, ckText, ckDateTime, ckBoolean, ckError };

enum TsErrorValue : int32_t {
  errOK, errEmptyIntersection, errDivideByZero, errWrongType, errIllegalRef, errWrongName, errOverflow,
  errArgError, errFormulaNotSupported
};

enum TCellFlag : uint8_t { flComment, flHyperlink, flMerged, flFormula, flCrossSheetFormula };
using TCellFlags = TsSet<TCellFlag, uint8_t>;

// A run of rich text inside a cell text: from character FirstIndex on, the
// text uses font FontIndex (workbook font list).
struct TsRichTextParam {
  int32_t FirstIndex = 0;
  int32_t FontIndex = 0;
  int32_t HyperlinkIndex = -1;
  bool operator==(const TsRichTextParam&) const = default;
};
using TsRichTextParams = std::vector<TsRichTextParam>;

// --- number-format kinds (8 to 17 are the date/time kinds) ---
enum TsNumberFormat : int32_t {
  nfGeneral, nfFixed, nfFixedTh, nfExp, nfPercentage, nfFraction, nfCurrency, nfCurrencyRed,
  nfShortDateTime, nfShortDate, nfLongDate, nfShortTime, nfLongTime, nfShortTimeAM, nfLongTimeAM,
  nfDayMonth, nfMonthYear, nfTimeInterval, nfText, nfCustom
};

// --- fonts ---
enum TsFontStyle : uint8_t { fssBold, fssItalic, fssStrikeOut, fssUnderline };
using TsFontStyles = TsSet<TsFontStyle, uint8_t>;
enum TsFontPosition : int32_t { fpNormal, fpSuperscript, fpSubscript };

// A font of the workbook's font list; cell formats refer to it by index.
struct TsFont {
  std::string FontName;
  float Size = 0;  // points
  TsFontStyles Style;
  TsColor Color = scBlack;
  int32_t Position = fpNormal;

  TsFont() = default;
  TsFont(std::string name, float size, TsFontStyles style, TsColor color, int32_t position = fpNormal)
      : FontName(std::move(name)), Size(size), Style(style), Color(color), Position(position) {}
  void CopyFrom(const TsFont& other) { *this = other; }
};

// --- cell formats ---
enum TsUsedFormattingField : uint8_t {
  uffTextRotation, uffFont, uffBorder, uffBackground, uffNumberFormat, uffWordWrap, uffHorAlign,
  uffVertAlign, uffBiDi, uffProtection
};
using TsUsedFormattingFields = TsSet<TsUsedFormattingField, uint16_t>;

enum TsTextRotation : uint8_t {
  trHorizontal, rt90DegreeClockwiseRotation, rt90DegreeCounterClockwiseRotation, rtStacked
};
enum TsHorAlignment : uint8_t { haDefault, haLeft, haCenter, haRight };
enum TsVertAlignment : uint8_t { vaDefault, vaTop, vaCenter, vaBottom };

enum TsCellBorder : uint8_t { cbNorth, cbWest, cbEast, cbSouth, cbDiagUp, cbDiagDown };
using TsCellBorders = TsSet<TsCellBorder, uint8_t>;
constexpr int CellBorderCount = 6;

enum TsLineStyle : uint8_t {
  lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair, lsMediumDash, lsDashDot,
  lsMediumDashDot, lsDashDotDot, lsMediumDashDotDot, lsSlantDashDot
};
struct TsCellBorderStyle {
  TsLineStyle LineStyle = lsThin;
  TsColor Color = scBlack;
  bool operator==(const TsCellBorderStyle&) const = default;
};
using TsCellBorderStyles = std::array<TsCellBorderStyle, CellBorderCount>;

enum TsFillStyle : uint8_t {
  fsNoFill, fsSolidFill, fsGray75, fsGray50, fsGray25, fsGray12, fsGray6, fsStripeHor, fsStripeVert,
  fsStripeDiagUp, fsStripeDiagDown, fsThinStripeHor, fsThinStripeVert, fsThinStripeDiagUp,
  fsThinStripeDiagDown, fsHatchDiag, fsThinHatchDiag, fsThickHatchDiag, fsThinHatchHor
};
struct TsFillPattern {
  TsFillStyle Style = fsNoFill;
  TsColor FgColor = scTransparent;
  TsColor BgColor = scTransparent;
  bool operator==(const TsFillPattern&) const = default;
};

enum TsBiDiMode : uint8_t { bdDefault, bdLTR, bdRTL };

enum TsCellProtection : uint8_t { cpLockCell, cpHideFormulas };
using TsCellProtections = TsSet<TsCellProtection, uint8_t>;

// One cell format; the workbook keeps each distinct one once and cells refer
// to it by index. A fresh record is the cleared format (ResetCellFormat).
struct TsCellFormat {
  std::string Name;
  int32_t ID = 0;
  TsUsedFormattingFields UsedFormattingFields;
  int32_t FontIndex = 0;
  TsTextRotation TextRotation = trHorizontal;
  TsHorAlignment HorAlignment = haDefault;
  TsVertAlignment VertAlignment = vaDefault;
  TsCellBorders Border;
  TsCellBorderStyles BorderStyles{};
  TsFillPattern Background;
  int32_t NumberFormatIndex = -1;
  TsBiDiMode BiDiMode = bdDefault;
  TsCellProtections Protection{cpLockCell};
  TsNumberFormat NumberFormat = nfGeneral;
  std::string NumberFormatStr;
};

// --- ranges, rows and columns ---
struct TsCellRange {
  uint32_t Row1 = 0;
  uint32_t Col1 = 0;
  uint32_t Row2 = 0;
  uint32_t Col2 = 0;
  bool operator==(const TsCellRange&) const = default;
};
using TsCellRangeArray = std::vector<TsCellRange>;

// A range of whole rows or columns; First = 0xFFFFFFFF means none.
struct TsRowColRange {
  uint32_t FirstIndex = 0xFFFFFFFF;
  uint32_t LastIndex = 0;
};

// Relative parts of a parsed reference (a part without '$').
enum TsRelFlag : uint8_t { rfRelRow, rfRelCol, rfRelRow2, rfRelCol2 };
using TsRelFlags = TsSet<TsRelFlag, uint8_t>;
constexpr TsRelFlags rfAllRel{rfRelRow, rfRelCol, rfRelRow2, rfRelCol2};

enum TsRowHeightType : uint8_t { rhtDefault, rhtCustom, rhtAuto };
enum TsColWidthType : uint8_t { cwtDefault, cwtCustom };

// Flags of a row or column record.
enum TsColRowFlag : uint8_t { crfHidden, crfPageBreak };
using TsColRowFlags = TsSet<TsColRowFlag, uint8_t>;

// --- units ---
enum TsSizeUnits : uint8_t { suChars, suLines, suMillimeters, suCentimeters, suPoints, suInches };

// --- sheets and workbooks ---
enum TsSheetOption : uint8_t {
  soGridLines, soHeaders, soFrozenPanes, soReserved3, soProtected, soReserved5, soAutoDetectFormat
};
using TsSheetOptions = TsSet<TsSheetOption>;
// A sheet hidden in the file, and panes the file protects from change.
constexpr TsSheetOption soHidden = soReserved3;
constexpr TsSheetOption soPanesProtection = soReserved5;

enum TsWorkbookOption : uint8_t {
  woVirtualMode, woBufferedStream, woFileStream, woAutoCalc, woReserved4, woReadFormulas, woReserved6,
  woAbortOnFormulaError, woIgnoreFormulas
};
using TsWorkbookOptions = TsSet<TsWorkbookOption>;

enum TsReadWriteState : uint8_t { rwsNormal, rwsReading };

// Protection kept as read; nothing in the program acts on it.
using TsWorksheetProtections = TsSet<uint8_t, uint16_t>;
// Protected actions of a sheet, by their bit in the protection set.
enum : uint8_t {
  spFormatCells, spFormatColumns, spFormatRows, spDeleteColumns, spDeleteRows, spInsertColumns, spInsertRows,
  spInsertHyperlinks, spCells, spSort, spObjects, spSelectLockedCells, spSelectUnlockedCells
};
enum TsWorkbookProtection : uint8_t { bpLockRevision, bpLockStructure, bpLockWindows };
using TsWorkbookProtections = TsSet<TsWorkbookProtection, uint8_t>;

// Password hash of a protected workbook or sheet, as read.
struct TsCryptoInfo {
  std::string PasswordHash;
  std::string SaltValue;
  int32_t Algorithm = 0;
  uint32_t SpinCount = 0;
};

// An image placed on a worksheet: anchor cell, the embedded object it shows
// (index into the workbook's embedded objects, -1 none), offsets in workbook
// units from the anchor cell's corner and scale factors.
struct TsImage {
  uint32_t Row = 0;
  uint32_t Col = 0;
  int32_t Index = -1;
  double OffsetX = 0;
  double OffsetY = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  int32_t Tag = 0;
  std::string HyperlinkTarget;
  std::string HyperlinkToolTip;
};

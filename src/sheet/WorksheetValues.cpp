// The value interface of a cell: the writers the readers store through, the
// display text every cell reaches a database as, and typed entry of a text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/DateUtils.h"
#include "app/FormatSettings.h"
#include "sheet/CurrencyRegistry.h"
#include "sheet/HtmlRichText.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatRender.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/NumTextParsers.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"

namespace {

// The text an empty cell with a hyperlink shows.
std::string HyperlinkCellText(std::string_view target) {
  // A target that starts with "file:" is turned into readable text by HyperlinkTargetToText; any
  // other target is shown exactly as stored.
  return target.starts_with("file:") ? HyperlinkTargetToText(target) : std::string(target);
}

// A value of a number-like kind, stored after the formula is removed (unless
// formulas are held).
void PutValue(TsWorksheet& sheet, TCell& cell, TCellContentKind kind, double value) {
  // The formula goes first. RemoveCellFormula returns without change while the workbook's
  // FormulaHoldCount is above zero, so a cell written during a hold keeps its formula beside the
  // new value.
  sheet.RemoveCellFormula(&cell);
  cell.ContentKind = kind;
  cell.NumberValue = value;
}

// Shared body of the ...At writers: obtain the cell at row/col, run the matching pointer writer on
// it, and hand back that cell so callers can keep working on it.
template <typename F>
TCell* WriteAt(TsWorksheet& sheet, uint32_t row, uint32_t col, F&& write) {
  TCell* cell = sheet.ObtainCell(row, col);
  write(cell);
  return cell;
}

// The scan of a format string under the workbook's settings: the number
// format list's scan of it when its settings scan alike (a format is then
// scanned once per workbook, not once per value), else a scan of its own.
TsNumFormatList::TScanResult ScanWithWorkbookSettings(TsWorkbook& workbook, std::string_view formatString) {
  TsNumFormatList& list = workbook.NumFormatList();
  if (SameFormatScanSettings(list.FormatSettings(), workbook.FormatSettings()))
    return list.ScanFormatString(formatString);
  // Fallback when the list's settings scan differently from the workbook's. Callers in this file
  // read only Valid, HasDateTimeSection and DetectedKind, so those are the only fields filled.
  TsNumFormatParser parser(formatString, workbook.FormatSettings());
  TsNumFormatList::TScanResult scan;
  scan.Valid = parser.Status() == psOK;
  scan.HasDateTimeSection = parser.HasDateTimeSection();
  scan.DetectedKind = parser.DetectedKind();
  return scan;
}

// Views of string literals, so DisplayTextViewUsing can return a boolean's text without writing
// into the caller's buffer.
constexpr std::string_view TrueText = "TRUE";
constexpr std::string_view FalseText = "FALSE";

}  // namespace

// --- helpers ---

void TsWorksheet::AttachNumberFormat(TCell& cell, std::string_view formatString, TsNumberFormat kind,
                                     bool setKindAndString) {
  // The format string is registered first, so its index can be compared with the cell's current
  // record. When setKindAndString is false, only the index has to match. When it is true, kind and
  // string must match too before the record is reused.
  const int numFmt = FWorkbook->RegisterNumberFormat(formatString);
  const TsCellFormat* current = FWorkbook->GetPointerToCellFormat(cell.FormatIndex);
  // A column of values with one format finds its record already in place.
  if (current->UsedFormattingFields.Contains(uffNumberFormat) && current->NumberFormatIndex == numFmt &&
      (!setKindAndString || (current->NumberFormat == kind && current->NumberFormatStr == formatString)))
    return;
  // The current record is copied, not edited, because it may be shared by other cells. The changed
  // copy is registered and its index replaces the cell's.
  TsCellFormat fmt = *current;
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  fmt.NumberFormatIndex = numFmt;
  if (setKindAndString) {
    fmt.NumberFormat = kind;
    fmt.NumberFormatStr = formatString;
  }
  cell.FormatIndex = FWorkbook->RegisterCellFormat(fmt);
}

// Only the number format index is always dropped. With setKind false, the record keeps its
// NumberFormat kind and string even though uffNumberFormat is removed.
void TsWorksheet::ClearNumberFormat(TCell& cell, bool setKind) {
  TsCellFormat fmt = FWorkbook->CellFormatAt(cell.FormatIndex);
  fmt.UsedFormattingFields.Exclude(uffNumberFormat);
  fmt.NumberFormatIndex = -1;
  if (setKind) {
    fmt.NumberFormat = nfGeneral;
    fmt.NumberFormatStr.clear();
  }
  cell.FormatIndex = FWorkbook->RegisterCellFormat(fmt);
}

// --- values ---

void TsWorksheet::LogDroppedCharacters(const TCell& cell, bool nul, bool surrogate) {
  // Called with both flags false, nothing is logged. The verb is chosen to agree with the count,
  // "are" for both faults and "is" for one.
  if (!nul && !surrogate) return;
  FWorkbook->LogErrorFormatted("Error reading cell %s!%s: its text holds %s, which %s left out.", Name(),
                               FormatCellAddress(cell.Row, cell.Col, rfAllRel),
                               nul && surrogate ? "a NUL character and half of a UTF-16 surrogate pair"
                               : nul            ? "a NUL character"
                                                : "half of a UTF-16 surrogate pair",
                               nul && surrogate ? "are" : "is");
}

void TsWorksheet::SetCellText(TCell* cell, std::string_view text, const TsRichTextParams& runs) {
  if (!cell) return;
  // Characters are counted as UTF-8 code points: every byte that is not a continuation byte
  // (10xxxxxx) starts one. nulAt holds zero-based positions. Example: "a\0b" with a run at
  // FirstIndex 3 ('b'). nulAt becomes [1], and lower_bound of 2 finds one NUL before it, so the
  // run moves to 2, which is 'b' in "ab".
  if (text.find('\0') != std::string_view::npos) {
    // Rare: the text without its NULs, and the runs moved back by the NULs
    // before them (runs count characters from 1).
    std::string kept;
    kept.reserve(text.size());
    std::vector<int32_t> nulAt;  // character positions of the NULs
    int32_t chars = 0;
    for (const char ch : text) {
      if (ch == '\0') nulAt.push_back(chars);
      else kept += ch;
      if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++chars;
    }
    TsRichTextParams moved = runs;
    for (TsRichTextParam& run : moved)
      run.FirstIndex -= static_cast<int32_t>(
          std::lower_bound(nulAt.begin(), nulAt.end(), run.FirstIndex - 1) - nulAt.begin());
    LogDroppedCharacters(*cell, true, false);
    // The kept text holds no NUL, so this recursion goes exactly one level deep. The log entry is
    // written once, just above.
    SetCellText(cell, kept, moved);
    return;
  }
  std::string linkText;
  // An empty text on a cell whose link shows its target takes the link's text instead. linkText
  // owns the characters that the text view then points into.
  if (text.empty() && cell->Flags.Contains(flHyperlink)) {
    if (const TsHyperlink* h = FHyperlinks.FindItem(cell->Row, cell->Col); h && h->ShowsTarget) {
      linkText = HyperlinkCellText(h->Target);
      text = linkText;
    }
  }
  RemoveCellFormula(cell);
  // An empty result only marks the cell empty. The given runs are not stored, since there is no
  // text for them to cover.
  if (text.empty()) {
    cell->ContentKind = ckEmpty;
  } else {
    StoreCellText(*cell, text);
    FCells.SetRichTextParams(*cell, runs);
  }
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellSharedText(TCell* cell, TsTextRef ref, const std::shared_ptr<const TsRichTextParams>& runs) {
  if (!cell) return;
  // The cell references the workbook's shared string entry instead of copying it. The runs pointer
  // is shared as well.
  const std::string_view text = FWorkbook->SharedStrings().Get(ref);
  // An empty text may take a link's; a NUL is left out: the cell's own copy.
  if (text.empty() || text.find('\0') != std::string_view::npos) {
    SetCellText(cell, text, runs ? *runs : TsRichTextParams());
    return;
  }
  RemoveCellFormula(cell);
  StoreCellTextRef(*cell, ref);
  FCells.SetRichTextParams(*cell, runs);
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellTextAt(uint32_t row, uint32_t col, std::string_view text, const TsRichTextParams& runs) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellText(cell, text, runs); });
}

void TsWorksheet::SetCellNumber(TCell* cell, double value) {
  if (!cell) return;
  PutValue(*this, *cell, ckNumber, value);
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellNumberAt(uint32_t row, uint32_t col, double value) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellNumber(cell, value); });
}

void TsWorksheet::SetCellNumberWithFormatKind(TCell* cell, double value, TsNumberFormat kind, int decimals,
                                              int minIntDigits) {
  if (!cell) return;
  // The kind is checked before anything is written, so a refused call leaves the cell unchanged.
  // Dates and currencies have writers of their own.
  if (IsDateTimeKind(kind) || IsCurrencyKind(kind))
    throw ESpreadsheetError("Trying to use an incompatible number format.");
  PutValue(*this, *cell, ckNumber, value);
  if (kind == nfGeneral) {
    ClearNumberFormat(*cell, true);
  } else {
    std::string fmt;
    if (kind == nfFraction) {
      const size_t n = decimals > 0 ? static_cast<size_t>(decimals) : 1;
      fmt = "# " + std::string(n, '?') + "/" + std::string(n, '?');
    } else {
      fmt = BuildNumberFormatString(kind, FWorkbook->FormatSettings(), decimals, minIntDigits);
    }
    // The record is copied, its index and kind are set, and it is registered as a new or matching
    // record.
    TsCellFormat rec = FWorkbook->CellFormatAt(cell->FormatIndex);
    rec.UsedFormattingFields.Include(uffNumberFormat);
    rec.NumberFormatIndex = FWorkbook->RegisterNumberFormat(fmt);
    rec.NumberFormat = kind;
    cell->FormatIndex = FWorkbook->RegisterCellFormat(rec);
  }
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellNumberWithFormatString(TCell* cell, double value, TsNumberFormat kind,
                                                std::string_view formatString) {
  if (!cell) return;
  PutValue(*this, *cell, ckNumber, value);
  {
    // The value has already been stored when the format is checked. A throw here leaves the new
    // value with the cell's previous format.
    const TsNumFormatList::TScanResult scan = ScanWithWorkbookSettings(*FWorkbook, formatString);
    if (!scan.Valid)
      throw ESpreadsheetError(Format("No valid number format string (%s).", std::string(formatString)));
    if (scan.HasDateTimeSection) throw ESpreadsheetError("Trying to use an incompatible number format.");
  }
  // nfGeneral drops the format even when a string is given. Any other kind attaches only the
  // format index; the record's kind and string stay as they were.
  if (kind == nfGeneral) ClearNumberFormat(*cell);
  else AttachNumberFormat(*cell, formatString, kind, false);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellDateTime(TCell* cell, double value) {
  if (!cell) return;
  PutValue(*this, *cell, ckDateTime, value);
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellDateTimeAt(uint32_t row, uint32_t col, double value) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellDateTime(cell, value); });
}

void TsWorksheet::SetCellDateTimeWithFormat(TCell* cell, double value, TsNumberFormat kind,
                                            std::string_view formatString) {
  if (!cell) return;
  PutValue(*this, *cell, ckDateTime, value);
  // A general kind is narrowed from the value. A whole part of 0 gives a long time (0.5 is noon),
  // a whole number gives a short date (45000.0), and any other value stays general.
  if (kind == nfGeneral) {
    if (std::trunc(value) == 0) kind = nfLongTime;
    else if (value == std::trunc(value)) kind = nfShortDate;
  }
  std::string fmt;
  // An empty string builds the kind's standard format. A time interval has its leading time part
  // bracketed, so that part can run past its usual limit.
  if (formatString.empty()) fmt = BuildDateTimeFormatSstring(kind, FWorkbook->FormatSettings());
  else if (kind == nfTimeInterval) fmt = BracketLeadingTimePart(formatString);
  else fmt = formatString;
  // An empty format, for instance one built for a kind with no standard date/time string, is
  // attached without a scan. nfCustom takes the kind the scan detects, so the record names a real
  // kind.
  if (!fmt.empty()) {
    const TsNumFormatList::TScanResult scan = ScanWithWorkbookSettings(*FWorkbook, fmt);
    if (!scan.Valid) throw ESpreadsheetError(Format("No valid number format string (%s).", fmt));
    if (!scan.HasDateTimeSection)
      throw ESpreadsheetError(Format("Trying to use an incompatible date/time format (%s).", fmt));
    if (kind == nfCustom) kind = scan.DetectedKind;
  }
  AttachNumberFormat(*cell, fmt, kind, true);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellBoolean(TCell* cell, bool value) {
  if (!cell) return;
  // The boolean goes in only after PutValue, which has zeroed the number slot.
  PutValue(*this, *cell, ckBoolean, 0);  // clears the whole value slot
  cell->BoolValue = value;
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellBooleanAt(uint32_t row, uint32_t col, bool value) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellBoolean(cell, value); });
}

void TsWorksheet::SetCellError(TCell* cell, TsErrorValue value) {
  if (!cell) return;
  PutValue(*this, *cell, ckError, 0);
  cell->ErrorValue = value;
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellErrorAt(uint32_t row, uint32_t col, TsErrorValue value) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellError(cell, value); });
}

void TsWorksheet::SetCellBlank(TCell* cell, bool keepFormula) {
  if (!cell) return;
  if (!keepFormula) RemoveCellFormula(cell);
  // A blank cell whose link shows its target displays that target as text. Without such a link it
  // becomes empty.
  const TsHyperlink* h = cell->Flags.Contains(flHyperlink) ? FHyperlinks.FindItem(cell->Row, cell->Col) : nullptr;
  const std::string text = h && h->ShowsTarget ? HyperlinkCellText(h->Target) : std::string();
  if (text.empty()) cell->ContentKind = ckEmpty;
  else StoreCellText(*cell, text);
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellBlankAt(uint32_t row, uint32_t col, bool keepFormula) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellBlank(cell, keepFormula); });
}

void TsWorksheet::WriteCurrency(TCell* cell, double value, TsNumberFormat kind, std::string_view formatString) {
  if (!cell) return;
  // The format string is attached as given, without a scan. Only the kind is checked here.
  if (!IsCurrencyKind(kind))
    throw ESpreadsheetError("[TsWorksheet.WriteCurrency] ANumFormat can only be nfCurrency or nfCurrencyRed");
  PutValue(*this, *cell, ckNumber, value);
  AttachNumberFormat(*cell, formatString, kind, true);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::WriteCurrencyWithSymbol(TCell* cell, double value, TsNumberFormat kind, int decimals,
                                          std::string_view symbol, int positiveCode, int negativeCode) {
  if (!cell) return;
  const TFormatSettings& fs = FWorkbook->FormatSettings();
  // A symbol of "?" stands for the workbook settings' currency string. The symbol is registered
  // with RegisterCurrency before the format string is built around it.
  const std::string sym = symbol == "?" ? fs.CurrencyString : std::string(symbol);
  RegisterCurrency(sym);
  WriteCurrency(cell, value, kind,
                MakeCurrencyFormatString(kind, fs, decimals, positiveCode, negativeCode, sym, false));
}

// --- formats ---

void TsWorksheet::SetCellNumberFormat(TCell* cell, TsNumberFormat kind, std::string_view formatString) {
  if (!cell) return;
  if (kind == nfGeneral) {
    ClearNumberFormat(*cell, true);
    NotifyCellChanged(cell->Row, cell->Col);
    return;
  }
  // The old format and the text it shows are read before the new format is attached, so that text
  // can be re-entered afterwards.
  const TsCellFormat* old = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
  const bool wasText = IsTextFormat(FWorkbook->NumberFormatAt(old->NumberFormatIndex));
  const std::string shown = GetDisplayText(cell);
  std::string fmt(formatString);
  if (fmt.empty()) {
    // With no string given, a standard one is built from the kind: a date/time format, or a number
    // format with decimals -1 and at least one integer digit.
    fmt = IsDateTimeKind(kind) ? BuildDateTimeFormatSstring(kind, FWorkbook->FormatSettings())
                               : BuildNumberFormatString(kind, FWorkbook->FormatSettings(), -1, 1);
  }
  AttachNumberFormat(*cell, fmt, kind, true);
  // The text format "@" turns the shown value into text (3.5 shown as "3.5" becomes the text
  // "3.5"). A cell leaving a text format has its shown text re-entered through typed entry. Any
  // other change only needs a repaint.
  if (fmt == "@") SetCellText(cell, shown);
  else if (wasText) SetCellFromText(cell, shown, FWorkbook->FormatSettings());
  else NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellFractionFormat(TCell* cell, bool mixed, int numeratorDigits, int denominatorDigits) {
  if (!cell) return;
  // Only the index changes. The record's kind and string stay, because setKindAndString is false.
  AttachNumberFormat(*cell, MakeFractionFormatString(mixed, numeratorDigits, denominatorDigits), nfFraction,
                     false);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellFontIndex(TCell* cell, int fontIndex) {
  if (!cell) return;
  // The index must lie in [0, FontCount). Only a font change is notified, not a value change.
  if (fontIndex < 0 || fontIndex >= FWorkbook->FontCount()) throw ESpreadsheetError("Invalid font index");
  TsCellFormat fmt = FWorkbook->CellFormatAt(cell->FormatIndex);
  fmt.UsedFormattingFields.Include(uffFont);
  fmt.FontIndex = fontIndex;
  cell->FormatIndex = FWorkbook->RegisterCellFormat(fmt);
  NotifyCellFontChanged(cell->Row, cell->Col);
}

int TsWorksheet::SetCellFont(TCell* cell, std::string_view name, float size, TsFontStyles style, TsColor color,
                             int32_t position) {
  if (!cell) return -1;
  // An equal font is reused when one exists. Otherwise one is appended, and its index is what the
  // caller gets back.
  int index = FWorkbook->IndexOfFont(name, size, style, color, position);
  if (index < 0) index = FWorkbook->AppendFont(name, size, style, color, position);
  SetCellFontIndex(cell, index);
  return index;
}

int TsWorksheet::SetCellFontStyle(TCell* cell, TsFontStyles style) {
  if (!cell) return -1;
  const TsFont font = *CellFontOf(cell);
  // Name, size and color are kept from the current font. The position is reset to fpNormal.
  return SetCellFont(cell, font.FontName, font.Size, style, font.Color, fpNormal);
}

int TsWorksheet::SetCellFontStyleAt(uint32_t row, uint32_t col, TsFontStyles style) {
  return SetCellFontStyle(ObtainCell(row, col), style);
}

void TsWorksheet::SetCellBackground(TCell* cell, TsFillStyle style, TsColor fgColor, TsColor bgColor) {
  if (!cell) return;
  TsCellFormat fmt = FWorkbook->CellFormatAt(cell->FormatIndex);
  // No fill, or both colors transparent, removes the background and resets the pattern. A solid
  // fill with a transparent foreground takes the background color, so the fill stays visible.
  if (style == fsNoFill || (fgColor == scTransparent && bgColor == scTransparent)) {
    fmt.UsedFormattingFields.Exclude(uffBackground);
    fmt.Background = TsFillPattern();
  } else {
    fmt.UsedFormattingFields.Include(uffBackground);
    fmt.Background.Style = style;
    fmt.Background.FgColor = style == fsSolidFill && fgColor == scTransparent ? bgColor : fgColor;
    fmt.Background.BgColor = bgColor;
  }
  cell->FormatIndex = FWorkbook->RegisterCellFormat(fmt);
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::SetCellBackgroundColor(TCell* cell, TsColor color) {
  if (color == scTransparent) SetCellBackground(cell, fsNoFill, scTransparent, scTransparent);
  else SetCellBackground(cell, fsSolidFill, color, color);
}

TCell* TsWorksheet::SetCellBackgroundColorAt(uint32_t row, uint32_t col, TsColor color) {
  return WriteAt(*this, row, col, [&](TCell* cell) { SetCellBackgroundColor(cell, color); });
}

void TsWorksheet::WriteCellFormat(TCell* cell, int formatIndex) {
  if (!cell) return;
  // An index past the last record throws. A negative index falls back to record 0.
  if (formatIndex >= FWorkbook->CellFormatCount())
    throw ESpreadsheetError("[Worksheet.WriteCellFormat] Invalid cell format index.");
  cell->FormatIndex = formatIndex < 0 ? 0 : formatIndex;
  NotifyCellChanged(cell->Row, cell->Col);
}

void TsWorksheet::WriteCellFormat(TCell* cell, const TsCellFormat& format) {
  if (!cell) return;
  WriteCellFormat(cell, FWorkbook->RegisterCellFormat(format));
}

// --- display text ---

std::string TsWorksheet::GetDisplayText(const TCell* cell) const {
  return GetDisplayTextUsing(cell, FWorkbook->FormatSettings());
}

std::string TsWorksheet::GetDisplayTextUsing(const TCell* cell, const TFormatSettings& settings) const {
  std::string buffer;
  const std::string_view text = DisplayTextViewUsing(cell, settings, buffer);
  // The view points either into the buffer, which is moved out, or into the cell's text or a
  // literal, which is copied.
  return text.data() == buffer.data() ? std::move(buffer) : std::string(text);
}

// The view stays valid only while both the buffer and the cell are left unchanged.
std::string_view TsWorksheet::DisplayTextView(const TCell* cell, std::string& buffer) const {
  return DisplayTextViewUsing(cell, FWorkbook->FormatSettings(), buffer);
}

std::string_view TsWorksheet::DisplayTextViewUsing(const TCell* cell, const TFormatSettings& settings,
                                                   std::string& buffer) const {
  buffer.clear();
  if (!cell) return {};
  std::string_view result;
  switch (cell->ContentKind) {
    case ckText: {
      result = cell->Text();
      // Text is shown as stored unless the workbook has any text sections. Only then is the format
      // looked up. FormatTextByParams returns true when it wrote the buffer.
      if (!FWorkbook->HasTextSections()) break;
      // A format's text section dresses the text ('"Name: "@').
      const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
      const TsNumFormatParams* params = FWorkbook->NumberFormatAt(fmt->NumberFormatIndex);
      if (params && FormatTextByParams(cell->Text(), params, buffer)) result = buffer;
      break;
    }
    case ckNumber:
    case ckDateTime: {
      const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
      const TsNumFormatParams* params = FWorkbook->NumberFormatAt(fmt->NumberFormatIndex);
      const double value = cell->NumberValue;
      // A date/time with no format is shown by its value. NaN shows nothing. A whole number, 0.0
      // included, gives a short date, a whole part of 0 gives a long time, and anything else a
      // short date and time.
      if (cell->ContentKind == ckDateTime && !params) {
        if (std::isnan(value)) break;
        TsNumberFormat kind = nfShortDateTime;
        if (value == std::trunc(value)) kind = nfShortDate;
        else if (std::trunc(value) == 0) kind = nfLongTime;
        buffer = FormatDateTime(BuildDateTimeFormatSstring(kind, settings), value, settings);
      } else if (!params) {
        // General: the hot path of a load, built in place.
        buffer.resize(GeneralNumberBufSize);
        buffer.resize(FormatGeneralNumberTo(buffer.data(), value, settings.DecimalSeparator));
      } else if (!FWorkbook->ShiftsSerials()) {
        FormatNumberByParams(value, params, settings, buffer);
      } else {
        // The section is chosen on the serial the file holds, and only date
        // sections show it moved to its date.
        const double serial = cell->ContentKind == ckDateTime ? FWorkbook->SerialOfDateTime(value, params) : value;
        FormatNumberByParams(serial, params, settings, buffer, FWorkbook->DateShiftOfSerial(serial));
      }
      result = buffer;
      break;
    }
    case ckBoolean:
      result = cell->BoolValue ? TrueText : FalseText;
      break;
    case ckError:
      buffer = ErrorValueText(cell->ErrorValue);
      result = buffer;
      break;
    // Empty and formula-only cells show nothing of their own. They may still show a link's target
    // below.
    case ckEmpty:
    case ckFormula:
      break;
  }
  // Here the target is shown as stored, without the "file:" conversion HyperlinkCellText applies
  // when a cell is written.
  if (result.empty() && cell->Flags.Contains(flHyperlink)) {
    if (const TsHyperlink* h = FHyperlinks.FindItem(cell->Row, cell->Col); h && h->ShowsTarget) {
      buffer = h->Target;
      result = buffer;
    }
  }
  return result;
}

// --- typed entry ---

void TsWorksheet::SetCellFromText(TCell* cell, std::string_view text) {
  if (cell) TypedEntry(*cell, text, FWorkbook->FormatSettings());
}

void TsWorksheet::SetCellFromText(TCell* cell, std::string_view text, const TFormatSettings& settings) {
  if (cell) TypedEntry(*cell, text, settings);
}

void TsWorksheet::TypedEntry(TCell& cell, std::string_view text, const TFormatSettings& settings) {
  // The formula is removed before any branch, so every outcome below replaces it, unless formulas
  // are held.
  RemoveCellFormula(&cell);
  if (text.empty()) {
    SetCellText(&cell, {});
    return;
  }
  // A leading apostrophe forces text, and the apostrophe itself is dropped: "'0123" is stored as
  // "0123".
  if (text[0] == '\'') {
    SetCellText(&cell, text.substr(1));
    return;
  }
  // The cell takes the index GetEffectiveFormatIndex gives before its format is read. Every choice
  // below depends on that format.
  cell.FormatIndex = GetEffectiveFormatIndex(&cell);
  const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(cell.FormatIndex);
  const TsNumFormatParams* params = FWorkbook->NumberFormatAt(fmt->NumberFormatIndex);
  const bool textFormat = IsTextFormat(params);
  const bool autoDetect = Options.Contains(soAutoDetectFormat);
  const bool dateTimeFormat = IsDateOrTimeFormat(params);
  const bool timeFormat = IsTimeOnlyFormat(params);
  const TsNumberFormat currentKind = fmt->NumberFormat;
  // A text format without auto-detection stores the input verbatim, with no number or date
  // reading.
  if (!autoDetect && textFormat) {
    SetCellText(&cell, text);
    return;
  }
  // A plain decimal (most numbers of a delimited file) becomes what the
  // number branch below makes of it; neither the currency nor the fraction
  // reading can take it, so they are skipped.
  if (!textFormat && !dateTimeFormat && !CurrencySymbolFitsInPlainNumber(settings.DecimalSeparator)) {
    double value = 0;
    if (TryPlainDecimalToNumber(text, settings.DecimalSeparator, value)) {
      SetCellNumber(&cell, value);
      return;
    }
  }

  // Without a digit nothing below can match (most texts of a delimited
  // file); texts a number would change are kept as written.
  if (text.find_first_of("0123456789") != std::string_view::npos &&
      !NumberWouldLoseDigits(text, settings.DecimalSeparator)) {
    std::string_view t = text;
    // Only a '%' that is the first and the last one counts. "12.5%" is read as "12.5" and divided
    // by 100, while "5%%" is not a percent.
    const bool percent = t.find('%') == t.size() - 1;
    if (percent) t.remove_suffix(1);
    bool written = true;
    double value = 0;
    std::string symbol;
    bool mixed = false;
    int digits = 0;
    std::string layout;
    // The readings are tried in order: currency, then fraction, then plain number, then date/time.
    // The first that matches wins. Too many digits send the input to plain text.
    if (TryTextToCurrency(t, settings, value, symbol) && !NumberTextHasTooManyDigits(t)) {
      if (percent) value /= 100;
      // The decimals written, where the settings' currency shows fewer.
      const int textDecimals = DecimalsWritten(t, settings.DecimalSeparator);
      // Extra decimals are kept only when the text has more than the settings' currency decimals.
      // Example: with 2, "1.234" passes 3, while "1.5" passes -1.
      const int decimals = textDecimals > FWorkbook->FormatSettings().CurrencyDecimals ? textDecimals : -1;
      if (!autoDetect) SetCellNumber(&cell, value);
      else WriteCurrencyWithSymbol(&cell, value, nfCurrencyRed, decimals, symbol, -1, -1);
    } else if (TryFractionTextToNumber(t, value, mixed, digits) && !NumberTextHasTooManyDigits(t)) {
      if (percent) value /= 100;
      SetCellNumber(&cell, value);
      // The fraction format uses the same digit count for numerator and denominator.
      if (autoDetect) SetCellFractionFormat(&cell, mixed, digits, digits);
    } else if (TryStrToFloat(t, value, settings)) {
      if (NumberTextHasTooManyDigits(t)) written = false;
      else if (!autoDetect) SetCellNumber(&cell, percent ? value / 100 : value);
      else if (percent)
        SetCellNumberWithFormatKind(&cell, value / 100, nfPercentage,
                                    std::max(2, DecimalsWritten(t, settings.DecimalSeparator)), 1);
      else if (dateTimeFormat) SetCellNumberWithFormatKind(&cell, value, nfGeneral, 2, 1);
      else SetCellNumber(&cell, value);
    } else if (!percent && !(layout = DateTimeLayoutFormat(t, settings)).empty() &&
               TryStrToDateTime(t, value, settings)) {
      const bool timeOnly = value < 1;
      TsNumberFormat kind = nfShortDateTime;
      // A whole value of 1 or more is a date, or a date and time if the text has a space. Under 1
      // it is a time: "10:30" gives nfShortTime and "10:30:15 PM" gives nfLongTimeAM.
      if (value >= 1 && value == std::trunc(value)) {
        kind = t.find(' ') != std::string_view::npos ? nfShortDateTime : nfShortDate;
      } else if (timeOnly) {
        const std::string upper = UpperCase(t);
        const bool ampm = upper.find("AM") != std::string::npos || upper.find("PM") != std::string::npos;
        const bool twoSeparators = OccursTwice(t, settings.TimeSeparator);
        kind = ampm ? (twoSeparators ? nfLongTimeAM : nfShortTimeAM) : (twoSeparators ? nfLongTime : nfShortTime);
      }
      // Without auto-detection only the value changes, and the cell keeps its format.
      if (!autoDetect) {
        SetCellDateTime(&cell, value);
      } else if (!params) {
        // A cell without a format of its own shows the text as written, or
        // keeps the text.
        written = ShowDateTimeAsWritten(cell, t, value, layout, kind);
      } else if (value >= 1 && value == std::trunc(value)) {
        SetCellDateTimeWithFormat(&cell, value, kind);
      } else if (value >= 1) {
        if (IsDateTimeKind(currentKind)) SetCellDateTime(&cell, value);
        else SetCellDateTimeWithFormat(&cell, value, kind);
      } else if (timeFormat) {
        SetCellDateTime(&cell, value);
      } else {
        SetCellDateTimeWithFormat(&cell, value, kind);
      }
    } else {
      written = false;
    }
    if (written) {
      // With auto-detection in a text-format cell, the reading only decides whether the input
      // looks like a value. The cell then ends in the text format holding the input as typed.
      if (autoDetect && textFormat) {
        SetCellNumberFormat(&cell, nfText);
        SetCellText(&cell, text);
      }
      return;
    }
  }

  // Only text that holds the formatting tags is rich text: plain text keeps
  // its "<", ">" and "&" as typed.
  if (HoldsRichTextTags(text)) {
    std::string plain;
    TsRichTextParams runs;
    ConvertHtmlToRichText(FWorkbook, CellFontOf(&cell), text, plain, runs, {});
    SetCellText(&cell, plain, runs);
  } else {
    SetCellText(&cell, text);
  }
}

bool TsWorksheet::SetCellDateTimeAsWritten(TCell* cell, std::string_view text, const TFormatSettings& settings,
                                           TsNumberFormat kind) {
  if (!cell) return false;
  const std::string layout = DateTimeLayoutFormat(text, settings);
  double value = 0;
  // The cell is written only when a format reproduces the text. On false the cell is left as it
  // was, though formats tried along the way stay registered.
  return !layout.empty() && TryStrToDateTime(text, value, settings) &&
         ShowDateTimeAsWritten(*cell, text, value, layout, kind);
}

bool TsWorksheet::ShowDateTimeAsWritten(TCell& cell, std::string_view text, double value, const std::string& layout,
                                        TsNumberFormat kind) {
  // Shown as the cell will show it, before anything is written.
  const TFormatSettings& shownWith = FWorkbook->FormatSettings();
  auto showsText = [&](const std::string& format) {
    // Registering a format adds it to the workbook's list even when it does not reproduce the
    // text.
    const TsNumFormatParams* params = FWorkbook->NumberFormatAt(FWorkbook->RegisterNumberFormat(format));
    return params && FormatNumberByParams(value, params, shownWith) == text;
  };
  // The kind's standard format is preferred when it reproduces the text exactly. Otherwise the
  // layout read from the text is used as nfCustom, whose kind SetCellDateTimeWithFormat then takes
  // from the scan.
  if (IsDateTimeKind(kind)) {
    const std::string format = BuildDateTimeFormatSstring(kind, shownWith);
    if (!format.empty() && showsText(format)) {
      SetCellDateTimeWithFormat(&cell, value, kind);
      return true;
    }
  }
  if (!showsText(layout)) return false;
  SetCellDateTimeWithFormat(&cell, value, nfCustom, layout);
  return true;
}

// Worksheet parts of an OOXML package, read in one streaming pass: the
// elements arrive in the order the format prescribes (properties, dimension,
// views, columns, cells, protection, merged ranges, links, page setup), and
// each is handled as it passes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/SysUtils.h"
#include "sheet/PageLayout.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/XmlScanner.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/StandInFormulas.h"
#include "sheet/formats/TextLineErrors.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/ooxml/OOXMLUtils.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaCalc.h"

namespace {

// Numbers of rows and columns from the file are read up to this bound and
// kept there: anything at or above the grid's size is refused as a whole,
// never wrapped into a smaller number.
constexpr uint64_t Saturated = uint64_t{1} << 40;

// "B3" / "$B$3" to zero-based row and column without allocating; numbers
// beyond the grid saturate.
bool ParseCellRef(std::string_view s, uint64_t& row, uint64_t& col) {
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  uint64_t c = 0;
  const size_t c0 = i;
  while (i < s.size()) {
    const char ch = s[i];
    if (ch >= 'A' && ch <= 'Z') c = c * 26 + static_cast<uint64_t>(ch - 'A' + 1);
    else if (ch >= 'a' && ch <= 'z') c = c * 26 + static_cast<uint64_t>(ch - 'a' + 1);
    else break;
    c = std::min(c, Saturated);
    ++i;
  }
  if (i == c0) return false;
  if (i < s.size() && s[i] == '$') ++i;
  uint64_t r = 0;
  const size_t r0 = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    r = std::min(r * 10 + static_cast<uint64_t>(s[i] - '0'), Saturated);
    ++i;
  }
  if (i == r0 || i != s.size() || r == 0) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// A number written in positional notation ('-', digits, one '.') with no
// more significant digits than a General number shows: the text under the
// text format '@' reads as written ("007"); any other writing of a number
// ("1e+20", Excel's 17 digits of 0.1+0.2) shows as General.
bool IsPlainDecimalText(std::string_view s) {
  size_t i = s.starts_with('-') ? 1 : 0;
  bool point = false, leading = true;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '.' && !point) {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      leading = leading && ch == '0';
      if (!leading) ++digits;
    } else {
      return false;
    }
  }
  return digits <= 15 && s.size() > (s.starts_with('-') ? 1u : 0u);
}

// A row number of digits only, saturating.
bool ParseRowNumber(std::string_view s, uint64_t& v) {
  if (s.empty()) return false;
  uint64_t r = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    r = std::min(r * 10 + static_cast<uint64_t>(ch - '0'), Saturated);
  }
  v = r;
  return true;
}

bool ParseUInt(std::string_view s, uint32_t& v) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t r = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    r = r * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (r > 0xFFFFFFFFull) return false;
  v = static_cast<uint32_t>(r);
  return true;
}

// Date and time texts of cells of type "d": 2024-03-05, 2024-03-05T10:20:30,
// with fractions of a second and a zone suffix, or a time alone (10:20:30).
bool ParseIsoDateTime(std::string_view s, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  auto num = [&](size_t& i, size_t n, int& v) {
    if (i + n > s.size()) return false;
    v = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    return true;
  };
  size_t i = 0;
  bool hasDate = false;
  bool hasTime = false;
  if (s.size() >= 10 && s[4] == '-') {
    if (!num(i, 4, y) || s[i++] != '-' || !num(i, 2, mo) || s[i++] != '-' || !num(i, 2, d)) return false;
    hasDate = true;
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) ++i;
  }
  if (i < s.size() && s[i] != 'Z' && s[i] != '+' && s[i] != '-') {
    if (!num(i, 2, h) || i >= s.size() || s[i++] != ':' || !num(i, 2, mi)) return false;
    hasTime = true;
    if (i < s.size() && s[i] == ':') {
      ++i;
      int whole = 0;
      if (!num(i, 2, whole)) return false;
      sec = whole;
      if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
          sec += (s[i] - '0') * scale;
          scale /= 10;
          ++i;
        }
      }
    }
  }
  // A zone suffix is ignored: the cell shows the time as written.
  if (i < s.size() && !(s[i] == 'Z' || s[i] == '+' || s[i] == '-')) return false;
  if (!hasDate && !hasTime) return false;
  double value = 0;
  if (hasDate) {
    TDateTime date = 0;
    if (!TryEncodeDate(y, mo, d, date)) return false;
    value = date;
  }
  if (hasTime) {
    if (h > 24 || mi > 59 || sec >= 61) return false;
    value += (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  }
  out = value;
  return true;
}

struct TErrorName {
  std::string_view Text;
  TsErrorValue Value;
};
constexpr TErrorName ErrorNames[] = {{"#NULL!", errEmptyIntersection}, {"#DIV/0!", errDivideByZero},
                                     {"#VALUE!", errWrongType},        {"#REF!", errIllegalRef},
                                     {"#NAME?", errWrongName},         {"#NUM!", errOverflow},
                                     {"#N/A", errArgError}};

}  // namespace

bool OoxParseCellRef(std::string_view s, uint32_t& row, uint32_t& col) {
  uint64_t r = 0, c = 0;
  if (!ParseCellRef(s, r, c) || r >= TsSpreadOOXMLReader::MaxRows || c >= TsSpreadOOXMLReader::MaxCols) return false;
  row = static_cast<uint32_t>(r);
  col = static_cast<uint32_t>(c);
  return true;
}

bool OoxCapRange(uint32_t row1, uint32_t col1, uint32_t& row2, uint32_t& col2) {
  if (row1 >= TsSpreadOOXMLReader::MaxRows || col1 >= TsSpreadOOXMLReader::MaxCols) return false;
  row2 = std::min(row2, TsSpreadOOXMLReader::MaxRows - 1);
  col2 = std::min(col2, TsSpreadOOXMLReader::MaxCols - 1);
  if (row2 < row1 || col2 < col1) return false;
  // Merging and linking make every cell of the range; a range of the whole
  // grid would make billions. A range keeps at most one column's worth of
  // cells, its first rows.
  constexpr uint64_t maxCells = TsSpreadOOXMLReader::MaxRows;
  const uint64_t cols = uint64_t{col2} - col1 + 1;
  if ((uint64_t{row2} - row1 + 1) * cols > maxCells) row2 = static_cast<uint32_t>(row1 + std::max<uint64_t>(maxCells / cols, 1) - 1);
  return true;
}

void TsSpreadOOXMLReader::ReadWorksheet(size_t index) {
  const TSheetData& data = FSheetList[index];
  TsWorksheet* sheet = FWorkbook.WorksheetAt(static_cast<int>(index));
  if (!sheet) return;
  if (data.Hidden) sheet->Options.Include(soHidden);
  // A chart sheet holds no cells.
  if (data.IsChart || data.Member.empty()) return;
  // A sheet whose part is missing is damage, not an empty sheet.
  std::unique_ptr<TZipMemberReader> member = FZip.OpenMember(data.Member);
  if (!member)
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of sheet \"%s\" is missing from the package.", data.Member, data.Name));
  FLastRow = 0x7FFFFFFF;
  FLastCol = 0x7FFFFFFF;
  FSharedMasters.clear();

  TXmlScanner x(*member, data.Member, ReadLimits);
  x.UseNamespaces(OoxNamespaces());
  // Each element is read once, the first of its name, as a document tree
  // lookup would find it.
  uint32_t seen = 0;
  auto first = [&](uint32_t bit) {
    if (seen & bit) return false;
    seen |= bit;
    return true;
  };
  FWorkbook.HoldFormulas();
  try {
    while (x.Next() != TXmlToken::EndDocument) {
      if (x.Token() == TXmlToken::StartElement && x.Depth() == 1) {
        const std::string_view root = x.LocalName();
        if (root != "worksheet" && root != "macrosheet" && root != "dialogsheet")
          throw ESpreadsheetReadError(
              Format("The part \"%s\" of sheet \"%s\" is not a worksheet.", data.Member, data.Name));
      }
      if (x.Token() != TXmlToken::StartElement || x.Depth() != 2) continue;
      std::string_view name = x.Name();
      if (name.starts_with("x:")) name.remove_prefix(2);
      if (name == "sheetData" && first(1)) {
        ReadSheetData(x, *sheet);
      } else if (name == "dimension" && first(2)) {
        uint32_t r1, c1, r2, c2;
        const std::string_view ref = x.AttributeValue("ref");
        if (TryParseCellRangeText(ref, r1, c1, r2, c2) || TryParseCellText(ref, r2, c2)) {
          // Sizes from the file stay inside the format's grid.
          FLastRow = std::min(r2, MaxRows - 1);
          FLastCol = std::min(c2, MaxCols - 1);
        }
      } else if (name == "sheetFormatPr" && first(4)) {
        double v = 0;
        if (OoxTryNumber(x.AttributeValue("defaultColWidth"), v))
          sheet->SetDefaultColWidth(static_cast<float>(v), suChars);
        if (OoxTryNumber(x.AttributeValue("defaultRowHeight"), v))
          sheet->SetDefaultRowHeight(static_cast<float>(v), suPoints);
      } else if (name == "cols" && first(8)) {
        ReadCols(x, *sheet);
      } else if (name == "mergeCells" && first(16)) {
        ReadMergeCells(x, *sheet);
      } else if (name == "sheetPr" && first(32)) {
        ReadSheetPr(x, *sheet);
      } else if (name == "sheetViews" && first(64)) {
        ReadSheetViews(x, *sheet);
      } else if (name == "sheetProtection" && first(128)) {
        ReadSheetProtection(x, *sheet);
      } else if (name == "hyperlinks" && first(256)) {
        ReadHyperlinks(x, *sheet);
      } else if (name == "printOptions" && first(512)) {
        ReadPrintOptions(x, *sheet);
      } else if (name == "pageMargins" && first(1024)) {
        ReadPageMargins(x, *sheet);
      } else if (name == "pageSetup" && first(2048)) {
        ReadPageSetup(x, *sheet);
      } else if (name == "rowBreaks" && first(4096)) {
        ReadPageBreaks(x, *sheet, false);
      } else if (name == "colBreaks" && first(8192)) {
        ReadPageBreaks(x, *sheet, true);
      } else if (name == "headerFooter" && first(16384)) {
        ReadHeaderFooter(x, *sheet);
      } else {
        x.SkipElement();
      }
    }
  } catch (...) {
    FOutsideGridCount = 0;
    FValuelessFormulas = 0;
    FWorkbook.ReleaseFormulas();
    throw;
  }
  FWorkbook.ReleaseFormulas();
  ReportOutsideGrid(*sheet);
  ReportFormulasWithoutValues(*sheet);
  if (!(seen & 1)) {
    NormalizeColumns(*sheet);
    NormalizeRows(*sheet);
  }

  const size_t slash = data.Member.rfind('/');
  const std::string dir = data.Member.substr(0, slash + 1);
  const std::string rels = dir + "_rels/" + data.Member.substr(slash + 1) + ".rels";
  std::string comments;
  if (FZip.HasMember(rels)) ReadSheetRelations(rels, dir, *sheet, comments);
  else if (FSheetList.size() == 1) comments = OoxResolvePath(dir, "../comments1.xml");
  if (!comments.empty()) ReadComments(comments, *sheet);
  ApplyHyperlinks(*sheet);
  if (static_cast<int>(index) == FActiveSheetIndex) FWorkbook.SelectSheet(sheet);
}

void TsSpreadOOXMLReader::ReadCols(TXmlScanner& x, TsWorksheet& sheet) {
  OoxForChildren(x, [&] {
    if (!OoxIsName(x.Name(), "col")) return;
    uint32_t first = 0, last = 0;
    const TXmlAttrs a(x);
    uint32_t v = 0;
    if (ParseUInt(a.Get("min"), v) && v > 0) first = v - 1;
    last = first;
    if (ParseUInt(a.Get("max"), v) && v > 0) last = v - 1;
    TCol rec;
    double w = 0;
    const float defChars = sheet.GetDefaultColWidthInUnits(suChars);
    if (OoxIsTrue(a.Get("customWidth")) && OoxTryNumber(a.Get("width"), w)) {
      rec.ColWidthType = std::abs(w - defChars) < 0.001 ? cwtDefault : cwtCustom;
      rec.Width = static_cast<float>(FWorkbook.ConvertSizeUnits(w, suChars, FWorkbook.Units()));
    } else {
      rec.ColWidthType = cwtDefault;
      rec.Width = sheet.GetDefaultColWidthInUnits(FWorkbook.Units());
    }
    std::string_view style;
    if (a.Find("style", style)) {
      uint8_t kind;
      rec.FormatIndex = XfToWorkbookIndex(ToInteger(style), kind, sheet, -1, first);
    }
    if (OoxIsTrue(a.Get("hidden"))) rec.Options.Include(crfHidden);
    if (rec.ColWidthType != cwtCustom && rec.FormatIndex <= 0 && rec.Options.Empty()) return;
    last = std::min({last, FLastCol, MaxCols - 1});
    for (uint32_t c = first; c <= last; ++c) {
      rec.Col = c;
      sheet.SetColRecord(c, rec);
    }
  });
}

void TsSpreadOOXMLReader::ReadMergeCells(TXmlScanner& x, TsWorksheet& sheet) {
  OoxForChildren(x, [&] {
    if (!OoxIsName(x.Name(), "mergeCell")) return;
    uint32_t r1, c1, r2, c2;
    if (!TryParseCellRangeText(x.AttributeValue("ref"), r1, c1, r2, c2)) return;
    SortPair(r1, r2);
    SortPair(c1, c2);
    if (OoxCapRange(r1, c1, r2, c2)) sheet.MergeCellRange(r1, c1, r2, c2);
  });
}

void TsSpreadOOXMLReader::ReadSheetData(TXmlScanner& x, TsWorksheet& sheet) {
  // Cells come in row order; the store takes them without a search while
  // they do, and looks up the place only for a cell out of order.
  int64_t lastRow = -1;
  int64_t lastCol = -1;
  int64_t rowIndex = -1;
  const float defaultHeight = sheet.GetDefaultRowHeightInUnits(FWorkbook.Units());
  if (x.IsEmptyElement()) {
    x.Next();
  } else {
    for (;;) {
      TXmlToken t = x.Next();
      if (t == TXmlToken::EndElement) break;  // </sheetData>
      if (t != TXmlToken::StartElement) continue;
      if (!OoxIsName(x.Name(), "row")) {
        x.SkipElement();
        continue;
      }
      // --- row record ---
      std::string_view r, ht, customHeight, s, customFormat, hidden;
      for (const TXmlAttribute& a : x.Attributes()) {
        const std::string_view n = a.Name;
        if (n == "r") r = a.Value;
        else if (n == "ht") ht = a.Value;
        else if (n == "customHeight") customHeight = a.Value;
        else if (n == "s") s = a.Value;
        else if (n == "customFormat") customFormat = a.Value;
        else if (n == "hidden") hidden = a.Value;
      }
      // A row without a number follows the row before it.
      uint64_t rowNumber = 0;
      if (!r.empty()) {
        if (!ParseRowNumber(r, rowNumber)) ToInteger(r);
        rowIndex = rowNumber > 0 ? static_cast<int64_t>(rowNumber) - 1 : rowIndex + 1;
      } else {
        ++rowIndex;
      }
      if (rowIndex >= int64_t{MaxRows}) {
        RefuseOutsideGrid(sheet, static_cast<uint64_t>(rowIndex), -1, MaxRows);
        x.SkipElement();
        continue;
      }
      if (!ht.empty() || OoxIsTrue(customHeight) || OoxIsTrue(customFormat) || OoxIsTrue(hidden)) {
        TRow rec;
        rec.RowHeightType = OoxIsTrue(customHeight) ? rhtCustom : rhtAuto;
        if (!ht.empty()) {
          rec.Height = static_cast<float>(FWorkbook.ConvertSizeUnits(ToNumber(ht), suPoints, FWorkbook.Units()));
        } else {
          rec.Height = defaultHeight;
          rec.RowHeightType = rhtDefault;
        }
        if (OoxIsTrue(customFormat) && !s.empty()) {
          uint8_t kind;
          rec.FormatIndex = XfToWorkbookIndex(ToInteger(s), kind, sheet, rowIndex, -1);
        }
        if (OoxIsTrue(hidden)) rec.Options.Include(crfHidden);
        // A height the program worked out itself that is the default height
        // (what LibreOffice writes on every row) says nothing.
        const bool defaultAuto =
            rec.RowHeightType == rhtAuto && std::fabs(rec.Height - defaultHeight) < 0.001f;
        if ((rec.RowHeightType != rhtDefault && !defaultAuto) || rec.FormatIndex != 0 || !rec.Options.Empty()) {
          rec.Row = static_cast<uint32_t>(rowIndex);
          sheet.SetRowRecord(static_cast<uint32_t>(rowIndex), rec);
        }
      }
      if (x.IsEmptyElement()) {
        x.Next();
        continue;
      }
      // --- cells of the row ---
      int64_t colCounter = 0;
      for (;;) {
        t = x.Next();
        if (t == TXmlToken::EndElement) break;  // </row>
        if (t != TXmlToken::StartElement) continue;
        if (!OoxIsName(x.Name(), "c")) {
          x.SkipElement();
          continue;
        }
        std::string_view cr, cs, ct;
        for (const TXmlAttribute& a : x.Attributes()) {
          const std::string_view n = a.Name;
          if (n == "r") cr = a.Value;
          else if (n == "s") cs = a.Value;
          else if (n == "t") ct = a.Value;
        }
        uint64_t row64 = static_cast<uint64_t>(rowIndex);
        uint64_t col64 = 0;
        // A cell without (or with an unreadable) reference takes the next
        // column of its row.
        if (cr.empty() || !ParseCellRef(cr, row64, col64)) {
          row64 = static_cast<uint64_t>(rowIndex);
          col64 = static_cast<uint64_t>(colCounter);
        }
        colCounter = static_cast<int64_t>(col64) + 1;
        if (row64 >= MaxRows || col64 >= MaxCols) {
          RefuseOutsideGrid(sheet, row64, static_cast<int64_t>(col64), MaxRows);
          x.SkipElement();
          continue;
        }
        const auto row = static_cast<uint32_t>(row64);
        const auto col = static_cast<uint32_t>(col64);
        TCell* cell;
        if (int64_t{row} > lastRow || (int64_t{row} == lastRow && int64_t{col} > lastCol)) {
          cell = sheet.CreateCell(row, col);
          lastRow = row;
          lastCol = col;
        } else {
          cell = sheet.ObtainCell(row, col);
        }
        int xf = -1;
        if (!cs.empty()) {
          uint32_t v = 0;
          if (!ParseUInt(cs, v)) ToInteger(cs);
          xf = static_cast<int>(std::min<uint32_t>(v, 0x7FFFFFFF));
        }
        // The type text is a view into the scanner's buffer: keep a copy
        // (every known type is short; a longer one stays unknown).
        char type[12] = {};
        size_t typeLen = ct.size();
        if (typeLen < sizeof(type)) std::copy(ct.begin(), ct.end(), type);
        else typeLen = std::strlen(std::strcpy(type, "?"));
        ReadCellValue(x, sheet, cell, std::string_view(type, typeLen), xf);
        if (FFormulaKind != TFormulaKind::None) NoteStandIn(sheet, *cell);
      }
    }
  }
  NormalizeColumns(sheet);
  NormalizeRows(sheet);
}

void TsSpreadOOXMLReader::ReadCellValue(TXmlScanner& x, TsWorksheet& sheet, TCell* cell, std::string_view type,
                                        int xf) {
  uint8_t kind = 0;
  cell->FormatIndex = xf >= 0 ? XfToWorkbookIndex(xf, kind, sheet, cell->Row, cell->Col) : 0;
  if (xf < 0) kind = DefaultValueKind();
  // --- value text ---
  FValueText.clear();
  // Texts have their escapes decoded; numbers, indexes and codes have none.
  TOoxDropped dropped;
  const bool textResult = type == "str";
  bool formula = false;
  // Held to the cell limit of the other readers as an inline string's runs
  // are joined: each run's text is a token of its own.
  const auto append = [&](std::string_view piece, bool decode) {
    if (decode)
      OoxAppendXString(FValueText, piece, dropped);
    else
      FValueText += piece;
    if (FValueText.size() > ReadLimits.MaxTextCellSize)
      throw ESpreadsheetReadLimitError(
          SheetCellTooLongError(sheet.Name(), cell->Row, cell->Col, ReadLimits.MaxTextCellSize));
  };
  if (!x.IsEmptyElement()) {
    for (;;) {
      const TXmlToken t = x.Next();
      if (t == TXmlToken::EndElement) break;  // </c>
      if (t != TXmlToken::StartElement) continue;
      const std::string_view n = x.Name();
      if (OoxIsName(n, "v")) {
        FValueText.clear();
        append(x.ElementText(), textResult);
      } else if (OoxIsName(n, "f")) {
        formula = true;
        if (FStandIns) ReadFormulaElement(x);
        else x.SkipElement();
      } else if (OoxIsName(n, "is")) {
        // Inline strings keep their text, in runs too.
        OoxForChildren(x, [&] {
          if (OoxIsName(x.Name(), "t")) {
            append(x.ElementText(), true);
          } else if (OoxIsName(x.Name(), "r")) {
            OoxForChildren(x, [&] {
              if (OoxIsName(x.Name(), "t")) append(x.ElementText(), true);
              else x.SkipElement();
            });
          } else {
            x.SkipElement();
          }
        });
      } else {
        x.SkipElement();
      }
    }
  } else {
    x.Next();
  }
  const std::string_view v = FValueText;
  // A cell without a value is a formatted empty cell, whatever type it
  // names (openpyxl writes them with t="n"): blank, with nothing to log,
  // unless it is a formula saved without its value.
  if (v.empty() && (type.empty() || type == "n" || type == "s" || type == "b" || type == "d")) {
    if (formula && !FStandIns) NoteFormulaWithoutValue(cell->Row, cell->Col);
    sheet.SetCellBlank(cell, true);
    return;
  }
  if (type.empty() || type == "n") {
    double number = 0;
    if (!OoxTryNumber(v, number)) {
      FWorkbook.LogErrorFormatted("Error reading cell %s: Failure to convert \"%s\" to number.",
                                  FormatCellAddress(cell->Row, cell->Col, rfAllRel), v);
      return;
    }
    switch (kind) {
      case 1: {
        const TsNumFormatParams* params =
            FWorkbook.NumberFormatAt(FWorkbook.GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex);
        if (FWorkbook.KeepsSerialAsNumber(number, params)) {
          sheet.SetCellNumber(cell, number);
          break;
        }
        const TDateTime date = ConvertExcelDateTimeToDateTime(number, FDateMode, params);
        sheet.SetCellDateTime(cell, date);
        const std::string late = LateDateLogText(sheet.Name(), cell->Row, cell->Col, date);
        if (!late.empty()) FWorkbook.LogErrorText(late);
        break;
      }
      case 2: sheet.SetCellDateTime(cell, number); break;
      case 3:
        if (IsPlainDecimalText(v)) sheet.SetCellText(cell, v);
        else StoreNumberAsText(sheet, cell, number);
        break;
      default: sheet.SetCellNumber(cell, number); break;
    }
  } else if (type == "s") {
    uint32_t index = 0;
    if (!ParseUInt(v, index)) {
      FWorkbook.LogErrorFormatted("Error reading cell %s: Failure to extract SST index from value \"%s\"",
                                  FormatCellAddress(cell->Row, cell->Col, rfAllRel), v);
      return;
    }
    if (index >= FSharedStrings.size()) {
      // A reference past the table leaves the cell without its text.
      FWorkbook.LogErrorFormatted(
          "Error reading cell %s!%s: it refers to shared string %s, but the part \"%s\" holds %s; the cell is left "
          "empty.",
          sheet.Name(), FormatCellAddress(cell->Row, cell->Col, rfAllRel), std::to_string(index), FSharedStringsMember,
          std::to_string(FSharedStrings.size()));
      return;
    }
    const TsTextRef ref = FSharedStrings[index];
    auto runs = FSharedRuns.find(index);
    if (FSharedStringUsed[index])
      sheet.HoldCellText(*cell, FWorkbook.SharedStrings().Get(ref).size() +
                                    (runs == FSharedRuns.end() ? 0 : TsWorksheet::RunBytes(runs->second->size())));
    else
      FSharedStringUsed[index] = true;
    if (runs == FSharedRuns.end()) {
      sheet.StoreCellTextRef(*cell, ref);
    } else {
      // The text and its runs stay the table's: a sheet of such cells, and
      // a workbook of such sheets, holds them once.
      sheet.SetCellSharedText(cell, ref, runs->second);
    }
    if (!FDroppedStrings.empty()) {
      const auto d = std::lower_bound(FDroppedStrings.begin(), FDroppedStrings.end(), std::pair<uint32_t, uint8_t>(index, 0));
      if (d != FDroppedStrings.end() && d->first == index) sheet.LogDroppedCharacters(*cell, d->second & 1, d->second & 2);
    }
  } else if (type == "str" || type == "inlineStr") {
    sheet.SetCellText(cell, v);
    sheet.LogDroppedCharacters(*cell, dropped.Nul, dropped.Surrogate);
  } else if (type == "b") {
    StoreBooleanText(sheet, cell, v, true);
  } else if (type == "e") {
    if (v.empty()) {
      if (formula && !FStandIns) NoteFormulaWithoutValue(cell->Row, cell->Col);
      sheet.SetCellBlank(cell, false);
      return;
    }
    for (const TErrorName& e : ErrorNames) {
      if (e.Text == v) {
        sheet.SetCellError(cell, e.Value);
        return;
      }
    }
    // Newer error texts (#SPILL!, #CALC!, ...) are still errors rather than
    // the end of the whole file; they show as #NAME?, as LibreOffice shows
    // error texts it does not know.
    sheet.SetCellError(cell, errWrongName);
  } else if (type == "d") {
    double dt = 0;
    if (!ParseIsoDateTime(v, dt)) {
      FWorkbook.LogErrorFormatted("Error reading cell %s: Failure to convert \"%s\" to number.",
                                  FormatCellAddress(cell->Row, cell->Col, rfAllRel), v);
      return;
    }
    if (kind == 1 || kind == 2) {
      sheet.SetCellDateTime(cell, dt);
    } else {
      // A date without a date format shows as a date all the same.
      sheet.SetCellDateTimeWithFormat(cell, dt, std::trunc(dt) == dt ? nfShortDate : dt < 1 ? nfLongTime : nfShortDateTime);
    }
  } else {
    // A type this reader does not know is the cell's problem, not the
    // file's: the cell shows its value as written.
    FWorkbook.LogErrorFormatted(
        "Error reading cell %s!%s: Unknown data type \"%s\"; the cell holds the text \"%s\".", sheet.Name(),
        FormatCellAddress(cell->Row, cell->Col, rfAllRel), type, v);
    if (!v.empty()) sheet.SetCellText(cell, v);
  }
}

void TsSpreadOOXMLReader::ReadFormulaElement(TXmlScanner& x) {
  const std::string_view t = x.AttributeValue("t");
  FFormulaKind = t.empty() || t == "normal" ? TFormulaKind::Plain
                 : t == "shared"            ? TFormulaKind::Shared
                 : t == "array"             ? TFormulaKind::Array
                                            : TFormulaKind::DataTable;
  FFormulaShared = x.AttributeValue("si");
  FFormulaText = x.ElementText();
}

void TsSpreadOOXMLReader::NoteStandIn(TsWorksheet& sheet, TCell& cell) {
  const TFormulaKind kind = FFormulaKind;
  FFormulaKind = TFormulaKind::None;
  switch (kind) {
    case TFormulaKind::Array:
      return FStandIns->AddUnreadable(sheet, cell.Row, cell.Col, "an array formula, which this program does not calculate");
    case TFormulaKind::DataTable:
      return FStandIns->AddUnreadable(sheet, cell.Row, cell.Col, "a data table, which this program does not calculate");
    case TFormulaKind::Shared:
      break;
    default:
      if (FFormulaText.empty()) return FStandIns->AddUnreadable(sheet, cell.Row, cell.Col, "a formula whose text the file does not hold");
      return FStandIns->Add(sheet, cell, FFormulaText);
  }
  // A shared formula is written out at its first cell only; each further
  // cell holds it moved to itself.
  if (!FFormulaText.empty()) {
    TSharedMaster& master = FSharedMasters[FFormulaShared];
    master = {cell.Row, cell.Col, nullptr, {}};
    try {
      auto parser = std::make_shared<TsExpressionParser>(&sheet);
      parser->ParseA1(FFormulaText);
      master.Parser = std::move(parser);
    } catch (const Exception& e) {
      master.Failure = NotCalculatedWhy(e);
    }
    return FStandIns->Add(sheet, cell, FFormulaText);
  }
  const auto master = FSharedMasters.find(FFormulaShared);
  if (master == FSharedMasters.end())
    return FStandIns->AddUnreadable(sheet, cell.Row, cell.Col, "a shared formula whose first cell the file does not hold");
  if (!master->second.Parser) return FStandIns->AddUnreadable(sheet, cell.Row, cell.Col, master->second.Failure);
  // Each cell's copy of the text counts against the sheet's text limit, as
  // a shared string's does.
  sheet.HoldCellText(cell, master->second.Parser->FormulaText().size());
  master->second.Parser->SetShift(master->second.Row, master->second.Col, cell.Row, cell.Col);
  FStandIns->Add(sheet, cell, master->second.Parser->CanonicalText());
}

#include "sheet/formats/xml2003/ExcelXMLReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/DateUtils.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "sheet/HtmlRichText.h"
#include "sheet/MemoryStream.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/XmlScanner.h"
#include "sheet/formats/BuiltInBiffFormats.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/TextLineErrors.h"
#include "sheet/formats/xml2003/ExcelXMLShared.h"
#include "sheet/formula/FormulaErrors.h"

TsSpreadFormatID sfidExcelXML = sfidUnknown;

TsSpreadFormatID RegisterExcelXMLFormat() {
  if (sfidExcelXML == sfidUnknown || !FormatEntryOfId(sfidExcelXML))
    sfidExcelXML = RegisterSpreadFormat(sfExcelXML, SpreadReaderClassOf<TsSpreadExcelXMLReader>(), false,
                                        "Excel XP/2003 XML", "ExcelXML", {".xml"});
  return sfidExcelXML;
}

namespace {

[[maybe_unused]] const bool registered = (RegisterExcelXMLFormat(), true);

// Indexes and spans are held to a range where the arithmetic on them cannot
// overflow; anything beyond a sheet's size is not read anyway.
constexpr int64_t IndexBound = int64_t{1} << 40;

// A one-based index of the file, zero-based. An integer too large for any
// type lies beyond the sheet as any index beyond it does.
int64_t IndexAttr(std::string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) {
    std::string_view digits = text;
    const bool minus = digits.starts_with('-');
    if (minus || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      throw EConvertError(Format("\"%s\" is an invalid integer", std::string(text)));
    v = minus ? -IndexBound : IndexBound;
  }
  return std::clamp<int64_t>(v, -IndexBound, IndexBound) - 1;
}

// The namespaces of the document under the prefixes Excel writes: its
// elements unprefixed (the spreadsheet's also "ss:", the Excel one's "x:",
// rich text's "html:"), its attributes "ss:", "x:", "html:" and "o:".
TXmlNamespaceTable ExcelXmlNamespaces() {
  static constexpr TXmlNamespace known[] = {
      {"urn:schemas-microsoft-com:office:spreadsheet", "ss", true},
      {"urn:schemas-microsoft-com:office:excel", "x", true},
      {"urn:schemas-microsoft-com:office:office", "o", true},
      {"http://www.w3.org/TR/REC-html40", "html", true},
  };
  return known;
}

// Empty, negative or not an integer counts 0.
int64_t SpanAttr(std::string_view text) {
  int64_t v = 0;
  return TryStrToInt64(text, v) ? std::clamp<int64_t>(v, 0, IndexBound) : 0;
}

// Digits at text[at..at+count) as a number; false when any is not a digit.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool XmlTryNumber(std::string_view text, double& value, const TFormatSettings& settings) {
  // The plain form Excel writes, without copying; other forms (blanks
  // around it) through the general conversion.
  const char* b = text.data();
  const char* e = b + text.size();
  const char* digits = b != e && (*b == '-' || *b == '+') ? b + 1 : b;
  if (digits != e && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
    if (*b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, e, value);
    if (ec == std::errc() && p == e) return true;
  }
  return TryStrToFloat(text, value, settings) && std::isfinite(value);
}

bool XmlTryFloatAttr(std::string_view text, float& value, const TFormatSettings& settings) {
  double v = 0;
  if (!XmlTryNumber(text, v, settings) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(v);
  return true;
}

bool XmlIsElement(std::string_view name, std::string_view local) {
  if (name == local) return true;
  if (name.size() == local.size() + 3 && name.starts_with("ss:")) return name.substr(3) == local;
  if (name.size() == local.size() + 2 && name.starts_with("x:")) return name.substr(2) == local;
  return false;
}

bool XmlAppendAllText(TXmlScanner& x, std::string& out, uint64_t limit) {
  if (x.IsEmptyElement()) {
    x.Next();
    return true;
  }
  const int depth = x.Depth();
  for (;;) {
    const TXmlToken t = x.Next();
    if (t == TXmlToken::Text) {
      if (out.size() + x.Text().size() > limit) return false;
      out += x.Text();
    } else if ((t == TXmlToken::EndElement && x.Depth() < depth) || t == TXmlToken::EndDocument) {
      return true;
    }
  }
}

struct TsSpreadExcelXMLReader::TCellData {
  std::string StyleID, Formula, HRef, ScreenTip;
  std::string Text;  // content of a Data child
  std::string Html;  // the same content rebuilt as HTML (rich text)
  std::string Plain;
  std::vector<size_t> TagEnds;  // rebuild: end of each open element's opening tag
};

TsSpreadExcelXMLReader::TsSpreadExcelXMLReader(TsWorkbook& workbook)
    : TsSpreadXMLReader(workbook), FPointSettings(DefaultFormatSettings()),
      FCell(std::make_unique<TCellData>()) {
  FLimits.MaxRowCount = MaxRows;
  FLimits.MaxColCount = MaxCols;
  FPointSettings.DecimalSeparator = '.';
}

TsSpreadExcelXMLReader::~TsSpreadExcelXMLReader() = default;

void TsSpreadExcelXMLReader::RegisterStandardNumberFormats() {
  FFirstNumFormatIndexInFile = 164;
  AddBuiltInBiffFormats(FBuiltInFormats, FWorkbook.FormatSettings(), FFirstNumFormatIndexInFile - 1);
}

double TsSpreadExcelXMLReader::ExtractDateTime(std::string_view text) {
  double value = 0;
  if (!TryExtractDateTime(text, value))
    throw EConvertError(Format("\"%s\" is not a valid date and time", std::string(text)));
  return value;
}

bool TsSpreadExcelXMLReader::TryExtractDateTime(std::string_view text, double& value) {
  // Excel writes "yyyy-mm-ddThh:nn:ss.zzz"; other programs leave out the
  // milliseconds or write fewer digits, or give the date alone.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  bool ok = text.size() >= 10 && Digits(text, 0, 4, year) && text[4] == '-' && Digits(text, 5, 2, month) &&
            text[7] == '-' && Digits(text, 8, 2, day);
  if (ok && text.size() > 10) {
    // The separator between date and time ('T') is not looked at.
    ok = text.size() >= 16 && Digits(text, 11, 2, hour) &&
         text[13] == ':' && Digits(text, 14, 2, minute);
    size_t at = 16;
    if (ok && at < text.size()) {
      ok = text[at] == ':' && Digits(text, at + 1, 2, second);
      at += 3;
    }
    if (ok && at < text.size()) {
      ok = text[at] == '.' && at + 1 < text.size();
      double scale = 0.1;
      for (size_t i = at + 1; ok && i < text.size(); ++i, scale /= 10) {
        ok = text[i] >= '0' && text[i] <= '9';
        fraction += (text[i] - '0') * scale;
      }
    }
  }
  TDateTime date = 0, time = 0;
  if (!ok || !TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
  value = date + time + fraction / 86400.0;
  return true;
}

int TsSpreadExcelXMLReader::StyleIndex(std::string_view name) const {
  if (name.empty()) return -1;
  // Cells of a row or column mostly share their style.
  if (name == FLastStyleName) return FLastStyleIndex;
  const auto it = FStyleByName.find(name);
  FLastStyleName = name;
  FLastStyleIndex = it != FStyleByName.end() ? it->second : FStyles.IndexOfFormatName(name);
  return FLastStyleIndex;
}

int TsSpreadExcelXMLReader::StyleFormatIndex(int styleIndex) {
  if (FStyleFormats.size() < static_cast<size_t>(FStyles.Count()))
    FStyleFormats.resize(static_cast<size_t>(FStyles.Count()), -1);
  int& idx = FStyleFormats[static_cast<size_t>(styleIndex)];
  if (idx < 0) idx = FWorkbook.RegisterCellFormat(*FStyles.ItemPointer(styleIndex));
  return idx;
}

bool TsSpreadExcelXMLReader::InSheet(int64_t row, int64_t col, TsWorksheet& sheet) {
  if (row >= 0 && col >= 0 && row < MaxRows && col < MaxCols) return true;
  if (!FSkippedOutside)
    FWorkbook.LogErrorFormatted("Rows, columns and cells beyond %u rows and %u columns are not read (sheet \"%s\").",
                                MaxRows, MaxCols, sheet.Name());
  FSkippedOutside = true;
  return false;
}

// --- the document ---

void TsSpreadExcelXMLReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams&) {
  std::string storage;
  bool fromUtf16 = false;
  const std::string_view document = StreamTextAsUtf8(stream, storage, FWorkbook.FileName, &fromUtf16);
  FWorkbook.SetExcel1900Serials(FDateMode == edm1900);

  // First pass: styles, workbook settings and the sheets' names (a
  // Worksheet element without ss:Name is no sheet). It also checks the
  // whole document before any sheet exists.
  std::vector<std::string> sheetNames;
  {
    TXmlScanner x(document, {}, ReadLimits);
    x.UseNamespaces(ExcelXmlNamespaces());
    if (fromUtf16) x.AcceptUtf16Declaration();
    while (x.Next() != TXmlToken::StartElement) {
    }
    // Excel refuses a document of another root; reading on would take a
    // misspelt one's children for a workbook's.
    if (!XmlIsElement(x.Name(), "Workbook"))
      throw ESpreadsheetReadError(
          Format("The document's root element is \"%s\", not \"Workbook\".", std::string(x.Name())));
    bool styles = false, settings = false;
    XmlForEachChild(x, [&] {
      const std::string_view name = x.Name();
      if (!styles && name == "Styles") {
        styles = true;
        ReadStyles(x);
      } else if (!settings && name == "ExcelWorkbook") {
        settings = true;
        ReadExcelWorkbook(x);
      } else if (std::string_view sheetName; XmlIsElement(name, "Worksheet") && x.FindAttribute("ss:Name", sheetName)) {
        sheetNames.emplace_back(sheetName);
        x.SkipElement();
      } else {
        x.SkipElement();
      }
    });
  }
  std::vector<TsWorksheet*> sheets;
  for (const std::string& name : sheetNames) sheets.push_back(AppendSheetOfFile(name));
  if (FWorkbook.SheetCount() == 0) {
    ApplyExcelWorkbook();
    return;
  }

  // Second pass: the sheets.
  TXmlScanner x(document, {}, ReadLimits);
  x.UseNamespaces(ExcelXmlNamespaces());
  if (fromUtf16) x.AcceptUtf16Declaration();
  while (x.Next() != TXmlToken::StartElement) {
  }
  size_t next = 0;
  XmlForEachChild(x, [&] {
    std::string_view sheetName;
    if (XmlIsElement(x.Name(), "Worksheet") && x.FindAttribute("ss:Name", sheetName) && next < sheets.size())
      ReadWorksheet(x, *sheets[next++]);
    else
      x.SkipElement();
  });
  // Read last, so that its date system never applies to the cells above.
  ApplyExcelWorkbook();
}

void TsSpreadExcelXMLReader::ReadWorksheet(TXmlScanner& x, TsWorksheet& sheet) {
  if (x.AttributeValue("ss:Protected") == "1") sheet.Options.Include(soProtected);
  FSkippedOutside = false;
  XmlForEachChild(x, [&] {
    const std::string_view name = x.Name();
    if (XmlIsElement(name, "Table")) ReadTable(x, sheet);
    else if (XmlIsElement(name, "WorksheetOptions")) ReadWorksheetOptions(x, sheet);
    else if (XmlIsElement(name, "Names")) ReadNames(x, sheet);
    else if (XmlIsElement(name, "PageBreaks")) ReadPageBreaks(x, sheet);
    else x.SkipElement();
  });
  ReportFormulasWithoutValues(sheet);
}

void TsSpreadExcelXMLReader::ReadTable(TXmlScanner& x, TsWorksheet& sheet) {
  int64_t col = 0, row = 0;
  XmlForEachChild(x, [&] {
    if (XmlIsElement(x.Name(), "Column")) ReadColumn(x, sheet, col);
    else if (XmlIsElement(x.Name(), "Row")) ReadRow(x, sheet, row);
    else x.SkipElement();
  });
}

void TsSpreadExcelXMLReader::ReadColumn(TXmlScanner& x, TsWorksheet& sheet, int64_t& col) {
  float number = 0;
  int64_t index = 0;
  if (XmlTryFloatAttr(x.AttributeValue("ss:DefaultColumnWidth"), number, FPointSettings))
    sheet.SetDefaultColWidth(number, suPoints);
  if (TryStrToInt64(x.AttributeValue("ss:Index"), index)) col = std::clamp<int64_t>(index, -IndexBound, IndexBound) - 1;
  if (InSheet(0, col, sheet)) {
    if (XmlTryFloatAttr(x.AttributeValue("ss:Width"), number, FPointSettings))
      sheet.SetColWidth(col, number, suPoints, cwtCustom);
    const int style = StyleIndex(x.AttributeValue("ss:StyleID"));
    if (style >= 0) sheet.SetColFormatIndex(col, StyleFormatIndex(style));
    if (x.AttributeValue("ss:Hidden") == "1") sheet.MarkColumnHidden(static_cast<uint32_t>(col));
  }
  ++col;
  x.SkipElement();
}

void TsSpreadExcelXMLReader::ReadRow(TXmlScanner& x, TsWorksheet& sheet, int64_t& row) {
  float number = 0;
  if (XmlTryFloatAttr(x.AttributeValue("ss:DefaultRowHeight"), number, FPointSettings))
    sheet.SetDefaultRowHeight(number, suPoints);
  // An empty attribute counts as a missing one.
  if (const std::string_view index = x.AttributeValue("ss:Index"); !index.empty()) row = IndexAttr(index);
  if (!InSheet(row, 0, sheet)) {
    ++row;
    x.SkipElement();
    return;
  }
  const TsRowHeightType heightType = x.AttributeValue("ss:AutoFitHeight") == "1" ? rhtAuto : rhtCustom;
  if (XmlTryFloatAttr(x.AttributeValue("ss:Height"), number, FPointSettings))
    sheet.SetRowHeight(row, number, suPoints, heightType);
  if (x.AttributeValue("ss:Hidden") == "1") sheet.MarkRowHidden(static_cast<uint32_t>(row));
  const int style = StyleIndex(x.AttributeValue("ss:StyleID"));
  if (style >= 0) sheet.SetRowFormatIndex(row, StyleFormatIndex(style));

  int64_t col = 0;
  XmlForEachChild(x, [&] {
    if (!XmlIsElement(x.Name(), "Cell")) {
      x.SkipElement();
      return;
    }
    if (const std::string_view index = x.AttributeValue("ss:Index"); !index.empty()) col = IndexAttr(index);
    // A cell merged across takes its columns: the next cell without an
    // index follows the merged range.
    const int64_t across = SpanAttr(x.AttributeValue("ss:MergeAcross"));
    if (InSheet(row, col, sheet)) ReadCell(x, sheet, static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    else x.SkipElement();
    col += 1 + across;
  });
  ++row;
}

void TsSpreadExcelXMLReader::ReadCell(TXmlScanner& x, TsWorksheet& sheet, uint32_t row, uint32_t col) {
  if (!XmlIsElement(x.Name(), "Cell")) throw ESpreadsheetReadError("[ReadCell] \"Cell\" node expected.");
  TCellData& d = *FCell;
  d.StyleID = x.AttributeValue("ss:StyleID");
  d.Formula = x.AttributeValue("ss:Formula");
  d.HRef = x.AttributeValue("ss:HRef");
  d.ScreenTip = x.AttributeValue("x:HRefScreenTip");
  const int64_t mergeAcross = SpanAttr(x.AttributeValue("ss:MergeAcross"));
  const int64_t mergeDown = SpanAttr(x.AttributeValue("ss:MergeDown"));

  // An index may name a place a cell already holds.
  TCell* cell = sheet.LookupCell(row, col);
  if (!cell) cell = sheet.CreateCell(row, col);
  const TsFont* richTextFont = FWorkbook.DefaultFontObject();
  if (d.StyleID.empty()) {
    cell->FormatIndex = 0;
  } else if (const int style = StyleIndex(d.StyleID); style >= 0) {
    sheet.WriteCellFormat(cell, StyleFormatIndex(style));
    richTextFont = FWorkbook.FontAt(FStyles.ItemPointer(style)->FontIndex);
  }
  if (mergeAcross > 0 || mergeDown > 0) {
    // Held to the sheet: a span never reaches past the last row or column.
    const auto lastRow = static_cast<uint32_t>(std::min<int64_t>(row + mergeDown, MaxRows - 1));
    const auto lastCol = static_cast<uint32_t>(std::min<int64_t>(col + mergeAcross, MaxCols - 1));
    sheet.MergeCellRange(row, col, lastRow, lastCol);
  }
  if (!d.Formula.empty()) {
    try {
      sheet.SetCellFormula(cell, d.Formula, false, true);
    } catch (const EExprParser& e) {
      if (FWorkbook.Options.Contains(woAbortOnFormulaError)) throw;
      FWorkbook.LogErrorText(e.what());
    } catch (const ECalcEngine& e) {
      if (FWorkbook.Options.Contains(woAbortOnFormulaError)) throw;
      FWorkbook.LogErrorText(e.what());
    }
  }
  if (!d.HRef.empty()) sheet.SetCellHyperlink(cell, d.HRef, d.ScreenTip);

  if (x.IsEmptyElement()) {
    x.Next();
    if (!d.Formula.empty()) NoteFormulaWithoutValue(row, col);
    sheet.SetCellBlank(cell);
    return;
  }
  ReadCellChildren(x, sheet, cell, richTextFont);
}

void TsSpreadExcelXMLReader::ReadCellChildren(TXmlScanner& x, TsWorksheet& sheet, TCell* cell,
                                              const TsFont* richTextFont) {
  // The values written here keep the formula set above.
  FWorkbook.HoldFormulas();
  TScopeExit release([this] { FWorkbook.ReleaseFormulas(); });
  TCellData& d = *FCell;
  // A cell's text and comment are held to the cell limit of the text
  // readers: the document is in memory already, each copy of a cell is not.
  const uint64_t limit = ReadLimits.MaxTextCellSize;
  const auto tooLong = [&] {
    return ESpreadsheetReadLimitError(SheetCellTooLongError(sheet.Name(), cell->Row, cell->Col, limit));
  };
  bool anyChild = false;
  bool value = false;  // a Data element with a value
  for (;;) {
    const TXmlToken t = x.Next();
    if (t == TXmlToken::EndElement || t == TXmlToken::EndDocument) break;
    anyChild = true;
    if (t != TXmlToken::StartElement) continue;
    const std::string_view name = x.Name();
    if (name == "Data" || name == "ss:Data") {
      const bool rich = name == "ss:Data";
      const std::string type(x.AttributeValue("ss:Type"));
      d.Text.clear();
      if (!rich) {
        if (!XmlAppendAllText(x, d.Text, limit)) throw tooLong();
        value = value || !d.Text.empty() || type == "String";
        WriteData(sheet, cell, type, d.Text);
        continue;
      }
      // Rich text: the content is HTML with "html:" tags; it is rebuilt as
      // text beside the plain content and turned into runs.
      d.Html.clear();
      d.TagEnds.clear();
      if (!x.IsEmptyElement()) {
        const int depth = x.Depth();
        for (;;) {
          const TXmlToken u = x.Next();
          if (u == TXmlToken::Text) {
            if (d.Text.size() + x.Text().size() > limit) throw tooLong();
            d.Text += x.Text();
            d.Html += x.Text();
          } else if (u == TXmlToken::StartElement) {
            d.Html += '<';
            d.Html += x.Name();
            for (const TXmlAttribute& a : x.Attributes()) {
              d.Html += ' ';
              d.Html += a.Name;
              d.Html += "=\"";
              d.Html += a.Value;
              d.Html += '"';
            }
            d.Html += '>';
            d.TagEnds.push_back(d.Html.size());
          } else if (u == TXmlToken::EndElement) {
            if (x.Depth() < depth) break;
            // An element without content gets no closing tag.
            if (d.Html.size() > d.TagEnds.back()) {
              d.Html += "</";
              d.Html += x.Name();
              d.Html += '>';
            }
            d.TagEnds.pop_back();
          } else if (u == TXmlToken::EndDocument) {
            break;
          }
        }
      } else {
        x.Next();
      }
      value = true;
      WriteData(sheet, cell, type, d.Text);
      TsRichTextParams runs;
      ConvertHtmlToRichText(&FWorkbook, richTextFont, d.Html, d.Plain, runs, "html:");
      if (cell->ContentKind == ckText) sheet.SetCellText(cell, d.Text, runs);
    } else if (XmlIsElement(name, "Comment")) {
      d.Text.clear();
      if (!XmlAppendAllText(x, d.Text, limit)) throw tooLong();
      sheet.SetCellComment(cell, d.Text);
    } else {
      x.SkipElement();
    }
  }
  if (!value && !d.Formula.empty()) NoteFormulaWithoutValue(cell->Row, cell->Col);
  if (!anyChild) sheet.SetCellBlank(cell);
}

void TsSpreadExcelXMLReader::WriteData(TsWorksheet& sheet, TCell* cell, std::string_view type,
                                       const std::string& text) {
  // A Data element without a value leaves a formatted empty cell: blank,
  // with nothing to log.
  if (text.empty() && (type == "Number" || type == "DateTime" || type == "Boolean" || type == "Error")) {
    sheet.SetCellBlank(cell, true);
    return;
  }
  if (type == "String") {
    sheet.SetCellText(cell, text);
  } else if (type == "Number") {
    // A number the cell cannot hold is the cell's problem: it stays empty.
    double value = 0;
    if (!XmlTryNumber(text, value, FPointSettings)) {
      FWorkbook.LogErrorFormatted("Error reading cell %s!%s: Failure to convert \"%s\" to number.", sheet.Name(),
                                  FormatCellAddress(cell->Row, cell->Col, rfAllRel), text);
      return;
    }
    sheet.SetCellNumber(cell, value);
  } else if (type == "DateTime") {
    // So is a date that is none: the cell shows the text as written.
    double value = 0;
    if (!TryExtractDateTime(text, value)) {
      FWorkbook.LogErrorFormatted("Error reading cell %s!%s: \"%s\" is no date and time; the cell holds it as text.",
                                  sheet.Name(), FormatCellAddress(cell->Row, cell->Col, rfAllRel), text);
      if (!text.empty()) sheet.SetCellText(cell, text);
      return;
    }
    const TsNumFormatParams* params = nullptr;
    if (cell->FormatIndex > 0) {
      const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(cell->FormatIndex);
      if (fmt->UsedFormattingFields.Contains(uffNumberFormat)) params = FWorkbook.NumberFormatAt(fmt->NumberFormatIndex);
    }
    // The text is the day Excel shows, counted from Excel's day 0,
    // 1899-12-31, which holds its 1900-02-29 too. An elapsed time is the
    // serial written as such a day ("1899-12-31T06:00:00.000" is 6:00, not
    // 30:00); from 1900-03-01 on the days agree.
    if (IsTimeIntervalFormat(params)) {
      if (value >= 1 && value < 61) value -= 1;
    } else if (FDateMode == edm1900) {
      // A time without a date is written on day 0 (a time of midnight as
      // "1899-12-31T00:00:00"), whatever its format shows: Excel has no day
      // before 1900-01-01, so that day is none.
      if (value >= 1 && value < 2) value -= 1;
    } else if (cell->FormatIndex > 0) {
      value = ConvertExcelDateTimeToDateTime(value, FDateMode);
    }
    sheet.SetCellDateTime(cell, value);
  } else if (type == "Boolean") {
    StoreBooleanText(sheet, cell, text, true);
  } else if (type == "Error") {
    TsErrorValue err;
    if (TryTextToErrorValue(text, err)) sheet.SetCellError(cell, err);
  } else {
    // A type this reader does not know is the cell's problem: the cell
    // shows its value as written, and the log says so.
    FWorkbook.LogErrorFormatted("Error reading cell %s!%s: Unknown data type \"%s\"; the cell holds the text \"%s\".",
                                sheet.Name(), FormatCellAddress(cell->Row, cell->Col, rfAllRel), type, text);
    if (!text.empty()) sheet.SetCellText(cell, text);
  }
}

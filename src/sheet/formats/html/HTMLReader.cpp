#include "sheet/formats/html/HTMLReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/NumTextParsers.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"
#include "sheet/formats/TextLineErrors.h"

TsSpreadFormatID sfidHTML = sfidUnknown;

TsSpreadFormatID RegisterHTMLFormat() {
  if (sfidHTML == sfidUnknown || !FormatEntryOfId(sfidHTML))
    sfidHTML = RegisterSpreadFormat(sfHTML, SpreadReaderClassOf<TsHTMLReader>(), false, "HTML", "HTML",
                                    {".html", ".htm"});
  return sfidHTML;
}

TsHTMLParams& HTMLParams() {
  static TsHTMLParams params = [] {
    TsHTMLParams p;
    ResetFormatSettingsToUnset(p.FormatSettings);
    return p;
  }();
  return params;
}

namespace {

// Spans beyond what HTML itself allows are cut there (a browser does the
// same), and a span never makes more cells than one column of a big sheet:
// merging creates every cell of its range.
constexpr int32_t MaxColSpan = 1000;
constexpr int32_t MaxRowSpan = 65534;
constexpr int64_t MaxSpanCells = 65536;

struct TCharset {
  std::string_view Label;
  std::string_view Encoding;
};

constexpr TCharset Charsets[] = {
    {"utf-8", "utf8"}, {"unicode-1-1-utf-8", "utf8"}, {"utf8", "utf8"},
    {"cp1250", "cp1250"}, {"windows-1250", "cp1250"}, {"x-cp1250", "cp1250"},
    {"cp1251", "cp1251"}, {"windows-1251", "cp1251"}, {"x-cp1251", "cp1251"},
    {"ansi_x3.4-1968", "cp1252"}, {"ascii", "cp1252"}, {"cp1252", "cp1252"}, {"cp819", "cp1252"},
    {"csisolatin1", "cp1252"}, {"ibm819", "cp1252"}, {"iso-8859-1", "cp1252"}, {"iso-ir-100", "cp1252"},
    {"iso8859-1", "cp1252"}, {"iso88591", "cp1252"}, {"iso_8859-1", "cp1252"}, {"iso_8859-1:1987", "cp1252"},
    {"l1", "cp1252"}, {"latin1", "cp1252"}, {"us-ascii", "cp1252"}, {"windows-1252", "cp1252"},
    {"x-cp1252", "cp1252"},
    {"cp1253", "cp1253"}, {"windows-1253", "cp1253"}, {"x-cp1253", "cp1253"},
    {"cp1254", "cp1254"}, {"csisolatin5", "cp1254"}, {"iso-8859-9", "cp1254"}, {"iso-ir-148", "cp1254"},
    {"iso8859-9", "cp1254"}, {"iso88599", "cp1254"}, {"iso_8859-9", "cp1254"}, {"iso_8859-9:1989", "cp1254"},
    {"l5", "cp1254"}, {"latin5", "cp1254"}, {"windows-1254", "cp1254"}, {"x-cp1254", "cp1254"},
    {"cp1255", "cp1255"}, {"windows-1255", "cp1255"}, {"x-cp1255", "cp1255"},
    {"cp1256", "cp1256"}, {"windows-1256", "cp1256"}, {"x-cp1256", "cp1256"},
    {"cp1257", "cp1257"}, {"windows-1257", "cp1257"}, {"x-cp1257", "cp1257"},
    {"cp1258", "cp1258"}, {"windows-1258", "cp1258"}, {"x-cp1258", "cp1258"},
    {"866", "cp866"}, {"cp866", "cp866"}, {"csibm866", "cp866"}, {"ibm866", "cp866"},
    {"dos-874", "cp874"}, {"iso-8859-11", "cp874"}, {"iso8859-11", "cp874"}, {"iso885911", "cp874"},
    {"tis-620", "cp874"}, {"windows-874", "cp874"},
    {"csisolatin2", "cpiso88592"}, {"iso-8859-2", "cpiso88592"}, {"iso-ir-101", "cpiso88592"},
    {"iso8859-2", "cpiso88592"}, {"iso88592", "cpiso88592"}, {"iso_8859-2", "cpiso88592"},
    {"iso_8859-2:1987", "cpiso88592"}, {"l2", "cpiso88592"}, {"latin2", "cpiso88592"},
    {"csisolatin9", "cpiso885915"}, {"iso-8859-15", "cpiso885915"}, {"iso8859-15", "cpiso885915"},
    {"iso885915", "cpiso885915"}, {"iso_8859-15", "cpiso885915"}, {"l9", "cpiso885915"},
    {"csmacintosh", "mactintosh"}, {"mac", "mactintosh"}, {"macintosh", "mactintosh"},
    {"x-mac-roman", "mactintosh"},
    {"cskoi8r", "koi8"}, {"koi", "koi8"}, {"koi8", "koi8"}, {"koi8-r", "koi8"}, {"koi8_r", "koi8"},
    {"utf-16be", "ucs2be"}, {"utf-16", "ucs2le"}, {"utf-16le", "ucs2le"},
};

// The tag tests: the whole upper-cased tag, or its start ("<TD " with the
// blank).
bool IsTag(std::string_view tag, std::string_view exact) { return tag == exact; }
bool TagStarts(std::string_view tag, std::string_view start) { return tag.starts_with(start); }

bool IsRowTag(std::string_view t) { return IsTag(t, "<TR>") || IsTag(t, "<TR/>") || TagStarts(t, "<TR "); }
bool IsCellTag(std::string_view t, bool& header) {
  header = t.size() > 2 && t[2] == 'H';
  return IsTag(t, "<TD>") || IsTag(t, "<TD/>") || IsTag(t, "<TH>") || IsTag(t, "<TH/>") || TagStarts(t, "<TD ") ||
         TagStarts(t, "<TH ");
}
bool IsLineBreakTag(std::string_view t) { return IsTag(t, "<BR>") || IsTag(t, "<BR/>") || TagStarts(t, "<BR "); }
bool IsParagraphTag(std::string_view t) { return IsTag(t, "<P>") || TagStarts(t, "<P "); }

// End tags of the inline tags that restore the font.
bool IsInlineEndTag(std::string_view t) {
  static constexpr std::string_view Tags[] = {"</B>",    "</DEL>", "</DIV>", "</EM>",  "</FONT>",
                                              "</I>",    "</INS>", "</S>",   "</SPAN>", "</STRONG>",
                                              "</SUB>",  "</SUP>", "</U>"};
  for (std::string_view tag : Tags)
    if (t == tag) return true;
  return t.size() >= 5 && t[2] == 'H' && t[3] >= '1' && t[3] <= '9';
}

// The value of a span attribute: an integer, one too large for 32 bits
// taken as the largest; anything else is no number (EConvertError).
int32_t SpanValue(std::string_view text) {
  const std::string_view t = TrimView(text);
  size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const bool digits = i < t.size() && t.find_first_not_of("0123456789", i) == std::string_view::npos;
  if (!digits) return StrToInt(text);
  int64_t n = 0;
  for (; i < t.size() && n <= INT32_MAX; ++i) n = n * 10 + (t[i] - '0');
  n = std::min<int64_t>(n, INT32_MAX);
  return static_cast<int32_t>(t[0] == '-' ? -n : n);
}

}  // namespace

std::string_view HtmlCharsetToEncoding(std::string_view label) {
  for (const TCharset& c : Charsets)
    if (c.Label == label) return c.Encoding;
  return {};
}

// Hands the tokenizer's tags and texts to the reader.
class TsHTMLReader::TTokenizer : public THtmlTokenizer {
public:
  explicit TTokenizer(TsHTMLReader& reader) : FReader(reader) { CutTagIsText = false; }

protected:
  void FoundTag(std::string_view upperTag, std::string_view actualTag) override {
    FReader.FoundTag(upperTag, actualTag);
  }
  void FoundText(std::string_view text) override { FReader.FoundText(text); }
  void FoundEndInside(THtmlOpen open, std::string_view rest) override { FReader.FoundEndInside(open, rest); }

private:
  TsHTMLReader& FReader;
};

TsHTMLReader::TsHTMLReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {
  FFormatSettings = HTMLParams().FormatSettings;
  MergeUnsetFormatSettings(FFormatSettings, workbook.FormatSettings());
  if (const TsFont* f = workbook.DefaultFontObject()) FCurrFont = *f;
}

TsHTMLReader::~TsHTMLReader() = default;

void TsHTMLReader::ReadFromStream(std::istream& stream, std::string_view, const TsStreamParams& params) {
  FDetectContentType = HTMLParams().DetectContentType && !ContentDetectionTurnedOff(params);
  std::string storage;
  ReadHtml(StreamTextAsUtf8(stream, storage, FWorkbook.FileName));
  ReportTablesOfTables();
  if (FWorkbook.SheetCount() == 0) {
    FWorkbook.LogErrorText("Requested table not found, or no tables in html file");
    FWorkbook.AppendWorksheet("Dummy", false);
  }
}

void TsHTMLReader::ReadStrings(const TStringList& lines, const TsStreamParams& params) {
  FDetectContentType = HTMLParams().DetectContentType && !ContentDetectionTurnedOff(params);
  ReadHtml(lines.Text());
}

void TsHTMLReader::ReadHtml(std::string_view html) {
  FHtml = html;
  // A page that declares no charset and holds bytes that are not UTF-8, none
  // of them in a multi-byte UTF-8 character, is in a legacy code page, as
  // browsers take it: read in the system's (as text files are), not with
  // every accented letter lost. A charset the page declares later wins.
  if (!FConverter && !IsValidUtf8(html) && !HoldsMultiByteUtf8(html)) {
    FConverter = std::make_unique<TEncodingConverter>(ConverterNameOfCodePage(SystemAnsiCodePage()));
    if (!FConverter->Converts()) FConverter.reset();
  }
  TTokenizer tokenizer(*this);
  tokenizer.Exec(html);
  // A document that ends inside a cell or a table (cut short, or its end
  // tags left out) ends them.
  while (!FTables.empty()) EndTable();
  if (FState.InTable) {
    FinishTable();
    FState.InTable = false;
  }
  FHtml = {};
}

int64_t TsHTMLReader::LineOf(std::string_view at) const {
  int64_t line = 1;
  if (!FHtml.empty() && at.data() >= FHtml.data() && at.data() <= FHtml.data() + FHtml.size())
    line += std::count(FHtml.data(), at.data(), '\n');
  return line;
}

void TsHTMLReader::Fail(std::string_view at, std::string_view what) const {
  throw ESpreadsheetReadLimitError(TextLineError(FWorkbook.FileName, LineOf(at), what));
}

void TsHTMLReader::FoundEndInside(THtmlOpen open, std::string_view rest) {
  if (FReadingFooter) return;
  // What the end of the file cuts off is not shown, as in a browser; what
  // was lost is logged.
  const int64_t line = LineOf(rest);
  if (open == THtmlOpen::Tag) {
    constexpr size_t shown = 40;
    const std::string_view tag = rest.substr(0, Utf8PrefixBytes(rest, shown));
    FWorkbook.LogErrorFormatted("The file ends inside the tag \"%s%s\" on line %d; the tag is not read.",
                                RepairUtf8(tag), tag.size() < rest.size() ? "..." : "", line);
  } else if (open == THtmlOpen::Comment) {
    FWorkbook.LogErrorFormatted("The file ends inside a comment opened on line %d; the text after it is not read.", line);
  } else {
    size_t end = 1;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\r' && rest[end] != '\n' &&
           rest[end] != '/' && rest[end] != '>')
      ++end;
    FWorkbook.LogErrorFormatted("The file ends inside the %s element opened on line %d; the text after it is not read.",
                                LowerCase(rest.substr(1, end - 1)), line);
  }
}

bool TsHTMLReader::PassFooterTag(std::string_view upperTag, std::string_view actualTag) {
  int& depth = FState.FootSkipDepth;
  if (TagStarts(upperTag, "<TABLE")) {
    ++depth;
    return true;
  }
  if (depth > 0) {
    if (upperTag == "</TABLE>") --depth;
    return true;
  }
  // The footer's own end tag, or a tag that closes it without one: another
  // row group, or the end of its table.
  const bool group = IsTag(upperTag, "<TBODY>") || TagStarts(upperTag, "<TBODY ") || IsTag(upperTag, "<THEAD>") ||
                     TagStarts(upperTag, "<THEAD ") || IsTag(upperTag, "<TFOOT>") || TagStarts(upperTag, "<TFOOT ");
  if (upperTag == "</TFOOT>") {
    FState.FootTo = actualTag.data();
    depth = -1;
    return true;
  }
  if (group || upperTag == "</TABLE>") {
    FState.FootTo = actualTag.data();
    depth = -1;
    return false;
  }
  return true;
}

void TsHTMLReader::ReadDeferredFooter() {
  if (!FState.FootFrom) return;
  const char* end = FState.FootTo ? FState.FootTo : FHtml.data() + FHtml.size();
  const std::string_view foot(FState.FootFrom, static_cast<size_t>(end - FState.FootFrom));
  FState.FootFrom = FState.FootTo = nullptr;
  FState.FootSkipDepth = -1;
  if (FState.InCell) EndCell();
  // The footer's rows start a row of their own after the body's.
  const size_t tables = FTables.size();
  TTokenizer tokenizer(*this);
  // What the end of the file cuts off inside the footer was logged when
  // the document was read.
  FReadingFooter = true;
  tokenizer.Exec(foot);
  FReadingFooter = false;
  // Tables the footer leaves open end with it.
  while (FTables.size() > tables) EndTable();
}

void TsHTMLReader::FoundTag(std::string_view upperTag, std::string_view actualTag) {
  if (FState.FootSkipDepth >= 0 && PassFooterTag(upperTag, actualTag)) return;
  if (FState.InTable && !FState.FootSeen && (IsTag(upperTag, "<TFOOT>") || TagStarts(upperTag, "<TFOOT "))) {
    FState.FootSeen = true;
    if (FState.InCell) EndCell();
    FState.FootFrom = actualTag.data() + actualTag.size();
    FState.FootSkipDepth = 0;
    return;
  }
  if (upperTag.size() > 1 && upperTag[1] == '/') {
    FoundEndTag(upperTag);
    return;
  }
  if (TagStarts(upperTag, "<META")) {
    FAttrList.Parse(actualTag);
    ReadEncoding();
    return;
  }
  if (TagStarts(upperTag, "<BODY ")) {
    if (const TsFont* f = FWorkbook.DefaultFontObject()) FCurrFont = *f;
    FAttrList.Parse(actualTag);
    ReadFontAttributes(FCurrFont);
  } else if (TagStarts(upperTag, "<TABLE")) {
    // Tables open around this one: the enclosing ones saved, and the one at hand.
    const size_t open = FTables.size() + (FState.InTable || !FTables.empty() ? 1 : 0);
    if (open >= static_cast<size_t>(std::max(ReadLimits.MaxXmlDepth, 1)))
      Fail(actualTag, Format("opens a table inside %d others, the read limit", ReadLimits.MaxXmlDepth));
    FAttrList.Parse(actualTag);
    StartTable();
    return;
  }
  if (!FState.InTable) return;
  bool header = false;
  if (IsRowTag(upperTag)) {
    if (FState.InCell) EndCell();  // a row ends the cell left open before it
    ++FState.CurrRow;
    FState.CurrCol = -1;
  } else if (IsCellTag(upperTag, header)) {
    if (FState.InCell) EndCell();  // "</td>" may be left out
    FState.CellTag = actualTag;
    FAttrList.Parse(actualTag);
    StartCell(header);
  } else if (FState.InCell) {
    if (IsLineBreakTag(upperTag)) {
      FState.CellText += '\n';
      return;
    }
    if (IsParagraphTag(upperTag) && !FState.CellText.empty()) FState.CellText += '\n';
    StartInlineTag(upperTag, actualTag);
  }
}

void TsHTMLReader::FoundEndTag(std::string_view upperTag) {
  // A nested table ends here even when it was skipped, so that its
  // enclosing table goes on.
  if (upperTag == "</TABLE>" && !FTables.empty()) {
    EndTable();
    return;
  }
  if (!FState.InTable) return;
  if (upperTag == "</BODY>") {
    PopFont();
  } else if (upperTag == "</TABLE>") {
    FinishTable();
    FState.InTable = false;
    PopFont();
  } else if (upperTag == "</TR>") {
    if (FState.InCell) EndCell();
  } else if (!FState.InCell) {
    return;
  } else if (upperTag == "</TD>" || upperTag == "</TH>") {
    EndCell();
  } else if (upperTag == "</A>") {
    PopFont();
  } else if (upperTag == "</P>") {
    PopFont();
    if (!FState.CellText.empty()) FState.CellText += '\n';
  } else if (IsInlineEndTag(upperTag)) {
    PopFont();
  }
}

void TsHTMLReader::FoundText(std::string_view text) {
  if (!FState.InCell || FState.FootSkipDepth >= 0) return;
  if (FState.CellText.size() + text.size() > ReadLimits.MaxTextCellSize)
    Fail(text, Format("holds a cell of more than %d bytes, the read limit", ReadLimits.MaxTextCellSize));
  // A line break or tab inside the text is white space of the markup, shown
  // as a blank like any other.
  std::string_view utf8 = ToUtf8(text);
  if (utf8.find_first_of("\t\r\n") == std::string_view::npos) {
    FState.CellText += CleanHtmlText(utf8);
    return;
  }
  FFolded.assign(utf8);
  const size_t first = FFolded.find_first_not_of(" \t\r\n");
  const size_t last = FFolded.find_last_not_of(" \t\r\n");
  if (first != std::string::npos)
    for (size_t i = first; i < last; ++i)
      if (FFolded[i] == '\t' || FFolded[i] == '\r' || FFolded[i] == '\n') FFolded[i] = ' ';
  FState.CellText += CleanHtmlText(FFolded);
}

std::string_view TsHTMLReader::ToUtf8(std::string_view text) {
  if (FConverter) {
    FConverted.clear();
    FConverter->AppendUtf8(text, FConverted);
    return FConverted;
  }
  // A byte that is not UTF-8 in a page read as UTF-8 is damage: the page is
  // refused at its line, as a CSV file is.
  const size_t sound = Utf8SoundPrefixLength(text);
  if (sound < text.size())
    throw ESpreadsheetReadError(
        TextLineError(FWorkbook.FileName, LineOf(text.substr(sound)), "holds bytes that are not UTF-8 in a file of UTF-8 text"));
  return text;
}

void TsHTMLReader::ReadEncoding() {
  std::string_view encoding;
  if (int i = FAttrList.IndexOfAttribute("charset"); i >= 0)
    encoding = HtmlCharsetToEncoding(LowerCase(FAttrList.ItemAt(i).Value));
  if (encoding.empty()) {
    const int equiv = FAttrList.IndexOfAttribute("http-equiv");
    const int content = FAttrList.IndexOfAttribute("content");
    if (equiv < 0 || content < 0) return;
    const std::string value = LowerCase(FAttrList.ItemAt(content).Value);
    const size_t at = value.find("charset");
    if (at == std::string::npos) return;
    std::string_view label = std::string_view(value).substr(std::min(value.size(), at + 8));
    label = label.substr(0, label.find(';'));
    encoding = HtmlCharsetToEncoding(label);
    if (encoding.empty()) return;
  }
  FEncoding = encoding;
  // A UTF-16 document was turned into UTF-8 before its markup was read, and
  // one that only says it is UTF-16 is not: either is read as UTF-8, as
  // browsers do.
  if (FEncoding == "utf8" || FEncoding == "ucs2le" || FEncoding == "ucs2be") {
    FConverter.reset();
  } else {
    FConverter = std::make_unique<TEncodingConverter>(FEncoding);
    if (!FConverter->Converts()) FConverter.reset();
  }
}

void TsHTMLReader::StartTable() {
  ++FTableCounter;
  const bool read = HTMLParams().TableIndex < 0 || HTMLParams().TableIndex == FTableCounter;
  // A table inside a table keeps the state of the enclosing one.
  if (FState.InTable || !FTables.empty()) FTables.push_back({read, std::move(FState)});
  FState = TTableState();
  if (!read) return;
  CheckSheetCount();
  FState.Sheet = FWorkbook.AppendWorksheet(Format("Table #%d", FTableCounter + 1), false);
  HoldSheetText(*FState.Sheet);
  // Untyped, every cell is a text, whose decimal marks are noted as it comes.
  FState.Sheet->ColumnMarks().SetComplete(!FDetectContentType);
  if (!FTables.empty() && FTables.back().Read && FTables.back().Outer.Sheet) {
    const auto [at, added] = FInnerSheetsOf.try_emplace(FTables.back().Outer.Sheet, FInnerSheets.size());
    if (added) FInnerSheets.push_back({FTables.back().Outer.Sheet, {}, 0});
    TInnerSheets& inner = FInnerSheets[at->second];
    if (++inner.Count <= 3) inner.Names.push_back(FState.Sheet->Name());
  }
  FState.InTable = true;
  FState.CurrRow = -1;
  FState.CurrCol = -1;
  PushFont();
  ReadFontAttributes(FCurrFont);
  FWorkbook.OverwriteFont(0, FCurrFont.FontName, FCurrFont.Size, FCurrFont.Style, FCurrFont.Color,
                          FCurrFont.Position);
  FState.CellFont = FCurrFont;
}

// A page that lays its table out in a table: the outer one, read first,
// holds no cell, which a load of the first sheet would take for an empty
// table without a word.
void TsHTMLReader::ReportTablesOfTables() {
  for (const TInnerSheets& inner : FInnerSheets) {
    if (inner.Outer->Cells().Count() != 0) continue;
    std::string names;
    for (size_t i = 0; i < inner.Names.size(); ++i) names += (i ? ", \"" : "\"") + inner.Names[i] + "\"";
    if (inner.Count > inner.Names.size())
      names += Format(" and %d more", static_cast<int64_t>(inner.Count - inner.Names.size()));
    const bool one = inner.Count == 1;
    FWorkbook.LogErrorText(Format("The sheet \"%s\" holds no cell of its own, only the %s inside its table, which "
                                  "%s read as the sheet%s %s.",
                                  inner.Outer->Name(), one ? "table" : "tables", one ? "is" : "are", one ? "" : "s",
                                  names));
  }
}

void TsHTMLReader::EndTable() {
  TTableFrame frame = std::move(FTables.back());
  FTables.pop_back();
  if (frame.Read) {
    FinishTable();
    PopFont();
  }
  FState = std::move(frame.Outer);
}

void TsHTMLReader::FinishTable() {
  ReadDeferredFooter();
  TTableState& s = FState;
  if (s.InCell) EndCell();
  if (!s.Sheet) return;
  const int32_t lastRow = std::max(s.CurrRow, 0);
  for (const TTableState::TSpan& span : s.Spans) {
    // A span ends at the table's last row and column: columns that no cell
    // reaches are none of the table's.
    int64_t row2 = std::min<int64_t>(int64_t{span.Row} + span.RowSpan, std::max(lastRow, span.Row));
    const int64_t col2 = std::min<int64_t>(int64_t{span.Col} + span.ColSpan, std::max(s.LastCol, span.Col));
    // Merging makes every cell of its range: a range keeps to as many cells
    // as one column of a big sheet has.
    const int64_t cols = col2 - span.Col + 1;
    if ((row2 - span.Row + 1) * cols > MaxSpanCells) row2 = span.Row + std::max<int64_t>(MaxSpanCells / cols, 1) - 1;
    if (row2 == span.Row && col2 == span.Col) continue;
    const auto row1 = static_cast<uint32_t>(span.Row), col1 = static_cast<uint32_t>(span.Col);
    s.Sheet->MergeCellRange(row1, col1, static_cast<uint32_t>(row2), static_cast<uint32_t>(col2));
  }
  s.Spans.clear();
}

void TsHTMLReader::StartCell(bool header) {
  TTableState& s = FState;
  s.InCell = true;
  // A cell before the first row tag counts as in the first row.
  s.CurrRow = std::max(s.CurrRow, 0);
  ++s.CurrCol;
  s.CellText.clear();
  s.CellTextLength.Reset();
  s.HRef.clear();
  PushFont();
  ResetCellFormat(s.CellFormat);
  s.CellFormat.UsedFormattingFields.Include(uffWordWrap);
  s.CellFormat.VertAlignment = vaCenter;
  s.CellFormat.UsedFormattingFields.Include(uffVertAlign);
  if (const TsFont* f = FWorkbook.DefaultFontObject()) s.CellFont = *f;
  s.RichTextParams.clear();
  ReadSpans();
  ReadCellAttributes();
  ReadFontAttributes(FCurrFont);
  if (header) {
    FCurrFont.Style.Include(fssBold);
    s.CellFormat.HorAlignment = haCenter;
    s.CellFormat.UsedFormattingFields.Include(uffHorAlign);
  }
  s.CellFont = FCurrFont;
}

void TsHTMLReader::ReadSpans() {
  // A span that is not a number ends the reading (EConvertError), as a file
  // that is no HTML table would.
  auto span = [&](std::string_view name, int32_t limit) {
    const int i = FAttrList.IndexOfAttribute(name);
    if (i < 0) return 0;
    return std::clamp(SpanValue(FAttrList.ItemAt(i).Value), 1, limit) - 1;
  };
  FState.ColSpan = span("colspan", MaxColSpan);
  FState.RowSpan = span("rowspan", MaxRowSpan);
}

bool TsHTMLReader::IsCovered(int32_t row, int32_t col) const {
  const std::vector<int32_t>& to = FState.CoveredTo;
  return static_cast<size_t>(col) < to.size() && to[static_cast<size_t>(col)] >= row;
}

void TsHTMLReader::CoverSpan(int32_t row, int32_t col) {
  std::vector<int32_t>& to = FState.CoveredTo;
  std::vector<int32_t>& end = FState.CoveredEnd;
  const auto last = static_cast<size_t>(col + FState.ColSpan);
  if (to.size() <= last) {
    to.resize(last + 1, -1);
    end.resize(last + 1, 0);
  }
  const int32_t reach = row + FState.RowSpan;
  for (size_t c = static_cast<size_t>(col); c <= last; ++c) {
    if (reach > to[c]) {
      to[c] = reach;
      end[c] = static_cast<int32_t>(last);
    }
  }
}

void TsHTMLReader::EndCell() {
  TTableState& s = FState;
  while (IsCovered(s.CurrRow, s.CurrCol)) s.CurrCol = s.CoveredEnd[static_cast<size_t>(s.CurrCol)] + 1;
  s.LastCol = std::max(s.LastCol, s.CurrCol);
  // Every column of a row costs the load as a field of a CSV line does.
  if (int64_t{s.CurrCol} + s.ColSpan >= static_cast<int64_t>(std::min<uint64_t>(ReadLimits.MaxTextLineFields, INT32_MAX)))
    Fail(s.CellTag, Format("has a table row of more than %d columns, the read limit", ReadLimits.MaxTextLineFields));
  StoreCell();
  s.InCell = false;
  PopFont();
}

void TsHTMLReader::StoreCell() {
  TTableState& s = FState;
  const auto row = static_cast<uint32_t>(s.CurrRow);
  const auto col = static_cast<uint32_t>(s.CurrCol);
  TrimCellText();
  // The columns and rows a cell spans stay its own, stored or empty, so the
  // later cells keep their places; only a stored one is merged.
  const bool spans = s.ColSpan > 0 || s.RowSpan > 0;
  if (spans) CoverSpan(s.CurrRow, s.CurrCol);
  if (spans && !s.CellText.empty()) s.Spans.push_back({s.CurrRow, s.CurrCol, s.RowSpan, s.ColSpan});
  s.ColSpan = s.RowSpan = 0;
  if (s.CellText.empty()) return;
  TsWorksheet& sheet = *s.Sheet;
  TCell* cell = sheet.CreateCell(row, col);
  StoreCellFormat(cell);
  if (!s.HRef.empty()) {
    sheet.SetCellHyperlink(cell, s.HRef);
    s.HRef.clear();
  }
  StoreCellValue(cell);
}

void TsHTMLReader::TrimCellText() {
  // Blanks around the text come from the layout of the markup and line feeds
  // at the end (a last "<br>" or paragraph end) show nothing: a cell written
  // "<td>\n  42\n</td>" holds the number 42, and "<td><br></td>", as
  // LibreOffice writes empty cells, is empty.
  std::string& text = FState.CellText;
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
  text.resize(end);
  const size_t lead = text.find_first_not_of(' ');
  if (lead == 0 || text.empty()) return;
  text.erase(0, lead);
  for (TsRichTextParam& run : FState.RichTextParams)
    run.FirstIndex = std::max(1, run.FirstIndex - static_cast<int32_t>(lead));
}

bool TsHTMLReader::ReadNumber(std::string_view text, double& value, TsNumberFormat& kind, int& decimals,
                              std::string& symbol, std::string& warning) const {
  const TsHTMLParams& p = HTMLParams();
  if (!TryTextToNumberWithKind(text, p.AutoDetectNumberFormat, FFormatSettings, value, kind, decimals, symbol, warning))
    return false;
  // One separator before three digits ("1,234") could be either. Where it
  // is not the decimal separator of the settings it groups thousands: a
  // number written with the settings' grouping is not read as 1.234.
  const char group = FFormatSettings.ThousandSeparator;
  if (warning.empty() || group == 0 || text.find(group) == std::string_view::npos) return true;
  std::string ungrouped(text);
  std::erase(ungrouped, group);
  std::string ignored;
  if (!TryTextToNumberWithKind(ungrouped, false, FFormatSettings, value, kind, decimals, symbol, ignored)) return false;
  if (kind == nfGeneral) kind = nfFixedTh;
  warning.clear();
  return true;
}

void TsHTMLReader::StoreCellValue(TCell* cell) {
  TTableState& s = FState;
  TsWorksheet& sheet = *s.Sheet;
  const TsHTMLParams& p = HTMLParams();
  const std::string& text = s.CellText;
  if (!FDetectContentType) {
    sheet.ColumnMarks().Note(cell->Row, cell->Col, text);
    sheet.SetCellText(cell, text, s.RichTextParams);
    return;
  }
  double value = 0;
  TsNumberFormat kind = nfGeneral;
  int decimals = 0;
  std::string symbol, warning;
  // Digit strings a number would change (leading zeros, more digits than a
  // double keeps, grouped or not) stay texts.
  if (!NumberWouldLoseDigits(text, FFormatSettings.DecimalSeparator) && !NumberTextHasTooManyDigits(text) &&
      ReadNumber(text, value, kind, decimals, symbol, warning)) {
    if (!symbol.empty()) sheet.WriteCurrencyWithSymbol(cell, value, nfCurrency, decimals, symbol);
    else sheet.SetCellNumberWithFormatKind(cell, value, kind, decimals);
    if (!warning.empty())
      FWorkbook.LogErrorFormatted("Cell %s: %s", FormatCellAddress(cell->Row, cell->Col, rfAllRel), warning);
    return;
  }
  // A date or time is shown as written, else it stays the text.
  if (TryTextToDateTimeKind(text, FFormatSettings, value, kind) &&
      sheet.SetCellDateTimeAsWritten(cell, text, FFormatSettings, kind))
    return;
  bool b = false;
  if (TryTextToBoolean(text, p.TrueText, p.FalseText, b)) {
    sheet.SetCellBoolean(cell, b);
    return;
  }
  sheet.SetCellText(cell, text, s.RichTextParams);
}

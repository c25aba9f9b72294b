// Page set-up of an OpenDocument spreadsheet: page layouts and the text
// styles of headers and footers (automatic styles of styles.xml), master
// pages with their headers and footers, the master page of each table and
// its print ranges.
#include "sheet/formats/ods/OdsPageLayout.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "sheet/NumFormatRender.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/ods/OdsReader.h"

namespace {

// Compares the element's full name, namespace prefix included, so "text:p" matches only a
// paragraph written under that prefix.
bool Is(pugi::xml_node node, std::string_view name) { return name == node.name(); }

std::string_view Attr(pugi::xml_node node, std::string_view name) { return XmlAttributeValue(node, name); }

// A length of the file ("2cm", "0.5in", points without unit) in millimetres.
double LengthMM(std::string_view text) { return PtsToMM(LengthTextToPoints(text)); }

// The file-name part of a link to a member of the package.
std::string_view LinkFileName(std::string_view link) {
  // Keeps what follows the last slash: "Pictures/logo.png" gives "logo.png", and a link without a
  // slash is returned whole, which is how embedded objects are named when they are looked up.
  const size_t slash = link.find_last_of('/');
  return slash == std::string_view::npos ? link : link.substr(slash + 1);
}

// The kind of header or footer passed to the layout: the normal one is stored under OddKind and
// the left-page one under EvenKind; pictures are placed under OddKind alone.
constexpr int OddKind = 1;   // the normal header or footer
constexpr int EvenKind = 2;

}  // namespace

// --- header/footer parser ---

TsSpreadOpenDocHeaderFooterParser::TsSpreadOpenDocHeaderFooterParser(pugi::xml_node node,
                                                                     TsHeaderFooterFontList& fonts,
                                                                     const TsHeaderFooterFont& defaultFont)
    : FNode(node) {
  // Only pointers are kept, so the font list and the default font must outlive the parser; the
  // scan runs here, so the tokens are ready when ComposeCodes is called.
  FFontList = &fonts;
  FDefaultFont = &defaultFont;
  ScanText();
}

int TsSpreadOpenDocHeaderFooterParser::CurrentFontIndex() { return FCurrFontIndex; }

// Linear search of the reader's header/footer fonts by style name, ignoring case; entries that are
// no TXMLHeaderFooterFont are passed over, and an empty name or no match gives -1, the default
// font.
int TsSpreadOpenDocHeaderFooterParser::FontIndexOfStyle(std::string_view styleName) const {
  if (styleName.empty()) return -1;
  for (size_t i = 0; i < FFontList->size(); ++i) {
    const auto* font = dynamic_cast<const TXMLHeaderFooterFont*>((*FFontList)[i].get());
    if (font && SameText(font->StyleName, styleName)) return static_cast<int>(i);
  }
  return -1;
}

// Walks the given element and its following siblings: a region element starts section 0, 1 or 2
// (left, centre, right), and its paragraphs are scanned into that section with a line break
// between them.
void TsSpreadOpenDocHeaderFooterParser::ScanText() {
  // Paragraphs that stand directly in the header (LibreOffice writes a
  // header with a centre part only so) belong to the current section.
  int directParagraphs = 0;
  for (pugi::xml_node n = FNode; n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (Is(n, "style:region-left")) BeginSection(0);
    else if (Is(n, "style:region-center")) BeginSection(1);
    else if (Is(n, "style:region-right")) BeginSection(2);
    if (Is(n, "text:p")) {
      // A line break goes before every direct paragraph but the first, counted over all the
      // siblings: bare paragraphs "A" and "B" give A, a new line, then B.
      if (directParagraphs++ > 0) AppendToken(hftNewLine);
      ScanParagraph(n);
      continue;
    }
    // Counted again for each element, so a region's first paragraph never starts with a line
    // break.
    int paragraphs = 0;
    for (pugi::xml_node p = n.child("text:p"); p; p = p.next_sibling("text:p")) {
      if (paragraphs++ > 0) AppendToken(hftNewLine);
      ScanParagraph(p);
    }
  }
}

void TsSpreadOpenDocHeaderFooterParser::ScanParagraph(pugi::xml_node paragraph) {
  for (pugi::xml_node c = paragraph.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && Is(c, "text:span")) {
      // The index set by a span is not reset when the span ends, so plain text after it keeps the
      // span's font; the span's children are read as fields, one level deep.
      FCurrFontIndex = FontIndexOfStyle(Attr(c, "text:style-name"));
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling()) ScanField(f);
    } else {
      ScanField(c);
    }
  }
}

// Turns one node into tokens: text nodes become text through PendingText, known fields become
// their codes, and any other element is dropped with its content.
void TsSpreadOpenDocHeaderFooterParser::ScanField(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    PendingText = node.value();
    AppendTextToken();
    return;
  }
  if (node.type() != pugi::node_element) return;
  if (Is(node, "text:sheet-name")) {
    AppendToken(hftSheetName);
  } else if (Is(node, "text:file-name")) {
    const std::string_view display = Attr(node, "text:display");
    // With display "full" the path and then the name are added; "path" gives the path alone; any
    // other value, or none, gives the name alone.
    if (display == "full" || display == "path") AppendToken(hftFilePath);
    if (display != "path") AppendToken(hftFileName);
  } else if (Is(node, "text:date")) {
    AppendToken(hftDate);
  } else if (Is(node, "text:time")) {
    AppendToken(hftTime);
  } else if (Is(node, "text:page-number")) {
    AppendToken(hftPageNumber);
  } else if (Is(node, "text:page-count")) {
    AppendToken(hftPageCount);
  } else if (Is(node, "text:s")) {
    // Runs of spaces, tabs and line breaks of the text keep their text.
    int count = 1;
    // A missing or unreadable count gives one space, and counts are held to 1..255: c="1000" gives
    // 255 spaces, c="0" one.
    if (!TryStrToInt(Attr(node, "text:c"), count)) count = 1;
    PendingText.assign(static_cast<size_t>(std::clamp(count, 1, 255)), ' ');
    AppendTextToken();
  } else if (Is(node, "text:tab")) {
    PendingText = "\t";
    AppendTextToken();
  } else if (Is(node, "text:line-break")) {
    AppendToken(hftNewLine);
  }
}

// --- page layouts and header/footer fonts (automatic styles of styles.xml) ---

void TsSpreadOpenDocReader::ReadAutomaticStyles(pugi::xml_node styles) {
  // Only text-family styles become header/footer fonts, and page layouts are read; every other
  // automatic style is passed over.
  for (pugi::xml_node n = styles.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (Is(n, "style:style") && Attr(n, "style:family") == "text") ReadHeaderFooterFont(n);
    else if (Is(n, "style:page-layout")) ReadPageLayout(n);
  }
}

void TsSpreadOpenDocReader::ReadHeaderFooterFont(pugi::xml_node node) {
  // The font starts from the workbook's default name, size and colour, so an attribute the style
  // lacks keeps the default value.
  const TsFont* base = FWorkbook.DefaultFontObject();
  auto font = std::make_unique<TXMLHeaderFooterFont>();
  if (base) {
    font->FontName = base->FontName;
    font->FontSize = base->Size;
    font->Color = base->Color;
  }
  font->StyleName = std::string(Attr(node, "style:name"));
  // The first element child is taken as the text properties, whatever its name.
  pugi::xml_node props = node.first_child();
  while (props && props.type() != pugi::node_element) props = props.next_sibling();
  font->FontName = std::string(Attr(props, "style:font-name"));
  const std::string_view size = Attr(props, "fo:font-size");
  // The size goes through LengthTextToPoints, so "12pt" gives 12.
  if (!size.empty()) font->FontSize = LengthTextToPoints(size);
  TsHeaderFooterFontStyles& style = font->Style;
  // Cleared, so only the flags this style's attributes name are set.
  style = {};
  if (Attr(props, "fo:font-style") == "italic") style.Include(hfsItalic);
  if (Attr(props, "fo:font-weight") == "bold") style.Include(hfsBold);
  const std::string_view underline = Attr(props, "style:text-underline-style");
  // Any underline style but "none" underlines; a "double" underline type gives the double
  // underline.
  if (!underline.empty() && underline != "none")
    style.Include(Attr(props, "style:text-underline-type") == "double" ? hfsDblUnderline : hfsUnderline);
  const std::string_view strike = Attr(props, "style:text-line-through-style");
  if (!strike.empty() && strike != "none") style.Include(hfsStrikeOut);
  if (Attr(props, "style:text-outline") == "true") style.Include(hfsOutline);
  const std::string_view shadow = Attr(props, "fo:text-shadow");
  if (!shadow.empty() && shadow != "none") style.Include(hfsShadow);
  const std::string_view position = Attr(props, "style:text-position");
  // Only the start of the position is tested: "super 58%" gives superscript, and the percentage is
  // not read.
  if (position.starts_with("sub")) style.Include(hfsSubscript);
  else if (position.starts_with("super")) style.Include(hfsSuperscript);
  const std::string_view color = Attr(props, "fo:color");
  if (!color.empty()) font->Color = ColorTextToColor(color);
  // Fonts are appended in document order; a font's place in this list is the index
  // FontIndexOfStyle returns.
  FHeaderFooterFonts.push_back(std::move(font));
}

void TsSpreadOpenDocReader::ReadPageLayout(pugi::xml_node node) {
  // The record owns a freshly made TsPageLayout and layout refers to it; moving the record moves
  // the same object into FPageLayouts.
  TPageLayoutData data;
  data.Name = std::string(Attr(node, "style:name"));
  TsPageLayout& layout = *data.PageLayout;
  bool kept = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (Is(c, "style:page-layout-properties")) {
      // Only a layout with page-layout properties is kept; without them its header and footer
      // styles are read into a layout that is then discarded.
      ReadPageLayoutProperties(c, layout);
      kept = true;
    } else if (Is(c, "style:header-style")) {
      ReadHeaderFooterStyle(c, layout, true);
    } else if (Is(c, "style:footer-style")) {
      ReadHeaderFooterStyle(c, layout, false);
    }
  }
  if (kept) FPageLayouts.push_back(std::move(data));
}

// Only attributes present change the layout; every other field keeps what the layout already held.
void TsSpreadOpenDocReader::ReadPageLayoutProperties(pugi::xml_node props, TsPageLayout& layout) const {
  const std::string_view orientation = Attr(props, "style:print-orientation");
  if (orientation == "landscape") layout.Orientation = spoLandscape;
  else if (orientation == "portrait") layout.Orientation = spoPortrait;
  const std::pair<const char*, double*> lengths[] = {
      {"fo:page-width", &layout.PageWidth},     {"fo:page-height", &layout.PageHeight},
      {"fo:margin-top", &layout.TopMargin},     {"fo:margin-bottom", &layout.BottomMargin},
      {"fo:margin-left", &layout.LeftMargin},   {"fo:margin-right", &layout.RightMargin},
  };
  for (const auto& [name, field] : lengths) {
    const std::string_view v = Attr(props, name);
    // Lengths are converted to millimetres: "2cm" gives 20.
    if (!v.empty()) *field = LengthMM(v);
  }
  std::string_view scale = Attr(props, "style:scale-to");
  if (!scale.empty()) {
    if (scale.ends_with('%')) scale.remove_suffix(1);
    // A trailing "%" is dropped and the number is read with a decimal point and rounded away from
    // zero: "85.5%" gives 86.
    layout.ChangeScalingFactor(static_cast<int32_t>(RoundAwayFromZero(StrToFloat(scale, FPointSettings))));
  }
  const std::string_view fitX = Attr(props, "style:scale-to-X");
  if (!fitX.empty()) layout.ChangeFitWidth(StrToInt(fitX));
  const std::string_view fitY = Attr(props, "style:scale-to-Y");
  if (!fitY.empty()) layout.ChangeFitHeight(StrToInt(fitY));
  const std::string_view centering = Attr(props, "style:table-centering");
  // Any other centering value, "none" among them, leaves both centering options as they are.
  if (centering == "both") {
    layout.Options.Include(ploCenterHorizontally);
    layout.Options.Include(ploCenterVertically);
  } else if (centering == "horizontal") {
    layout.Options.Include(ploCenterHorizontally);
    layout.Options.Exclude(ploCenterVertically);
  } else if (centering == "vertical") {
    layout.Options.Include(ploCenterVertically);
    layout.Options.Exclude(ploCenterHorizontally);
  }
  const std::string_view print = Attr(props, "style:print");
  // The print attribute is a list of words, so each is found by substring: "grid headers" sets
  // grid lines and headings.
  if (print.find("grid") != std::string_view::npos) layout.Options.Include(ploPrintGridLines);
  if (print.find("headers") != std::string_view::npos) layout.Options.Include(ploPrintHeadings);
  if (print.find("annotations") != std::string_view::npos) layout.Options.Include(ploCommentsInPlace);
  if (Attr(props, "style:print-page-order") == "ltr") layout.Options.Include(ploPagesByRows);
  const std::string_view first = Attr(props, "style:first-page-number");
  int number = 0;
  // "continue" clears the start page number option; a number sets it; any other text changes
  // nothing.
  if (first == "continue") layout.Options.Exclude(ploUseStartPageNumber);
  else if (TryStrToInt(first, number)) layout.ChangeStartPageNumber(number);
}

// The block of a header or footer (its height and the spacing to the cells)
// and the pictures of its sections.
void TsSpreadOpenDocReader::ReadHeaderFooterStyle(pugi::xml_node node, TsPageLayout& layout, bool header) const {
  // The margin stored is the block's height plus its spacing to the cells: a min-height of 5 mm
  // and a bottom margin of 2.5 mm give a header margin of 7.5 mm; ReadMasterStyles converts it
  // later.
  for (pugi::xml_node props = node.first_child(); props; props = props.next_sibling()) {
    if (props.type() != pugi::node_element || !Is(props, "style:header-footer-properties")) continue;
    std::string_view height = Attr(props, "svg:height");
    if (height.empty()) height = Attr(props, "fo:min-height");
    const std::string_view spacing = Attr(props, header ? "fo:margin-bottom" : "fo:margin-top");
    const double margin = (height.empty() ? 0 : LengthMM(height)) + (spacing.empty() ? 0 : LengthMM(spacing));
    (header ? layout.HeaderMargin : layout.FooterMargin) = margin;
    for (pugi::xml_node img = props.child("style:background-image"); img;
         img = img.next_sibling("style:background-image")) {
      const std::string_view href = Attr(img, "xlink:href");
      const std::string_view position = Attr(img, "style:position");
      // A picture must name both a link and a position and must already be an embedded object;
      // ReadPackage reads the pictures before styles.xml.
      if (href.empty() || position.empty()) continue;
      const int index = FWorkbook.IndexOfEmbeddedObject(LinkFileName(href));
      if (index < 0) continue;
      // "top left" gives section 0, "bottom right" section 2, and anything else, "center" among
      // them, the centre section.
      const int section = position.find("left") != std::string_view::npos    ? 0
                          : position.find("right") != std::string_view::npos ? 2
                                                                              : 1;
      if (header) layout.PlaceHeaderImage(OddKind, section, index);
      else layout.PlaceFooterImage(OddKind, section, index);
    }
  }
}

// --- master pages ---

void TsSpreadOpenDocReader::ReadMasterStyles(pugi::xml_node styles) {
  for (pugi::xml_node page = styles.child("style:master-page"); page; page = page.next_sibling("style:master-page")) {
    const std::string_view layoutName = Attr(page, "style:page-layout-name");
    const auto data = std::find_if(FPageLayouts.begin(), FPageLayouts.end(),
                                   [&](const TPageLayoutData& d) { return d.Name == layoutName; });
    // The layout is looked up by name among those ReadPageLayout kept.
    if (data == FPageLayouts.end()) return;
    // The master page's layout name is kept, so that ApplyMasterPage can find the layout of a
    // table's master page.
    FMasterPages.push_back({std::string(Attr(page, "style:name")), std::string(layoutName)});
    // The layout is changed in place: master pages naming the same layout all write to the same
    // object.
    TsPageLayout& layout = *data->PageLayout;
    for (pugi::xml_node c = page.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      // style:header and style:footer are the normal ones, the "-left" forms the left-page ones;
      // any other child is passed over below.
      const bool header = Is(c, "style:header") || Is(c, "style:header-left");
      const bool even = Is(c, "style:header-left") || Is(c, "style:footer-left");
      if (!header && !Is(c, "style:footer") && !Is(c, "style:footer-left")) continue;
      // A header or footer without a display attribute is shown; a hidden one still has its text
      // stored.
      const bool shown = Attr(c, "style:display") != "false";
      std::string text = ComposeHeaderFooterText(c);
      const bool hasText = !text.empty();
      if (hasText) {
        std::string parts[3];
        TsPageLayout::SplitSections(text, parts[0], parts[1], parts[2]);
        // Each section that has a picture placed by ReadHeaderFooterStyle gets "&G" after its
        // text, so the picture shows in the codes.
        for (int s = 0; s < 3; ++s)
          if ((header ? layout.HeaderImageIndex(s) : layout.FooterImageIndex(s)) >= 0) parts[s] += "&G";
        text = TsPageLayout::JoinSections(parts[0], parts[1], parts[2]);
        if (header) layout.SetHeaderText(even ? EvenKind : OddKind, std::move(text));
        else layout.SetFooterText(even ? EvenKind : OddKind, std::move(text));
      }
      if (even) {
        // One option stands for the left-page header and footer: a hidden
        // one does not undo the other's. Left pages share the page's
        // margins, which the normal header or footer has already turned into
        // the model's meaning.
        if (shown && hasText) layout.Options.Include(ploDifferentOddEven);
        continue;
      }
      if (!shown) continue;
      // The file measures header and footer from the page edge, the model
      // measures the cells' margins from it.
      if (header) {
        // From edge-based to the model's margins: a top margin of 20 mm and a header margin of 7.5
        // mm become a top margin of 27.5 mm and a header margin of 20 mm.
        const double top = layout.TopMargin;
        layout.TopMargin = top + layout.HeaderMargin;
        layout.HeaderMargin = top;
      } else {
        const double bottom = layout.BottomMargin;
        layout.BottomMargin = bottom + layout.FooterMargin;
        layout.FooterMargin = bottom;
      }
    }
  }
}

// The codes start from the workbook's default font; styles.xml's automatic styles are read before
// its master styles, so the span fonts are known by now.
std::string TsSpreadOpenDocReader::ComposeHeaderFooterText(pugi::xml_node node) {
  TsHeaderFooterFont defaultFont;
  if (const TsFont* f = FWorkbook.DefaultFontObject()) defaultFont.Assign(*f);
  pugi::xml_node first = node.first_child();
  while (first && first.type() != pugi::node_element) first = first.next_sibling();
  // A header or footer without an element child gives no text, and so no header text is set.
  if (!first) return {};
  TsSpreadOpenDocHeaderFooterParser parser(first, FHeaderFooterFonts, defaultFont);
  return parser.ComposeCodes();
}

// ReadTable calls this with the table's own style name before it sets the repeated rows and
// columns and the print ranges on the same layout.
void TsSpreadOpenDocReader::ApplyMasterPage(pugi::xml_node styles, std::string_view tableStyle,
                                            TsPageLayout& layout) const {
  pugi::xml_node style;
  for (pugi::xml_node s = styles.child("style:style"); s && !style; s = s.next_sibling("style:style"))
    if (Attr(s, "style:name") == tableStyle) style = s;
  const std::string_view masterName = Attr(style, "style:master-page-name");
  // A style without a master page name, an unknown master page or an unknown layout leaves the
  // sheet's layout as it was.
  if (masterName.empty()) return;
  const auto master = std::find_if(FMasterPages.begin(), FMasterPages.end(),
                                   [&](const TMasterPageData& m) { return m.Name == masterName; });
  if (master == FMasterPages.end()) return;
  for (const TPageLayoutData& d : FPageLayouts) {
    if (d.Name == master->PageLayoutName) {
      layout.Assign(*d.PageLayout);
      return;
    }
  }
}

// --- print ranges ---

void TsSpreadOpenDocReader::ReadPrintRanges(std::string_view ranges, std::string_view tableName, TsWorksheet& sheet) {
  if (ranges.empty()) return;
  std::vector<std::string> texts;
  std::string current;
  bool quoted = false;
  // Splits the list at spaces outside single quotes, keeping the quotes: "'My Sheet'.A1:'My
  // Sheet'.C5 Sheet1.E1:E4" gives two ranges.
  for (const char ch : ranges) {
    if (ch == '\'') quoted = !quoted;
    if (ch == ' ' && !quoted) {
      if (!current.empty()) texts.push_back(std::move(current));
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.empty()) texts.push_back(std::move(current));

  for (const std::string& range : texts) {
    const size_t colon = range.find(':');
    const std::string_view halves[2] = {std::string_view(range).substr(0, colon),
                                        colon == std::string::npos ? std::string_view(range)
                                                                   : std::string_view(range).substr(colon + 1)};
    uint32_t rows[2], cols[2];
    bool ok = true, otherSheet = false;
    for (int i = 0; i < 2 && ok; ++i) {
      std::string sheetName;
      // A dot separates the sheet name from the cell; a corner that does not parse ends the loop,
      // and the range is then dropped without a log entry.
      ok = TryParseSheetCellText(halves[i], '.', sheetName, rows[i], cols[i]);
      if (sheetName.starts_with('\'')) sheetName.erase(0, 1);
      if (sheetName.ends_with('\'')) sheetName.pop_back();
      // A sheet name matches either the table's name as the file writes it or the name the sheet
      // got; any other name logs the range and passes it over.
      if (!sheetName.empty() && sheetName != tableName && sheetName != sheet.Name()) otherSheet = true;
    }
    if (otherSheet) {
      FWorkbook.LogErrorFormatted("Print range \"%s\" requires a different worksheet.", range);
      continue;
    }
    if (ok) sheet.PageLayout().AppendPrintRange(rows[0], cols[0], rows[1], cols[1]);
  }
}

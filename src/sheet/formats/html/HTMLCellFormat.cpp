// The formatting side of the HTML table reader: fonts and rich-text runs from
// inline tags and CSS, and the cell format (background, borders, alignment,
// word wrap) from the cell's attributes.
#include <algorithm>
#include <vector>

#include "app/SysUtils.h"
#include "sheet/HtmlRichText.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/formats/html/HTMLReader.h"

namespace {

// A colour text of a tag; a colour that does not convert is left out, so
// that a bad attribute never fails the file.
bool TryColor(std::string_view text, TsColor& color) {
  try {
    color = ColorTextToColor(text);
  } catch (const Exception&) {
    return false;
  }
  // A text that converts to scNotDefined counts as no colour too, so the caller keeps the colour
  // it had.
  return color != scNotDefined;
}

// Words of a CSS border value ("1px solid #000000").
std::vector<std::string_view> BorderWords(std::string_view value) {
  std::vector<std::string_view> words;
  size_t i = 0;
  // Only the space character separates words, and runs of spaces are skipped, so "1px  solid"
  // gives two words and trailing spaces give no empty one.
  while (i < value.size()) {
    while (i < value.size() && value[i] == ' ') ++i;
    const size_t start = i;
    while (i < value.size() && value[i] != ' ') ++i;
    if (i > start) words.push_back(value.substr(start, i - start));
  }
  return words;
}

// The line style and colour of a border value; a combination not known
// keeps the style the side has.
void ReadBorderStyle(std::string_view value, TsCellBorderStyle& style) {
  const std::vector<std::string_view> w = BorderWords(value);
  if (w.empty()) return;
  const std::string_view second = w.size() > 1 ? w[1] : std::string_view();
  // The colour is the third word after a width and a line kind ("1px dashed #FF0000"), but the
  // second after "double", which takes no kind word ("double #000000").
  size_t colorWord = 2;
  if (w[0] == "thin" || w[0] == "1px") {
    if (second == "solid") style.LineStyle = lsThin;
    else if (second == "dashed") style.LineStyle = lsDashed;
    else if (second == "dotted") style.LineStyle = lsDotted;
  } else if (w[0] == "medium") {
    if (second == "solid") style.LineStyle = lsMedium;
    else if (second == "dashed") style.LineStyle = lsMediumDash;
  } else if (w[0] == "thick") {
    if (second == "solid") style.LineStyle = lsThick;
  } else if (w[0] == "double") {
    style.LineStyle = lsDouble;
    colorWord = 1;
  }
  // The colour is taken even when the width and kind are not known: "2px solid red" keeps the
  // side's line style but turns it red.
  TsColor color;
  if (w.size() > colorWord && TryColor(w[colorWord], color)) style.Color = color;
}

// Size and style a heading tag (<H1> to <H6>) gives.
bool HeadingFont(std::string_view tag, float& size, TsFontStyles& style) {
  // The tag must be at least "<H" plus a digit from 1 to 6 and one more character, so "<HR>" is no
  // heading.
  if (tag.size() < 4 || tag[1] != 'H' || tag[2] < '1' || tag[2] > '6') return false;
  static constexpr struct {
    float Size;
    TsFontStyle Style;
  } Headings[] = {{16, fssBold}, {14, fssBold}, {12, fssBold}, {12, fssItalic}, {10, fssBold}, {10, fssItalic}};
  // The digit picks the row: "<H3>" gives 12 points bold. The style replaces any style in force
  // rather than adding to it.
  const auto& h = Headings[tag[2] - '1'];
  size = h.Size;
  style = TsFontStyles{h.Style};
  return true;
}

}  // namespace

int TsHTMLReader::FindOrAddFont(const TsFont& font) {
  // The index is into the reader's own font list, from 0; StoreCellFormat later turns it into a
  // workbook font index.
  const int i = FFontFinder.Find(FFontList, 0, font.FontName, font.Size, font.Style, font.Color, font.Position);
  if (i >= 0) return i;
  FFontList.push_back(std::make_unique<TsFont>(font));
  return static_cast<int>(FFontList.size()) - 1;
}

// The font in force is recorded, and added to the list if new, so that PopFont can return to it at
// the closing tag.
void TsHTMLReader::PushFont() { FFontStack.Push(FindOrAddFont(FCurrFont)); }

void TsHTMLReader::PopFont() {
  const int index = FFontStack.Pop();
  // A negative index from the stack leaves the current font and the runs as they are.
  if (index < 0) return;
  FCurrFont = *FFontList[static_cast<size_t>(index)];
  // The restored font opens a run at the current text position, so text after the closing tag goes
  // back to the outer font.
  AddRun(FCurrFont);
}

void TsHTMLReader::AddRun(const TsFont& font) {
  TsRichTextParams& runs = FState.RichTextParams;
  // The run starts at the next character, counted from 1: with "ab" already in the cell, first is
  // 3.
  const auto first = static_cast<int32_t>(FState.CellTextLength.CountOf(FState.CellText)) + 1;
  const int index = FindOrAddFont(font);
  // Two tags with no text between them would give a run of no characters, so the last run is
  // overwritten in place, its hyperlink cleared.
  if (!runs.empty() && runs.back().FirstIndex == first) {
    runs.back().FontIndex = index;
    runs.back().HyperlinkIndex = -1;
  } else {
    runs.push_back({first, index, -1});
  }
}

const TsHTMLAttr* TsHTMLReader::Attribute(std::string_view name) const {
  const int i = FAttrList.IndexOfAttribute(name);
  return i >= 0 ? &FAttrList.ItemAt(i) : nullptr;
}

const TsHTMLAttr* TsHTMLReader::Attribute(std::string_view name, std::string_view other) const {
  // The first name wins when both attributes are present; the second is only a fallback.
  const TsHTMLAttr* a = Attribute(name);
  return a ? a : Attribute(other);
}

void TsHTMLReader::ReadFontAttributes(TsFont& font) {
  // The workbook's default font size is the base handed on; without a default font, the font's own
  // size is.
  const TsFont* base = FWorkbook.DefaultFontObject();
  ApplyHtmlFontAttributes(FAttrList, {}, base ? base->Size : font.Size, font);
}

// tag is matched against fixed upper-case forms; attributes are parsed from actualTag.
void TsHTMLReader::StartInlineTag(std::string_view tag, std::string_view actualTag) {
  TsFont& f = FCurrFont;
  float size = 0;
  TsFontStyles style;
  enum { None, Bold, Italic, Underline, Strike, Super, Sub, Heading, Link, FontTag, Block } kind = None;
  if (tag == "<B>" || tag == "<STRONG>") kind = Bold;
  else if (tag == "<I>" || tag == "<EM>") kind = Italic;
  else if (tag == "<U>" || tag == "<INS>") kind = Underline;
  else if (tag == "<S>" || tag == "<DEL>") kind = Strike;
  else if (tag == "<SUP>") kind = Super;
  else if (tag == "<SUB>") kind = Sub;
  else if (HeadingFont(tag, size, style)) kind = Heading;
  else if (tag.starts_with("<A")) kind = Link;
  else if (tag.starts_with("<FONT ")) kind = FontTag;
  else if (tag.starts_with("<DIV ") || tag.starts_with("<SPAN ") || tag == "<P>" || tag.starts_with("<P ")) kind = Block;
  // Any other tag returns before the push, changing neither the font nor the runs.
  if (kind == None) return;

  // The font before the tag is pushed first, so the closing tag's PopFont restores it.
  PushFont();
  switch (kind) {
    case Bold: f.Style.Include(fssBold); break;
    case Italic: f.Style.Include(fssItalic); break;
    case Underline: f.Style.Include(fssUnderline); break;
    case Strike: f.Style.Include(fssStrikeOut); break;
    case Super: f.Position = fpSuperscript; break;
    case Sub: f.Position = fpSubscript; break;
    case Heading:
      f.Size = size;
      // A heading replaces the whole style, so "<I><H1>" loses the italic.
      f.Style = style;
      break;
    case Link: {
      // A link takes a fixed look (Arial, blue, underlined, normal position) whatever font
      // surrounds it.
      f.FontName = "Arial";
      f.Color = scBlue;
      f.Style = TsFontStyles{fssUnderline};
      f.Position = fpNormal;
      FAttrList.Parse(actualTag);
      const TsHTMLAttr* href = Attribute("href");
      // Without an href the link target is cleared, not kept from an earlier link.
      FState.HRef = href ? DecodeHtmlEntities(ToUtf8(href->Value)) : std::string();
      break;
    }
    case FontTag:
      FAttrList.Parse(actualTag);
      ReadFontAttributes(f);
      break;
    case Block:
      FAttrList.Parse(actualTag);
      // Block tags carry cell formatting as well as font attributes.
      ReadCellAttributes();
      ReadFontAttributes(f);
      break;
    case None: break;
  }
  AddRun(f);
}

void TsHTMLReader::ReadCellAttributes() {
  ReadBackground();
  ReadBorders();
  ReadAlignment();
  ReadWordWrap();
}

void TsHTMLReader::ReadBackground() {
  const TsHTMLAttr* a = Attribute("bgcolor", "background-color");
  TsColor color;
  if (!a || !TryColor(a->Value, color)) return;
  TsCellFormat& fmt = FState.CellFormat;
  // The colour is set as both foreground and background of a solid fill.
  fmt.Background.Style = fsSolidFill;
  fmt.Background.FgColor = color;
  fmt.Background.BgColor = color;
  fmt.UsedFormattingFields.Include(uffBackground);
}

void TsHTMLReader::ReadBorders() {
  TsCellFormat& fmt = FState.CellFormat;
  if (const TsHTMLAttr* a = Attribute("border")) {
    // "border" is read into the north side and copied to the other three, so all four sides look
    // the same.
    ReadBorderStyle(a->Value, fmt.BorderStyles[cbNorth]);
    fmt.BorderStyles[cbWest] = fmt.BorderStyles[cbEast] = fmt.BorderStyles[cbSouth] = fmt.BorderStyles[cbNorth];
    fmt.Border = TsCellBorders{cbNorth, cbWest, cbEast, cbSouth};
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  static constexpr struct {
    std::string_view Name;
    TsCellBorder Side;
  } Sides[] = {{"border-left", cbWest}, {"border-right", cbEast}, {"border-top", cbNorth}, {"border-bottom", cbSouth}};
  // The single sides are read after "border", so "border-left" overrides the left side it set.
  for (const auto& side : Sides) {
    const TsHTMLAttr* a = Attribute(side.Name);
    if (!a) continue;
    // The side is turned on even when its value is not understood; it then keeps its previous
    // style.
    fmt.Border.Include(side.Side);
    ReadBorderStyle(a->Value, fmt.BorderStyles[side.Side]);
    fmt.UsedFormattingFields.Include(uffBorder);
  }
}

void TsHTMLReader::ReadAlignment() {
  TsCellFormat& fmt = FState.CellFormat;
  if (const TsHTMLAttr* a = Attribute("align", "text-align")) {
    const std::string& v = a->Value;
    // Other values, such as "justify", leave the alignment as it was.
    const TsHorAlignment h = v == "left" ? haLeft : v == "center" ? haCenter : v == "right" ? haRight : haDefault;
    if (h != haDefault) {
      fmt.HorAlignment = h;
      fmt.UsedFormattingFields.Include(uffHorAlign);
    }
  }
  if (const TsHTMLAttr* a = Attribute("valign", "vertical-align")) {
    const std::string& v = a->Value;
    const TsVertAlignment va = v == "top" ? vaTop : v == "middle" ? vaCenter : v == "bottom" ? vaBottom : vaDefault;
    if (va != vaDefault) {
      fmt.VertAlignment = va;
      fmt.UsedFormattingFields.Include(uffVertAlign);
    }
  }
}

void TsHTMLReader::ReadWordWrap() {
  TsCellFormat& fmt = FState.CellFormat;
  const TsHTMLAttr* wrap = Attribute("word-wrap");
  // "break-word" wins over "nowrap" when both are present; other values leave the flag as it was.
  if (wrap && wrap->Value == "break-word") {
    fmt.UsedFormattingFields.Include(uffWordWrap);
  } else if (const TsHTMLAttr* ws = Attribute("white-space"); ws && ws->Value == "nowrap") {
    fmt.UsedFormattingFields.Exclude(uffWordWrap);
  }
}

int TsHTMLReader::WorkbookFontIndex(const TsFont& f) {
  const int i = FWorkbook.IndexOfFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
  return i >= 0 ? i : FWorkbook.AppendFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
}

void TsHTMLReader::StoreCellFormat(TCell* cell) {
  TTableState& s = FState;
  TsRichTextParams& runs = s.RichTextParams;
  // Runs that start at the same character: the last one holds.
  TsRichTextParams kept;
  for (const TsRichTextParam& run : runs) {
    // Runs that start at the same character collapse into the last of them.
    if (!kept.empty() && kept.back().FirstIndex == run.FirstIndex) kept.back() = run;
    else kept.push_back(run);
  }
  // Run fonts refer to the reader's list until here; each is turned into a workbook font index,
  // and the font is appended to the workbook if it is new.
  for (TsRichTextParam& run : kept) run.FontIndex = WorkbookFontIndex(*FFontList[static_cast<size_t>(run.FontIndex)]);
  runs = std::move(kept);
  // A single run from the first character covers the whole text, so its font becomes the cell's
  // font and no runs are kept.
  if (runs.size() == 1 && runs[0].FirstIndex == 1) {
    s.CellFormat.FontIndex = runs[0].FontIndex;
    runs.clear();
  } else {
    s.CellFormat.FontIndex = WorkbookFontIndex(s.CellFont);
  }
  // Font index 0, the workbook's first font, takes no uffFont flag.
  if (s.CellFormat.FontIndex > 0) s.CellFormat.UsedFormattingFields.Include(uffFont);
  else s.CellFormat.UsedFormattingFields.Exclude(uffFont);
  s.Sheet->WriteCellFormat(cell, FWorkbook.RegisterCellFormat(s.CellFormat));
}

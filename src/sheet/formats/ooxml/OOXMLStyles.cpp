// Styles and colours of an OOXML package: palette, theme colours, fonts,
// fills, borders, number formats and the cell formats that combine them.
// The styles part streams through the scanner into compact records; a cell
// format becomes the workbook's when a cell, row or column first uses it, so
// that a part of millions of records costs their records only, and a record
// that names what the part does not define troubles only the cells using it.
#include <array>
#include <cmath>
#include <limits>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/XmlScanner.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/BuiltInBiffFormats.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/ooxml/OOXMLUtils.h"

namespace {

// The position of a name here is the value ReadFills stores as a fill's pattern and MakeCellFormat
// casts straight to TsFillStyle, so the order of the names must follow that enumeration.
constexpr std::array<std::string_view, 19> PatternNames = {
    "none",       "solid",          "darkGray",      "mediumGray", "lightGray",       "gray125",     "gray0625",
    "darkHorizontal", "darkVertical", "darkUp",      "darkDown",   "lightHorizontal", "lightVertical", "lightUp",
    "lightDown",  "darkTrellis",    "lightTrellis",  "darkTellis", "lightGrid"};

struct TLineStyleName {
  std::string_view Name;
  TsLineStyle Style;
};
// readSide compares a border's style attribute against each entry; a name not listed here leaves
// the side with the default line style of TsCellBorderStyle.
constexpr std::array<TLineStyleName, 13> LineStyleNames = {{{"thin", lsThin},
                                                            {"medium", lsMedium},
                                                            {"dashed", lsDashed},
                                                            {"dotted", lsDotted},
                                                            {"thick", lsThick},
                                                            {"double", lsDouble},
                                                            {"hair", lsHair},
                                                            {"mediumDashed", lsMediumDash},
                                                            {"dashDot", lsDashDot},
                                                            {"mediumDashDot", lsMediumDashDot},
                                                            {"dashDotDot", lsDashDotDot},
                                                            {"mediumDashDotDot", lsMediumDashDotDot},
                                                            {"slantDashDot", lsSlantDashDot}}};

// Linear search over PatternNames; an unknown name gives -1, which MakeCellFormat later treats as
// colours without a fill style because it sets a style only for patterns of 0 or more.
int PatternIndex(std::string_view name) {
  for (size_t i = 0; i < PatternNames.size(); ++i)
    if (PatternNames[i] == name) return static_cast<int>(i);
  return -1;
}

// "RRGGBB" or "AARRGGBB" (a leading "#" allowed): the alpha byte is dropped.
TsColor HexColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  // The alpha byte is cut before parsing, e.g. "FF00FF00" becomes "00FF00".
  if (text.size() == 8) text.remove_prefix(2);
  uint32_t rgb = 0;
  if (text.size() == 6) {
    for (char c : text) {
      // Decodes one hex digit in either letter case; any other character sends the whole text to
      // ColorTextToColor with a "#" prefix.
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return ColorTextToColor("#" + std::string(text));
      // Digits accumulate most significant first, e.g. "1A2B3C" builds 0x1A2B3C.
      rgb = rgb * 16 + static_cast<uint32_t>(d);
    }
    return RGBToColor(rgb);
  }
  // Texts that are not six characters after the prefixes are removed are handed to
  // ColorTextToColor.
  return ColorTextToColor("#" + std::string(text));
}

int IntegerAttribute(std::string_view text) {
  int v = 0;
  // A malformed number raises EConvertError quoting the text, which ends the read of the part.
  if (!TryStrToInt(text, v)) throw EConvertError(Format("\"%s\" is not a valid integer value", text));
  return v;
}

// An id attribute of a cell format ("fontId", "numFmtId"): NoStyleId when
// absent or not applied.
constexpr int32_t NoStyleId = std::numeric_limits<int32_t>::min();

// Moves the scanner to the part's root element; false for a part without one.
bool StartRoot(TXmlScanner& x) {
  // Passes over every token before the first start tag, leaving the scanner at the root's start
  // tag so that OoxForChildren then walks the root's children.
  for (TXmlToken t = x.Next(); t != TXmlToken::StartElement; t = x.Next())
    if (t == TXmlToken::EndDocument) return false;
  return true;
}

// The id is parsed only after the apply flag is checked: fontId="3" with applyFont="0" gives
// NoStyleId and raises no error even if the id is malformed, while fontId="3" alone gives 3.
int32_t StyleId(const TXmlScanner& x, std::string_view name, std::string_view applyName) {
  std::string_view v;
  if (!x.FindAttribute(name, v)) return NoStyleId;
  std::string_view apply;
  if (x.FindAttribute(applyName, apply) && OoxIsFalse(apply)) return NoStyleId;
  return IntegerAttribute(v);
}

}  // namespace

// The attributes are tried in the order auto, rgb, indexed, theme, and the first one present
// decides the colour; an element with none of them gives 0.
TsColor TsSpreadOOXMLReader::ReadColor(std::string_view elementName, const TXmlAttrs& attrs) const {
  std::string_view v;
  // An automatic colour is black for a pattern's foreground and transparent for every other
  // element.
  if (attrs.Find("auto", v) && OoxIsTrue(v))
    return OoxIsName(elementName, "fgColor") ? scBlack : scTransparent;
  if (attrs.Find("rgb", v)) return HexColor(v);
  if (attrs.Find("indexed", v)) {
    const int n = IntegerAttribute(v);
    // An index is taken from the palette only when it lies in 0..63 and the palette really holds
    // that many colours.
    if (n >= 0 && n <= 63 && n < FPalette.ColorCount()) return FPalette.ColorAt(n);
    if (n == 65) return scWhite;
    if (n == 67 || n == 78) return 0x808080;
    // Any other index, negative or past 63 and not one of those listed, gives 0.
    return 0;
  }
  if (attrs.Find("theme", v)) {
    int t = IntegerAttribute(v);
    // The range is checked before the swap, and again after it.
    if (t < 0 || t >= static_cast<int>(FThemeColors.size())) return 0;
    // theme="0" reads entry 1 and theme="2" reads entry 3.
    if (t < 4) t ^= 1;  // the first four are stored light/dark swapped
    // The swap can move an index past the end: with three theme colours, theme="2" becomes 3,
    // which this check turns into 0.
    if (t >= static_cast<int>(FThemeColors.size())) return 0;
    TsColor c = FThemeColors[static_cast<size_t>(t)];
    // A tint changes the theme colour through ApplyColorTint; a tint that is not a number raises
    // EConvertError.
    if (attrs.Find("tint", v)) {
      double tint = 0;
      if (!OoxTryNumber(v, tint)) throw EConvertError(Format("\"%s\" is not a valid floating point value", v));
      c = ApplyColorTint(c, tint);
    }
    return c;
  }
  return 0;
}

// Reads from a DOM tree rather than the scanner. Each clrScheme clears the list, so only the last
// scheme's colours remain, pushed in the order the scheme lists them; ReadColor indexes this list
// directly.
void TsSpreadOOXMLReader::ReadThemeColors(pugi::xml_node themeElements) {
  FThemeColors.clear();
  for (pugi::xml_node scheme = themeElements.child("a:clrScheme"); scheme;
       scheme = scheme.next_sibling("a:clrScheme")) {
    FThemeColors.clear();
    for (pugi::xml_node c = scheme.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = c.name();
      std::string_view value;
      // dk1 and lt1 take the lastClr attribute of their first child, the others the val attribute.
      if (name == "a:dk1" || name == "a:lt1") {
        value = XmlAttributeValue(c.first_child(), "lastClr");
      } else if (name == "a:dk2" || name == "a:lt2" || name == "a:hlink" || name == "a:folHlink" ||
                 (name.starts_with("a:accent") && name.size() == 9 && name[8] >= '1' && name[8] <= '6')) {
        value = XmlAttributeValue(c.first_child(), "val");
      } else {
        continue;
      }
      // An entry without a value is not pushed, so every later colour moves down one index.
      if (!value.empty()) FThemeColors.push_back(HexColor(value));
    }
  }
}


// --- reading the part ---

void TsSpreadOOXMLReader::CountStyleRecord() {
  // One counter covers every kind of record read from the part (palette colours, fonts, fills,
  // borders, number formats and cell formats); it is incremented before the comparison, so the
  // record that passes the limit throws.
  if (++FStyleRecords > ReadLimits.MaxStyleRecords)
    throw ESpreadsheetReadLimitError(
        Format("The part \"%s\" holds more than %s style records (fonts, fills, borders, colours, number and cell "
               "formats), the limit of a read.",
               FStylesMember, std::to_string(ReadLimits.MaxStyleRecords)));
}

// The styles part is small in every file an office program writes, and so
// is held to the cap of the parts read whole; what it holds all stays in
// memory.
std::unique_ptr<TZipMemberReader> TsSpreadOOXMLReader::OpenStylesPart() const {
  TZipMemberInfo info;
  // A package without the member gives null; the unpacked size is checked from the ZIP directory
  // before the member is opened.
  if (!FZip.FindMember(FStylesMember, info)) return nullptr;
  if (info.Size > ReadLimits.MaxTreePartSize)
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of the ZIP package is %s bytes unpacked, more than the limit of %s bytes.", info.Name,
               std::to_string(info.Size), std::to_string(ReadLimits.MaxTreePartSize)));
  return FZip.OpenMember(FStylesMember);
}

void TsSpreadOOXMLReader::ReadStyles(std::string_view member) {
  // Kept so that CountStyleRecord, OpenStylesPart and the log texts can name the part.
  FStylesMember = member;
  // The palette first: fonts, fills and borders name its colours, and the
  // part writes it after them.
  {
    // First pass: only the palette is taken from the part, and everything else is skipped.
    std::unique_ptr<TZipMemberReader> in = OpenStylesPart();
    if (!in) return;
    TXmlScanner x(*in, FStylesMember, ReadLimits);
    x.UseNamespaces(OoxNamespaces());
    // The palette is reset to the built-in and standard Excel colours, so a part without
    // indexedColors leaves the defaults in place, and a part that has them overwrites from index
    // 0.
    FPalette.RemoveAll();
    FPalette.AddBuiltinColors();
    FPalette.AppendStandardExcelColors();
    // A part with no root element keeps the default palette and reads nothing else.
    if (!StartRoot(x)) return;
    bool found = false;
    OoxForChildren(x, [&] {
      // Only the first colors element is read; later ones are skipped.
      if (!found && OoxIsName(x.Name(), "colors")) {
        found = true;
        ReadPalette(x);
      } else {
        x.SkipElement();
      }
    });
  }
  // Second pass over the same part, now with the palette in place for ReadColor.
  std::unique_ptr<TZipMemberReader> in = OpenStylesPart();
  TXmlScanner x(*in, FStylesMember, ReadLimits);
  x.UseNamespaces(OoxNamespaces());
  if (!StartRoot(x)) return;
  // The first element of each kind is read.
  struct TSection {
    std::string_view Name;
    void (TsSpreadOOXMLReader::*Read)(TXmlScanner&);
    bool Seen;
  } sections[] = {{"fonts", &TsSpreadOOXMLReader::ReadFonts, false},
                  {"fills", &TsSpreadOOXMLReader::ReadFills, false},
                  {"borders", &TsSpreadOOXMLReader::ReadBorders, false},
                  {"numFmts", &TsSpreadOOXMLReader::ReadNumFormats, false},
                  {"cellXfs", &TsSpreadOOXMLReader::ReadCellXfs, false}};
  OoxForChildren(x, [&] {
    for (TSection& section : sections) {
      if (!section.Seen && OoxIsName(x.Name(), section.Name)) {
        section.Seen = true;
        (this->*section.Read)(x);
        return;
      }
    }
    x.SkipElement();
  });
  // Read to the part's end, where its length and checksum are checked.
  while (x.Next() != TXmlToken::EndDocument) {
  }
}

// The n-th rgbColor with an rgb attribute replaces palette entry n, or is appended once n reaches
// the palette's size; e.g. the third such entry replaces colour 2. Entries without rgb are neither
// counted nor given an index.
void TsSpreadOOXMLReader::ReadPalette(TXmlScanner& x) {
  OoxForChildren(x, [&] {
    if (!OoxIsName(x.Name(), "indexedColors")) return x.SkipElement();
    int n = 0;
    OoxForChildren(x, [&] {
      std::string_view rgb;
      if (OoxIsName(x.Name(), "rgbColor") && x.FindAttribute("rgb", rgb)) {
        CountStyleRecord();
        const TsColor color = HexColor(rgb);
        if (n < FPalette.ColorCount()) FPalette.ReplaceColor(n, color);
        else FPalette.AppendColor(color);
        ++n;
      }
      x.SkipElement();
    });
  });
}

// Starts from the workbook's default font (Arial 10 when there is none), so a font element
// overrides only what it states. runFont reports whether an rFont child appeared.
TsFont TsSpreadOOXMLReader::ParseFont(TXmlScanner& x, bool& runFont) const {
  TsFont font("Arial", 10, {}, 0, fpNormal);
  if (const TsFont* def = FWorkbook.DefaultFontObject()) font = *def;
  runFont = false;
  OoxForChildren(x, [&] {
    const std::string_view n = x.Name();
    std::string_view val;
    const bool hasVal = x.FindAttribute("val", val);
    if (OoxIsName(n, "name") || OoxIsName(n, "rFont")) {
      // An empty name keeps the inherited font name.
      if (!val.empty()) font.FontName = val;
      if (OoxIsName(n, "rFont")) runFont = true;
    } else if (OoxIsName(n, "sz")) {
      if (hasVal) {
        double v = 0;
        if (!OoxTryNumber(val, v)) throw EConvertError(Format("\"%s\" is not a valid floating point value", val));
        // The size is narrowed to float; a value that is not a number raises EConvertError.
        font.Size = static_cast<float>(v);
      }
    } else if (OoxIsName(n, "b")) {
      // Bold and italic need val absent or true, but underline and strike are set unless val is
      // false, so u val="double" also underlines.
      if (!hasVal || OoxIsTrue(val)) font.Style.Include(fssBold);
    } else if (OoxIsName(n, "i")) {
      if (!hasVal || OoxIsTrue(val)) font.Style.Include(fssItalic);
    } else if (OoxIsName(n, "u")) {
      if (!hasVal || !OoxIsFalse(val)) font.Style.Include(fssUnderline);
    } else if (OoxIsName(n, "strike")) {
      if (!hasVal || !OoxIsFalse(val)) font.Style.Include(fssStrikeOut);
    } else if (OoxIsName(n, "vertAlign")) {
      // Any vertAlign value other than superscript or subscript, including a missing one, resets
      // the position to normal.
      font.Position = val == "superscript" ? fpSuperscript : val == "subscript" ? fpSubscript : fpNormal;
    } else if (OoxIsName(n, "color")) {
      font.Color = ReadColor(n, TXmlAttrs(x));
    }
    x.SkipElement();
  });
  return font;
}

// Fonts of the styles part are always appended, so a fontId equals the position in FFonts. A run
// font (one with rFont) first looks for an exact match, with the name compared case-insensitively,
// and returns that index without counting a record.
int TsSpreadOOXMLReader::ReadFont(TXmlScanner& x) {
  const bool listWasEmpty = FFonts.empty();
  bool runFont = false;
  TsFont font = ParseFont(x, runFont);
  if (runFont) {
    for (size_t i = 0; i < FFonts.size(); ++i) {
      const TsFont& f = FFonts[i];
      if (SameText(f.FontName, font.FontName) && f.Size == font.Size && f.Style == font.Style &&
          f.Color == font.Color && f.Position == font.Position)
        return static_cast<int>(i);
    }
  }
  CountStyleRecord();
  FFonts.push_back(std::move(font));
  // The first font appended to an empty list sets the workbook's default name and size.
  if (listWasEmpty) FWorkbook.ChangeDefaultFont(FFonts.back().FontName, FFonts.back().Size);
  return static_cast<int>(FFonts.size()) - 1;
}

// Gives a run font's workbook font index. Only when FFonts is still empty does the font go through
// ReadFont, which appends it and sets the default; otherwise it is only parsed. Either way the
// workbook's matching font is reused, or a new one is appended.
int TsSpreadOOXMLReader::RunFontIndex(TXmlScanner& x) {
  // The first font of a package without a styles part sets the workbook's
  // default font, as a styles part's first font does.
  bool runFont = false;
  const TsFont font = FFonts.empty() ? FFonts[static_cast<size_t>(ReadFont(x))] : ParseFont(x, runFont);
  const int index = FWorkbook.IndexOfFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
  return index >= 0 ? index : FWorkbook.AppendFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
}

void TsSpreadOOXMLReader::ReadFonts(TXmlScanner& x) {
  // Each child becomes one font entry, whatever its name.
  OoxForChildren(x, [&] { ReadFont(x); });
}

void TsSpreadOOXMLReader::ReadFills(TXmlScanner& x) {
  // The outer loop walks the fill elements and the inner loop their children; each child pushes
  // exactly one entry, including unsupported ones, so a fillId counts these entries.
  OoxForChildren(x, [&] {
    OoxForChildren(x, [&] {
      CountStyleRecord();
      TFillListData d;
      const std::string_view n = x.Name();
      if (OoxIsName(n, "patternFill")) {
        const std::string_view pattern = x.AttributeValue("patternType");
        // "none" maps to NoFill, a known name to its PatternNames position, and an unknown name to
        // -1.
        d.Pattern = pattern == "none" ? TFillListData::NoFill : static_cast<int8_t>(PatternIndex(pattern));
        OoxForChildren(x, [&] {
          if (OoxIsName(x.Name(), "fgColor")) d.FgColor = ReadColor(x.Name(), TXmlAttrs(x));
          else if (OoxIsName(x.Name(), "bgColor")) d.BgColor = ReadColor(x.Name(), TXmlAttrs(x));
          x.SkipElement();
        });
      } else if (OoxIsName(n, "gradientFill")) {
        // The first stop's colour; without one the gradient keeps the
        // pattern fill's defaults. A gradient gives colours, no fill style.
        d.Pattern = TFillListData::ColoursOnly;
        bool stop = false;
        OoxForChildren(x, [&] {
          if (!stop && OoxIsName(x.Name(), "stop")) {
            stop = true;
            bool colour = false;
            OoxForChildren(x, [&] {
              if (!colour && OoxIsName(x.Name(), "color")) {
                colour = true;
                // Foreground and background both get the first stop's first colour.
                d.FgColor = d.BgColor = ReadColor(x.Name(), TXmlAttrs(x));
              }
              x.SkipElement();
            });
          } else {
            x.SkipElement();
          }
        });
      } else {
        d.Pattern = TFillListData::NoFill;
        // The unsupported child is logged and still pushed, as NoFill, so later fill ids keep
        // their positions.
        FWorkbook.LogErrorText(std::string("ReadFills: Unsupported pattern node ") + std::string(n));
        x.SkipElement();
      }
      FFillList.push_back(d);
    });
  });
}

void TsSpreadOOXMLReader::ReadBorders(TXmlScanner& x) {
  OoxForChildren(x, [&] {
    // Children other than border are skipped without adding an entry; each border element adds
    // one, even when it has no sides.
    if (!OoxIsName(x.Name(), "border")) return x.SkipElement();
    CountStyleRecord();
    TBorderListData d;
    // The diagonal flags come from the border element's attributes, not from its diagonal child.
    if (OoxIsTrue(x.AttributeValue("diagonalUp"))) d.Borders.Include(cbDiagUp);
    if (OoxIsTrue(x.AttributeValue("diagonalDown"))) d.Borders.Include(cbDiagDown);
    // A side's style, when it has a line.
    auto readSide = [&](TsCellBorderStyle& style) {
      const std::string_view s = x.AttributeValue("style");
      // A side with no style, or with style "none", is consumed and reports no line.
      if (s.empty() || s == "none") {
        x.SkipElement();
        return false;
      }
      // The style is reset before the name lookup, so an unknown name keeps the default line
      // style.
      style = TsCellBorderStyle{};
      for (const auto& ls : LineStyleNames)
        if (ls.Name == s) style.LineStyle = ls.Style;
      bool colour = false;
      OoxForChildren(x, [&] {
        if (!colour && OoxIsName(x.Name(), "color")) {
          colour = true;
          style.Color = ReadColor(x.Name(), TXmlAttrs(x));
        }
        x.SkipElement();
      });
      return true;
    };
    OoxForChildren(x, [&] {
      const std::string_view n = x.Name();
      TsCellBorder side;
      if (OoxIsName(n, "left")) side = cbWest;
      else if (OoxIsName(n, "right")) side = cbEast;
      else if (OoxIsName(n, "top")) side = cbNorth;
      else if (OoxIsName(n, "bottom")) side = cbSouth;
      else if (OoxIsName(n, "diagonal")) {
        TsCellBorderStyle st;
        // One diagonal element styles both diagonals; whether either is drawn depends only on the
        // flags set above.
        if (readSide(st)) d.BorderStyles[cbDiagUp] = d.BorderStyles[cbDiagDown] = st;
        return;
      } else {
        return x.SkipElement();
      }
      // A side is included only when readSide found a line.
      if (readSide(d.BorderStyles[side])) d.Borders.Include(side);
    });
    FBorderList.push_back(d);
  });
}

void TsSpreadOOXMLReader::ReadNumFormats(TXmlScanner& x) {
  OoxForChildren(x, [&] {
    if (OoxIsName(x.Name(), "numFmt")) {
      CountStyleRecord();
      // The id must be an integer; a malformed one raises EConvertError.
      const int id = IntegerAttribute(x.AttributeValue("numFmtId"));
      // A format of the file replaces a built-in one of its id.
      if (id >= 0) FFileNumFormats[static_cast<uint32_t>(id)] = x.AttributeValue("formatCode");
    }
    x.SkipElement();
  });
}

void TsSpreadOOXMLReader::ReadCellXfs(TXmlScanner& x) {
  OoxForChildren(x, [&] {
    // Only xf children count; each appends one record, so a cell's style index is the position in
    // FXfs.
    if (!OoxIsName(x.Name(), "xf")) return x.SkipElement();
    CountStyleRecord();
    TXfData d;
    d.NumFmtId = StyleId(x, "numFmtId", "applyNumberFormat");
    d.FontId = StyleId(x, "fontId", "applyFont");
    d.FillId = StyleId(x, "fillId", "applyFill");
    d.BorderId = StyleId(x, "borderId", "applyBorder");
    // The alignment and protection children are read only when their apply attribute is true;
    // otherwise the record keeps its defaults.
    const bool alignment = OoxIsTrue(x.AttributeValue("applyAlignment"));
    if (OoxIsTrue(x.AttributeValue("applyProtection"))) d.Flags |= TXfData::Protection;
    OoxForChildren(x, [&] {
      const std::string_view n = x.Name();
      if (alignment && OoxIsName(n, "alignment")) {
        const std::string_view h = x.AttributeValue("horizontal");
        if (h == "left") d.HorAlign = haLeft;
        else if (h == "center") d.HorAlign = haCenter;
        else if (h == "right") d.HorAlign = haRight;
        const std::string_view v = x.AttributeValue("vertical");
        if (v == "top") d.VertAlign = vaTop;
        else if (v == "center") d.VertAlign = vaCenter;
        else if (v == "bottom") d.VertAlign = vaBottom;
        const std::string_view ro = x.AttributeValue("readingOrder");
        // Only "1" and "2" set a reading order; anything else keeps the record's default.
        if (ro == "1") d.BiDi = bdLTR;
        else if (ro == "2") d.BiDi = bdRTL;
        if (OoxIsTrue(x.AttributeValue("wrapText"))) d.Flags |= TXfData::WrapText;
        const std::string_view rot = x.AttributeValue("textRotation");
        // Only the values 90, 180 and 255 are mapped; every other angle is stored as horizontal.
        d.Rotation = rot == "90"    ? rt90DegreeCounterClockwiseRotation
                     : rot == "180" ? rt90DegreeClockwiseRotation
                     : rot == "255" ? rtStacked
                                    : trHorizontal;
      } else if ((d.Flags & TXfData::Protection) && OoxIsName(n, "protection")) {
        // Cells stay locked unless locked is explicitly false.
        if (OoxIsFalse(x.AttributeValue("locked"))) d.Flags |= TXfData::Unlocked;
        if (OoxIsTrue(x.AttributeValue("hidden"))) d.Flags |= TXfData::HiddenFormula;
      }
      x.SkipElement();
    });
    FXfs.push_back(d);
  });
}

// --- cell formats at their first use ---

const std::string* TsSpreadOOXMLReader::NumFormatText(int32_t id) const {
  // A code defined by the file wins over FNumFormats at the same id; negative ids and ids found in
  // neither give null.
  if (id < 0) return nullptr;
  if (auto it = FFileNumFormats.find(static_cast<uint32_t>(id)); it != FFileNumFormats.end()) return &it->second;
  if (static_cast<size_t>(id) < FNumFormats.size()) return &FNumFormats[static_cast<size_t>(id)];
  return nullptr;
}

// Registers the record's cell format with the workbook and stores both the workbook index and a
// value kind in the record: 2 for time intervals, 1 for dates or times, 3 for plain text, and 0
// otherwise. Intervals are tested before dates, so an interval format is never reported as a date.
int TsSpreadOOXMLReader::XfToWorkbookIndexSlow(int xf, uint8_t& valueKind, const TsWorksheet& sheet, int64_t row,
                                               int64_t col) {
  if (xf < 0 || static_cast<size_t>(xf) >= FXfs.size()) {
    // insert reports true only the first time an xf is seen, so each undefined index is logged
    // once however many cells use it.
    if (FUndefinedXfs.insert(xf).second)
      FWorkbook.LogErrorText(Format("The %s names the cell format %d, which the part \"%s\" does not define: it "
                                    "takes the default format, as do the other cells naming it.",
                                    SheetPlaceText(sheet.Name(), row, col), xf, FStylesMember));
    valueKind = DefaultValueKind();
    // Undefined indices map to workbook format 0 and its value kind.
    return 0;
  }
  TXfData& d = FXfs[static_cast<size_t>(xf)];
  d.WorkbookIndex = FWorkbook.RegisterCellFormat(MakeCellFormat(xf, sheet, row, col));
  const TsCellFormat* fmt = FWorkbook.GetPointerToCellFormat(d.WorkbookIndex);
  const TsNumFormatParams* params = FWorkbook.NumberFormatAt(fmt->NumberFormatIndex);
  if (IsTimeIntervalFormat(params)) d.ValueKind = 2;
  else if (IsDateOrTimeFormat(params)) d.ValueKind = 1;
  else if (IsPlainTextFormat(params)) d.ValueKind = 3;
  else d.ValueKind = 0;
  valueKind = d.ValueKind;
  return d.WorkbookIndex;
}

uint8_t TsSpreadOOXMLReader::DefaultValueKind() {
  if (FDefaultValueKind < 0) {
    const TsNumFormatParams* params = FWorkbook.NumberFormatAt(FWorkbook.GetPointerToCellFormat(0)->NumberFormatIndex);
    FDefaultValueKind = IsTimeIntervalFormat(params) ? 2 : IsDateOrTimeFormat(params) ? 1 : IsPlainTextFormat(params) ? 3 : 0;
  }
  return static_cast<uint8_t>(FDefaultValueKind);
}

// The caller must pass an xf inside FXfs; XfToWorkbookIndexSlow checks this before calling. sheet,
// row and col serve only to name the first user in log messages.
TsCellFormat TsSpreadOOXMLReader::MakeCellFormat(int xf, const TsWorksheet& sheet, int64_t row, int64_t col) {
  const TXfData& d = FXfs[static_cast<size_t>(xf)];
  TsCellFormat fmt;
  ResetCellFormat(fmt);
  fmt.ID = xf;
  fmt.Name.clear();
  // What the record names and the part does not define is left out of the
  // format, and said once, with the place that used the format first.
  auto undefined = [&](const char* what, int32_t id, const char* instead) {
    FWorkbook.LogErrorText(Format("The cell format %d of the part \"%s\" (used first by %s) names the %s %d, which the "
                                  "part does not define: its cells show %s.",
                                  xf, FStylesMember, SheetPlaceText(sheet.Name(), row, col), what, id, instead));
  };
  if (d.NumFmtId != NoStyleId) {
    const std::string* text = NumFormatText(d.NumFmtId);
    // An id saved without its code: East Asian Excel's dates and times,
    // which the package names no language for, or an id no Excel defines.
    std::string implied;
    // An id whose stored code is empty takes the code of ImpliedBuiltInFormat, and counts as
    // undefined when that is empty too. Id 0 is never looked up this way.
    if (text && text->empty() && d.NumFmtId > 0) {
      implied = ImpliedBuiltInFormat(d.NumFmtId, TImpliedFormatLanguage::None, FWorkbook.FormatSettings());
      text = implied.empty() ? nullptr : &implied;
    }
    // An undefined number format is logged and the cell keeps General.
    if (!text) undefined("number format", d.NumFmtId, "their values as General");
    TsNumFormatParams* params = nullptr;
    // "General" in any letter case is not registered, so the format falls to the branch that
    // clears the number format fields.
    if (text && !SameText(*text, "General")) {
      fmt.NumberFormatIndex = FWorkbook.RegisterNumberFormat(*text);
      params = FWorkbook.NumberFormatAt(fmt.NumberFormatIndex);
    }
    if (params) {
      fmt.NumberFormat = params->DetectedKind();
      fmt.NumberFormatStr = *text;
      fmt.UsedFormattingFields.Include(uffNumberFormat);
    } else {
      fmt.NumberFormatIndex = -1;
      fmt.NumberFormat = nfGeneral;
      fmt.NumberFormatStr.clear();
      fmt.UsedFormattingFields.Exclude(uffNumberFormat);
    }
  }
  // Whether the record names an entry of a list the part defines.
  auto names = [&](int32_t id, size_t count, const char* what, const char* instead) {
    // An id that was absent or not applied is skipped silently; a negative id or one past the
    // list's end is logged and skipped.
    if (id == NoStyleId) return false;
    if (id >= 0 && static_cast<size_t>(id) < count) return true;
    undefined(what, id, instead);
    return false;
  };
  if (names(d.FontId, FFonts.size(), "font", "the default font")) {
    const TsFont& f = FFonts[static_cast<size_t>(d.FontId)];
    // Workbook fonts are reused by an exact match of all five properties, so several xf records
    // naming equal fonts share one workbook font.
    int index = FWorkbook.IndexOfFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
    if (index < 0) index = FWorkbook.AppendFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
    fmt.FontIndex = index;
  }
  if (names(d.FillId, FFillList.size(), "fill", "no fill")) {
    const TFillListData& f = FFillList[static_cast<size_t>(d.FillId)];
    // NoFill leaves the background untouched. Other fills copy their colours, but only a pattern
    // of 0 or more sets a fill style and marks the background as used, so -1 from an unknown name
    // gives colours alone.
    if (f.Pattern != TFillListData::NoFill) {
      fmt.Background.FgColor = f.FgColor;
      fmt.Background.BgColor = f.BgColor;
      if (f.Pattern >= 0) {
        fmt.Background.Style = static_cast<TsFillStyle>(f.Pattern);
        fmt.UsedFormattingFields.Include(uffBackground);
      }
    }
  }
  if (names(d.BorderId, FBorderList.size(), "border", "no border")) {
    const TBorderListData& b = FBorderList[static_cast<size_t>(d.BorderId)];
    fmt.BorderStyles = b.BorderStyles;
    fmt.Border = b.Borders;
  }
  // The record's alignment, reading order and rotation values are cast directly, so they must hold
  // the ordinals of these enumerations.
  fmt.HorAlignment = static_cast<TsHorAlignment>(d.HorAlign);
  fmt.VertAlignment = static_cast<TsVertAlignment>(d.VertAlign);
  fmt.BiDiMode = static_cast<TsBiDiMode>(d.BiDi);
  fmt.TextRotation = static_cast<TsTextRotation>(d.Rotation);
  if (d.Flags & TXfData::WrapText) fmt.UsedFormattingFields.Include(uffWordWrap);
  if (d.Flags & TXfData::Protection) {
    // Protection starts as locked only; Unlocked removes the lock and HiddenFormula adds formula
    // hiding.
    TsCellProtections prot{cpLockCell};
    if (d.Flags & TXfData::Unlocked) prot.Exclude(cpLockCell);
    if (d.Flags & TXfData::HiddenFormula) prot.Include(cpHideFormulas);
    fmt.Protection = prot;
  }
  // Font index 0 does not mark the font as used.
  if (fmt.FontIndex > 0) fmt.UsedFormattingFields.Include(uffFont);
  if (!fmt.Border.Empty()) fmt.UsedFormattingFields.Include(uffBorder);
  if (fmt.HorAlignment != haDefault) fmt.UsedFormattingFields.Include(uffHorAlign);
  if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);
  if (fmt.BiDiMode != bdDefault) fmt.UsedFormattingFields.Include(uffBiDi);
  // Protection counts as used only when it differs from locked alone.
  if (fmt.Protection != TsCellProtections{cpLockCell}) fmt.UsedFormattingFields.Include(uffProtection);
  return fmt;
}

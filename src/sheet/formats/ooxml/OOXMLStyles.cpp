// Styles and colours of an OOXML package: palette, theme colours, fonts,
// fills, borders, number formats and the cell formats that combine them.
#include <array>
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/ooxml/OOXMLUtils.h"

namespace {

constexpr std::array<std::string_view, 19> PatternNames = {
    "none",       "solid",          "darkGray",      "mediumGray", "lightGray",       "gray125",     "gray0625",
    "darkHorizontal", "darkVertical", "darkUp",      "darkDown",   "lightHorizontal", "lightVertical", "lightUp",
    "lightDown",  "darkTrellis",    "lightTrellis",  "darkTellis", "lightGrid"};

struct TLineStyleName {
  std::string_view Name;
  TsLineStyle Style;
};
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

int PatternIndex(std::string_view name) {
  for (size_t i = 0; i < PatternNames.size(); ++i)
    if (PatternNames[i] == name) return static_cast<int>(i);
  return -1;
}

// "RRGGBB" or "AARRGGBB" (a leading "#" allowed): the alpha byte is dropped.
TsColor HexColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() == 8) text.remove_prefix(2);
  uint32_t rgb = 0;
  if (text.size() == 6) {
    for (char c : text) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return ColorTextToColor("#" + std::string(text));
      rgb = rgb * 16 + static_cast<uint32_t>(d);
    }
    return RGBToColor(rgb);
  }
  return ColorTextToColor("#" + std::string(text));
}

int IntegerAttribute(std::string_view text) {
  int v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError(Format("\"%s\" is not a valid integer value", text));
  return v;
}

}  // namespace

TsColor TsSpreadOOXMLReader::ReadColor(std::string_view elementName, const TXmlAttrs& attrs) const {
  std::string_view v;
  if (attrs.Find("auto", v) && OoxIsTrue(v))
    return OoxIsName(elementName, "fgColor") ? scBlack : scTransparent;
  if (attrs.Find("rgb", v)) return HexColor(v);
  if (attrs.Find("indexed", v)) {
    const int n = IntegerAttribute(v);
    if (n >= 0 && n <= 63 && n < FPalette.ColorCount()) return FPalette.ColorAt(n);
    if (n == 65) return scWhite;
    if (n == 67 || n == 78) return 0x808080;
    return 0;
  }
  if (attrs.Find("theme", v)) {
    int t = IntegerAttribute(v);
    if (t < 0 || t >= static_cast<int>(FThemeColors.size())) return 0;
    if (t < 4) t ^= 1;  // the first four are stored light/dark swapped
    if (t >= static_cast<int>(FThemeColors.size())) return 0;
    TsColor c = FThemeColors[static_cast<size_t>(t)];
    if (attrs.Find("tint", v)) {
      double tint = 0;
      if (!OoxTryNumber(v, tint)) throw EConvertError(Format("\"%s\" is not a valid floating point value", v));
      c = ApplyColorTint(c, tint);
    }
    return c;
  }
  return 0;
}

void TsSpreadOOXMLReader::ReadThemeColors(pugi::xml_node themeElements) {
  FThemeColors.clear();
  for (pugi::xml_node scheme = themeElements.child("a:clrScheme"); scheme;
       scheme = scheme.next_sibling("a:clrScheme")) {
    FThemeColors.clear();
    for (pugi::xml_node c = scheme.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = c.name();
      std::string_view value;
      if (name == "a:dk1" || name == "a:lt1") {
        value = XmlAttributeValue(c.first_child(), "lastClr");
      } else if (name == "a:dk2" || name == "a:lt2" || name == "a:hlink" || name == "a:folHlink" ||
                 (name.starts_with("a:accent") && name.size() == 9 && name[8] >= '1' && name[8] <= '6')) {
        value = XmlAttributeValue(c.first_child(), "val");
      } else {
        continue;
      }
      if (!value.empty()) FThemeColors.push_back(HexColor(value));
    }
  }
}

void TsSpreadOOXMLReader::ReadPalette(pugi::xml_node colors) {
  FPalette.RemoveAll();
  FPalette.AddBuiltinColors();
  FPalette.AppendStandardExcelColors();
  if (!colors) return;
  for (pugi::xml_node ic = colors.first_child(); ic; ic = ic.next_sibling()) {
    if (ic.type() != pugi::node_element || !OoxIsName(ic.name(), "indexedColors")) continue;
    int n = 0;
    for (pugi::xml_node c = ic.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !OoxIsName(c.name(), "rgbColor")) continue;
      if (!c.attribute("rgb")) continue;
      const TsColor color = HexColor(XmlAttributeValue(c, "rgb"));
      if (n < FPalette.ColorCount()) FPalette.ReplaceColor(n, color);
      else FPalette.AppendColor(color);
      ++n;
    }
  }
}

int TsSpreadOOXMLReader::ReadFont(pugi::xml_node node) {
  std::string name = "Arial";
  float size = 10;
  TsFontStyles style;
  TsColor color = 0;
  int32_t position = fpNormal;
  if (const TsFont* def = FWorkbook.DefaultFontObject()) {
    name = def->FontName;
    size = def->Size;
    style = def->Style;
    color = def->Color;
    position = def->Position;
  }
  const bool listWasEmpty = FFonts.empty();
  bool runFont = false;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view n = c.name();
    const pugi::xml_attribute val = c.attribute("val");
    if (OoxIsName(n, "name") || OoxIsName(n, "rFont")) {
      if (val && *val.value()) name = val.value();
      if (OoxIsName(n, "rFont")) runFont = true;
    } else if (OoxIsName(n, "sz")) {
      if (val) {
        double v = 0;
        if (!OoxTryNumber(val.value(), v))
          throw EConvertError(Format("\"%s\" is not a valid floating point value", val.value()));
        size = static_cast<float>(v);
      }
    } else if (OoxIsName(n, "b")) {
      if (!val || OoxIsTrue(val.value())) style.Include(fssBold);
    } else if (OoxIsName(n, "i")) {
      if (!val || OoxIsTrue(val.value())) style.Include(fssItalic);
    } else if (OoxIsName(n, "u")) {
      if (!val || !OoxIsFalse(val.value())) style.Include(fssUnderline);
    } else if (OoxIsName(n, "strike")) {
      if (!val || !OoxIsFalse(val.value())) style.Include(fssStrikeOut);
    } else if (OoxIsName(n, "vertAlign")) {
      const std::string_view v = val.value();
      position = v == "superscript" ? fpSuperscript : v == "subscript" ? fpSubscript : fpNormal;
    } else if (OoxIsName(n, "color")) {
      color = ReadColor(n, TXmlAttrs(c));
    }
  }
  if (runFont) {
    for (size_t i = 0; i < FFonts.size(); ++i) {
      const TsFont& f = FFonts[i];
      if (SameText(f.FontName, name) && f.Size == size && f.Style == style && f.Color == color &&
          f.Position == position)
        return static_cast<int>(i);
    }
  }
  FFonts.emplace_back(name, size, style, color, position);
  if (listWasEmpty) FWorkbook.ChangeDefaultFont(name, size);
  return static_cast<int>(FFonts.size()) - 1;
}

void TsSpreadOOXMLReader::ReadFonts(pugi::xml_node node) {
  for (pugi::xml_node f = node.first_child(); f; f = f.next_sibling())
    if (f.type() == pugi::node_element) ReadFont(f);
}

void TsSpreadOOXMLReader::ReadFills(pugi::xml_node node) {
  for (pugi::xml_node fill = node.first_child(); fill; fill = fill.next_sibling()) {
    if (fill.type() != pugi::node_element) continue;
    for (pugi::xml_node c = fill.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      TFillListData d;
      if (OoxIsName(c.name(), "patternFill")) {
        d.PatternType = XmlAttributeValue(c, "patternType");
        if (pugi::xml_node fg = OoxChild(c, "fgColor")) d.FgColor = ReadColor(fg.name(), TXmlAttrs(fg));
        if (pugi::xml_node bg = OoxChild(c, "bgColor")) d.BgColor = ReadColor(bg.name(), TXmlAttrs(bg));
      } else if (OoxIsName(c.name(), "gradientFill")) {
        // Without a stop colour the gradient keeps the pattern fill's defaults.
        if (pugi::xml_node stop = OoxChild(c, "stop")) {
          if (pugi::xml_node col = OoxChild(stop, "color")) {
            d.FgColor = ReadColor(col.name(), TXmlAttrs(col));
            d.BgColor = d.FgColor;
          }
        }
        d.PatternType = "GradientFill " + std::to_string(FFillList.size());
      } else {
        d.PatternType = "none";
        FWorkbook.LogErrorText(std::string("ReadFills: Unsupported pattern node ") + c.name());
      }
      FFillList.push_back(std::move(d));
    }
  }
}

void TsSpreadOOXMLReader::ReadBorders(pugi::xml_node node) {
  for (pugi::xml_node b = node.first_child(); b; b = b.next_sibling()) {
    if (b.type() != pugi::node_element || !OoxIsName(b.name(), "border")) continue;
    TBorderListData d;
    if (OoxIsTrue(XmlAttributeValue(b, "diagonalUp"))) d.Borders.Include(cbDiagUp);
    if (OoxIsTrue(XmlAttributeValue(b, "diagonalDown"))) d.Borders.Include(cbDiagDown);
    auto readSide = [&](pugi::xml_node side, TsCellBorderStyle& style) {
      const std::string_view s = XmlAttributeValue(side, "style");
      if (s.empty() || s == "none") return false;
      style = TsCellBorderStyle{};
      for (const auto& ls : LineStyleNames)
        if (ls.Name == s) style.LineStyle = ls.Style;
      if (pugi::xml_node col = OoxChild(side, "color")) style.Color = ReadColor(col.name(), TXmlAttrs(col));
      return true;
    };
    for (pugi::xml_node c = b.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view n = c.name();
      TsCellBorder side;
      if (OoxIsName(n, "left")) side = cbWest;
      else if (OoxIsName(n, "right")) side = cbEast;
      else if (OoxIsName(n, "top")) side = cbNorth;
      else if (OoxIsName(n, "bottom")) side = cbSouth;
      else if (OoxIsName(n, "diagonal")) {
        TsCellBorderStyle st;
        if (readSide(c, st)) {
          d.BorderStyles[cbDiagUp] = st;
          d.BorderStyles[cbDiagDown] = st;
        }
        continue;
      } else {
        continue;
      }
      if (readSide(c, d.BorderStyles[side])) d.Borders.Include(side);
    }
    FBorderList.push_back(d);
  }
}

void TsSpreadOOXMLReader::ReadNumFormats(pugi::xml_node node) {
  for (pugi::xml_node nf = node.first_child(); nf; nf = nf.next_sibling()) {
    if (nf.type() != pugi::node_element || !OoxIsName(nf.name(), "numFmt")) continue;
    const int id = IntegerAttribute(XmlAttributeValue(nf, "numFmtId"));
    // Ids are 16-bit in the format; a larger one would only grow the list.
    if (id < 0 || id > 0xFFFF) continue;
    if (FNumFormats.size() <= static_cast<size_t>(id)) FNumFormats.resize(static_cast<size_t>(id) + 1);
    FNumFormats[static_cast<size_t>(id)] = XmlAttributeValue(nf, "formatCode");
  }
}

void TsSpreadOOXMLReader::ReadCellXfFormatting(pugi::xml_node xf, TsCellFormat& fmt) {
  auto listIndex = [](std::string_view text, size_t count) {
    const int i = IntegerAttribute(text);
    if (i < 0 || static_cast<size_t>(i) >= count)
      throw ESpreadsheetReadError(Format("List index (%d) out of bounds", i));
    return static_cast<size_t>(i);
  };
  if (xf.attribute("fontId") && !OoxIsFalse(XmlAttributeValue(xf, "applyFont"))) {
    const TsFont& f = FFonts[listIndex(XmlAttributeValue(xf, "fontId"), FFonts.size())];
    int index = FWorkbook.IndexOfFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
    if (index < 0) index = FWorkbook.AppendFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
    fmt.FontIndex = index;
  }
  if (xf.attribute("fillId") && !OoxIsFalse(XmlAttributeValue(xf, "applyFill"))) {
    const TFillListData& d = FFillList[listIndex(XmlAttributeValue(xf, "fillId"), FFillList.size())];
    if (d.PatternType != "none") {
      fmt.Background.FgColor = d.FgColor;
      fmt.Background.BgColor = d.BgColor;
      const int p = PatternIndex(d.PatternType);
      if (p >= 0) {
        fmt.Background.Style = static_cast<TsFillStyle>(p);
        fmt.UsedFormattingFields.Include(uffBackground);
      }
    }
  }
  if (xf.attribute("borderId") && !OoxIsFalse(XmlAttributeValue(xf, "applyBorder"))) {
    const TBorderListData& d = FBorderList[listIndex(XmlAttributeValue(xf, "borderId"), FBorderList.size())];
    fmt.BorderStyles = d.BorderStyles;
    fmt.Border = d.Borders;
  }
  if (OoxIsTrue(XmlAttributeValue(xf, "applyAlignment"))) {
    for (pugi::xml_node a = xf.first_child(); a; a = a.next_sibling()) {
      if (a.type() != pugi::node_element || !OoxIsName(a.name(), "alignment")) continue;
      const std::string_view h = XmlAttributeValue(a, "horizontal");
      if (h == "left") fmt.HorAlignment = haLeft;
      else if (h == "center") fmt.HorAlignment = haCenter;
      else if (h == "right") fmt.HorAlignment = haRight;
      const std::string_view v = XmlAttributeValue(a, "vertical");
      if (v == "top") fmt.VertAlignment = vaTop;
      else if (v == "center") fmt.VertAlignment = vaCenter;
      else if (v == "bottom") fmt.VertAlignment = vaBottom;
      const std::string_view ro = XmlAttributeValue(a, "readingOrder");
      if (ro == "1") fmt.BiDiMode = bdLTR;
      else if (ro == "2") fmt.BiDiMode = bdRTL;
      if (OoxIsTrue(XmlAttributeValue(a, "wrapText"))) fmt.UsedFormattingFields.Include(uffWordWrap);
      const std::string_view rot = XmlAttributeValue(a, "textRotation");
      fmt.TextRotation = rot == "90"    ? rt90DegreeCounterClockwiseRotation
                         : rot == "180" ? rt90DegreeClockwiseRotation
                         : rot == "255" ? rtStacked
                                        : trHorizontal;
    }
  }
  if (OoxIsTrue(XmlAttributeValue(xf, "applyProtection"))) {
    TsCellProtections prot{cpLockCell};
    for (pugi::xml_node p = xf.first_child(); p; p = p.next_sibling()) {
      if (p.type() != pugi::node_element || !OoxIsName(p.name(), "protection")) continue;
      if (OoxIsFalse(XmlAttributeValue(p, "locked"))) prot.Exclude(cpLockCell);
      if (OoxIsTrue(XmlAttributeValue(p, "hidden"))) prot.Include(cpHideFormulas);
    }
    fmt.Protection = prot;
  }
  if (fmt.FontIndex > 0) fmt.UsedFormattingFields.Include(uffFont);
  if (!fmt.Border.Empty()) fmt.UsedFormattingFields.Include(uffBorder);
  if (fmt.HorAlignment != haDefault) fmt.UsedFormattingFields.Include(uffHorAlign);
  if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);
  if (fmt.BiDiMode != bdDefault) fmt.UsedFormattingFields.Include(uffBiDi);
  if (fmt.Protection != TsCellProtections{cpLockCell}) fmt.UsedFormattingFields.Include(uffProtection);
}

void TsSpreadOOXMLReader::ReadCellXfs(pugi::xml_node node) {
  for (pugi::xml_node xf = node.first_child(); xf; xf = xf.next_sibling()) {
    if (xf.type() != pugi::node_element || !OoxIsName(xf.name(), "xf")) continue;
    TXfData d;
    ResetCellFormat(d.Format);
    d.Format.ID = static_cast<int32_t>(FXfs.size());
    d.Format.Name.clear();
    if (xf.attribute("numFmtId") && !OoxIsFalse(XmlAttributeValue(xf, "applyNumberFormat"))) {
      const int id = IntegerAttribute(XmlAttributeValue(xf, "numFmtId"));
      if (id < 0 || static_cast<size_t>(id) >= FNumFormats.size())
        throw ESpreadsheetReadError(Format("List index (%d) out of bounds", id));
      const std::string& text = FNumFormats[static_cast<size_t>(id)];
      TsNumFormatParams* params = nullptr;
      if (!SameText(text, "General")) {
        d.Format.NumberFormatIndex = FWorkbook.RegisterNumberFormat(text);
        params = FWorkbook.NumberFormatAt(d.Format.NumberFormatIndex);
      }
      if (params) {
        d.Format.NumberFormat = params->DetectedKind();
        d.Format.NumberFormatStr = text;
        d.Format.UsedFormattingFields.Include(uffNumberFormat);
      } else {
        d.Format.NumberFormatIndex = -1;
        d.Format.NumberFormat = nfGeneral;
        d.Format.NumberFormatStr.clear();
        d.Format.UsedFormattingFields.Exclude(uffNumberFormat);
      }
    }
    ReadCellXfFormatting(xf, d.Format);
    FXfs.push_back(std::move(d));
  }
}

void TsSpreadOOXMLReader::ReadStyles(pugi::xml_node root) {
  ReadPalette(OoxChild(root, "colors"));
  if (pugi::xml_node n = OoxChild(root, "fonts")) ReadFonts(n);
  if (pugi::xml_node n = OoxChild(root, "fills")) ReadFills(n);
  if (pugi::xml_node n = OoxChild(root, "borders")) ReadBorders(n);
  if (pugi::xml_node n = OoxChild(root, "numFmts")) ReadNumFormats(n);
  if (pugi::xml_node n = OoxChild(root, "cellXfs")) ReadCellXfs(n);
}

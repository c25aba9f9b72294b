// Styles of an OpenDocument spreadsheet: number styles become format
// strings, cell styles become cell-format records, and the table, column
// and row styles are kept for the tables that name them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/SysUtils.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/ods/OdsReader.h"

namespace {

bool Is(pugi::xml_node node, std::string_view name) { return name == node.name(); }

std::string_view Attr(pugi::xml_node node, std::string_view name) { return XmlAttributeValue(node, name); }

bool HasAttr(pugi::xml_node node, const char* name) { return !node.attribute(name).empty(); }

int IntAttr(pugi::xml_node node, std::string_view name, int def) {
  const std::string_view v = Attr(node, name);
  return v.empty() ? def : StrToInt(v);
}

// The values of the element's text children, one after another.
std::string ChildTexts(pugi::xml_node node) {
  std::string s;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return s;
}

std::string QuotedLiteral(std::string_view text, bool percent = false);

// Integer part "#" or n zeros; grouped it is padded with "#" to four places
// and gets its separator; then the decimals, of which those beyond the
// minimum (when one is given) are optional ("#.##").
std::string IntegerPart(int intDigits, bool grouping) {
  std::string s = intDigits <= 0 ? std::string("#") : std::string(static_cast<size_t>(std::min(intDigits, 30)), '0');
  if (grouping) {
    while (s.size() < 4) s.insert(s.begin(), '#');
    s.insert(s.size() - 3, 1, ',');
  }
  return s;
}

// Optional decimals show nothing ("#"), or a blank each ("?") when the
// style replaces them by blanks.
std::string DecimalPart(int decimals, int minDecimals = -1, char optional = '#') {
  decimals = std::clamp(decimals, 0, 30);
  if (decimals == 0) return {};
  const int zeros = minDecimals < 0 ? decimals : std::clamp(minDecimals, 0, decimals);
  return '.' + std::string(static_cast<size_t>(zeros), '0') +
         std::string(static_cast<size_t>(decimals - zeros), optional);
}

// Inserts a literal text into an integer part, `position` digits from its
// right end. A digit always stands left of the text, so that the digits of
// a longer number go before it ("4-5001" of `###-####`): the part gets
// optional digits up to one beyond the position.
void EmbedText(std::string& integer, int position, std::string_view text) {
  int digits = 0;
  for (char ch : integer) digits += ch == '0' || ch == '#';
  position = std::min(position, 30);
  if (position >= digits) integer.insert(0, static_cast<size_t>(position + 1 - digits), '#');
  size_t at = integer.size();
  for (int k = 0; k < position && at > 0;) {
    --at;
    if (integer[at] == '0' || integer[at] == '#') ++k;
  }
  integer.insert(at, QuotedLiteral(text));
}

// Literal text of a number style in quotes, so that letters, digits and
// signs stay text; only a percentage style's percent sign is the format's
// percent, which scales the value.
std::string QuotedLiteral(std::string_view text, bool percent) {
  std::string s;
  bool open = false;
  for (char ch : text) {
    if ((percent && ch == '%') || ch == '"') {
      if (open) s += '"', open = false;
      s += ch == '"' ? "\\\"" : "%";
      continue;
    }
    if (!open) s += '"', open = true;
    s += ch;
  }
  if (open) s += '"';
  return s;
}

// Literal text of a date or time style: punctuation stays as it is; text
// holding letters, digits or ';' is quoted so that it stays text.
std::string DateLiteral(std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
    return ch == ' ' || ch == '-' || ch == '.' || ch == ',' || ch == ':';
  });
  return plain ? std::string(text) : QuotedLiteral(text);
}

constexpr TsColor ColorNotDefined = 0x40000000;
constexpr TsColor ColorTransparent = 0x20000000;

}  // namespace

int TsSpreadOpenDocReader::FindNumFormatByName(std::string_view name) const {
  const auto it = FNumFormatIndexByName.find(name);
  return it == FNumFormatIndexByName.end() ? -1 : it->second;
}

void TsSpreadOpenDocReader::AddNumFormat(std::string_view name, std::string_view format) {
  // Of two styles of one name, the first is found.
  FNumFormatIndexByName.try_emplace(std::string(name), static_cast<int>(FNumFormats.size()));
  FNumFormats.push_back(std::string(name) + ':' + std::string(format));
}

void TsSpreadOpenDocReader::ReadNumFormats(pugi::xml_node styles) {
  for (pugi::xml_node n = styles.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.first_attribute() ? Attr(n, "style:name") : std::string_view();
    if (Is(n, "number:number-style") || Is(n, "number:percentage-style") || Is(n, "number:currency-style"))
      ReadNumberStyle(n, name);
    else if (Is(n, "number:date-style") || Is(n, "number:time-style"))
      ReadDateTimeStyle(n, name);
    else if (Is(n, "number:text-style"))
      ReadTextStyle(n, name);
  }
}

void TsSpreadOpenDocReader::ReadNumberStyle(pugi::xml_node node, std::string_view name) {
  std::string f;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (Is(c, "number:number")) {
      const int i = IntAttr(c, "number:min-integer-digits", 0);
      std::string_view dec = Attr(c, "number:decimal-places");
      const bool hasDec = HasAttr(c, "number:decimal-places") || HasAttr(c, "decimal-places");
      if (!HasAttr(c, "number:decimal-places")) dec = Attr(c, "decimal-places");
      if (!hasDec) {
        f += "General";
        continue;
      }
      std::string integer = IntegerPart(i, Attr(c, "number:grouping") == "true");
      // Texts between the integer digits ("00000-0000"), the farthest first.
      std::vector<std::pair<int, std::string>> embedded;
      for (pugi::xml_node e : c.children("number:embedded-text"))
        embedded.emplace_back(IntAttr(e, "number:position", 0), ChildTexts(e));
      std::sort(embedded.begin(), embedded.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& [position, text] : embedded)
        if (position >= 0 && !text.empty()) EmbedText(integer, position, text);
      const std::string_view minDec = Attr(c, "number:min-decimal-places");
      // LibreOffice writes the blanks of "0.???" as a replacement of blanks.
      const std::string_view replacement = Attr(c, "number:decimal-replacement");
      const bool blanks = !replacement.empty() && replacement.find_first_not_of(' ') == std::string_view::npos;
      f += integer + DecimalPart(dec.empty() ? 0 : StrToInt(dec), minDec.empty() ? -1 : StrToInt(minDec),
                                 blanks ? '?' : '#');
      const std::string_view factorText = Attr(c, "number:display-factor");
      if (!factorText.empty()) {
        double factor = StrToFloat(factorText, FPointSettings);
        // A factor that is no finite number could never be divided down.
        if (factor != 1 && std::isfinite(factor))
          while (factor > 1) {
            f += ',';
            factor /= 1000;
          }
      }
    } else if (Is(c, "number:fraction")) {
      const int whole = IntAttr(c, "number:min-integer-digits", -1);
      // No digits at least ("0", as Gnumeric writes "?") still shows one.
      const int num = std::max(IntAttr(c, "number:min-numerator-digits", 0), 1);
      int den = std::max(IntAttr(c, "number:min-denominator-digits", 0), 1);
      if (HasAttr(c, "number:denominator-value")) den = -IntAttr(c, "number:denominator-value", 0);
      // The whole number is an integer part like any other: its zero
      // ("0 ?/?") and its grouping ("#,##0 ?/?") show.
      if (whole >= 0) f += IntegerPart(whole, Attr(c, "number:grouping") == "true") + ' ';
      // LibreOffice counts the '0' placeholders of "# 0/0" apart, which show
      // a fraction of 0 ("5 0/1") where '?' leaves blanks: the numerator's on
      // its right, the denominator's on its left.
      const int zerosNum = std::clamp(IntAttr(c, "loext:zeros-numerator-digits", 0), 0, num);
      f += std::string(static_cast<size_t>(std::min(num, 30) - std::min(zerosNum, 30)), '?') +
           std::string(static_cast<size_t>(std::min(zerosNum, 30)), '0') + '/';
      if (den < 0) {
        f += std::to_string(-den);
      } else {
        const int zerosDen = std::clamp(IntAttr(c, "loext:zeros-denominator-digits", 0), 0, den);
        f += std::string(static_cast<size_t>(std::min(zerosDen, 30)), '0') +
             std::string(static_cast<size_t>(std::min(den, 30) - std::min(zerosDen, 30)), '?');
      }
    } else if (Is(c, "number:scientific-number")) {
      const int i = IntAttr(c, "number:min-integer-digits", 0);
      const int d = IntAttr(c, "number:decimal-places", 0);
      const int e = IntAttr(c, "number:min-exponent-digits", 1);
      // No exponent digits (Gnumeric's "0.0E+##"): LibreOffice shows the
      // number as General.
      if (e <= 0) {
        f += "General";
        continue;
      }
      // An exponent interval (3 for the engineering form "##0.0E+0") is the
      // number of integer places, of which the optional ones are "#".
      const int interval = std::clamp(IntAttr(c, "number:exponent-interval", 1), 1, 30);
      // A grouped mantissa ("#,##0.0E+0") has four places at least, and so
      // steps its exponent by four, as LibreOffice shows it.
      const bool grouping = Attr(c, "number:grouping") == "true";
      const int zeros = std::clamp(i, 0, 30);
      const int places = std::max({zeros, interval, grouping ? 4 : 1});
      std::string integer =
          std::string(static_cast<size_t>(places - zeros), '#') + std::string(static_cast<size_t>(zeros), '0');
      if (grouping) integer.insert(integer.size() - 3, 1, ',');
      const std::string_view minDec = Attr(c, "number:min-decimal-places");
      const bool sign = Attr(c, "number:forced-exponent-sign") != "false";
      f += integer + DecimalPart(d, minDec.empty() ? -1 : StrToInt(minDec)) + (sign ? "E+" : "E-") +
           std::string(static_cast<size_t>(std::clamp(e, 0, 30)), '0');
    } else if (Is(c, "number:currency-symbol")) {
      // Without a symbol of its own the style shows the locale's.
      const std::string symbol = ChildTexts(c);
      f += '"' + (symbol.empty() ? FWorkbook.FormatSettings().CurrencyString : symbol) + '"';
    } else if (Is(c, "number:text")) {
      f += QuotedLiteral(ChildTexts(c), Is(node, "number:percentage-style"));
    } else if (Is(c, "style:text-properties")) {
      const std::string_view color = Attr(c, "fo:color");
      if (!color.empty()) f.insert(0, NamedColorCode(ColorTextToColor(color)));
    }
  }
  if (pugi::xml_node map = node.child("style:map")) f = ReadStyleMap(map, std::move(f), false);
  AddNumFormat(name, f);
}

void TsSpreadOpenDocReader::ReadDateTimeStyle(pugi::xml_node node, std::string_view name) {
  std::string f;
  bool elapsed = Attr(node, "number:truncate-on-overflow") == "false";
  // The calendar of the style's years and eras: the Japanese eras
  // ("gengou") and the years of the Republic of China ("ROC") are those of
  // the locales that name them in a format ('[$-411]', '[$-404]'). A
  // Japanese style's weekdays have Japanese names.
  const bool japanese = Attr(node, "number:language") == "ja";
  std::string_view locale;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const bool isLong = Attr(c, "number:style") == "long";
    const std::string_view calendar = Attr(c, "number:calendar");
    const char* part = nullptr;
    bool timePart = false;
    if (Is(c, "number:era")) {
      // Only the Japanese eras have names here.
      if (calendar == "gengou") {
        part = isLong ? "ggg" : "g";
        locale = "[$-411]";
      }
    } else if (Is(c, "number:year") && (calendar == "gengou" || calendar == "ROC")) {
      part = isLong ? "ee" : "e";
      locale = calendar == "ROC" ? "[$-404]" : "[$-411]";
    } else if (Is(c, "number:year")) {
      part = isLong ? "yyyy" : "yy";
    } else if (Is(c, "number:day-of-week") && (japanese || calendar == "gengou")) {
      part = isLong ? "aaaa" : "aaa";
      locale = "[$-411]";
    } else if (Is(c, "number:month")) {
      if (Attr(c, "number:textual") == "true") part = isLong ? "mmmm" : "mmm";
      else part = isLong ? "mm" : "m";
    } else if (Is(c, "number:day")) {
      part = isLong ? "dd" : "d";
    } else if (Is(c, "number:day-of-week")) {
      part = isLong ? "dddd" : "ddd";
    } else if (Is(c, "number:hours")) {
      part = isLong ? "hh" : "h";
      timePart = true;
    } else if (Is(c, "number:minutes")) {
      part = isLong ? "nn" : "n";
      timePart = true;
    } else if (Is(c, "number:seconds")) {
      part = isLong ? "ss" : "s";
      timePart = true;
    } else if (Is(c, "number:am-pm")) {
      part = "AM/PM";
    } else if (Is(c, "number:text")) {
      f += DateLiteral(c.first_child().value());
    }
    if (!part) continue;
    if (timePart && elapsed) {
      f += '[' + std::string(part) + ']';
      elapsed = false;
    } else {
      f += part;
    }
    if (Is(c, "number:seconds")) {
      const std::string_view dec = Attr(c, "number:decimal-places");
      if (!dec.empty() && dec != "0") f += '.' + std::string(static_cast<size_t>(std::clamp(StrToInt(dec), 0, 30)), '0');
    }
  }
  f.insert(0, locale);
  if (pugi::xml_node map = node.child("style:map")) f = ReadStyleMap(map, std::move(f), false);
  AddNumFormat(name, f);
}

void TsSpreadOpenDocReader::ReadTextStyle(pugi::xml_node node, std::string_view name) {
  std::string f;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (Is(c, "number:text-content")) f += '@';
    else if (Is(c, "number:text")) f += QuotedLiteral(c.first_child().value());
  }
  if (pugi::xml_node map = node.child("style:map")) f = ReadStyleMap(map, std::move(f), true);
  AddNumFormat(name, f);
}

// The maps of a style and its own format become its sections. Maps on the
// sign of the value, as office programs write a format's positive, negative
// and zero parts, give the plain sections "P;N;Z" with the own format in the
// first part no map takes. Any other condition gives conditional sections
// ("[>=1000]P;own"); a condition that every number meets ("value() <= the
// largest double") gives the section of all numbers. The own format of a
// text style is its text section and follows the numeric ones.
std::string TsSpreadOpenDocReader::ReadStyleMap(pugi::xml_node node, std::string format, bool textStyle) const {
  struct TMapped {
    std::string_view Op;
    std::string Value;  // the condition's number as the format writes it
    bool Zero, All;
    std::string Section;
  };
  std::vector<TMapped> maps;
  for (pugi::xml_node m = node; m; m = m.next_sibling("style:map")) {
    if (!m.first_attribute()) continue;
    std::string_view cond = Attr(m, "style:condition");
    const std::string_view apply = Attr(m, "style:apply-style-name");
    if (cond.empty() || apply.empty()) continue;
    const int idx = FindNumFormatByName(apply);
    if (idx < 0) continue;
    const std::string& entry = FNumFormats[static_cast<size_t>(idx)];
    cond = TrimView(cond.size() > 7 ? cond.substr(7) : std::string_view());
    std::string_view op = "=";
    for (std::string_view o : {"<>", "<=", "<", ">=", ">", "=", "!="}) {
      if (cond.starts_with(o)) {
        op = o == "!=" ? "<>" : o;
        cond = TrimView(cond.substr(o.size()));
        break;
      }
    }
    double v = 0;
    if (!TryStrToFloat(cond, v, FPointSettings) || std::isnan(v)) continue;
    const double huge = std::numeric_limits<double>::max();
    const bool all = ((op == "<=" || op == "<") && v >= huge) || ((op == ">=" || op == ">") && v <= -huge);
    std::string value;
    if (!all) {
      char buf[400];
      const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
      if (ec != std::errc()) continue;
      value.assign(buf, end);
    }
    maps.push_back({op, std::move(value), v == 0 && !all, all, entry.substr(entry.find(':') + 1)});
  }
  if (maps.empty() || maps.size() > 3) return {};

  // The sign patterns: ">=0" (the rest negative), ">=0" and "<0" (zero
  // positive), ">0" and "<0" (the rest zero), ">0", "<0" and "=0".
  std::string ops;
  bool zero = true;
  for (const TMapped& m : maps) {
    ops += std::string(m.Op) + ' ';
    zero = zero && m.Zero;
  }
  std::string f;
  if (zero && (ops == ">= " || ops == ">= < " || ops == "> < " || ops == "> < = ")) {
    // The own format takes the negative values after ">=0" and zero after
    // ">0" and "<0"; a text style's is the text section.
    for (const TMapped& m : maps) f += m.Section + ';';
    if (ops == ">= " || ops == "> < " || textStyle) f += format;
    else f.pop_back();
    return f;
  }
  bool allNumbers = false;
  for (const TMapped& m : maps) {
    if (m.All) {
      f += m.Section + ';';
      allNumbers = true;
      break;
    }
    f += '[' + std::string(m.Op) + m.Value + ']' + m.Section + ';';
  }
  if (!allNumbers || textStyle) f += format;
  else f.pop_back();
  return f;
}

// --- fonts and cell styles ---

void TsSpreadOpenDocReader::ReadFontFaces(pugi::xml_node decls) {
  for (pugi::xml_node f : decls.children("style:font-face")) {
    std::string entry = std::string(Attr(f, "style:name")) + '|' + std::string(Attr(f, "svg:font-family"));
    bool found = false;
    for (const std::string& e : FFontFaces) found = found || SameText(e, entry);
    if (!found) FFontFaces.push_back(std::move(entry));
  }
}

void TsSpreadOpenDocReader::ReadFont(pugi::xml_node props, TsFont& font) const {
  const std::string_view face = Attr(props, "style:font-name");
  if (!face.empty()) {
    for (const std::string& e : FFontFaces) {
      const size_t bar = e.find('|');
      if (std::string_view(e).substr(0, bar) == face) {
        font.FontName = e.substr(bar + 1);
        break;
      }
    }
  }
  const std::string_view size = Attr(props, "fo:font-size");
  if (!size.empty()) font.Size = static_cast<float>(LengthTextToPoints(size, "pt"));
  if (Attr(props, "fo:font-style") == "italic") font.Style.Include(fssItalic);
  if (Attr(props, "fo:font-weight") == "bold") font.Style.Include(fssBold);
  const std::string_view ul = Attr(props, "style:text-underline-style");
  if (!ul.empty() && ul != "none") font.Style.Include(fssUnderline);
  std::string_view strike = Attr(props, "style:text-line-through-style");
  if (!HasAttr(props, "style:text-line-through-style")) strike = Attr(props, "style:text-line-through-type");
  if (!strike.empty() && strike != "none") font.Style.Include(fssStrikeOut);
  std::string_view pos = Attr(props, "style:text-position");
  if (!pos.empty()) {
    pos = pos.substr(0, pos.find(' '));
    if (pos.ends_with('%')) pos.remove_suffix(1);
    if (pos == "super") {
      font.Position = fpSuperscript;
    } else if (pos == "sub") {
      font.Position = fpSubscript;
    } else {
      const double v = StrToFloat(pos, FPointSettings);
      if (v == 0) font.Position = fpNormal;
      else if (pos.starts_with('-')) font.Position = fpSubscript;
    }
  }
  const std::string_view color = Attr(props, "fo:color");
  if (!color.empty()) font.Color = ColorTextToColor(color);
}

int TsSpreadOpenDocReader::WorkbookFontIndex(const TsFont& font) {
  int i = FWorkbook.IndexOfFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
  if (i < 0) i = FWorkbook.AppendFont(font.FontName, font.Size, font.Style, font.Color, font.Position);
  return i;
}

void TsSpreadOpenDocReader::ReadStyles(pugi::xml_node styles) {
  const int defaultDataStyle = FindNumFormatByName("N0");
  for (pugi::xml_node n = styles.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view family = Attr(n, "style:family");
    if (Is(n, "style:default-style")) {
      if (family != "table-cell") continue;
      TsCellFormat fmt;
      fmt.Name = "DefaultStyle";
      TsFont font = *FWorkbook.FontAt(fmt.FontIndex);
      if (pugi::xml_node props = n.child("style:text-properties")) ReadFont(props, font);
      fmt.FontIndex = WorkbookFontIndex(font);
      if (fmt.FontIndex > 0) fmt.UsedFormattingFields.Include(uffFont);
      // The first one is the record of cells without a style, wherever the
      // part writes it.
      if (!FDefaultStyleRead) *FCellStyles.ItemPointer(0) = fmt;
      else AddCellStyle(fmt);
      FDefaultStyleRead = true;
    } else if (Is(n, "style:style")) {
      if (family == "table") ReadTableStyle(n);
      else if (family == "table-column") ReadColumnStyle(n);
      else if (family == "table-row") ReadRowStyle(n);
      else if (family == "table-cell") ReadCellStyle(n, defaultDataStyle);
      else if (family == "text") ReadTextStyleFont(n);
    }
  }
}

void TsSpreadOpenDocReader::ReadCellStyle(pugi::xml_node node, int defaultDataStyle) {
  TsCellFormat fmt;
  const std::string_view parent = Attr(node, "style:parent-style-name");
  const std::string_view name = Attr(node, "style:name");
  // The parent is a record read before, found by its name at once: a chain
  // of parents costs one lookup per style, and a parent named before it is
  // read (a cycle among them too) gives nothing to inherit.
  const int base = StyleIndexOfName(parent.empty() ? name : parent);
  if ((!parent.empty() || !name.empty()) && base >= 0) fmt = *FCellStyles.ItemPointer(base);
  fmt.Name = std::string(name);

  const TsFont* wbFont = FWorkbook.FontAt(fmt.FontIndex);
  TsFont font = wbFont ? *wbFont : *FWorkbook.FontAt(0);

  int data = FindNumFormatByName(Attr(node, "style:data-style-name"));
  if (Attr(node, "style:data-style-name").empty() || data < 0) data = defaultDataStyle;
  if (data >= 0) {
    const std::string& entry = FNumFormats[static_cast<size_t>(data)];
    const std::string_view formatString = std::string_view(entry).substr(entry.find(':') + 1);
    fmt.NumberFormatIndex = FWorkbook.RegisterNumberFormat(formatString);
    if (const TsNumFormatParams* params = FWorkbook.NumberFormatAt(fmt.NumberFormatIndex)) {
      fmt.NumberFormat = params->DetectedKind();
      fmt.NumberFormatStr = std::string(formatString);
      fmt.UsedFormattingFields.Include(uffNumberFormat);
    }
  }

  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (Is(c, "style:text-properties")) {
      ReadFont(c, font);
      if (SameText(fmt.Name, "Default")) {
        FWorkbook.OverwriteFont(0, font.FontName, font.Size, font.Style, font.Color, font.Position);
        fmt.FontIndex = 0;
      } else if (SameText(fmt.Name, "Excel_20_Built-in_20_Hyperlink")) {
        FWorkbook.OverwriteFont(1, font.FontName, font.Size, font.Style, font.Color, font.Position);
        fmt.FontIndex = 1;
      } else {
        fmt.FontIndex = WorkbookFontIndex(font);
      }
      if (fmt.FontIndex > 0) fmt.UsedFormattingFields.Include(uffFont);
    } else if (Is(c, "style:table-cell-properties")) {
      const std::string_view bg = Attr(c, "fo:background-color");
      if (!bg.empty() && bg != "transparent") {
        TsColor color = ColorTextToColor(bg);
        if (color == ColorNotDefined) color = ColorTransparent;
        fmt.Background.FgColor = color;
        fmt.Background.BgColor = color;
        if (color != ColorTransparent) {
          fmt.Background.Style = fsSolidFill;
          fmt.UsedFormattingFields.Include(uffBackground);
        }
      }
      const std::string_view all = Attr(c, "fo:border");
      if (!all.empty() && all != "none")
        for (TsCellBorder side : {cbNorth, cbWest, cbEast, cbSouth}) ReadBorderStyle(fmt, side, all);
      const std::pair<const char*, TsCellBorder> sides[] = {
          {"fo:border-top", cbNorth},         {"fo:border-right", cbEast},        {"fo:border-bottom", cbSouth},
          {"fo:border-left", cbWest},         {"style:diagonal-bl-tr", cbDiagUp}, {"style:diagonal-tl-br", cbDiagDown}};
      for (const auto& [attr, side] : sides) {
        const std::string_view v = Attr(c, attr);
        if (!v.empty() && v != "none") ReadBorderStyle(fmt, side, v);
      }
      if (!fmt.Border.Empty()) fmt.UsedFormattingFields.Include(uffBorder);
      if (Attr(c, "fo:wrap-option") == "wrap") fmt.UsedFormattingFields.Include(uffWordWrap);
      const std::string_view angle = Attr(c, "style:rotation-angle");
      bool rotated = false;
      if (angle == "90") fmt.TextRotation = rt90DegreeCounterClockwiseRotation, rotated = true;
      else if (angle == "270") fmt.TextRotation = rt90DegreeClockwiseRotation, rotated = true;
      if (Attr(c, "style:direction") == "ttb") fmt.TextRotation = rtStacked, rotated = true;
      if (rotated) fmt.UsedFormattingFields.Include(uffTextRotation);
      const std::string_view va = Attr(c, "style:vertical-align");
      if (va == "top" || va == "middle" || va == "bottom") {
        fmt.VertAlignment = va == "top" ? vaTop : va == "middle" ? vaCenter : vaBottom;
        fmt.UsedFormattingFields.Include(uffVertAlign);
      }
      const std::string_view prot = Attr(c, "style:cell-protect");
      if (prot == "none") fmt.Protection = {};
      else if (prot == "protected") fmt.Protection = {cpLockCell};
      else if (prot == "formula-hidden") fmt.Protection = {cpHideFormulas};
      else if (prot == "protected formula-hidden" || prot == "formula-hidden protected" ||
               prot == "hidden-and-protected")
        fmt.Protection = {cpLockCell, cpHideFormulas};
      if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
    } else if (Is(c, "style:paragraph-properties")) {
      const std::string_view ta = Attr(c, "fo:text-align");
      if (ta == "start" || ta == "center" || ta == "end") {
        fmt.HorAlignment = ta == "start" ? haLeft : ta == "center" ? haCenter : haRight;
        fmt.UsedFormattingFields.Include(uffHorAlign);
      }
      const std::string_view wm = Attr(c, "style:writing-mode");
      if (wm == "lr-tb" || wm == "rl-tb") {
        fmt.BiDiMode = wm == "lr-tb" ? bdLTR : bdRTL;
        fmt.UsedFormattingFields.Include(uffBiDi);
      }
    }
  }
  AddCellStyle(fmt);
}

void TsSpreadOpenDocReader::ReadBorderStyle(TsCellFormat& fmt, TsCellBorder side, std::string_view text) const {
  std::string_view kind;
  double width = 0;
  TsColor color = ColorNotDefined;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (word.empty()) continue;
    if (word == "solid" || word == "dashed" || word == "fine-dashed" || word == "dotted" || word == "double" ||
        word == "dash-dot" || word == "dash-dot-dot" || word == "double-thin")
      kind = word == "solid" ? "solid" : word == "dashed" ? "dashed" : word == "fine-dashed" ? "fine-dashed"
           : word == "dotted" ? "dotted" : word == "dash-dot" ? "dash-dot" : word == "dash-dot-dot" ? "dash-dot-dot"
           : "double";
    else if (word.ends_with("pt")) width = StrToFloat(word.substr(0, word.size() - 2), FPointSettings);
    else if (word.ends_with("mm")) width = StrToFloat(word.substr(0, word.size() - 2), FPointSettings) * 72 / 25.4;
    else if (word.ends_with("cm")) width = StrToFloat(word.substr(0, word.size() - 2), FPointSettings) * 72 / 2.54;
    else color = ColorTextToColor(word);
  }
  TsLineStyle ls = lsThin;
  if (kind == "solid") ls = width >= 2.3 ? lsThick : width >= 1.6 ? lsMedium : lsThin;
  else if (kind == "dotted") ls = lsHair;
  else if (kind == "fine-dashed") ls = lsDotted;
  else if (kind == "dashed") ls = width < 1.6 ? lsDashed : lsMediumDash;
  else if (kind == "dash-dot") ls = width < 1.6 ? lsDashDot : lsMediumDashDot;
  else if (kind == "dash-dot-dot") ls = width < 1.6 ? lsDashDotDot : lsMediumDashDotDot;
  else if (kind == "double") ls = lsDouble;
  fmt.Border.Include(side);
  fmt.BorderStyles[side].LineStyle = ls;
  fmt.BorderStyles[side].Color = color == ColorNotDefined ? TsColor(0) : color;
}

void TsSpreadOpenDocReader::ReadTextStyleFont(pugi::xml_node node) {
  for (pugi::xml_node props : node.children("style:text-properties")) {
    TsFont font("", -1, {}, 0, fpNormal);
    ReadFont(props, font);
    int idx = -1;
    for (size_t i = 0; i < FRichTextFonts.size() && idx < 0; ++i)
      if (SameFont(&FRichTextFonts[i], font.FontName, font.Size, font.Style, font.Color, font.Position))
        idx = static_cast<int>(i);
    if (idx < 0) {
      idx = static_cast<int>(FRichTextFonts.size());
      FRichTextFonts.push_back(font);
    }
    TsCellFormat fmt;
    fmt.Name = std::string(Attr(node, "style:name"));
    fmt.FontIndex = idx;
    fmt.UsedFormattingFields.Include(uffFont);
    AddCellStyle(fmt);
  }
}

void TsSpreadOpenDocReader::ReadTableStyle(pugi::xml_node node) {
  TTableStyleData d;
  d.Name = std::string(Attr(node, "style:name"));
  const pugi::xml_node p = node.child("style:table-properties");
  d.BiDiMode = Attr(p, "style:writing-mode") == "rl-tb" ? bdRTL : bdLTR;
  d.Hidden = Attr(p, "table:display") == "false";
  const std::string_view tab = Attr(p, "tableooo:tab-color");
  d.TabColor = tab.empty() ? ColorNotDefined : ColorTextToColor(tab);
  FTableStyles.push_back(std::move(d));
}

void TsSpreadOpenDocReader::ReadColumnStyle(pugi::xml_node node) {
  TColumnStyleData d;
  d.Name = std::string(Attr(node, "style:name"));
  const pugi::xml_node p = node.child("style:table-column-properties");
  const std::string_view w = Attr(p, "style:column-width");
  if (!w.empty()) d.ColWidth = FWorkbook.ConvertSizeUnits(LengthTextToPoints(w, "pt"), suPoints, FWorkbook.Units());
  d.PageBreak = Attr(p, "fo:break-before") == "page";
  FColumnStyles.push_back(std::move(d));
}

void TsSpreadOpenDocReader::ReadRowStyle(pugi::xml_node node) {
  TRowStyleData d;
  d.Name = std::string(Attr(node, "style:name"));
  d.RowHeightType = rhtCustom;
  const pugi::xml_node p = node.child("style:table-row-properties");
  const std::string_view h = Attr(p, "style:row-height");
  if (!h.empty()) d.RowHeight = FWorkbook.ConvertSizeUnits(LengthTextToPoints(h, "pt"), suPoints, FWorkbook.Units());
  if (Attr(p, "style:use-optimal-row-height") == "true") d.RowHeightType = rhtAuto;
  d.PageBreak = Attr(p, "fo:break-before") == "page";
  FRowStyles.push_back(std::move(d));
}

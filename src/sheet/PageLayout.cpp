/*
 * Holds a worksheet's page setup: paper sizes, margins, scaling or fit-to-pages, print ranges,
 * repeated rows and columns, and header and footer texts. Header and footer texts carry '&' codes,
 * and "&L", "&C" and "&R" split them into left, centre and right parts; SplitSections and
 * JoinSections convert between the two forms, and image placement goes through them.
 * TsHeaderFooterParser reads such a text into one token list per section. Each token holds the
 * index of its font in a shared font list, and ComposeCodes writes the lists back as code text,
 * emitting font codes only where the font changes.
 */
#include "sheet/PageLayout.h"

#include <cmath>
#include <cstdlib>

#include "app/SysUtils.h"
#include "sheet/NumFormatRender.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"

// 91 pairs of paper sizes, first and second dimension; rows of zeros, index 0 among them, carry no
// size.
const std::array<std::array<double, 2>, 91> PaperSizeTable = {{
    {0, 0},         {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6},
    {139.7, 215.9}, {184.15, 266.7}, {297, 420},    {210, 297},     {210, 297},     {148, 210},
    {257, 364},     {182, 257},     {215.9, 330.2}, {215, 275},     {254, 355.6},   {279.4, 431.8},
    {215.9, 279.4}, {98.425, 225.425}, {104.775, 241.3}, {114.3, 263.525}, {120.65, 279.4}, {127, 292.1},
    {431.8, 558.8}, {558.8, 863.6}, {863.6, 1117.6}, {110, 220},   {162, 229},     {324, 458},
    {229, 324},     {114, 162},     {114, 229},     {250, 353},     {176, 250},     {176, 125},
    {110, 230},     {98.425, 190.5}, {92.075, 165.1}, {377.825, 279.4}, {215.9, 304.8}, {215.9, 330.2},
    {250, 353},     {100, 148},     {228.6, 279.4}, {254, 279.4},   {381, 279.4},   {220, 220},
    {0, 0},         {0, 0},         {241.3, 304.8}, {241.3, 381},   {304.8, 457.2}, {235, 322},
    {215.9, 279.4}, {210, 297},     {241.3, 304.8}, {227, 356},     {305, 487},     {215.9, 322.326},
    {210, 330},     {148, 210},     {182, 257},     {322, 445},     {174, 235},     {201, 276},
    {420, 594},     {297, 420},     {322, 445},     {200, 148},     {105, 148},     {0, 0},
    {0, 0},         {0, 0},         {0, 0},         {279.4, 215.9}, {420, 297},     {297, 210},
    {210, 148},     {364, 257},     {257, 182},     {148, 100},     {148, 200},     {148, 105},
    {0, 0},         {0, 0},         {0, 0},         {0, 0},         {128, 182},     {182, 128},
    {304.8, 279.4},
}};

// Margins are given in inches and stored converted: 0.787401575 in is 20 mm, so top and bottom
// start at 20 mm and left and right at 0.7 in (17.78 mm).
TsPageLayout::TsPageLayout(TsWorksheet* worksheet)
    : LeftMargin(InToMM(0.7)),
      RightMargin(InToMM(0.7)),
      TopMargin(InToMM(0.787401575)),
      BottomMargin(InToMM(0.787401575)),
      HeaderMargin(InToMM(0.3)),
      FooterMargin(InToMM(0.3)),
      FWorksheet(worksheet) {}

// Copies every setting but FWorksheet, so the copy stays bound to its own worksheet; headers and
// footers go through the range-checked getters.
void TsPageLayout::Assign(const TsPageLayout& source) {
  if (&source == this) return;
  Orientation = source.Orientation;
  PageWidth = source.PageWidth;
  PageHeight = source.PageHeight;
  LeftMargin = source.LeftMargin;
  RightMargin = source.RightMargin;
  TopMargin = source.TopMargin;
  BottomMargin = source.BottomMargin;
  HeaderMargin = source.HeaderMargin;
  FooterMargin = source.FooterMargin;
  StartPageNumber = source.StartPageNumber;
  ScalingFactor = source.ScalingFactor;
  FitWidthToPages = source.FitWidthToPages;
  FitHeightToPages = source.FitHeightToPages;
  Copies = source.Copies;
  Options = source.Options;
  for (int i = 0; i < HeaderFooterKinds; ++i) {
    Headers[static_cast<size_t>(i)] = source.GetHeaders(i);
    Footers[static_cast<size_t>(i)] = source.GetFooters(i);
  }
  HeaderImages = source.HeaderImages;
  FooterImages = source.FooterImages;
  RepeatedRows = source.RepeatedRows;
  RepeatedCols = source.RepeatedCols;
  PrintRanges = source.PrintRanges;
}

// Raises ESpreadsheetError for any index outside 0 to HeaderFooterKinds - 1.
const std::string& TsPageLayout::GetHeaders(int index) const {
  if (index < 0 || index >= HeaderFooterKinds) throw ESpreadsheetError("[TsPageLayout.GetHeaders] Illegal index.");
  return Headers[static_cast<size_t>(index)];
}

const std::string& TsPageLayout::GetFooters(int index) const {
  if (index < 0 || index >= HeaderFooterKinds) throw ESpreadsheetError("[TsPageLayout.GetFooters] Illegal index.");
  return Footers[static_cast<size_t>(index)];
}

// Section 0, 1 or 2 picks left, centre or right. A part that already holds "&G" or "&g" is left as
// is, so repeated calls add one image code at most. The text is rebuilt by JoinSections: "&CPage"
// with section 0 becomes "&L&G&CPage".
void TsPageLayout::PlaceImage(std::string& text, int section) {
  std::array<std::string, 3> parts;
  SplitSections(text, parts[0], parts[1], parts[2]);
  std::string& part = parts[static_cast<size_t>(section)];
  if (part.find("&G") != std::string::npos || part.find("&g") != std::string::npos) return;
  part += "&G";
  text = JoinSections(parts[0], parts[1], parts[2]);
}

// Image indices are kept per section, not per kind, so every header kind shares the same three
// slots; only the text of the given kind gets the "&G" code.
void TsPageLayout::PlaceHeaderImage(int kind, int section, int32_t index) {
  HeaderImages[static_cast<size_t>(section)] = index;
  PlaceImage(Headers[static_cast<size_t>(kind)], section);
}

void TsPageLayout::PlaceFooterImage(int kind, int section, int32_t index) {
  FooterImages[static_cast<size_t>(section)] = index;
  PlaceImage(Footers[static_cast<size_t>(kind)], section);
}

// Corners are swapped where needed so that row1 <= row2 and col1 <= col2; the return value is the
// new range's position in PrintRanges.
int TsPageLayout::AppendPrintRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2) {
  SortPair(row1, row2);
  SortPair(col1, col2);
  PrintRanges.push_back({row1, col1, row2, col2});
  return static_cast<int>(PrintRanges.size()) - 1;
}

namespace {
TsRowColRange OrderedRange(int32_t first, int32_t last) {
  SortPair(first, last);
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}
}  // namespace

// Either bound may come first; OrderedRange puts the smaller one first.
void TsPageLayout::ChangeRepeatedRows(int32_t first, int32_t last) { RepeatedRows = OrderedRange(first, last); }

void TsPageLayout::ChangeRepeatedCols(int32_t first, int32_t last) { RepeatedCols = OrderedRange(first, last); }

// Scaling by percent and fitting to pages are mutually exclusive through ploFitToPages: this
// clears the option, and the two fit setters set it.
void TsPageLayout::ChangeScalingFactor(int32_t percent) {
  ScalingFactor = percent;
  Options.Exclude(ploFitToPages);
}

void TsPageLayout::ChangeFitWidth(int32_t pages) {
  FitWidthToPages = pages;
  Options.Include(ploFitToPages);
}

void TsPageLayout::ChangeFitHeight(int32_t pages) {
  FitHeightToPages = pages;
  Options.Include(ploFitToPages);
}

// Setting a number also switches on ploUseStartPageNumber.
void TsPageLayout::ChangeStartPageNumber(int32_t number) {
  StartPageNumber = number;
  Options.Include(ploUseStartPageNumber);
}

void TsPageLayout::SplitSections(std::string_view text, std::string& left, std::string& center,
                                 std::string& right) {
  left.clear();
  center.clear();
  right.clear();
  // Zero-based positions of the "&" of the last "&L", "&C" and "&R".
  size_t posL = std::string_view::npos, posC = posL, posR = posL;
  // Every code letter is skipped after its '&', so in "&&L" the second '&' is consumed with the
  // first and the "L" stays plain text. When a code occurs more than once, its last occurrence
  // wins.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    // A lone '&' at the end starts no code.
    if (i + 1 >= text.size()) break;
    switch (text[i + 1]) {
      case 'L': case 'l': posL = i; break;
      case 'C': case 'c': posC = i; break;
      case 'R': case 'r': posR = i; break;
      default: break;
    }
    ++i;  // the code letter (so "&&" starts no code)
  }
  constexpr size_t none = std::string_view::npos;
  // A part runs from after its code to before the next section's code; a
  // section code placed before its start gives an empty part.
  auto part = [&](size_t from, size_t to) {
    // The part starts after the two code characters. In "&Lab&Rcd", posL = 0 and posR = 4 with no
    // "&C", so the left part is text[2, 4) = "ab" and the right part is "cd". Text before the
    // first section code lands in no part.
    from += 2;
    if (to == none || to > text.size()) to = text.size();
    return from < to ? std::string(text.substr(from, to - from)) : std::string();
  };
  if (posL != none) left = part(posL, posC != none ? posC : posR);
  if (posC != none) center = part(posC, posR);
  if (posR != none) right = part(posR, none);
}

std::string TsPageLayout::JoinSections(std::string_view left, std::string_view center, std::string_view right) {
  // With only a centre, the text is returned bare, without "&C"; empty parts get no code at all.
  if (left.empty() && right.empty()) return std::string(center);
  std::string s;
  if (!left.empty()) s.append("&L").append(left);
  if (!center.empty()) s.append("&C").append(center);
  if (!right.empty()) s.append("&R").append(right);
  return s;
}

// --- header/footer fonts ---

std::unique_ptr<TsHeaderFooterFont> TsHeaderFooterFont::CreateFromFont(const TsFont& font) {
  auto f = std::make_unique<TsHeaderFooterFont>();
  f->Assign(font);
  return f;
}

// Only bold, italic, underline and strike-out carry over from the cell font; the colour is always
// reset to 0.
void TsHeaderFooterFont::Assign(const TsFont& font) {
  FontName = font.FontName;
  FontSize = font.Size;
  Style.Clear();
  if (font.Style.Contains(fssBold)) Style.Include(hfsBold);
  if (font.Style.Contains(fssItalic)) Style.Include(hfsItalic);
  if (font.Style.Contains(fssUnderline)) Style.Include(hfsUnderline);
  if (font.Style.Contains(fssStrikeOut)) Style.Include(hfsStrikeOut);
  Color = 0;
}

void TsHeaderFooterFont::Assign(const TsHeaderFooterFont& font) {
  FontName = font.FontName;
  FontSize = font.FontSize;
  Style = font.Style;
  Color = font.Color;
}

// --- header/footer parser ---

TsHeaderFooterParser::TsHeaderFooterParser() : FPointSettings(DefaultFormatSettings()) {
  // Starts from the default settings and forces '.' as the decimal separator, whatever the locale
  // gives.
  FPointSettings.DecimalSeparator = '.';
}

// A list entry matches when the name is equal ignoring case, the size is within 0.01, and the
// style and colour are equal. Without a match a copy of the current font is appended and the list
// owns it, so equal fonts share one index. Without a list or current font the result is -1.
int TsHeaderFooterParser::CurrentFontIndex() {
  if (!FFontList || !FCurrFont) return -1;
  for (size_t i = 0; i < FFontList->size(); ++i) {
    const TsHeaderFooterFont& f = *(*FFontList)[i];
    if (SameText(f.FontName, FCurrFont->FontName) && std::fabs(f.FontSize - FCurrFont->FontSize) < 0.01 &&
        f.Style == FCurrFont->Style && f.Color == FCurrFont->Color)
      return static_cast<int>(i);
  }
  auto copy = std::make_unique<TsHeaderFooterFont>();
  copy->Assign(*FCurrFont);
  FFontList->push_back(std::move(copy));
  return static_cast<int>(FFontList->size()) - 1;
}

// Pending text is flushed as a token before each code, so tokens keep their order. "&&" adds a
// literal '&'. Section letters are read in either case, field codes in upper case only, and any
// other code is dropped. A '&' at the very end is kept as text.
void TsHeaderFooterParser::ScanText() {
  // Reads the text and the section codes of FText; other codes are dropped.
  FPos = 0;
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    if (c == '&' && FPos + 1 < FText.size()) {
      const char code = FText[FPos + 1];
      FPos += 2;
      if (code == '&') {
        PendingText += '&';
        continue;
      }
      if (!PendingText.empty()) AppendTextToken();
      switch (code) {
        case 'L': case 'l': BeginSection(0); break;
        case 'C': case 'c': BeginSection(1); break;
        case 'R': case 'r': BeginSection(2); break;
        case 'A': AppendToken(hftSheetName); break;
        case 'Z': AppendToken(hftFilePath); break;
        case 'F': AppendToken(hftFileName); break;
        case 'D': AppendToken(hftDate); break;
        case 'T': AppendToken(hftTime); break;
        case 'P': AppendToken(hftPageNumber); break;
        case 'N': AppendToken(hftPageCount); break;
        case 'G': AppendToken(hftImage); break;
        default: break;
      }
      continue;
    }
    PendingText += c;
    ++FPos;
  }
  if (!PendingText.empty()) AppendTextToken();
}

void TsHeaderFooterParser::AppendToken(TsHeaderFooterTokenKind kind) {
  TsHeaderFooterToken token;
  token.Kind = kind;
  // Only a text token takes the pending text; the move leaves it ready for the next run.
  if (kind == hftText) {
    token.TextValue = std::move(PendingText);
    PendingText.clear();
  }
  // With FNoFontList set no font list is consulted or extended, and every token gets index -1.
  token.FontIndex = FNoFontList ? -1 : CurrentFontIndex();
  FSections[static_cast<size_t>(FCurrSection)].push_back(std::move(token));
}

// Within a section, font codes are written only where a token's font differs from the one before
// it, starting from FDefaultFont. A list font without a name takes the default's name, and this
// changes the list entry itself. Without a default font the first font writes no codes but becomes
// the one compared against.
std::string TsHeaderFooterParser::ComposeCodes() {
  // Letter k belongs to style value k, so this string follows the order of
  // TsHeaderFooterFontStyle.
  static constexpr std::string_view StyleLetters = "BIUESHOYX";
  static constexpr std::array<std::string_view, 3> SectionCodes = {"&L", "&C", "&R"};
  std::string result;
  for (size_t sec = 0; sec < FSections.size(); ++sec) {
    const TsHeaderFooterFont* prev = FDefaultFont;
    if (!FSections[sec].empty()) result += SectionCodes[sec];
    for (const TsHeaderFooterToken& token : FSections[sec]) {
      if (FFontList && token.FontIndex >= 0 && static_cast<size_t>(token.FontIndex) < FFontList->size()) {
        TsHeaderFooterFont* font = (*FFontList)[static_cast<size_t>(token.FontIndex)].get();
        if (font->FontName.empty() && FDefaultFont) font->FontName = FDefaultFont->FontName;
        if (prev) {
          if (!SameText(font->FontName, prev->FontName)) result += "&\"" + font->FontName + "\"";
          if (std::fabs(font->FontSize - prev->FontSize) > 0.01)
            result += "&" + std::to_string(RoundAwayFromZero(font->FontSize));
          for (size_t bit = 0; bit < StyleLetters.size(); ++bit) {
            const auto s = static_cast<TsHeaderFooterFontStyle>(bit);
            // A style letter is written for each style whose state differs from the previous
            // font's, so each letter switches that style.
            if (font->Style.Contains(s) != prev->Style.Contains(s)) {
              result += '&';
              result += StyleLetters[bit];
            }
          }
          // Colours are held as 0xBBGGRR and written red first: 0x0000FF gives "&Kff0000".
          if (font->Color != prev->Color)
            result += Format("&K%.2x%.2x%.2x", font->Color & 0xFF, (font->Color >> 8) & 0xFF,
                             (font->Color >> 16) & 0xFF);
        }
        prev = font;
      }
      switch (token.Kind) {
        // Each '&' is doubled so that ScanText reads it back as text and not as a code.
        case hftText: result += ReplaceAll(token.TextValue, "&", "&&"); break;
        case hftNewLine: result += "\r\n"; break;
        case hftSheetName: result += "&A"; break;
        case hftFilePath: result += "&Z"; break;
        case hftFileName: result += "&F"; break;
        case hftDate: result += "&D"; break;
        case hftTime: result += "&T"; break;
        case hftPageNumber: result += "&P"; break;
        case hftPageCount: result += "&N"; break;
        case hftImage: result += "&G"; break;
      }
    }
  }
  return result;
}

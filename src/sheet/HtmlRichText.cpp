/*
 * Converts an HTML fragment into cell rich text. The tokenizer feeds text and tags to
 * TsHTMLAnalyzer, which appends decoded text to a plain string and records runs that give the
 * workbook font index applying from a 1-based character position on. Each formatting start tag
 * pushes the index of the font in force, changes the current font and opens a run; each end tag
 * pops that index back. Fonts are looked up in the workbook and appended when absent, so a
 * conversion can grow the workbook's font list.
 */
#include "sheet/HtmlRichText.h"

#include <algorithm>
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"

namespace {

// Upper bound in points; a larger converted size is ignored and the font keeps its size.
constexpr double MaxFontSize = 4096;

// Stops at the first tag that formats.
class TTagFinder : public THtmlTokenizer {
public:
  // Set by any tag ClassifyHtmlTag recognises, end tags and line breaks included; text is ignored.
  bool Found = false;

protected:
  void FoundTag(std::string_view upperTag, std::string_view) override {
    if (ClassifyHtmlTag(upperTag) != THtmlFormatTag::None) Found = true;
  }
  void FoundText(std::string_view) override {}
};

}  // namespace

TsHTMLAnalyzer::TsHTMLAnalyzer(TsWorkbook* workbook, const TsFont* font, std::string_view html)
    : FWorkbook(workbook), FHtml(html) {
  if (!workbook) throw ESpreadsheetError("[TsHTMLAnalyzer.Create] Workbook required.");
  if (!font) throw ESpreadsheetError("[TsHTMLAnalyzer.Create] Font required.");
  // The font is copied, so tags change only the analyzer's copy and never the caller's font.
  FCurrFont = *font;
}

void TsHTMLAnalyzer::Run() { Exec(FHtml); }

int TsHTMLAnalyzer::CurrentFontIndex() {
  const TsFont& f = FCurrFont;
  // Reuses a matching workbook font when one exists and appends one otherwise, so calling this can
  // grow the workbook.
  const int index = FWorkbook->IndexOfFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
  return index >= 0 ? index : FWorkbook->AppendFont(f.FontName, f.Size, f.Style, f.Color, f.Position);
}

void TsHTMLAnalyzer::AddRun() {
  const auto first = static_cast<int32_t>(FPlainLength + 1);
  const int32_t font = CurrentFontIndex();
  // Two tags with no text between them start at the same position, so the later font replaces that
  // run instead of adding an empty one: "<b><i>x" leaves one run at 1 with bold italic.
  if (!FRuns.empty() && FRuns.back().FirstIndex == first) {
    FRuns.back().FontIndex = font;
    FRuns.back().HyperlinkIndex = -1;
    return;
  }
  FRuns.push_back({first, font, -1});
}

void TsHTMLAnalyzer::AppendPlain(std::string_view text) {
  FPlainText.append(text);
  FPlainLength += Utf8Length(text);
}

void TsHTMLAnalyzer::FoundText(std::string_view text) {
  // With KeepWhiteSpace only entities are decoded; otherwise CleanHtmlText also trims and folds
  // blanks.
  AppendPlain(KeepWhiteSpace ? DecodeHtmlEntities(text) : CleanHtmlText(text));
}

void TsHTMLAnalyzer::FoundTag(std::string_view upperTag, std::string_view actualTag) {
  const THtmlFormatTag kind = ClassifyHtmlTag(upperTag);
  switch (kind) {
    case THtmlFormatTag::None:
      return;
    case THtmlFormatTag::LineBreak:
      AppendPlain("\n");
      return;
    case THtmlFormatTag::Close: {
      // The index pushed when the matching start tag opened; a negative result leaves the font and
      // the runs unchanged.
      const int32_t index = FFontStack.Pop();
      if (index < 0) return;
      if (const TsFont* f = FWorkbook->FontAt(index)) FCurrFont = *f;
      AddRun();
      return;
    }
    default:
      break;
  }
  // The font before the change is saved first, so the matching end tag can restore it.
  FFontStack.Push(CurrentFontIndex());
  switch (kind) {
    case THtmlFormatTag::Bold: FCurrFont.Style.Include(fssBold); break;
    case THtmlFormatTag::Italic: FCurrFont.Style.Include(fssItalic); break;
    case THtmlFormatTag::Underline: FCurrFont.Style.Include(fssUnderline); break;
    case THtmlFormatTag::StrikeOut: FCurrFont.Style.Include(fssStrikeOut); break;
    case THtmlFormatTag::Subscript: FCurrFont.Position = fpSubscript; break;
    case THtmlFormatTag::Superscript: FCurrFont.Position = fpSuperscript; break;
    case THtmlFormatTag::Font: ApplyFontAttributes(actualTag); break;
    default: break;
  }
  AddRun();
}

void TsHTMLAnalyzer::ApplyFontAttributes(std::string_view tag) {
  FAttrList.Parse(tag);
  // Relative sizes scale from the workbook default font, or from the current font when the
  // workbook has none.
  const double base = FWorkbook->DefaultFontObject() ? FWorkbook->DefaultFontObject()->Size : FCurrFont.Size;
  ApplyHtmlFontAttributes(FAttrList, AttrPrefix, base, FCurrFont);
}

void ApplyHtmlFontAttributes(const TsHTMLAttrList& attrs, std::string_view prefix, double baseSize, TsFont& font) {
  std::string key;
  // Builds prefix plus name in the reused key and returns a pointer into attrs, or null when the
  // attribute is absent.
  auto attribute = [&](std::string_view name) -> const TsHTMLAttr* {
    key.assign(prefix);
    key.append(name);
    const int i = attrs.IndexOfAttribute(key);
    return i >= 0 ? &attrs.ItemAt(i) : nullptr;
  };
  const TsHTMLAttr* a = attribute("font-family");
  if (!a) a = attribute("face");
  if (a) font.FontName = HtmlFontFamilyName(a->Value);

  a = attribute("font-size");
  if (!a) a = attribute("size");
  if (a) {
    double size = font.Size;
    // Malformed HTML never fails a cell: a value that does not convert is
    // left out.
    try {
      // Keywords, steps, percentages and em units come from HtmlFontSizeFromText; any other value
      // goes to LengthTextToPoints with "pt" as its unit argument and is held to at least 6.
      if (!HtmlFontSizeFromText(a->Value, baseSize, font.Size, size))
        size = std::max(LengthTextToPoints(a->Value, "pt"), 6.0);
      // A size no font has ("1e300pt") would not even fit the field.
      if (std::isfinite(size) && size <= MaxFontSize) font.Size = static_cast<float>(size);
    } catch (const Exception&) {
    }
  }

  if ((a = attribute("font-style"))) {
    if (a->Value == "normal") font.Style.Exclude(fssItalic);
    else if (a->Value == "italic" || a->Value == "oblique") font.Style.Include(fssItalic);
  }
  if ((a = attribute("font-weight"))) {
    int weight = 0;
    // Weights of 700 and more add bold; a value that does not convert as an integer changes
    // nothing, and no weight removes bold.
    if (TryStrToInt(a->Value, weight) && weight > 699) font.Style.Include(fssBold);
  }
  if ((a = attribute("text-decoration"))) {
    if (a->Value.find("underline") != std::string::npos) font.Style.Include(fssUnderline);
    if (a->Value.find("line-through") != std::string::npos) font.Style.Include(fssStrikeOut);
  }
  if ((a = attribute("color"))) {
    try {
      font.Color = ColorTextToColor(a->Value);
    } catch (const Exception&) {
    }
  }
}

TsRichTextParams TsHTMLAnalyzer::RichTextParams() const {
  TsRichTextParams runs = FRuns;
  // A run starting after the last character formats nothing: in "<b>ab</b>" the run "</b>" adds at
  // 3 follows two characters and is dropped.
  if (!runs.empty() && static_cast<size_t>(runs.back().FirstIndex) > FPlainLength) runs.pop_back();
  return runs;
}

void ConvertHtmlToRichText(TsWorkbook* workbook, const TsFont* baseFont, std::string_view html,
                           std::string& plainText, TsRichTextParams& runs, std::string_view attrPrefix) {
  TsHTMLAnalyzer analyzer(workbook, baseFont, html);
  analyzer.KeepWhiteSpace = true;
  analyzer.AttrPrefix = attrPrefix;
  analyzer.Run();
  plainText = analyzer.PlainText();
  runs = analyzer.RichTextParams();
}

bool HoldsRichTextTags(std::string_view text) {
  if (text.find('<') == std::string_view::npos) return false;
  TTagFinder finder;
  finder.Exec(text);
  return finder.Found;
}

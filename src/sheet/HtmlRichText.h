#pragma once
// Rich text from small HTML fragments: the plain cell text plus runs naming
// the workbook font that applies from a character on. Fonts the fragment
// needs are added to the workbook.
#include <string>
#include <string_view>

#include "sheet/CellTrees.h"
#include "sheet/HtmlUtils.h"
#include "sheet/SheetTypes.h"

class TsWorkbook;

class TsHTMLAnalyzer : public THtmlTokenizer {
public:
  // Raises ESpreadsheetError when the workbook or the font is missing.
  TsHTMLAnalyzer(TsWorkbook* workbook, const TsFont* font, std::string_view html);
  // Tokenizes the fragment given to the constructor.
  void Run();

  const std::string& PlainText() const { return FPlainText; }
  // The runs, the last one dropped when it starts after the text.
  TsRichTextParams RichTextParams() const;

  bool KeepWhiteSpace = false;
  std::string AttrPrefix;  // before every attribute name ("html:" in Excel 2003 XML)

protected:
  void FoundTag(std::string_view upperTag, std::string_view actualTag) override;
  void FoundText(std::string_view text) override;

private:
  int CurrentFontIndex();
  void AddRun();
  void ApplyFontAttributes(std::string_view tag);
  void AppendPlain(std::string_view text);

  TsWorkbook* FWorkbook;
  std::string FHtml;
  std::string FPlainText;
  size_t FPlainLength = 0;  // code points
  TsRichTextParams FRuns;
  TsHTMLAttrList FAttrList;
  TsIntegerStack FFontStack;
  TsFont FCurrFont;
};

// The plain text and runs of a fragment; the base font is the font of the
// text outside any formatting tag.
void ConvertHtmlToRichText(TsWorkbook* workbook, const TsFont* baseFont, std::string_view html,
                           std::string& plainText, TsRichTextParams& runs, std::string_view attrPrefix);

// Reads the font attributes of a parsed tag (HTML attributes and CSS
// properties, each name after prefix) into font: family or face, size
// (relative sizes to baseSize, the workbook's default size), style, weight,
// decoration and colour. A value that does not convert is left out.
void ApplyHtmlFontAttributes(const TsHTMLAttrList& attrs, std::string_view prefix, double baseSize, TsFont& font);

// Whether the text holds any of the tags ConvertHtmlToRichText acts on.
bool HoldsRichTextTags(std::string_view text);

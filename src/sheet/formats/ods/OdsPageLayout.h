#pragma once
// Page set-up of an OpenDocument spreadsheet: the page layouts and master
// pages of styles.xml, and the parser that turns a header or footer, which
// the file holds as styled XML text, into the model's header/footer codes.
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "sheet/PageLayout.h"

struct TPageLayoutData {
  std::string Name;
  std::unique_ptr<TsPageLayout> PageLayout = std::make_unique<TsPageLayout>();
};

struct TMasterPageData {
  std::string Name;
  std::string PageLayoutName;
};

// Font of a text style that header and footer spans name.
class TXMLHeaderFooterFont : public TsHeaderFooterFont {
public:
  using TsHeaderFooterFont::TsHeaderFooterFont;
  std::string StyleName;
};

// Reads the regions of a header or footer: the element given (the first
// child of the header or footer) and its following siblings.
class TsSpreadOpenDocHeaderFooterParser : public TsHeaderFooterParser {
public:
  // Fonts are the reader's header/footer fonts (TXMLHeaderFooterFont); the
  // default font is the one the codes start from. Scans at once.
  TsSpreadOpenDocHeaderFooterParser(pugi::xml_node node, TsHeaderFooterFontList& fonts,
                                    const TsHeaderFooterFont& defaultFont);

  int CurrentFontIndex() override;
  void ScanText() override;

private:
  void ScanParagraph(pugi::xml_node paragraph);
  void ScanField(pugi::xml_node node);
  int FontIndexOfStyle(std::string_view styleName) const;

  pugi::xml_node FNode;
  // Font of the last span; text before any span is in the default font.
  int FCurrFontIndex = -1;
};

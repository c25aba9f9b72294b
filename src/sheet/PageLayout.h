#pragma once
// A worksheet's page setup as the readers store it, and the header/footer
// code strings ("&L", "&C", "&R" open the sections; further "&" codes switch
// fonts and insert fields) with the token composer that builds them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormatSettings.h"
#include "sheet/SheetTypes.h"

class TsWorksheet;

enum TsPageLayoutOption : uint8_t {
  ploPrintGridLines, ploPrintHeadings, ploPagesByRows, ploMonochrome, ploDraftQuality, ploCommentsInPlace,
  ploDefaultOrientation, ploUseStartPageNumber, ploCommentsAtEnd, ploCenterHorizontally, ploCenterVertically,
  ploDifferentOddEven, ploDifferentFirst, ploFitToPages
};
using TsPageLayoutOptions = TsSet<TsPageLayoutOption>;

// Width and height in millimetres of the Excel paper-size codes 0 to 90
// (0 x 0 for the codes without a size).
extern const std::array<std::array<double, 2>, 91> PaperSizeTable;

enum TsPageOrientation : int32_t { spoPortrait, spoLandscape };

// Header and footer kinds (0 first page, 1 odd pages, 2 even pages) and
// sections (0 left, 1 center, 2 right).
constexpr int HeaderFooterKinds = 3;
constexpr int HeaderFooterSections = 3;

class TsPageLayout {
public:
  explicit TsPageLayout(TsWorksheet* worksheet = nullptr);
  TsPageLayout(const TsPageLayout&) = delete;
  TsPageLayout& operator=(const TsPageLayout&) = delete;

  // Copies every setting of the source; the worksheet link stays.
  void Assign(const TsPageLayout& source);

  // Raise ESpreadsheetError for a kind outside 0..2.
  const std::string& GetHeaders(int index) const;
  const std::string& GetFooters(int index) const;
  void SetHeaderText(int kind, std::string text) { Headers[static_cast<size_t>(kind)] = std::move(text); }
  void SetFooterText(int kind, std::string text) { Footers[static_cast<size_t>(kind)] = std::move(text); }
  int32_t HeaderImageIndex(int section) const { return HeaderImages[static_cast<size_t>(section)]; }
  int32_t FooterImageIndex(int section) const { return FooterImages[static_cast<size_t>(section)]; }
  // Puts an image into a section and an "&G" code into the text of the kind.
  void PlaceHeaderImage(int kind, int section, int32_t index);
  void PlaceFooterImage(int kind, int section, int32_t index);

  // Index of the appended range, corners ordered.
  int AppendPrintRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2);
  void ChangeRepeatedRows(int32_t first, int32_t last);
  void ChangeRepeatedCols(int32_t first, int32_t last);
  void ChangeScalingFactor(int32_t percent);
  void ChangeFitWidth(int32_t pages);
  void ChangeFitHeight(int32_t pages);
  void ChangeStartPageNumber(int32_t number);

  static void SplitSections(std::string_view text, std::string& left, std::string& center, std::string& right);
  static std::string JoinSections(std::string_view left, std::string_view center, std::string_view right);

  TsWorksheet* Worksheet() const { return FWorksheet; }

  int32_t Orientation = spoPortrait;
  double PageWidth = 210.0;  // millimetres
  double PageHeight = 297.0;
  double LeftMargin;
  double RightMargin;
  double TopMargin;
  double BottomMargin;
  double HeaderMargin;
  double FooterMargin;
  int32_t StartPageNumber = 1;
  int32_t ScalingFactor = 100;
  int32_t FitWidthToPages = 0;
  int32_t FitHeightToPages = 0;
  int32_t Copies = 1;
  TsPageLayoutOptions Options;
  std::array<std::string, HeaderFooterKinds> Headers;
  std::array<std::string, HeaderFooterKinds> Footers;
  std::array<int32_t, HeaderFooterSections> HeaderImages{-1, -1, -1};
  std::array<int32_t, HeaderFooterSections> FooterImages{-1, -1, -1};
  TsRowColRange RepeatedRows{0xFFFFFFFF, 0xFFFFFFFF};
  TsRowColRange RepeatedCols{0xFFFFFFFF, 0xFFFFFFFF};
  TsCellRangeArray PrintRanges;

private:
  static void PlaceImage(std::string& text, int section);
  TsWorksheet* FWorksheet;
};

// Font of a header/footer section; style bits in the order of the code
// letters "BIUESHOYX".
enum TsHeaderFooterFontStyle : uint8_t {
  hfsBold, hfsItalic, hfsUnderline, hfsDblUnderline, hfsStrikeOut, hfsShadow, hfsOutline, hfsSubscript,
  hfsSuperscript
};
using TsHeaderFooterFontStyles = TsSet<TsHeaderFooterFontStyle, uint16_t>;

class TsHeaderFooterFont {
public:
  TsHeaderFooterFont() = default;
  TsHeaderFooterFont(std::string name, double size, TsHeaderFooterFontStyles style, TsColor color)
      : FontName(std::move(name)), FontSize(size), Style(style), Color(color) {}
  virtual ~TsHeaderFooterFont() = default;
  static std::unique_ptr<TsHeaderFooterFont> CreateFromFont(const TsFont& font);
  // From a workbook font: name, size and the bold, italic, underline and
  // strike-out bits; the colour becomes 0.
  void Assign(const TsFont& font);
  void Assign(const TsHeaderFooterFont& font);

  std::string FontName;
  double FontSize = 0;
  TsHeaderFooterFontStyles Style;
  TsColor Color = 0;
};

enum TsHeaderFooterTokenKind : int32_t {
  hftText, hftNewLine, hftSheetName, hftFilePath, hftFileName, hftDate, hftTime, hftPageNumber, hftPageCount,
  hftImage
};

struct TsHeaderFooterToken {
  TsHeaderFooterTokenKind Kind = hftText;
  std::string TextValue;
  int32_t FontIndex = -1;
};
using TsHeaderFooterSectionTokens = std::vector<TsHeaderFooterToken>;
using TsHeaderFooterFontList = std::vector<std::unique_ptr<TsHeaderFooterFont>>;

// Builds header/footer code strings from tokens per section; the OpenDocument
// reader's parser derives from it and turns its XML into tokens.
class TsHeaderFooterParser {
public:
  // No code text, no fonts, the center section current.
  TsHeaderFooterParser();
  virtual ~TsHeaderFooterParser() = default;
  TsHeaderFooterParser(const TsHeaderFooterParser&) = delete;
  TsHeaderFooterParser& operator=(const TsHeaderFooterParser&) = delete;

  // Index in the font list that a new token takes.
  virtual int CurrentFontIndex();
  // Turns the code text into the tokens of the three sections.
  virtual void ScanText();
  virtual void BeginSection(int section) { FCurrSection = section; }

  void AppendToken(TsHeaderFooterTokenKind kind);
  void AppendTextToken() { AppendToken(hftText); }
  std::string ComposeCodes();

  std::string PendingText;
  const std::array<TsHeaderFooterSectionTokens, HeaderFooterSections>& Sections() const { return FSections; }

protected:
  std::string FText;
  size_t FPos = 0;
  std::unique_ptr<TsHeaderFooterFont> FCurrFont;
  bool FNoFontList = false;
  std::array<TsHeaderFooterSectionTokens, HeaderFooterSections> FSections;
  const TsHeaderFooterFont* FDefaultFont = nullptr;  // not owned
  int FCurrSection = 1;
  TsHeaderFooterFontList* FFontList = nullptr;        // not owned
  TFormatSettings FPointSettings;
};

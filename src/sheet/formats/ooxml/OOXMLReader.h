#pragma once
// Reader of Excel 2007-and-later packages (.xlsx, .xlsm). The small parts
// (workbook, relationships, styles, theme, shared strings, comments) are read
// as document trees; each worksheet part streams once through the XML
// scanner straight into the cell store, so a sheet of millions of cells
// never exists as a tree.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "app/FormatSettings.h"
#include "sheet/Palette.h"
#include "sheet/SharedStrings.h"
#include "sheet/SheetTypes.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadReader.h"
#include "sheet/ZipArchive.h"

class TXmlScanner;
class TsWorksheet;
struct TCell;

struct TSheetData {
  std::string Name;
  std::string SheetID;
  bool Hidden = false;
  std::string Member;  // package path of the sheet's part; empty: none
  bool IsChart = false;
};

struct TFillListData {
  std::string PatternType;
  TsColor FgColor = scWhite;
  TsColor BgColor = scBlack;
};

struct TBorderListData {
  TsCellBorders Borders;
  TsCellBorderStyles BorderStyles{};
};

struct THyperlinkListData {
  std::string ID;
  std::string CellRef;
  std::string Target;
  std::string TextMark;
  std::string Display;
  std::string Tooltip;
  TsWorksheet* Worksheet = nullptr;
};

// Attribute lookup over either a document-tree node or the scanner's current
// element, so that colours and fonts read the same from both.
class TXmlAttrs {
public:
  explicit TXmlAttrs(pugi::xml_node node) : FNode(node) {}
  explicit TXmlAttrs(const TXmlScanner& scanner) : FScanner(&scanner) {}
  bool Find(std::string_view name, std::string_view& value) const;
  std::string_view Get(std::string_view name) const {
    std::string_view v;
    return Find(name, v) ? v : std::string_view();
  }
  bool Has(std::string_view name) const {
    std::string_view v;
    return Find(name, v);
  }

private:
  pugi::xml_node FNode;
  const TXmlScanner* FScanner = nullptr;
};

class TsSpreadOOXMLReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TsSpreadOOXMLReader";
  static constexpr bool ReadsText = false;
  static bool AcceptsStream(std::istream& stream) { return StreamStartsWithZipSignature(stream); }

  explicit TsSpreadOOXMLReader(TsWorkbook& workbook);
  ~TsSpreadOOXMLReader() override;

  void RegisterStandardNumberFormats() override;
  void ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params) override;
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;

  // Colour of a colour element ("color", "fgColor", "tabColor", ...).
  TsColor ReadColor(std::string_view elementName, const TXmlAttrs& attrs) const;
  const std::vector<TsColor>& ThemeColors() const { return FThemeColors; }
  const TsPalette& Palette() const { return FPalette; }
  const std::vector<TFillListData>& FillList() const { return FFillList; }
  const std::vector<TBorderListData>& BorderList() const { return FBorderList; }
  const std::vector<TsFont>& ReaderFonts() const { return FFonts; }

  static constexpr uint32_t MaxRows = 0x100000;
  static constexpr uint32_t MaxCols = 0x4000;

private:
  struct TXfData {
    TsCellFormat Format;
    int WorkbookIndex = -1;  // registered on first use
    uint8_t ValueKind = 0;   // how a number of this format is stored
  };

  void ReadPackage();
  void ReadRelationships(std::string_view member, std::unordered_map<std::string, std::pair<std::string, std::string>>& out);
  void ReadWorkbook(pugi::xml_node root, std::string_view baseDir);
  void ReadDefinedNames(pugi::xml_node root);
  void ReadWorkbookProtection(pugi::xml_node node);

  // Styles (OOXMLStyles.cpp).
  void ReadThemeColors(pugi::xml_node themeElements);
  void ReadPalette(pugi::xml_node colors);
  int ReadFont(pugi::xml_node node);
  void ReadFonts(pugi::xml_node node);
  void ReadFills(pugi::xml_node node);
  void ReadBorders(pugi::xml_node node);
  void ReadNumFormats(pugi::xml_node node);
  void ReadCellXfs(pugi::xml_node node);
  void ReadCellXfFormatting(pugi::xml_node xf, TsCellFormat& fmt);
  void ReadStyles(pugi::xml_node root);

  void ReadSharedStrings(std::string_view member);

  // Worksheet parts (OOXMLSheet.cpp).
  void ReadWorksheet(size_t index);
  void ReadSheetData(TXmlScanner& x, TsWorksheet& sheet);
  void ReadCellValue(TXmlScanner& x, TsWorksheet& sheet, TCell* cell, std::string_view type, int xf);
  void ReadCols(TXmlScanner& x, TsWorksheet& sheet);
  void ReadMergeCells(TXmlScanner& x, TsWorksheet& sheet);
  int XfToWorkbookIndex(int xf, uint8_t& valueKind);
  // Rows (col -1) and cells beyond the grid: logged, never read.
  void RefuseOutsideGrid(const TsWorksheet& sheet, uint64_t row, int64_t col);
  void ReportRefused(const TsWorksheet& sheet);

  // Views, protection, links, comments, page setup (OOXMLSheetExtras.cpp).
  void ReadSheetPr(TXmlScanner& x, TsWorksheet& sheet);
  void ReadSheetViews(TXmlScanner& x, TsWorksheet& sheet);
  void ReadSheetProtection(TXmlScanner& x, TsWorksheet& sheet);
  void ReadHyperlinks(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPrintOptions(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPageMargins(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPageSetup(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPageBreaks(TXmlScanner& x, TsWorksheet& sheet, bool columns);
  void ReadHeaderFooter(TXmlScanner& x, TsWorksheet& sheet);
  void ReadSheetRelations(std::string_view relsMember, std::string_view sheetDir, TsWorksheet& sheet,
                          std::string& commentsMember);
  void ReadComments(std::string_view member, TsWorksheet& sheet);
  void ApplyHyperlinks(TsWorksheet& sheet);

  double ToNumber(std::string_view text) const;
  int ToInteger(std::string_view text) const;

  TZipArchive FZip;
  std::string FPackageStorage;
  TFormatSettings FPointSettings;
  std::vector<std::string> FNumFormats;  // format texts by format id
  std::vector<TXfData> FXfs;
  std::vector<TsTextRef> FSharedStrings;
  std::unordered_map<uint32_t, TsRichTextParams> FSharedRuns;
  std::vector<TSheetData> FSheetList;
  std::vector<TFillListData> FFillList;
  std::vector<TBorderListData> FBorderList;
  std::vector<THyperlinkListData> FHyperlinkList;
  std::vector<TsFont> FFonts;
  TsPalette FPalette;
  std::vector<TsColor> FThemeColors;
  std::string FWorkbookMember = "xl/workbook.xml";
  int FDateMode = 0;
  int FActiveSheetIndex = -1;
  uint32_t FLastRow = 0x7FFFFFFF;
  uint32_t FLastCol = 0x7FFFFFFF;
  std::string FValueText;  // reused for every cell
  int FDefaultValueKind = -1;  // of cells without a format, found once
  uint64_t FRefusedCount = 0;  // rows and cells of the current sheet beyond the grid
};

// The format id of the registration; sfidUnknown before it.
extern TsSpreadFormatID sfidOOXML;
// Registers the format in the process's format registry (once).
TsSpreadFormatID RegisterOOXMLFormat();

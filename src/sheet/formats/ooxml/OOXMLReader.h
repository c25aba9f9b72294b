#pragma once
// Reader of Excel 2007-and-later packages (.xlsx, .xlsm). The small parts
// (workbook, relationships, styles, theme, shared strings, comments) are read
// as document trees; each worksheet part streams once through the XML
// scanner straight into the cell store, so a sheet of millions of cells
// never exists as a tree.
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
class TsExpressionParser;
class TsStandInFormulas;
struct TCell;

struct TSheetData {
  std::string Name;
  std::string SheetID;
  bool Hidden = false;
  std::string Member;  // package path of the sheet's part; empty: none
  bool IsChart = false;
};

struct TFillListData {
  static constexpr int8_t NoFill = -2;       // the pattern "none": the cell keeps its background
  static constexpr int8_t ColoursOnly = -1;  // a gradient, a pattern of no known name
  int8_t Pattern = ColoursOnly;              // else the fill style of the pattern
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
  // A ZIP package, or the OLE compound file an encrypted package is stored
  // in (which the read refuses, saying so).
  static bool AcceptsStream(std::istream& stream);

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
  // A cell format as the styles part writes it (ids NoStyleId when absent
  // or not applied); it becomes a workbook cell format at its first use.
  struct TXfData {
    enum : uint8_t { WrapText = 1, Protection = 2, Unlocked = 4, HiddenFormula = 8 };
    static constexpr int32_t NoId = std::numeric_limits<int32_t>::min();
    int32_t NumFmtId = NoId, FontId = NoId, FillId = NoId, BorderId = NoId;
    uint8_t HorAlign = haDefault, VertAlign = vaDefault, Rotation = trHorizontal, BiDi = bdDefault;
    uint8_t Flags = 0;
    uint8_t ValueKind = 0;    // how a number of this format is stored
    int32_t WorkbookIndex = -1;  // registered on first use
  };

  void ReadPackage();
  void ReadRelationships(std::string_view member, std::unordered_map<std::string, std::pair<std::string, std::string>>& out);
  void ReadWorkbook(pugi::xml_node root, std::string_view baseDir);
  void ReadDefinedNames(pugi::xml_node root);
  void ReadWorkbookProtection(pugi::xml_node node);

  // Styles (OOXMLStyles.cpp). The element readers start at the element's
  // start tag and leave the scanner at its end tag.
  void ReadThemeColors(pugi::xml_node themeElements);
  void ReadStyles(std::string_view member);
  std::unique_ptr<TZipMemberReader> OpenStylesPart() const;
  void CountStyleRecord();
  void ReadPalette(TXmlScanner& x);
  // A font element's font; runFont: it names its face as a run's properties do.
  TsFont ParseFont(TXmlScanner& x, bool& runFont) const;
  int ReadFont(TXmlScanner& x);
  // The workbook font of a run of rich text (its rPr element), found or
  // added there; the reader's own fonts are the styles part's alone, so that
  // a string of a million runs costs no font each.
  int RunFontIndex(TXmlScanner& x);
  void ReadFonts(TXmlScanner& x);
  void ReadFills(TXmlScanner& x);
  void ReadBorders(TXmlScanner& x);
  void ReadNumFormats(TXmlScanner& x);
  void ReadCellXfs(TXmlScanner& x);
  // The text of a number-format id, the file's own before the built-in
  // ones; nullptr when neither defines it.
  const std::string* NumFormatText(int32_t id) const;
  TsCellFormat MakeCellFormat(int xf, const TsWorksheet& sheet, int64_t row, int64_t col);

  void ReadSharedStrings(std::string_view member);

  // Worksheet parts (OOXMLSheet.cpp).
  void ReadWorksheet(size_t index);
  void ReadSheetData(TXmlScanner& x, TsWorksheet& sheet);
  void ReadCellValue(TXmlScanner& x, TsWorksheet& sheet, TCell* cell, std::string_view type, int xf);
  // A cell's formula element in a workbook whose results are stand-ins: its
  // kind and text are kept for NoteStandIn, which notes the cell's formula
  // once its value is stored.
  void ReadFormulaElement(TXmlScanner& x);
  void NoteStandIn(TsWorksheet& sheet, TCell& cell);
  void ReadCols(TXmlScanner& x, TsWorksheet& sheet);
  void ReadMergeCells(TXmlScanner& x, TsWorksheet& sheet);
  // The workbook cell format of cell format xf of the styles part, made at
  // its first use by the cell (row, col) of the sheet (col -1: a row's
  // format, row -1: a column's); an xf the part does not define gives the
  // default format, logged once.
  int XfToWorkbookIndex(int xf, uint8_t& valueKind, const TsWorksheet& sheet, int64_t row, int64_t col) {
    if (xf >= 0 && static_cast<size_t>(xf) < FXfs.size()) {
      const TXfData& d = FXfs[static_cast<size_t>(xf)];
      if (d.WorkbookIndex >= 0) {
        valueKind = d.ValueKind;
        return d.WorkbookIndex;
      }
    }
    return XfToWorkbookIndexSlow(xf, valueKind, sheet, row, col);
  }
  int XfToWorkbookIndexSlow(int xf, uint8_t& valueKind, const TsWorksheet& sheet, int64_t row, int64_t col);
  // How a number is stored in a cell of the default format.
  uint8_t DefaultValueKind();
  // Rows (col -1) and cells beyond the grid: logged, never read.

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
  std::vector<std::string> FNumFormats;  // built-in format texts by format id
  std::unordered_map<uint32_t, std::string> FFileNumFormats;  // the styles part's, by id
  std::vector<TXfData> FXfs;
  // Each shared string's text, and whether a cell used it yet: the first
  // cell holds the text the file writes once, each further one a copy that
  // the sheet's text limit counts. Kept apart, at a bit a string, as a
  // workbook of every text a shared string holds millions of them.
  std::vector<TsTextRef> FSharedStrings;
  std::vector<bool> FSharedStringUsed;
  std::unordered_map<uint32_t, std::shared_ptr<const TsRichTextParams>> FSharedRuns;
  // Shared strings that lost characters no database keeps, by index (in
  // order): 1 a NUL, 2 half of a surrogate pair. The cells using them say so.
  std::vector<std::pair<uint32_t, uint8_t>> FDroppedStrings;
  std::vector<TSheetData> FSheetList;
  std::vector<TFillListData> FFillList;
  std::vector<TBorderListData> FBorderList;
  std::vector<THyperlinkListData> FHyperlinkList;
  std::vector<TsFont> FFonts;
  TsPalette FPalette;
  std::vector<TsColor> FThemeColors;
  std::string FWorkbookMember = "xl/workbook.xml";
  std::string FStylesMember = "xl/styles.xml";
  std::string FSharedStringsMember = "xl/sharedStrings.xml";
  uint64_t FStyleRecords = 0;
  std::unordered_set<int> FUndefinedXfs;  // cell-format numbers cells named that the part lacks, said once
  int FDateMode = 0;
  int FActiveSheetIndex = -1;
  uint32_t FLastRow = 0x7FFFFFFF;
  uint32_t FLastCol = 0x7FFFFFFF;
  std::string FValueText;  // reused for every cell
  // Set when the workbook marks its formulas' results as stand-ins
  // (<calcPr fullCalcOnLoad="1"/>); null otherwise.
  std::unique_ptr<TsStandInFormulas> FStandIns;
  // The formula element of the current cell (FormulaKind 0 when it has none)
  // and the current sheet's shared formulas by their index: the first
  // cell's formula, parsed, or why it cannot be.
  enum class TFormulaKind : uint8_t { None, Plain, Shared, Array, DataTable };
  TFormulaKind FFormulaKind = TFormulaKind::None;
  std::string FFormulaText;
  std::string FFormulaShared;  // the shared formula's index
  struct TSharedMaster {
    uint32_t Row = 0, Col = 0;
    std::shared_ptr<TsExpressionParser> Parser;
    std::string Failure;
  };
  std::unordered_map<std::string, TSharedMaster> FSharedMasters;
  int FDefaultValueKind = -1;  // of cells without a format, found once
};

// The format id of the registration; sfidUnknown before it.
extern TsSpreadFormatID sfidOOXML;
// Registers the format in the process's format registry (once).
TsSpreadFormatID RegisterOOXMLFormat();

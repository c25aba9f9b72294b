#pragma once
// Reader of OpenDocument spreadsheets (.ods): a ZIP package whose
// content.xml holds every table. content.xml is read in one streaming pass;
// the small members (styles.xml, settings.xml) are read as document trees.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "app/FormatSettings.h"
#include "sheet/CellTrees.h"
#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"
#include "sheet/formats/ods/OdsPageLayout.h"

class TXmlScanner;
class TZipArchive;
class TsPageLayout;
struct TCell;

struct TTableStyleData {
  std::string Name;
  TsBiDiMode BiDiMode = bdDefault;
  bool Hidden = false;
  TsColor TabColor = 0x40000000;
};

struct TColumnStyleData {
  std::string Name;
  double ColWidth = -1;  // workbook units; -1: the style gives none
  bool PageBreak = false;
};

struct TRowStyleData {
  std::string Name;
  double RowHeight = 0;  // workbook units
  TsRowHeightType RowHeightType = rhtDefault;
  bool PageBreak = false;
};

struct TColumnData {
  int32_t Col = 0;
  int32_t ColStyleIndex = -1;
  int32_t DefaultCellStyleIndex = -1;
  bool Hidden = false;
  bool PageBreak = false;
};

extern TsSpreadFormatID sfidOpenDocument;
// Registers the format once (also at start-up); returns its id.
TsSpreadFormatID RegisterOpenDocumentFormat();

class TsSpreadOpenDocReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TsSpreadOpenDocReader";
  static constexpr bool ReadsText = false;
  // The grid (that of xlsx): every row and column in it is read, and a run
  // of cells or rows with a value holds it in each place up to the grid's
  // end. Formatting that runs to within ten of its last row or column (as
  // office programs write the empty rest of a sheet) runs to the sheet's
  // edge: it makes no rows of the sheet.
  static constexpr uint32_t MaxRows = 0x100000;
  static constexpr uint32_t MaxCols = 0x4000;
  static constexpr uint32_t MaxCellTextLength = 65535;
  static constexpr uint32_t EdgeRow = MaxRows - 10;
  static constexpr uint32_t EdgeCol = MaxCols - 10;

  explicit TsSpreadOpenDocReader(TsWorkbook& workbook);
  ~TsSpreadOpenDocReader() override;

  static bool AcceptsStream(std::istream& stream);
  void RegisterStandardNumberFormats() override;
  void ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params) override;
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;

  // Number styles as "name:format" entries; the first is "N0:".
  const std::vector<std::string>& NumFormatEntries() const { return FNumFormats; }
  int FindNumFormatByName(std::string_view name) const;
  int FindCellStyleIndex(std::string_view name, uint32_t col) const;
  // The style of that name in the style list, -1 when none.
  int StyleIndexOfName(std::string_view name) const;
  void ApplyStyleToCell(TCell* cell, int styleIndex);
  const TsCellFormatList& CellStyles() const { return FCellStyles; }

  // The style readers, one element of styles.xml or content.xml each.
  void ReadFontFaces(pugi::xml_node decls);
  void ReadNumFormats(pugi::xml_node styles);
  void ReadStyles(pugi::xml_node styles);
  // Page layouts and header/footer text styles of styles.xml's automatic
  // styles; then its master pages with their headers and footers.
  void ReadAutomaticStyles(pugi::xml_node styles);
  void ReadMasterStyles(pugi::xml_node styles);
  // The page layout of the master page that the table style names.
  void ApplyMasterPage(pugi::xml_node styles, std::string_view tableStyle, TsPageLayout& layout) const;
  void ReadPrintRanges(std::string_view ranges, std::string_view tableName, TsWorksheet& sheet);
  // Header/footer code string of a header or footer element.
  std::string ComposeHeaderFooterText(pugi::xml_node node);

private:
  struct TCellAttrs;
  struct TCellContent;
  struct TRowState;
  // What a row element gives the rows it stands for besides cells.
  struct TPendingRow {
    uint32_t Row = 0;
    uint32_t Count = 1;
    float Height = 0;
    TsRowHeightType HeightType = rhtDefault;
    bool Hidden = false;
    bool PageBreak = false;
    int Format = -1;
  };

  // number styles
  void AddNumFormat(std::string_view name, std::string_view format);
  void ReadNumberStyle(pugi::xml_node node, std::string_view name);
  void ReadDateTimeStyle(pugi::xml_node node, std::string_view name);
  void ReadTextStyle(pugi::xml_node node, std::string_view name);
  std::string ReadStyleMap(pugi::xml_node node, std::string format, bool textStyle) const;
  // styles
  void ReadFont(pugi::xml_node props, TsFont& font) const;
  void ReadCellStyle(pugi::xml_node node, int defaultDataStyle);
  void ReadTextStyleFont(pugi::xml_node node);
  void ReadTableStyle(pugi::xml_node node);
  void ReadColumnStyle(pugi::xml_node node);
  void ReadRowStyle(pugi::xml_node node);
  void ReadBorderStyle(TsCellFormat& fmt, TsCellBorder side, std::string_view text) const;
  int WorkbookFontIndex(const TsFont& font);
  // Appends a record to FCellStyles, found by its name from then on.
  int AddCellStyle(const TsCellFormat& fmt);
  // page set-up
  void ReadHeaderFooterFont(pugi::xml_node node);
  void ReadPageLayout(pugi::xml_node node);
  void ReadPageLayoutProperties(pugi::xml_node props, TsPageLayout& layout) const;
  void ReadHeaderFooterStyle(pugi::xml_node node, TsPageLayout& layout, bool header) const;
  // images: an image element of a table's shapes or of a cell (row and
  // column -1 for the sheet's)
  void ReadShapes(TXmlScanner& x);
  void ReadImage(pugi::xml_node node, int64_t row, int64_t col);
  void ReadFrame(pugi::xml_node frame, int64_t row, int64_t col, std::string_view link);
  // content
  void ReadPackage(TZipArchive& zip);
  void ReadContent(TXmlScanner& x);
  void ReadNullDate(TXmlScanner& x);
  void ReadDocumentProtection(const TXmlScanner& x);
  void ReadTable(TXmlScanner& x);
  TsWorksheet* SheetOfTable(std::string_view tableName) const;
  void ReadTableChildren(TXmlScanner& x, TRowState& rows, uint32_t& col, bool& linked, uint32_t& sheetProtection);
  void ReadColumnElement(TXmlScanner& x, uint32_t& col);
  void ReadRow(TXmlScanner& x, TRowState& state, bool body);
  // The content of a cell beyond the grid is read only to tell whether a
  // value is lost there (logged), not stored.
  bool HoldsContentOutsideGrid(TXmlScanner& x, const TCellAttrs& a);
  // Logs the values of a row beyond the grid, from its column col on.
  void ReportCellsOutsideGrid(TXmlScanner& x, uint64_t row, uint64_t col);
  void StoreRowRecord(const TPendingRow& p, bool eachRow);
  static bool HoldsContent(const TCellAttrs& a, const TCellContent& content);
  void StorePendingBlanks(uint32_t row);
  void CountRepeatedCells(uint64_t count);
  void RepeatRowCells(uint32_t row, uint32_t count);
  // Copies the cell at (row, col) into the count - 1 columns after it.
  void RepeatCell(uint32_t row, uint32_t col, uint32_t count, std::string_view styleName, int style);
  // A copy of the cell at another place: a cell that is only a value and a
  // format as such, any other (see IsPlainCell) by the full copy. Each
  // copy's text, comment and link count against the sheet's text limit.
  TCell* CopyCell(const TCell& cell, bool plain, uint32_t row, uint32_t col);
  bool IsPlainCell(const TCell& cell) const;
  void StoreMerge(uint32_t row, uint32_t col, const TCellAttrs& a);
  void ReadCellContent(TXmlScanner& x, TCellContent& content);
  void ReadTextContent(TXmlScanner& x, std::string& out);
  void AppendCellText(std::string& out, std::string_view piece, size_t spaces = 0);
  void AppendSpaces(std::string& out, std::string_view count);
  void StoreCell(uint32_t row, uint32_t col, int style, const TCellAttrs& a, const TCellContent& content);
  void StoreNumber(TCell* cell, const TCellAttrs& a, const TCellContent& content);
  // The number of an "office:value"; false when the text is none.
  bool TryNumberValue(std::string_view text, double& v) const;
  int StyleFormatIndex(int styleIndex);
  void ReadPictures(const TZipArchive& zip);
  // value: the cell's own text where the file gives one beside its paragraphs.
  void StoreText(TCell* cell, const TCellContent& content, const std::string* value = nullptr);
  void StoreFormulaResult(TCell* cell, const TCellAttrs& a, const TCellContent& content);
  // The serial of a date or time cell; false when it has none the model can hold.
  bool ReadDateTimeValue(const TCellAttrs& a, const TsCellFormat& format, double& v);
  void StoreUnreadableDateTime(TCell* cell, const TCellAttrs& a, const TCellContent& content);
  void StoreUnreadableValue(TCell* cell, std::string_view written, std::string_view problem,
                            const TCellContent& content);
  double DateOffset() const;
  bool IsElapsedFormat(const TsCellFormat& format) const;
  double SerialOfDays(double days, const TsNumFormatParams* params) const;
  void ApplyColWidths();
  void ApplyTableStyle(std::string_view styleName);
  void ReadSettings(pugi::xml_node settings);

  TsCellFormatList FCellStyles{true};
  bool FDefaultStyleRead = false;  // the default cell style replaced the first record
  // The first record of each name in FCellStyles, and the last name looked
  // up (cells in a row mostly repeat it).
  std::map<std::string, int, std::less<>> FStyleIndexByName;
  static constexpr int NoLastStyle = -2;
  mutable std::string FLastStyleName;
  mutable int FLastStyleIndex = NoLastStyle;
  std::vector<int> FStyleFormatCache;  // style index -> workbook cell format, -1 until used
  std::vector<std::string> FNumFormats;
  std::map<std::string, int, std::less<>> FNumFormatIndexByName;  // the first entry of each name
  std::vector<TTableStyleData> FTableStyles;
  std::vector<TColumnStyleData> FColumnStyles;
  std::vector<TColumnData> FColumns;
  std::vector<int> FColumnDefaultStyle;  // by column: DefaultCellStyleIndex of its first record, -1
  std::vector<TRowStyleData> FRowStyles;
  std::vector<std::string> FFontFaces;  // "face|family"
  std::vector<TsFont> FRichTextFonts;
  std::vector<TPageLayoutData> FPageLayouts;
  std::vector<TMasterPageData> FMasterPages;
  TsHeaderFooterFontList FHeaderFooterFonts;  // TXMLHeaderFooterFont each
  pugi::xml_document FContentStyles;  // automatic styles of content.xml, kept for the tables
  std::string FActiveSheet;
  // Each table's name as written and the sheet it became.
  std::vector<std::pair<std::string, TsWorksheet*>> FSheetOfTable;
  double FNullDate = 0;  // serial of the file's null date, counted from 1899-12-30
  int32_t FRepeatedRows[2] = {-1, -1};
  int32_t FRepeatedCols[2] = {-1, -1};
  TFormatSettings FPointSettings;
  TsWorksheet* FSheet = nullptr;
  std::vector<TPendingRow> FPendingRows;  // rows without values, until a row with values follows
  std::vector<std::pair<uint32_t, int>> FPendingBlanks;  // column, style: styled empty cells of the row
  uint64_t FRepeatedCells = 0;  // cells the current table's repetitions made
  std::vector<std::pair<const TCell*, bool>> FRowCells;  // a repeated row's cells, and whether each is plain
  std::unique_ptr<TCellAttrs> FAttrs;
  uint32_t FCellRow = 0, FCellCol = 0;  // of the cell whose content is read
  std::unique_ptr<TCellContent> FContent;
};

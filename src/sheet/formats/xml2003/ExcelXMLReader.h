#pragma once
// Reader of Excel 2003 XML spreadsheets (SpreadsheetML, one XML document,
// extension .xml). The document is scanned twice, never held as a tree: the
// first pass reads the styles and workbook settings and creates every sheet
// (so that formulas may refer to later sheets), the second streams the
// sheets' tables into the cell store.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormatSettings.h"
#include "sheet/CellTrees.h"
#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"

class TXmlScanner;
class TsWorksheet;
class TsPageLayout;
struct TCell;

// The base of the XML-document readers; it adds nothing to the custom reader.
class TsSpreadXMLReader : public TsCustomSpreadReader {
public:
  using TsCustomSpreadReader::TsCustomSpreadReader;
};

class TsSpreadExcelXMLReader : public TsSpreadXMLReader {
public:
  static constexpr std::string_view ClassName = "TsSpreadExcelXMLReader";
  static constexpr bool ReadsText = true;
  // Excel's own sheet size; rows and cells placed beyond it are not read.
  static constexpr uint32_t MaxRows = 0x100000;
  static constexpr uint32_t MaxCols = 0x4000;

  explicit TsSpreadExcelXMLReader(TsWorkbook& workbook);
  ~TsSpreadExcelXMLReader() override;

  void RegisterStandardNumberFormats() override;
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;

  const TsCellFormatList& Styles() const { return FStyles; }
  int DateMode() const { return FDateMode; }

  // Days since 1899-12-30 of an ISO date/time text "yyyy-mm-ddThh:nn:ss.zzz";
  // the time, its seconds and its fraction may be left out or be shorter.
  // Raises EConvertError for any other text; the Try form answers false.
  static double ExtractDateTime(std::string_view text);
  static bool TryExtractDateTime(std::string_view text, double& value);

private:
  // What the ExcelWorkbook element says, applied after the sheets.
  struct TWorkbookSettings {
    std::string ActiveSheet;
    bool HasActiveSheet = false;
    bool ProtectStructure = false;
    bool ProtectWindows = false;
    bool Date1904 = false;
    bool Seen = false;
  };
  struct TCellData;

  // --- document and cells (ExcelXMLReader.cpp) ---
  void ReadWorksheet(TXmlScanner& x, TsWorksheet& sheet);
  void ReadTable(TXmlScanner& x, TsWorksheet& sheet);
  void ReadColumn(TXmlScanner& x, TsWorksheet& sheet, int64_t& col);
  void ReadRow(TXmlScanner& x, TsWorksheet& sheet, int64_t& row);
  void ReadCell(TXmlScanner& x, TsWorksheet& sheet, uint32_t row, uint32_t col);
  void ReadCellChildren(TXmlScanner& x, TsWorksheet& sheet, TCell* cell, const TsFont* richTextFont);
  void WriteData(TsWorksheet& sheet, TCell* cell, std::string_view type, const std::string& text);
  int StyleIndex(std::string_view name) const;
  // The workbook's format index of a style, registered on first use.
  int StyleFormatIndex(int styleIndex);
  bool InSheet(int64_t row, int64_t col, TsWorksheet& sheet);

  // --- styles and settings (ExcelXMLStyles.cpp) ---
  void ReadStyles(TXmlScanner& x);
  void ReadStyle(TXmlScanner& x);
  void ReadAlignment(const TXmlScanner& x, TsCellFormat& fmt) const;
  void ReadBorders(TXmlScanner& x, TsCellFormat& fmt) const;
  void ReadInterior(const TXmlScanner& x, TsCellFormat& fmt) const;
  void ReadFont(const TXmlScanner& x, TsCellFormat& fmt);
  void ReadNumberFormat(const TXmlScanner& x, TsCellFormat& fmt);
  void ReadCellProtection(const TXmlScanner& x, TsCellFormat& fmt) const;
  void ReadExcelWorkbook(TXmlScanner& x);
  void ApplyExcelWorkbook();
  void ReadWorksheetOptions(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPageSetup(TXmlScanner& x, TsPageLayout& layout);
  void ReadPrintOptions(TXmlScanner& x, TsPageLayout& layout);
  void ReadNames(TXmlScanner& x, TsWorksheet& sheet);
  void ReadPrintTitles(std::string_view part, TsPageLayout& layout) const;
  void ReadPageBreaks(TXmlScanner& x, TsWorksheet& sheet);

  TsCellFormatList FStyles{true};
  std::vector<int> FStyleFormats;  // style index -> workbook format index, -1 until used
  // Style indexes by name once the styles are read (the first of a name).
  std::map<std::string, int, std::less<>> FStyleByName;
  mutable std::string FLastStyleName;
  mutable int FLastStyleIndex = -1;
  TFormatSettings FPointSettings;
  int FDateMode = 0;
  int32_t FFirstNumFormatIndexInFile = 164;
  std::vector<std::string> FBuiltInFormats;
  TWorkbookSettings FSettings;
  std::unique_ptr<TCellData> FCell;  // reused for every cell
  bool FSkippedOutside = false;      // cells beyond the sheet's size met on this sheet
};

extern TsSpreadFormatID sfidExcelXML;
// Registers the format once (also at start-up); returns its id.
TsSpreadFormatID RegisterExcelXMLFormat();

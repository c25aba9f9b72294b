#pragma once
// Reader of HTML tables (.html, .htm): every table of the document, or the
// one chosen, becomes a worksheet; "td"/"th" cells become cells whose texts
// are typed (numbers, currency amounts, dates, booleans; unless the read's
// parameters turn that off, DetectContentTypeParam) and formatted from
// their tags and CSS (fonts, rich-text runs, background, borders, alignment).
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FormatSettings.h"
#include "app/Utf8Counter.h"
#include "sheet/CellTrees.h"
#include "sheet/HtmlUtils.h"
#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"

class TEncodingConverter;

struct TsHTMLParams {
  int32_t TableIndex = -1;  // -1: every table; 0 or more: only that one (zero-based)
  bool DetectContentType = true;
  bool AutoDetectNumberFormat = true;
  std::string TrueText = "TRUE";
  std::string FalseText = "FALSE";
  TFormatSettings FormatSettings;  // every field unset
};

// The one parameter record every HTML reader uses.
TsHTMLParams& HTMLParams();

// The encoding name an HTML charset label stands for ("windows-1251" gives
// "cp1251"); empty for a label not known.
std::string_view HtmlCharsetToEncoding(std::string_view label);

class TsHTMLReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TsHTMLReader";
  // An HTML file is text: the read path never hands it binary content.
  static constexpr bool ReadsText = true;

  explicit TsHTMLReader(TsWorkbook& workbook);
  ~TsHTMLReader() override;

  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;
  void ReadStrings(const TStringList& lines, const TsStreamParams& params) override;

private:
  class TTokenizer;
  friend class TTokenizer;

  // What belongs to the table being read; a nested table saves its
  // enclosing table's state and gives it back at its end tag.
  struct TTableState {
    TsWorksheet* Sheet = nullptr;
    bool InTable = false;
    bool InCell = false;
    int32_t CurrRow = -1;
    int32_t CurrCol = -1;
    int32_t LastCol = 0;  // the last column a cell of the table starts in
    int32_t ColSpan = 0;
    int32_t RowSpan = 0;
    std::string CellText;
    TUtf8Counter CellTextLength;
    std::string HRef;
    TsCellFormat CellFormat;
    TsFont CellFont;
    TsRichTextParams RichTextParams;
    // For each column, the last row a span reaches into it (-1: none): the
    // later cells of those rows move past it, whether the spanning cell was
    // stored or empty.
    std::vector<int32_t> CoveredTo;
    // For each column, the last column of the span that set its CoveredTo:
    // every column up to it is covered as long as that column is, so a cell
    // moves past a span at a time.
    std::vector<int32_t> CoveredEnd;
    // The start tag of the cell being read, for the line a fault names.
    std::string_view CellTag;
    // The ranges of the stored spanning cells, merged when the table ends:
    // a span ends at the table's last row.
    struct TSpan {
      int32_t Row, Col, RowSpan, ColSpan;
    };
    std::vector<TSpan> Spans;
    // The table's footer (<tfoot>) is shown after its body wherever the
    // document writes it: its markup (from after its start tag) is passed
    // over and read when the table ends. FootSkipDepth is -1 when no footer
    // is being passed over, else the tables opened inside it.
    const char* FootFrom = nullptr;
    const char* FootTo = nullptr;
    int FootSkipDepth = -1;
    bool FootSeen = false;
  };
  struct TTableFrame {
    bool Read = false;  // the nested table is read (not skipped by TableIndex)
    TTableState Outer;
  };

  void ReadHtml(std::string_view html);
  void FoundTag(std::string_view upperTag, std::string_view actualTag);
  void FoundEndTag(std::string_view upperTag);
  void FoundText(std::string_view text);
  // Logs what the end of the file cuts off (a tag, a comment, a script).
  void FoundEndInside(THtmlOpen open, std::string_view rest);
  // The line of the document a view into it starts on, from 1.
  int64_t LineOf(std::string_view at) const;
  // Text of the document's encoding as UTF-8 (a view of the text itself or
  // of a buffer the next call reuses).
  std::string_view ToUtf8(std::string_view text);
  void ReadEncoding();
  void StartTable();
  void EndTable();
  // While a footer is passed over: whether the tag belongs to it (ending it
  // at a tag that closes it).
  bool PassFooterTag(std::string_view upperTag, std::string_view actualTag);
  // Reads the footer passed over, at the end of its table.
  void ReadDeferredFooter();
  // Stores the open cell and merges the spans: the table at hand is done.
  void FinishTable();
  void StartCell(bool header);
  void EndCell();
  void StoreCell();
  void StoreCellValue(TCell* cell);
  bool ReadNumber(std::string_view text, double& value, TsNumberFormat& kind, int& decimals, std::string& symbol,
                  std::string& warning) const;
  void TrimCellText();
  void ReadSpans();
  bool IsCovered(int32_t row, int32_t col) const;
  void CoverSpan(int32_t row, int32_t col);
  // A read limit the document passes at the place of the text (a view into it).
  [[noreturn]] void Fail(std::string_view at, std::string_view what) const;

  // Formatting (HTMLCellFormat.cpp).
  int FindOrAddFont(const TsFont& font);
  void PushFont();
  void PopFont();
  void AddRun(const TsFont& font);
  void StartInlineTag(std::string_view upperTag, std::string_view actualTag);
  void ReadFontAttributes(TsFont& font);
  void ReadCellAttributes();
  void ReadBackground();
  void ReadBorders();
  void ReadAlignment();
  void ReadWordWrap();
  const TsHTMLAttr* Attribute(std::string_view name) const;
  const TsHTMLAttr* Attribute(std::string_view name, std::string_view other) const;
  int WorkbookFontIndex(const TsFont& font);
  void StoreCellFormat(TCell* cell);

  TFormatSettings FFormatSettings;
  // Cells are typed (numbers, dates, booleans) unless the read asked for
  // the texts as the file writes them.
  bool FDetectContentType = true;
  std::string FEncoding = "utf8";
  std::unique_ptr<TEncodingConverter> FConverter;  // none for UTF-8
  int32_t FTableCounter = -1;
  TTableState FState;
  std::vector<TTableFrame> FTables;
  // The sheets of tables read inside another table's, by that table's
  // sheet: the first few names and their number.
  struct TInnerSheets {
    const TsWorksheet* Outer = nullptr;
    std::vector<std::string> Names;
    size_t Count = 0;
  };
  std::vector<TInnerSheets> FInnerSheets;
  std::unordered_map<const TsWorksheet*, size_t> FInnerSheetsOf;
  // Logs each table that holds no cell of its own, only tables inside it.
  void ReportTablesOfTables();
  TsHTMLAttrList FAttrList;
  TsFont FCurrFont;
  TsIntegerStack FFontStack;
  std::vector<std::unique_ptr<TsFont>> FFontList;  // every font met; fontStack and runs index it
  TsFontFinder FFontFinder;                         // over FFontList
  std::string FConverted;  // reused for each text run
  std::string FFolded;
  std::string_view FHtml;  // the document being read
  bool FReadingFooter = false;  // a footer passed over is being read at its table's end
};

extern TsSpreadFormatID sfidHTML;
TsSpreadFormatID RegisterHTMLFormat();

#pragma once
// Reader of Excel 97-2003 workbooks: an OLE compound file whose stream
// "Workbook" holds the records; Unicode strings that run on into CONTINUE
// records, the shared string table, merged cells, comments and hyperlinks.
#include <memory>
#include <unordered_map>
#include <vector>

#include "sheet/SharedStrings.h"
#include "sheet/formats/biff/BIFF8Strings.h"
#include "sheet/formats/biff/BIFFReader.h"

class TsSpreadBIFF8Reader : public TsSpreadBIFFReader {
public:
  explicit TsSpreadBIFF8Reader(TsWorkbook& workbook);

  static constexpr std::string_view ClassName = "TsSpreadBIFF8Reader";
  // OLE signature and a stream "Workbook" at the root.
  static bool AcceptsStream(std::istream& stream);

  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;

protected:
  void ReadWorkbookGlobals() override;
  void ReadWorksheet() override;
  void PopulatePalette() override;
  void ReadHeaderFooter(bool isHeader) override;
  std::unique_ptr<TsBiffFormulaTokenReader> CreateTokenReader() override;
  void ReadRPNSheetIndex(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                         int32_t& last) override;

private:
  struct TComment {
    uint16_t ObjectId;
    std::string Text;
  };
  // Bytes of the current record the string reader may still read.
  void SyncRemaining();
  std::string ReadWideUtf8(bool countIsByte);
  void ReadBoundSheet();
  void ReadFont();
  void ReadFormat();
  void ReadXF();
  void ReadSST();
  void ReadLabelSST();
  void ReadLabel();
  void ReadRichString();
  void ReadStringRecord();
  void ReadMergedCells();
  void ReadObj();
  void ReadTxo();
  void ReadContinue();
  void ReadNote8();
  void ReadHyperlink();
  void ReadHyperlinkTooltip();
  void ReadSheetExt();
  void ReadDefinedName();
  void ReadExternBook();
  void ReadExternSheet();
  TsRichTextParams MapRuns(const std::vector<TsBIFFRichTextRun>& runs);

  TsBIFF8StringReader* FStrings = nullptr;
  std::unique_ptr<TsBIFF8StringReader> FStringReader;
  std::vector<TsBIFFSharedString> FSST;
  bool FHasSST = false;
  // Text references of the shared strings in the workbook's text table.
  std::vector<TsTextRef> FSSTRefs;
  // Whether a cell showed each shared string yet.
  std::vector<bool> FSSTUsed;
  // The formatting runs of shared strings that have them, by index, made
  // at the first cell showing each: every cell of the string holds them.
  std::unordered_map<uint32_t, std::shared_ptr<const TsRichTextParams>> FSSTRuns;
  std::vector<TComment> FComments;
  bool FPendingComment = false;
  uint16_t FPendingObjectId = 0;
  uint16_t FPendingTextLength = 0;
  // The books of the SUPBOOK records (whether each is this workbook) and the
  // EXTERNSHEET table of (book, first sheet, last sheet), which 3-D
  // references index.
  std::vector<bool> FBookIsInternal;
  struct TExternSheet {
    uint16_t Book, FirstSheet, LastSheet;
  };
  std::vector<TExternSheet> FExternSheets;
};

// The default palette of Excel 97-2003 (64 colours).
void LoadBIFF8DefaultPalette(TsPalette& palette);

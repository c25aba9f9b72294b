#pragma once
// Reader of Excel 5 and Excel 95 workbooks: an OLE compound file whose stream
// "Book" holds the records; texts are byte strings in the file's code page.
#include "sheet/formats/biff/BIFFReader.h"

class TsSpreadBIFF5Reader : public TsSpreadBIFFReader {
public:
  explicit TsSpreadBIFF5Reader(TsWorkbook& workbook);

  static constexpr std::string_view ClassName = "TsSpreadBIFF5Reader";
  // OLE signature and a stream "Book" at the root.
  static bool AcceptsStream(std::istream& stream);

  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;

protected:
  void ReadWorkbookGlobals() override;
  void ReadWorksheet() override;
  void PopulatePalette() override;
  void ReadRPNSheetIndex(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                         int32_t& last) override;

private:
  std::string ReadByteString(size_t length) { return ConvertBytes(FStream->ReadBytes(length)); }
  void ReadBoundSheet();
  void ReadFont();
  void ReadFormat();
  void ReadXF();
  // A cell's text of length bytes, which runs on into the CONTINUE records
  // after its record where it is longer than the record; a text cut short
  // there is logged and keeps the bytes the file has.
  std::string ReadCellText(size_t length, uint32_t row, uint32_t col);
  void ReadLabel();
  void ReadRichString();
  void ReadStringRecord();
  void ReadStandardWidth();
  void ReadDefinedName();
  void ReadExternCount();
  void ReadExternSheet();

  // The external-sheet lists: per EXTERNCOUNT record the sheet it was met
  // in (-1 in the globals) and the names of its EXTERNSHEET records.
  struct TLinkList {
    int32_t Sheet;
    std::vector<std::string> Names;
  };
  std::vector<TLinkList> FLinkLists;
  std::string FTextBytes;  // a text's bytes gathered from several records
  int32_t FLinkSheet = -1;
};

// The default palette of Excel 5 (64 colours).
void LoadBIFF5DefaultPalette(TsPalette& palette);

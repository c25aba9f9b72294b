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

private:
  std::string ReadByteString(size_t length) { return ConvertBytes(FStream->ReadBytes(length)); }
  void ReadBoundSheet();
  void ReadFont();
  void ReadFormat();
  void ReadXF();
  void ReadLabel();
  void ReadRichString();
  void ReadStringRecord();
  void ReadStandardWidth();
};

// The default palette of Excel 5 (64 colours).
void LoadBIFF5DefaultPalette(TsPalette& palette);

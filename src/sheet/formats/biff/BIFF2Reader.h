#pragma once
// Reader of Excel 2.1 worksheet files: no compound file, one stream of
// records holding one worksheet; cells carry 3 attribute bytes and strings
// a 1-byte length.
#include "sheet/formats/biff/BIFFReader.h"

class TsSpreadBIFF2Reader : public TsSpreadBIFFReader {
public:
  explicit TsSpreadBIFF2Reader(TsWorkbook& workbook);

  static constexpr std::string_view ClassName = "TsSpreadBIFF2Reader";
  // The stream starts with a BOF record of 4 data bytes: 09 00 04 00.
  static bool AcceptsStream(std::istream& stream);

  void RegisterStandardNumberFormats() override;
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;
  // Reads the records of a whole file held in memory.
  void ReadFromBytes(std::string_view bytes);

protected:
  void ReadWorkbookGlobals() override {}
  void ReadWorksheet() override {}
  void ReadRowColXF(uint32_t& row, uint32_t& col, uint32_t& xf) override;
  void ReadRowInfo() override;
  void ReadWindow2() override;
  std::unique_ptr<TsBiffFormulaTokenReader> CreateTokenReader() override;
  uint32_t ReadRPNTokenArraySize() override { return FStream->ReadByte(); }

private:
  // The handler of the current record; a BOF record sets bofSeen.
  void ReadRecord(bool& bofSeen);
  void ReadInteger();
  void ReadLabel2();
  void ReadFormula2();
  void ReadString2();
  void ReadProtect2();
  void ReadPassword2();
  void ReadFormat2();
  void ReadColumnDefault();
  void ReadColWidth();
  void ReadDefaultRowHeight();
  void ReadFont2();
  void ReadFontColor();
  void ReadXF2();
  // Alignment, borders and shading of XF byte 3 (and of cell attribute byte 2).
  static void ApplyAttributeByte(TsCellFormat& fmt, uint8_t b);

  TsFont* FLastFont = nullptr;
  uint32_t FIXFE = 0;
};

// Feeds arbitrary token arrays to the Excel formula-token reader (the first
// byte picks the layout and the base cell) and imports what it accepts into
// a parser, which either builds a tree or raises its own error.
#include <cstdint>
#include <span>

#include "FormulaFuzzFixture.h"
#include "sheet/formats/biff/BIFFFormulaTokens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFormulaFuzzFixture fx("Sheet2");
  if (size == 0) return 0;
  TsBiffFormulaTokenReader reader((data[0] & 1) ? TsBiffTokenLayout::Biff8 : TsBiffTokenLayout::Biff5);
  reader.SheetIndexReader = [](TsBiffFormulaTokenReader& r, std::string&, int32_t& first, int32_t& last) {
    const uint16_t index = r.ReadWord();
    first = last = index % 4;  // indexes 2 and 3 name no sheet
  };
  const TsCellRange base{data[0] / 2u, data[0] / 8u, 0, 0};
  TsRPNFormula formula;
  if (!reader.ReadRPNTokens(std::span<const uint8_t>(data + 1, size - 1), formula, (data[0] & 2) ? &base : nullptr))
    return 0;
  TsExpressionParser p(fx.Sheet);
  try {
    p.ImportRpnFormula(formula);
    p.GetFormulaText(dlExcelA1);
    p.GetFormulaText(dlOpenDocument);
  } catch (const Exception&) {
  }
  return 0;
}

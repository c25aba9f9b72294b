// Feeds arbitrary text to the formula parser in a dialect the first byte
// picks. A text that parses must print in every dialect; an A1 text must
// print back to a text that parses to the same print, and survive the trip
// through RPN elements unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FormulaFuzzFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFormulaFuzzFixture fx("My sheet");
  if (size == 0) return 0;
  const auto dialect = static_cast<TsFormulaDialect>(data[0] % 4);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TsExpressionParser p(fx.Sheet);
  try {
    if (dialect == dlExcelR1C1) p.SetFormulaTextR1C1(data[0] / 4, 3, text);
    else p.SetFormulaText(dialect, text);
  } catch (const Exception&) {
    return 0;
  }
  const std::string a1 = p.GetFormulaText(dlExcelA1);
  p.GetFormulaText(dlOpenDocument);
  p.GetFormulaText(dlLocal);
  p.GetFormulaTextR1C1(5, 5);
  // The not-supported error prints as the model's "<FMLA?>", which is no
  // formula text.
  if (dialect != dlExcelA1 || a1.find("<FMLA?>") != std::string::npos) return 0;
  TsExpressionParser again(fx.Sheet);
  again.SetFormulaText(dlExcelA1, a1);
  if (again.GetFormulaText(dlExcelA1) != a1) std::abort();
  TsExpressionParser imported(fx.Sheet);
  imported.ImportRpnFormula(p.ExportRpnFormula());
  // Coordinates beyond 2^31 come back from elements as "#REF!".
  const std::string back = imported.GetFormulaText(dlExcelA1);
  if (back != a1 && back.find("#REF!") == std::string::npos) std::abort();
  return 0;
}

// Evaluates arbitrary formula text on a sheet with a few values: whatever
// the functions and operators meet, they give a value or an error value,
// never undefined behaviour; a formula stored in a cell calculates into it.
#include <cstdint>
#include <string>
#include <string_view>

#include "FormulaFuzzFixture.h"
#include "sheet/formula/FormulaCalc.h"
#include "sheet/formula/FormulaErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFormulaFuzzFixture fx("Data");
  static const bool filled = [] {
    fx.Sheet->SetCellNumberAt(0, 0, 1.5);
    fx.Sheet->SetCellNumberAt(1, 0, -3);
    fx.Sheet->SetCellTextAt(2, 0, "text");
    fx.Sheet->SetCellBooleanAt(3, 0, true);
    fx.Sheet->SetCellErrorAt(4, 0, errDivideByZero);
    fx.Sheet->SetCellDateTimeAt(5, 0, 45000.25);
    return true;
  }();
  (void)filled;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TsExpressionParser p(fx.Sheet);
  try {
    p.SetFormulaText(dlExcelA1, text);
    p.Evaluate();
  } catch (const Exception&) {
    return 0;
  }
  // Calculated in a cell of its own, away from the data (it may refer to itself).
  TCell* cell = fx.Sheet->SetCellFormulaAt(10, 3, text);
  if (TsFormula* f = fx.Sheet->Formulas().FormulaOfCell(cell)) {
    try {
      CalcFormula(*fx.Sheet, *f);
    } catch (const Exception&) {
    }
    f->CalcState = 0;
  }
  return 0;
}

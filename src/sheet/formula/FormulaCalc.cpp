// Calculating worksheet formulas into their cells.
#include "sheet/formula/FormulaCalc.h"

#include <unordered_set>
#include <vector>

#include "sheet/Cell.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

enum : int32_t { csNotCalculated = 0, csCalculating = 1, csCalculated = 2 };

thread_local int CalcDepth = 0;

struct TFormulaRef {
  TsWorksheet* Sheet;
  TsFormula* Formula;
};

TsExpressionParser* ParserOf(TsWorksheet& sheet, TsFormula& formula) {
  if (!formula.Parser) {
    auto parser = std::make_unique<TsExpressionParser>(&sheet);
    parser->SetFormulaText(dlExcelA1, formula.Text);
    formula.Parser = std::move(parser);
  }
  return dynamic_cast<TsExpressionParser*>(formula.Parser.get());
}

// The formulas not yet calculated that the formula's references reach.
std::vector<TFormulaRef> Dependencies(TsWorksheet& sheet, TsFormula& formula) {
  std::vector<TFormulaRef> out;
  TsExpressionParser* parser = nullptr;
  try {
    parser = ParserOf(sheet, formula);
  } catch (const Exception&) {
    return out;  // the calculation itself reports the parse error
  }
  if (!parser || !parser->RootNode()) return out;
  auto add = [&](TsWorksheet* s, TsFormula* f) {
    if (f->CalcState == csNotCalculated) out.push_back({s, f});
  };
  parser->RootNode()->VisitReferenceNodes([&](const TsExprNode& node) {
    if (const auto* cellNode = dynamic_cast<const TsCellExprNode*>(&node)) {
      TsWorksheet* s = cellNode->Error == errOK ? cellNode->TargetSheet() : nullptr;
      if (!s) return;
      if (TsFormula* f = s->Formulas().FormulaAt(cellNode->EffectiveRow(), cellNode->EffectiveCol())) add(s, f);
    } else if (const auto* rangeNode = dynamic_cast<const TsCellRangeExprNode*>(&node)) {
      if (rangeNode->Error != errOK) return;
      int32_t s1 = 0, s2 = 0;
      uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      rangeNode->EffectiveArea(s1, s2, r1, c1, r2, c2);
      const TsWorkbook* book = sheet.Workbook();
      for (int32_t i = s1; i <= s2; ++i)
        if (TsWorksheet* s = book->WorksheetAt(i))
          for (TsFormula* f : s->Formulas().GetEnumerator(r1, c1, r2, c2)) add(s, f);
    }
  });
  return out;
}

// Depth-first walk with an explicit stack: the formulas the start reaches,
// each after the formulas it refers to. A reference back into the current
// path (a cycle) is left for the evaluation to report.
std::vector<TFormulaRef> DependencyOrder(TsWorksheet& sheet, TsFormula& start) {
  struct TFrame {
    TFormulaRef Ref;
    std::vector<TFormulaRef> Children;
    size_t Next = 0;
  };
  std::vector<TFormulaRef> order;
  std::unordered_set<const TsFormula*> seen{&start};
  std::vector<TFrame> stack;
  stack.push_back({{&sheet, &start}, Dependencies(sheet, start)});
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next < top.Children.size()) {
      const TFormulaRef child = top.Children[top.Next++];
      if (seen.insert(child.Formula).second) {
        std::vector<TFormulaRef> grand = Dependencies(*child.Sheet, *child.Formula);
        stack.push_back({child, std::move(grand)});
      }
      continue;
    }
    order.push_back(top.Ref);
    stack.pop_back();
  }
  return order;
}

void WriteResult(TsWorksheet& sheet, TCell* cell, const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return sheet.SetCellBoolean(cell, r.ResBoolean);
    case rtInteger: return sheet.SetCellNumber(cell, static_cast<double>(r.ResInteger));
    case rtFloat: return sheet.SetCellNumber(cell, r.ResFloat);
    case rtDateTime: return sheet.SetCellDateTime(cell, r.ResFloat);
    case rtString:
    case rtHyperlink: return sheet.SetCellText(cell, ResultAsString(r));
    case rtError: return sheet.SetCellError(cell, r.ResError);
    case rtCell: {
      const TCell* src = ResultCell(r);
      if (!src) return sheet.SetCellBlank(cell, true);
      switch (src->ContentKind) {
        case ckNumber: return sheet.SetCellNumber(cell, src->NumberValue);
        case ckDateTime: return sheet.SetCellDateTime(cell, src->NumberValue);
        case ckText: return sheet.SetCellText(cell, std::string(src->Text()));
        case ckBoolean: return sheet.SetCellBoolean(cell, src->BoolValue);
        case ckError: return sheet.SetCellError(cell, src->ErrorValue);
        default: return sheet.SetCellBlank(cell, true);
      }
    }
    case rtCellRange: return sheet.SetCellError(cell, errWrongType);
    default: return sheet.SetCellBlank(cell, true);
  }
}

void CalcOne(TsWorksheet& sheet, TsFormula& formula) {
  ++CalcDepth;
  formula.CalcState = csCalculating;
  try {
    TsExpressionParser* parser = ParserOf(sheet, formula);
    if (!parser) throw ECalcEngine("CalcFormula: no formula specified.");
    const TsExpressionResult r = parser->Evaluate();
    TsWorkbook& book = *sheet.Workbook();
    book.HoldFormulas();
    try {
      WriteResult(sheet, sheet.ObtainCell(formula.Row, formula.Col), r);
    } catch (...) {
      book.ReleaseFormulas();
      throw;
    }
    book.ReleaseFormulas();
  } catch (...) {
    formula.CalcState = csNotCalculated;
    --CalcDepth;
    throw;
  }
  formula.CalcState = csCalculated;
  --CalcDepth;
}

}  // namespace

int FormulaCalcDepth() { return CalcDepth; }

void CalcFormula(TsWorksheet& sheet, TsFormula& formula) {
  if (sheet.Workbook()->Options.Contains(woIgnoreFormulas)) return;
  if (formula.Text.empty() && !formula.Parser) throw ECalcEngine("CalcFormula: no formula specified.");
  if (CalcDepth == 0) {
    std::vector<TFormulaRef> order = DependencyOrder(sheet, formula);
    order.pop_back();  // the formula itself
    for (const TFormulaRef& dep : order)
      if (dep.Formula->CalcState == csNotCalculated) CalcOne(*dep.Sheet, *dep.Formula);
  }
  CalcOne(sheet, formula);
}

bool UpdateReferencedFormula(TsWorksheet& sheet, TsFormula& formula) {
  if (formula.CalcState == csCalculating)
    throw ECalcEngine(Format("Circular reference found when calculating worksheet formula in cell %s",
                             FormatCellAddress(formula.Row, formula.Col, rfAllRel)));
  if (formula.CalcState != csNotCalculated) return true;
  if (CalcDepth >= MaxFormulaCalcDepth) return false;
  CalcFormula(sheet, formula);
  return true;
}

void CalcFormulas(TsWorkbook& workbook) {
  for (int i = 0; i < workbook.SheetCount(); ++i)
    for (TsFormula* f : workbook.WorksheetAt(i)->Formulas().WholeEnumerator()) f->CalcState = csNotCalculated;
  for (int i = 0; i < workbook.SheetCount(); ++i) {
    TsWorksheet& sheet = *workbook.WorksheetAt(i);
    for (TsFormula* f : sheet.Formulas().WholeEnumerator())
      if (f->CalcState == csNotCalculated) CalcFormula(sheet, *f);
  }
}

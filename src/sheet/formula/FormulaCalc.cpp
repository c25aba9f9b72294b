// Calculating worksheet formulas into their cells.
#include "sheet/formula/FormulaCalc.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sheet/Cell.h"
#include "sheet/NumFormat.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

enum : int32_t { csNotCalculated = 0, csCalculating = 1, csCalculated = 2, csFailed = 3 };

thread_local int CalcDepth = 0;
// While CalcGivenFormulas runs: the error of what the engine does not
// support is a formula's failure, not its value, and a text result counts
// against its sheet's text limit as a reader's copies do.
thread_local bool CalcGiven = false;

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

// The last row and column of each sheet's cells; -1 for a sheet without.
struct TSheetExtent {
  int64_t LastRow = -1, LastCol = -1;
};

// The cells the ranges of a parsed formula cover, as far as their sheets
// hold cells; a cell reference counts one.
uint64_t RangeCells(TsExpressionParser& parser, const std::vector<TSheetExtent>& extents) {
  uint64_t cells = 1;
  if (!parser.RootNode()) return cells;
  parser.RootNode()->VisitReferenceNodes([&](const TsExprNode& node) {
    const auto* range = dynamic_cast<const TsCellRangeExprNode*>(&node);
    if (!range || range->Error != errOK) {
      ++cells;
      return;
    }
    int32_t s1 = 0, s2 = 0;
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    range->EffectiveArea(s1, s2, r1, c1, r2, c2);
    for (int32_t i = std::max(s1, 0); i <= s2 && static_cast<size_t>(i) < extents.size(); ++i) {
      const int64_t lastRow = std::min<int64_t>(r2, extents[static_cast<size_t>(i)].LastRow);
      const int64_t lastCol = std::min<int64_t>(c2, extents[static_cast<size_t>(i)].LastCol);
      if (lastRow >= int64_t{r1} && lastCol >= int64_t{c1})
        cells += static_cast<uint64_t>(lastRow - r1 + 1) * static_cast<uint64_t>(lastCol - c1 + 1);
    }
  });
  return cells;
}

// The cells the ranges of the formulas a calculation of given formulas
// reaches may cover, and how many they cover so far (see CalcGivenFormulas).
struct TRangeBudget {
  const std::vector<TSheetExtent>& Extents;
  uint64_t Max;
  uint64_t Cells = 0;
};
struct TOverBudget {};

// The formulas not yet calculated that the formula's references reach. With
// a budget, the cells its ranges cover are added to it first; past it the
// walk stops (TOverBudget) before it looks into them.
std::vector<TFormulaRef> Dependencies(TsWorksheet& sheet, TsFormula& formula, TRangeBudget* budget) {
  std::vector<TFormulaRef> out;
  TsExpressionParser* parser = nullptr;
  try {
    parser = ParserOf(sheet, formula);
  } catch (const Exception&) {
    return out;  // the calculation itself reports the parse error
  }
  if (!parser || !parser->RootNode()) return out;
  if (budget) {
    budget->Cells += RangeCells(*parser, budget->Extents);
    if (budget->Cells > budget->Max) throw TOverBudget();
  }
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
std::vector<TFormulaRef> DependencyOrder(TsWorksheet& sheet, TsFormula& start, TRangeBudget* budget = nullptr) {
  struct TFrame {
    TFormulaRef Ref;
    std::vector<TFormulaRef> Children;
    size_t Next = 0;
  };
  std::vector<TFormulaRef> order;
  std::unordered_set<const TsFormula*> seen{&start};
  std::vector<TFrame> stack;
  stack.push_back({{&sheet, &start}, Dependencies(sheet, start, budget)});
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next < top.Children.size()) {
      const TFormulaRef child = top.Children[top.Next++];
      if (seen.insert(child.Formula).second) {
        std::vector<TFormulaRef> grand = Dependencies(*child.Sheet, *child.Formula, budget);
        stack.push_back({child, std::move(grand)});
      }
      continue;
    }
    order.push_back(top.Ref);
    stack.pop_back();
  }
  return order;
}

// A number the formula gives (a serial of the workbook), stored as a reader
// stores a number under the cell's format: a date format makes it the
// date-time it stands for, unless a number section shows it; an elapsed-time
// format holds it as a span of days; any other format keeps the number, or
// the date-time of a date result (dateTime, else none).
void StoreNumber(TsWorksheet& sheet, TCell* cell, double serial, const double* dateTime) {
  const TsWorkbook& book = *sheet.Workbook();
  const TsCellFormat* format = book.GetPointerToCellFormat(cell->FormatIndex);
  const TsNumFormatParams* params = book.NumberFormatAt(format->NumberFormatIndex);
  if (format->NumberFormat == nfTimeInterval || IsTimeIntervalFormat(params)) return sheet.SetCellDateTime(cell, serial);
  if (IsDateTimeKind(format->NumberFormat) || IsDateOrTimeFormat(params)) {
    if (book.KeepsSerialAsNumber(serial, params)) return sheet.SetCellNumber(cell, serial);
    return sheet.SetCellDateTime(cell, book.DateTimeOfSerial(serial, params));
  }
  if (dateTime) return sheet.SetCellDateTime(cell, *dateTime);
  sheet.SetCellNumber(cell, serial);
}

void WriteResult(TsWorksheet& sheet, TCell* cell, const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return sheet.SetCellBoolean(cell, r.ResBoolean);
    case rtInteger: return StoreNumber(sheet, cell, static_cast<double>(r.ResInteger), nullptr);
    case rtFloat: return StoreNumber(sheet, cell, r.ResFloat, nullptr);
    case rtDateTime: return StoreNumber(sheet, cell, EngineSerial(r.ResFloat), &r.ResFloat);
    case rtString:
    case rtHyperlink: return sheet.SetCellText(cell, ResultAsString(r));
    case rtError: return sheet.SetCellError(cell, r.ResError);
    case rtCell: {
      const TCell* src = ResultCell(r);
      // A reference to an empty cell shows 0.
      if (!src) return StoreNumber(sheet, cell, 0, nullptr);
      switch (src->ContentKind) {
        case ckNumber: return StoreNumber(sheet, cell, src->NumberValue, nullptr);
        case ckDateTime: return StoreNumber(sheet, cell, CellNumber(*src), &src->NumberValue);
        case ckText: return sheet.SetCellText(cell, std::string(src->Text()));
        case ckBoolean: return sheet.SetCellBoolean(cell, src->BoolValue);
        case ckError: return sheet.SetCellError(cell, src->ErrorValue);
        default: return StoreNumber(sheet, cell, 0, nullptr);
      }
    }
    case rtCellRange: return sheet.SetCellError(cell, errWrongType);
    // Nothing (an argument left out: IF(FALSE,1,)) is 0.
    default: return StoreNumber(sheet, cell, 0, nullptr);
  }
}

// The bytes of text a result gives its cell.
uint64_t ResultTextSize(const TsExpressionResult& r) {
  if (r.ResultType == rtString || r.ResultType == rtHyperlink) return ResultAsString(r).size();
  if (r.ResultType != rtCell) return 0;
  const TCell* src = ResultCell(r);
  return src && src->ContentKind == ckText ? src->Text().size() : 0;
}

void CalcOne(TsWorksheet& sheet, TsFormula& formula) {
  ++CalcDepth;
  formula.CalcState = csCalculating;
  try {
    TsExpressionParser* parser = ParserOf(sheet, formula);
    if (!parser) throw ECalcEngine("CalcFormula: no formula specified.");
    const TsFormulaCellScope own(formula.Row, formula.Col);
    const TsExpressionResult r = parser->Evaluate();
    if (CalcGiven) {
      if (r.ResultType == rtError && r.ResError == errFormulaNotSupported)
        throw ECalcEngine("its calculation needs what the formula engine does not support");
      sheet.HoldCellTextAt(formula.Row, formula.Col, ResultTextSize(r));
    }
    TsWorkbook& book = *sheet.Workbook();
    const TsEngineDatesScope dates(&book);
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
  if (formula.CalcState == csFailed)
    throw ECalcEngine(Format("it refers to cell %s!%s, whose formula cannot be calculated", sheet.Name(),
                             FormatCellAddress(formula.Row, formula.Col, rfAllRel)));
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


std::vector<TsFormulaFailure> CalcGivenFormulas(const std::vector<TsGivenFormula>& formulas, uint64_t maxRangeCells) {
  if (formulas.empty()) return {};
  // Only the given formulas are calculated: every other keeps its cell's value.
  TsWorkbook& book = *formulas.front().Sheet->Workbook();
  std::vector<TSheetExtent> extents(static_cast<size_t>(book.SheetCount()));
  for (int i = 0; i < book.SheetCount(); ++i) {
    TsWorksheet& sheet = *book.WorksheetAt(i);
    for (TsFormula* f : sheet.Formulas().WholeEnumerator()) f->CalcState = csCalculated;
    if (const TCell* last = sheet.Cells().LastCell())
      extents[static_cast<size_t>(i)] = {last->Row, sheet.MaxCellColumnIndex()};
  }
  for (const TsGivenFormula& g : formulas) g.Formula->CalcState = csNotCalculated;
  CalcGiven = true;
  struct TReset {
    ~TReset() { CalcGiven = false; }
  } reset;
  // What each failed formula gave as its reason, for the formulas after it.
  std::unordered_map<const TsFormula*, std::string> failures;
  TRangeBudget budget{extents, maxRangeCells};
  bool tooMuch = false;
  for (const TsGivenFormula& g : formulas) {
    if (g.Formula->CalcState != csNotCalculated) continue;
    std::vector<TFormulaRef> order;
    if (!tooMuch) {
      try {
        order = DependencyOrder(*g.Sheet, *g.Formula, &budget);
      } catch (const TOverBudget&) {
        tooMuch = true;
      }
    }
    if (tooMuch) {
      g.Formula->CalcState = csFailed;
      failures[g.Formula] = "the formulas of the workbook cover more cells than a calculation here may read";
      continue;
    }
    for (const TFormulaRef& f : order) {
      if (f.Formula->CalcState != csNotCalculated) continue;
      try {
        CalcOne(*f.Sheet, *f.Formula);
      } catch (const Exception& e) {
        f.Formula->CalcState = csFailed;
        failures[f.Formula] = e.Message();
      }
    }
    for (const TFormulaRef& f : order) f.Formula->Parser.reset();
  }
  // Those the walk parsed before the budget ran out, too.
  for (const TsGivenFormula& g : formulas) g.Formula->Parser.reset();
  std::vector<TsFormulaFailure> failed;
  for (size_t i = 0; i < formulas.size(); ++i) {
    if (formulas[i].Formula->CalcState != csFailed) continue;
    const auto reason = failures.find(formulas[i].Formula);
    failed.push_back({i, reason != failures.end() ? reason->second : "it cannot be calculated"});
  }
  return failed;
}

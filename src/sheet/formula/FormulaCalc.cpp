// Calculating worksheet formulas into their cells.
#include "sheet/formula/FormulaCalc.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/StackRoom.h"
#include "sheet/Cell.h"
#include "sheet/NumFormat.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

// A formula's calculation state. While a walk (TCalcWalk) holds a formula
// on its stack, the state is -(the formula's number in the walk + 1).
enum : int32_t { csNotCalculated = 0, csCalculating = 1, csCalculated = 2, csFailed = 3 };

const char* const CircleWhy = "a circle of formulas that refer to each other";
const char* const KeptReferenceWhy = "a reference to a formula that keeps its value";
const char* const TooMuchWorkWhy = "more work than a calculation here may do";
const char* const NotSupportedWhy = "a calculation this program does not do";
const char* const TextLimitWhy = "a text longer than the sheet's texts may grow";

thread_local int CalcDepth = 0;
// While CalcGivenFormulas runs: the error of what the engine does not
// support is a formula's failure, not its value, and a text result counts
// against its sheet's text limit as a reader's copies do.
thread_local bool CalcGiven = false;

struct TFormulaRef {
  TsWorksheet* Sheet = nullptr;
  TsFormula* Formula = nullptr;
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

struct TOverBudget {};

// What a calculation of given formulas may do, and has done (see
// CalcGivenFormulas).
struct TWorkBudget {
  std::vector<TSheetExtent> Extents;
  uint64_t Max = 0;
  uint64_t Done = 0;
  void Add(uint64_t work) {
    Done += work;
    if (Done > Max) throw TOverBudget();
  }
};

// One reference of a formula: a cell of a sheet (Sheet set), or a
// rectangle over the sheets of indexes Sheet1 to Sheet2.
struct TArea {
  TsWorksheet* Sheet = nullptr;
  int32_t Sheet1 = 0, Sheet2 = -1;
  uint32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
};

// The references visit(visitor) passes to the visitor (of a tree or of a
// text); with extents, the cells its ranges cover as far as their sheets
// hold cells are added to cells, and a cell reference counts one.
template <class TVisit>
std::vector<TArea> AreasOf(TVisit&& visit, const std::vector<TSheetExtent>* extents, uint64_t& cells) {
  std::vector<TArea> areas;
  visit([&](const TsExprNode& node) {
    ++cells;
    if (const auto* cellNode = dynamic_cast<const TsCellExprNode*>(&node)) {
      TsWorksheet* s = cellNode->Error == errOK ? cellNode->TargetSheet() : nullptr;
      if (s) areas.push_back({s, 0, -1, cellNode->EffectiveRow(), cellNode->EffectiveCol(), 0, 0});
      return;
    }
    const auto* range = dynamic_cast<const TsCellRangeExprNode*>(&node);
    if (!range || range->Error != errOK) return;
    TArea a;
    range->EffectiveArea(a.Sheet1, a.Sheet2, a.Row1, a.Col1, a.Row2, a.Col2);
    areas.push_back(a);
    if (!extents) return;
    --cells;
    for (int32_t i = std::max(a.Sheet1, 0); i <= a.Sheet2 && static_cast<size_t>(i) < extents->size(); ++i) {
      const TSheetExtent& e = (*extents)[static_cast<size_t>(i)];
      const int64_t lastRow = std::min<int64_t>(a.Row2, e.LastRow);
      const int64_t lastCol = std::min<int64_t>(a.Col2, e.LastCol);
      if (lastRow >= int64_t{a.Row1} && lastCol >= int64_t{a.Col1})
        cells += static_cast<uint64_t>(lastRow - a.Row1 + 1) * static_cast<uint64_t>(lastCol - a.Col1 + 1);
    }
  });
  return areas;
}

void CalcOne(TsWorksheet& sheet, TsFormula& formula);

// A formula on a walk's stack: its references, and where the walk of them
// stands.
struct TFrame {
  TFormulaRef Ref;
  std::vector<TArea> Areas;
  size_t Area = 0;                          // the reference walked
  int32_t Sheet = -1;                       // of a range: the sheet walked
  std::optional<TsFormulaEnumerator> Walk;  // and its formulas
  int32_t Low = 0;                          // the lowest number it reaches
  bool SelfReference = false;
};

// The formulas not yet calculated that a formula's references reach, walked
// depth first with a stack of its own and calculated as the walk leaves
// them: each after every formula it refers to, so that no recursion grows
// with a chain's length. Formulas that refer to one another in a circle, of
// any length, form one component of the walk (Tarjan's strongly connected
// components) and are found before any of them is evaluated. The walk
// takes a formula's references from its tree where it has one, else from a
// scan of its text; a given formula's tree is made when it is calculated
// and freed after, so that a walk down a chain of long formulas holds one
// tree at a time.
class TCalcWalk {
public:
  // For the calculation of given formulas: a budget and the failures.
  TCalcWalk(TWorkBudget* budget, std::unordered_map<const TsFormula*, std::string>* failures)
      : FBudget(budget), FFailures(failures) {}

  // Calculates the formula after the formulas it reaches. Without failures
  // to note, a formula that cannot be calculated raises its error, and a
  // circle "Circular reference found when calculating worksheet formula in
  // cell %s" naming its first formula met; every formula the walk has not
  // calculated is then as before. Past the budget, TOverBudget.
  void Run(TsWorksheet& sheet, TsFormula& start) {
    try {
      Push(sheet, start);
      while (!FStack.empty()) Step();
    } catch (...) {
      for (const TFormulaRef& r : FComponent)
        if (r.Formula->CalcState < 0) r.Formula->CalcState = csNotCalculated;
      for (TFrame& f : FStack) FreeTree(f);
      FComponent.clear();
      FStack.clear();
      FNumber = 0;
      throw;
    }
    FNumber = 0;
  }

private:
  static int32_t Number(const TsFormula& f) { return -f.CalcState - 1; }

  void Step() {
    TFrame& top = FStack.back();
    if (const TFormulaRef child = NextReference(top); child.Formula) {
      const int32_t state = child.Formula->CalcState;
      if (state == csNotCalculated) {
        Push(*child.Sheet, *child.Formula);
      } else if (state < 0) {
        // On the stack: in a circle with the top.
        top.Low = std::min(top.Low, Number(*child.Formula));
        if (child.Formula == top.Ref.Formula) top.SelfReference = true;
      }
      return;
    }
    TFrame done = std::move(top);
    FStack.pop_back();
    if (!FStack.empty()) FStack.back().Low = std::min(FStack.back().Low, done.Low);
    if (done.Low == Number(*done.Ref.Formula)) return Finish(done);
    // Its circle is finished with the formula it began at.
    FreeTree(done);
  }

  void Push(TsWorksheet& sheet, TsFormula& formula) {
    TFrame frame;
    frame.Ref = {&sheet, &formula};
    uint64_t cells = 0;
    const std::vector<TSheetExtent>* extents = FBudget ? &FBudget->Extents : nullptr;
    try {
      if (const auto* parser = dynamic_cast<const TsExpressionParser*>(formula.Parser.get())) {
        if (const TsExprNode* root = parser->RootNode())
          frame.Areas = AreasOf([&](const TsExprNode::TReferenceVisitor& v) { root->VisitReferenceNodes(v); },
                                extents, cells);
      } else if (!formula.Parser) {
        if (FBudget) FBudget->Add(formula.Text.size() / 8);
        TsExpressionParser& scanner = ScannerFor(sheet);
        frame.Areas = AreasOf(
            [&](const TsExprNode::TReferenceVisitor& v) { scanner.VisitTextReferences(formula.Text, v); }, extents,
            cells);
      }
    } catch (const Exception&) {
      // A text that does not scan does not parse: its calculation says why.
      frame.Areas.clear();
    }
    if (FBudget) FBudget->Add(cells);
    frame.Low = static_cast<int32_t>(FNumber++);
    formula.CalcState = -frame.Low - 1;
    FComponent.push_back(frame.Ref);
    FStack.push_back(std::move(frame));
  }

  // A parser of the sheet for the scans of its formulas' texts.
  TsExpressionParser& ScannerFor(TsWorksheet& sheet) {
    if (!FScanner || FScanner->Worksheet() != &sheet) FScanner = std::make_unique<TsExpressionParser>(&sheet);
    return *FScanner;
  }

  // The next formula the frame's references reach; none at the end.
  static TFormulaRef NextReference(TFrame& f) {
    const TsWorkbook& book = *f.Ref.Sheet->Workbook();
    for (;;) {
      if (f.Walk) {
        if (f.Walk->MoveNext()) return {book.WorksheetAt(f.Sheet), f.Walk->Current()};
        f.Walk.reset();
        ++f.Sheet;
      }
      if (f.Area >= f.Areas.size()) return {};
      const TArea& a = f.Areas[f.Area];
      if (a.Sheet) {
        ++f.Area;
        if (TsFormula* formula = a.Sheet->Formulas().FormulaAt(a.Row1, a.Col1)) return {a.Sheet, formula};
        continue;
      }
      // A range: the formulas of each of its sheets in turn.
      if (f.Sheet < 0) f.Sheet = std::max(a.Sheet1, 0);
      if (f.Sheet > a.Sheet2) {
        ++f.Area;
        f.Sheet = -1;
      } else if (TsWorksheet* s = book.WorksheetAt(f.Sheet)) {
        f.Walk = s->Formulas().GetEnumerator(a.Row1, a.Col1, a.Row2, a.Col2);
      } else {
        ++f.Sheet;
      }
    }
  }

  // The formula the walk of a component began at, its references done: the
  // component is either the formula alone, calculated now, or a circle.
  void Finish(TFrame& done) {
    std::vector<TFormulaRef> circle;
    for (;;) {
      const TFormulaRef r = FComponent.back();
      FComponent.pop_back();
      if (r.Formula == done.Ref.Formula) break;
      circle.push_back(r);
    }
    if (circle.empty() && !done.SelfReference) return Calculate(done);
    FreeTree(done);
    circle.push_back(done.Ref);
    if (!FFailures) {
      for (const TFormulaRef& r : circle) r.Formula->CalcState = csNotCalculated;
      throw ECalcEngine(Format("Circular reference found when calculating worksheet formula in cell %s",
                               FormatCellAddress(done.Ref.Formula->Row, done.Ref.Formula->Col, rfAllRel)));
    }
    for (const TFormulaRef& r : circle) Fail(*r.Formula, CircleWhy);
  }

  void Calculate(TFrame& done) {
    TsFormula& formula = *done.Ref.Formula;
    formula.CalcState = csNotCalculated;
    try {
      // Its tree, and its evaluation.
      const TsExpressionParser* parser = ParseOf(*done.Ref.Sheet, formula);
      if (FBudget && parser) FBudget->Add(parser->NodeCount());
      CalcOne(*done.Ref.Sheet, formula);
    } catch (const TOverBudget&) {
      FreeTree(done);
      throw;
    } catch (const Exception& e) {
      FreeTree(done);
      if (!FFailures) throw;
      return Fail(formula, NotCalculatedWhy(e));
    }
    FreeTree(done);
  }

  void Fail(TsFormula& formula, const std::string& why) {
    formula.CalcState = csFailed;
    formula.Parser.reset();
    (*FFailures)[&formula] = why;
  }

  // The formula's tree, made where it has none; its parse counts against
  // the budget: its nodes, and a byte in eight of its text.
  const TsExpressionParser* ParseOf(TsWorksheet& sheet, TsFormula& formula) {
    if (formula.Parser) return ParserOf(sheet, formula);
    if (FBudget) FBudget->Add(formula.Text.size() / 8);
    try {
      const TsExpressionParser* parser = ParserOf(sheet, formula);
      if (FBudget && parser) FBudget->Add(parser->NodeCount());
      return parser;
    } catch (const Exception&) {
      // The nodes made before the error, at most one a byte.
      if (FBudget) FBudget->Add(formula.Text.size());
      throw;
    }
  }

  // Of given formulas, whose trees are made for their calculation alone.
  void FreeTree(TFrame& f) {
    if (FFailures) f.Ref.Formula->Parser.reset();
  }

  TWorkBudget* FBudget;
  std::unordered_map<const TsFormula*, std::string>* FFailures;
  std::vector<TFrame> FStack;
  std::vector<TFormulaRef> FComponent;  // formulas walked whose component is not finished
  uint32_t FNumber = 0;
  std::unique_ptr<TsExpressionParser> FScanner;
};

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
        throw ECalcUnsupported("its calculation needs what the formula engine does not support", NotSupportedWhy);
      try {
        sheet.HoldCellTextAt(formula.Row, formula.Col, ResultTextSize(r));
      } catch (const ESpreadsheetReadLimitError& e) {
        throw ECalcUnsupported(e.Message(), TextLimitWhy);
      }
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
  if (CalcDepth > 0) return CalcOne(sheet, formula);
  TCalcWalk(nullptr, nullptr).Run(sheet, formula);
}

bool UpdateReferencedFormula(TsWorksheet& sheet, TsFormula& formula) {
  if (formula.CalcState == csFailed)
    throw ECalcUnsupported(Format("it refers to cell %s!%s, whose formula cannot be calculated", sheet.Name(),
                                  FormatCellAddress(formula.Row, formula.Col, rfAllRel)),
                           KeptReferenceWhy);
  if (formula.CalcState == csCalculating)
    throw ECalcUnsupported(Format("Circular reference found when calculating worksheet formula in cell %s",
                                  FormatCellAddress(formula.Row, formula.Col, rfAllRel)),
                           CircleWhy);
  if (formula.CalcState != csNotCalculated) return true;
  if (CalcDepth >= MaxFormulaCalcDepth || StackRoomLeft() < FormulaStackReserve) return false;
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

std::string NotCalculatedWhy(const std::exception& error) {
  if (const auto* e = dynamic_cast<const EExprUnsupported*>(&error)) return e->Why();
  if (const auto* e = dynamic_cast<const ECalcUnsupported*>(&error)) return e->Why();
  if (dynamic_cast<const EExprParser*>(&error) || dynamic_cast<const EExprScanner*>(&error))
    return std::string("a formula this program cannot read (") + error.what() + ")";
  return error.what();
}

std::vector<TsFormulaFailure> CalcGivenFormulas(const std::vector<TsGivenFormula>& formulas, uint64_t maxWork) {
  if (formulas.empty()) return {};
  // Only the given formulas are calculated: every other keeps its cell's value.
  TsWorkbook& book = *formulas.front().Sheet->Workbook();
  TWorkBudget budget;
  budget.Max = maxWork;
  budget.Extents.resize(static_cast<size_t>(book.SheetCount()));
  for (int i = 0; i < book.SheetCount(); ++i) {
    TsWorksheet& sheet = *book.WorksheetAt(i);
    for (TsFormula* f : sheet.Formulas().WholeEnumerator()) f->CalcState = csCalculated;
    if (const TCell* last = sheet.Cells().LastCell())
      budget.Extents[static_cast<size_t>(i)] = {last->Row, sheet.MaxCellColumnIndex()};
  }
  for (const TsGivenFormula& g : formulas) g.Formula->CalcState = csNotCalculated;
  CalcGiven = true;
  struct TReset {
    ~TReset() { CalcGiven = false; }
  } reset;
  std::unordered_map<const TsFormula*, std::string> failures;
  TCalcWalk walk(&budget, &failures);
  for (const TsGivenFormula& g : formulas) {
    if (g.Formula->CalcState != csNotCalculated) continue;
    try {
      walk.Run(*g.Sheet, *g.Formula);
    } catch (const TOverBudget&) {
      break;
    }
  }
  std::vector<TsFormulaFailure> failed;
  for (size_t i = 0; i < formulas.size(); ++i) {
    TsFormula& f = *formulas[i].Formula;
    f.Parser.reset();
    // Those the budget left.
    if (f.CalcState == csNotCalculated) failed.push_back({i, TooMuchWorkWhy});
    if (f.CalcState != csFailed) continue;
    const auto reason = failures.find(&f);
    failed.push_back({i, reason != failures.end() ? reason->second : std::string(NotSupportedWhy)});
  }
  return failed;
}

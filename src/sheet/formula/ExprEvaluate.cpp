// Evaluation of the expression tree: operators coerce their operands with the
// result conversions; references bring the formulas they cover up to date.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "app/ScopeExit.h"
#include "app/StackRoom.h"
#include "sheet/Cell.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExprNodes.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaCalc.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

// The integer of a whole value that fits 64 bits, else the float.
void SetNumberPreferInteger(TsExpressionResult& r, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15) SetIntegerResult(r, static_cast<int64_t>(v));
  else SetFloatResult(r, v);
}

// The first error of the two operands, the left one first.
bool OperandError(const TsExpressionResult& l, const TsExpressionResult& r, TsExpressionResult& result) {
  TsErrorValue e = errOK;
  if (!ResultError(l, e) && !ResultError(r, e)) return false;
  SetErrorResult(result, e);
  return true;
}

// An operand of arithmetic as a number (NaN when it is none); false with the
// error value it is or holds. A cell is looked up once.
bool OperandNumber(const TsExpressionResult& v, double& x, TsErrorValue& error) {
  if (v.ResultType == rtCell) {
    const TCell* cell = ResultCell(v);
    if (!cell) {
      x = 0;
      return true;
    }
    switch (cell->ContentKind) {
      case ckNumber:
      case ckDateTime: x = CellNumber(*cell); return true;
      case ckError:
        if (cell->ErrorValue == errOK) break;
        error = cell->ErrorValue;
        return false;
      default: break;
    }
  } else if (v.ResultType == rtError) {
    error = v.ResError;
    return false;
  }
  x = ResultAsFloat(v);
  return true;
}

// Left to right: an operand that is an error, or no number, is the answer.
void Arithmetic(TsElementKind kind, const TsExpressionResult& l, const TsExpressionResult& r,
                TsExpressionResult& result) {
  double x = 0, y = 0;
  TsErrorValue e = errOK;
  if (!OperandNumber(l, x, e)) return SetErrorResult(result, e);
  if (std::isnan(x)) return SetErrorResult(result, errWrongType);
  if (!OperandNumber(r, y, e)) return SetErrorResult(result, e);
  if (std::isnan(y)) return SetErrorResult(result, errWrongType);
  switch (kind) {
    case ekAdd: return SetFloatResult(result, x + y);
    case ekSub: return SetFloatResult(result, x - y);
    case ekMul: return SetFloatResult(result, x * y);
    case ekDiv:
      if (y == 0) return SetErrorResult(result, errDivideByZero);
      return SetFloatResult(result, x / y);
    default: return SetPowerResult(result, x, y);
  }
}

// What a value is when it is compared: numbers sort below texts, texts
// below booleans.
enum TCompareKind { ckcEmpty, ckcNumber, ckcText, ckcBoolean };

struct TCompared {
  TCompareKind Kind = ckcEmpty;
  double Number = 0;
  std::string Text;
};

TCompared ComparedValue(const TsExpressionResult& v) {
  TCompared c;
  switch (v.ResultType) {
    case rtBoolean: c.Kind = ckcBoolean; c.Number = v.ResBoolean ? 1 : 0; break;
    case rtInteger:
    case rtFloat:
    case rtDateTime: c.Kind = ckcNumber; c.Number = ResultAsFloat(v); break;
    case rtString:
    case rtHyperlink: c.Kind = ckcText; c.Text = ResultAsString(v); break;
    case rtCell: {
      const TCell* cell = ResultCell(v);
      if (!cell) break;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: c.Kind = ckcNumber; c.Number = CellNumber(*cell); break;
        case ckBoolean: c.Kind = ckcBoolean; c.Number = cell->BoolValue ? 1 : 0; break;
        case ckText: c.Kind = ckcText; c.Text = std::string(cell->Text()); break;
        default: break;
      }
      break;
    }
    default: break;
  }
  return c;
}

// <0, 0, >0. An empty cell is 0 beside a number, "" beside a text and FALSE
// beside a boolean; texts compare without regard to letter case.
int CompareValues(const TsExpressionResult& l, const TsExpressionResult& r) {
  TCompared a = ComparedValue(l), b = ComparedValue(r);
  if (a.Kind == ckcEmpty) a.Kind = b.Kind;
  if (b.Kind == ckcEmpty) b.Kind = a.Kind;
  if (a.Kind != b.Kind) return a.Kind < b.Kind ? -1 : 1;
  switch (a.Kind) {
    case ckcText: return CompareTextNoCase(a.Text, b.Text);
    case ckcEmpty: return 0;
    default:
      if (NumbersEqual(a.Number, b.Number)) return 0;
      return a.Number < b.Number ? -1 : 1;
  }
}

void Comparison(TsElementKind kind, const TsExpressionResult& l, const TsExpressionResult& r,
                TsExpressionResult& result) {
  if (OperandError(l, r, result)) return;
  if (l.ResultType == rtCellRange || r.ResultType == rtCellRange) return SetErrorResult(result, errWrongType);
  const int c = CompareValues(l, r);
  switch (kind) {
    case ekEqual: return SetBooleanResult(result, c == 0);
    case ekNotEqual: return SetBooleanResult(result, c != 0);
    case ekLess: return SetBooleanResult(result, c < 0);
    case ekGreater: return SetBooleanResult(result, c > 0);
    case ekLessEqual: return SetBooleanResult(result, c <= 0);
    default: return SetBooleanResult(result, c >= 0);
  }
}

// A unary plus changes nothing (+"a" is "a"), except that nothing is 0.
void UnaryPlus(TsExpressionResult& v) {
  if (v.ResultType == rtEmpty || v.ResultType == rtMissingArg) return SetFloatResult(v, 0);
  if (v.ResultType == rtCellRange) SetErrorResult(v, errWrongType);
}

void UnaryMinus(TsExpressionResult& v) {
  TsErrorValue e = errOK;
  if (ResultError(v, e)) return SetErrorResult(v, e);
  switch (v.ResultType) {
    case rtInteger:
      if (v.ResInteger == std::numeric_limits<int64_t>::min()) return SetFloatResult(v, -static_cast<double>(v.ResInteger));
      v.ResInteger = -v.ResInteger;
      return;
    case rtFloat: v.ResFloat = -v.ResFloat; return;
    case rtCell: {
      const TCell* cell = ResultCell(v);
      if (cell && (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime))
        return SetNumberPreferInteger(v, -CellNumber(*cell));
      break;
    }
    default: break;
  }
  const double x = ResultAsFloat(v);
  if (std::isnan(x)) return SetErrorResult(v, errWrongType);
  SetFloatResult(v, x == 0 ? 0.0 : -x);
}

void Percent(TsExpressionResult& v) {
  TsErrorValue e = errOK;
  if (ResultError(v, e)) return SetErrorResult(v, e);
  const double x = ResultAsFloat(v);
  if (std::isnan(x)) return SetErrorResult(v, errWrongType);
  SetFloatResult(v, x * 0.01);
}

// Brings the formula of one referenced cell up to date; false when the
// nesting is too deep to do it here.
bool UpdateCellFormula(TsWorksheet& sheet, uint32_t row, uint32_t col) {
  const TCell* cell = sheet.LookupCell(row, col);
  if (!cell || !cell->Flags.Contains(flFormula)) return true;
  TsFormula* formula = sheet.Formulas().FormulaOfCell(cell);
  return !formula || UpdateReferencedFormula(sheet, *formula);
}

// Each node that evaluates others first: a nesting the thread's stack cannot
// hold is the formula's error, not the end of the program.
void CheckEvaluationStack() {
  if (StackRoomLeft() < FormulaStackReserve) throw ECalcUnsupported("Formula is nested too deeply", TooDeepWhy);
}

}  // namespace

bool TsExprNode::EvaluatesToError(TsExpressionResult& result) const {
  EvaluateNode(result);
  return result.ResultType == rtError;
}

void TsBinaryOperationExprNode::EvaluateNode(TsExpressionResult& result) const {
  CheckEvaluationStack();
  // Down a chain's left operands in a loop, then up it: the order of a
  // recursion, left before right.
  const TsLeftChain chain(this);
  TsExpressionResult l, r;
  chain.Leftmost()->EvaluateNode(l);
  for (size_t i = chain.Size(); i-- > 0;) {
    chain[i]->Right->EvaluateNode(r);
    chain[i]->Apply(l, r, result);
    if (i > 0) std::swap(l, result);
  }
}

void TsBinaryOperationExprNode::Apply(const TsExpressionResult& l, const TsExpressionResult& r,
                                      TsExpressionResult& result) const {
  result = TsExpressionResult{};
  const TsElementKind kind = ElementKind();
  switch (kind) {
    case ekConcat:
      if (OperandError(l, r, result)) return;
      return SetStringResult(result, ResultAsString(l) + ResultAsString(r));
    case ekAdd:
    case ekSub:
    case ekMul:
    case ekDiv:
    case ekPower: return Arithmetic(kind, l, r, result);
    default: return Comparison(kind, l, r, result);
  }
}

void TsBinaryOperationExprNode::VisitReferenceNodes(const TReferenceVisitor& visitor) const {
  const TsLeftChain chain(this);
  chain.Leftmost()->VisitReferenceNodes(visitor);
  for (size_t i = chain.Size(); i-- > 0;) chain[i]->Right->VisitReferenceNodes(visitor);
}

void TsUnaryOperationExprNode::EvaluateNode(TsExpressionResult& result) const {
  CheckEvaluationStack();
  result = TsExpressionResult{};
  if (!Operand) return SetErrorResult(result, errWrongType);
  Operand->EvaluateNode(result);
  switch (ElementKind()) {
    case ekUPlus: return UnaryPlus(result);
    case ekUMinus: return UnaryMinus(result);
    case ekPercent: return Percent(result);
    default: return;
  }
}

void TsVariableExprNode::EvaluateNode(TsExpressionResult& result) const {
  result = Identifier->ValueRecord();
  result.ResultType = Kind;
}

void TsFunctionExprNode::EvaluateNode(TsExpressionResult& result) const {
  CheckEvaluationStack();
  // A local argument array keeps a nested evaluation of the same tree (a
  // reference back into this formula's own cells) from sharing it.
  TsExprParameterArray args(Arguments.size());
  for (size_t i = 0; i < Arguments.size(); ++i) {
    if (Arguments[i]) Arguments[i]->EvaluateNode(args[i]);
    else args[i].ResultType = rtMissingArg;
  }
  result = TsExpressionResult{};
  if (!Identifier->TakesErrorValues) {
    TsErrorValue e = errOK;
    for (const TsExpressionResult& a : args)
      if (ResultError(a, e)) return SetErrorResult(result, e);
  }
  result.ResultType = Kind;
  const auto* handlerNode = dynamic_cast<const TFPFunctionEventHandlerExprNode*>(this);
  const auto* callbackNode = dynamic_cast<const TsFunctionCallBackExprNode*>(this);
  try {
    if (handlerNode && handlerNode->Handler) handlerNode->Handler(result, args);
    else if (callbackNode && callbackNode->Callback) callbackNode->Callback(result, args);
    else SetErrorResult(result, errFormulaNotSupported);
  } catch (const ECalcEngine&) {
    throw;
  } catch (const std::exception&) {
    // A conversion a routine could not do, or a text too large to be made,
    // is that formula's error value.
    result = TsExpressionResult{};
    SetErrorResult(result, errWrongType);
  }
}

void TsFunctionExprNode::VisitReferenceNodes(const TReferenceVisitor& visitor) const {
  for (const TsExprNodePtr& arg : Arguments)
    if (arg) arg->VisitReferenceNodes(visitor);
}

TsWorksheet* TsCellExprNode::TargetSheet() const {
  if (!HasSheet) return Worksheet;
  const TsWorkbook* book = Worksheet ? Worksheet->Workbook() : nullptr;
  return book ? book->WorksheetAt(SheetIndex) : nullptr;
}

uint32_t TsCellExprNode::EffectiveRow() const { return FParser->ShiftRow(Row, RelFlags.Contains(rfRelRow)); }
uint32_t TsCellExprNode::EffectiveCol() const { return FParser->ShiftCol(Col, RelFlags.Contains(rfRelCol)); }

void TsCellExprNode::EvaluateNode(TsExpressionResult& result) const {
  result = TsExpressionResult{};
  if (Error != errOK) return SetErrorResult(result, Error);
  TsWorksheet* sheet = TargetSheet();
  if (!sheet) return SetErrorResult(result, errIllegalRef);
  const uint32_t row = EffectiveRow(), col = EffectiveCol();
  if (!UpdateCellFormula(*sheet, row, col)) return SetErrorResult(result, errFormulaNotSupported);
  result.ResultType = rtCell;
  result.Worksheet = sheet;
  result.ResRow = row;
  result.ResCol = col;
}

void TsCellRangeExprNode::EffectiveArea(int32_t& sheet1, int32_t& sheet2, uint32_t& row1, uint32_t& col1,
                                        uint32_t& row2, uint32_t& col2) const {
  const TsExpressionParser& p = *FParser;
  row1 = p.ShiftRow(Row, RelFlags.Contains(rfRelRow));
  col1 = p.ShiftCol(Col, RelFlags.Contains(rfRelCol));
  row2 = p.ShiftRow(Row2, RelFlags.Contains(rfRelRow2));
  col2 = p.ShiftCol(Col2, RelFlags.Contains(rfRelCol2));
  if (HasSheet) {
    sheet1 = SheetIndex;
    sheet2 = SheetIndex2;
  } else {
    const TsWorkbook* book = Worksheet ? Worksheet->Workbook() : nullptr;
    sheet1 = sheet2 = book ? book->IndexOfWorksheet(Worksheet) : -1;
  }
}

void TsCellRangeExprNode::EvaluateNode(TsExpressionResult& result) const {
  result = TsExpressionResult{};
  if (Error != errOK) return SetErrorResult(result, Error);
  int32_t s1 = 0, s2 = 0;
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  EffectiveArea(s1, s2, r1, c1, r2, c2);
  const TsWorkbook* book = Worksheet ? Worksheet->Workbook() : nullptr;
  for (int32_t s = s1; s <= s2; ++s) {
    TsWorksheet* sheet = book ? book->WorksheetAt(s) : nullptr;
    if (!sheet) return SetErrorResult(result, errIllegalRef);
    for (TsFormula* formula : sheet->Formulas().GetEnumerator(r1, c1, r2, c2))
      if (!UpdateReferencedFormula(*sheet, *formula)) return SetErrorResult(result, errFormulaNotSupported);
  }
  result.ResultType = rtCellRange;
  result.Worksheet = Worksheet;
  result.ResRow = r1;
  result.ResCol = c1;
  result.ResRow2 = r2;
  result.ResCol2 = c2;
  result.ResSheet = s1;
  result.ResSheet2 = s2;
}

TsExpressionResult TsExpressionParser::Evaluate() {
  if (!FRoot || !FParsedOk) throw EExprParser("Cannot evaluate: error in expression");
  const TFormatSettings saved = EngineFormatSettings();
  TScopeExit restore([&] { MutableEngineFormatSettings() = saved; });
  CopyWorkbookDateFormats();
  const TsEngineDatesScope dates(FWorksheet ? FWorksheet->Workbook() : nullptr);
  TsExpressionResult result;
  try {
    FRoot->EvaluateNode(result);
  } catch (const ECalcEngine&) {
    throw;
  } catch (const EExprParser&) {
    throw;
  } catch (const EExprScanner&) {
    throw;
  } catch (const std::exception&) {
    // Only the engine's own exceptions leave an evaluation; anything else
    // (memory for an operator's text, say) is the formula's error value.
    result = TsExpressionResult{};
    SetErrorResult(result, errWrongType);
  }
  return result;
}

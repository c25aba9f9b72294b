// Printing, RPN emission and checks of the expression tree.
#include "sheet/formula/ExprNodes.h"

#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaErrors.h"

#include <vector>

namespace {

// A null worksheet yields no workbook, so the helpers below fall back to index -1 or an empty name
// instead of dereferencing it.
const TsWorkbook* BookOf(const TsWorksheet* sheet) { return sheet ? sheet->Workbook() : nullptr; }

// Index of the named sheet in the worksheet's workbook, -1 when unknown.
int32_t SheetIndexOf(const TsWorksheet* sheet, std::string_view name) {
  const TsWorkbook* book = BookOf(sheet);
  return book ? book->IndexOfWorksheetNamed(name) : -1;
}

// The name of the sheet at the index, or of the node's own sheet for -1.
std::string SheetNameAt(const TsWorksheet* own, int32_t index) {
  // Index -1 stands for the node's own sheet, so the name comes from the worksheet the node was
  // parsed on; with no worksheet the name is empty.
  if (index < 0) return own ? own->Name() : std::string();
  const TsWorkbook* book = BookOf(own);
  // A null lookup result, either from no workbook or from no sheet at that index, gives an empty
  // name rather than raising.
  const TsWorksheet* sheet = book ? book->WorksheetAt(index) : nullptr;
  return sheet ? sheet->Name() : std::string();
}

// Quoted with inner quotes doubled where the name needs it; OpenDocument
// marks a quoted name with a leading "$".
std::string PrintedSheetName(std::string_view name, TsFormulaDialect dialect) {
  // A name that begins with a letter outside ASCII ("Лист1") is quoted too,
  // as other programs read only ASCII letters at the start of a bare name.
  const bool plain = !SheetNameNeedsQuotes(name) && name.find('\'') == std::string_view::npos &&
                     (name.empty() || static_cast<unsigned char>(name[0]) < 0x80);
  // A name with an apostrophe never stays bare: "It's" becomes 'It''s', and in OpenDocument
  // $'It''s'.
  if (plain) return std::string(name);
  std::string q = QuotedStr(name, '\'');
  return dialect == dlOpenDocument ? "$" + q : q;
}

// A reference moved before the first or beyond the last row or column.
bool OffSheet(uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
  // The indexes are 0-based, so a value equal to the maximum is already off the sheet. The
  // coordinates are unsigned, so only the upper bound is tested.
  return r1 >= MaxReferenceRows || r2 >= MaxReferenceRows || c1 >= MaxReferenceCols || c2 >= MaxReferenceCols;
}

// Whether both corners of a range carry the same "$" flags.
bool CornersAlike(TsRelFlags flags) {
  // $A$1:A1 fails here, because rfRelRow is clear while rfRelRow2 is set.
  return flags.Contains(rfRelRow) == flags.Contains(rfRelRow2) && flags.Contains(rfRelCol) == flags.Contains(rfRelCol2);
}

// A cell, or a range (single false). A range of one cell prints as that cell
// only when its corners carry the same flags: $A$1:A1 is another formula
// than $A$1 once it is copied.
void PrintRange(std::string& out, const TsExpressionParser& p, bool hasSheet, const std::string& sheet1,
                const std::string& sheet2, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2, TsRelFlags flags,
                bool single) {
  const TsFormulaDialect d = p.Dialect();
  const std::string s1 = hasSheet ? PrintedSheetName(sheet1, d) : std::string();
  const std::string s2 = hasSheet && sheet2 != sheet1 ? PrintedSheetName(sheet2, d) : std::string();
  // A single cell takes its second-corner flags from the first, so CornersAlike holds and the cell
  // prints once rather than as A1:A1.
  if (single) {
    flags.Set(rfRelRow2, flags.Contains(rfRelRow));
    flags.Set(rfRelCol2, flags.Contains(rfRelCol));
  }
  // A one-cell range such as A1:A1 counts as one cell only when its corners agree; $A$1:A1 keeps
  // both corners.
  const bool oneCell = r1 == r2 && c1 == c2 && CornersAlike(flags);
  switch (d) {
    // Relative parts in R1C1 are written against the parser's base row and column, so the same
    // node prints different text for different base cells.
    case dlExcelR1C1: {
      const std::string range = FormatR1C1Range(r1, c1, r2, c2, flags, p.R1C1BaseRow(), p.R1C1BaseCol());
      // With no sheet the range is printed bare; otherwise it becomes Sheet1!range, or
      // Sheet1:Sheet3!range when the second name differs (s2 is empty when both names match).
      if (!hasSheet) out += range;
      else out += (s2.empty() ? s1 : s1 + ":" + s2) + "!" + range;
      break;
    }
    case dlOpenDocument:
      // A real range, or a single cell whose corners agree, goes through FormatOdsCellRange. A
      // one-cell range whose corners differ is written out below as two addresses, so that the
      // differing "$" flags survive.
      if (oneCell || r1 != r2 || c1 != c2) {
        out += FormatOdsCellRange(s1, s2, r1, c1, r2, c2, flags);
      } else {
        // The second corner's flags are copied into the first-corner slots, which are the slots
        // the first address is printed from.
        TsRelFlags second;
        second.Set(rfRelRow, flags.Contains(rfRelRow2));
        second.Set(rfRelCol, flags.Contains(rfRelCol2));
        out += "[" + s1 + "." + FormatCellAddress(r1, c1, flags) + ":" + s2 + "." +
               FormatCellAddress(r2, c2, second) + "]";
      }
      break;
    default: {
      // FormatCellRange is given oneCell, so it decides there whether A1:A1 collapses to A1.
      const std::string range = FormatCellRange(r1, c1, r2, c2, flags, oneCell);
      if (!hasSheet) out += range;
      else out += (s2.empty() ? s1 : s1 + ":" + s2) + "!" + range;
    }
  }
}

// How tightly a node holds its operands, as the parser reads the operators:
// comparisons loosest, then "&", "+" and "-", "*" and "/", "^", the signs
// and "%"; a value, a call or brackets hold together anyway.
int Binding(const TsExprNode& node) {
  // For example, 1+2*3 gives the "+" binding 3 and the "*" binding 4, so the multiplication never
  // needs brackets under the addition.
  if (const auto* b = dynamic_cast<const TsBinaryOperationExprNode*>(&node)) {
    switch (b->ElementKind()) {
      case ekConcat: return 2;
      case ekAdd:
      case ekSub: return 3;
      case ekMul:
      case ekDiv: return 4;
      case ekPower: return 5;
      // The kinds not listed, which are the comparisons, bind loosest at 1.
      default: return 1;
    }
  }
  // Brackets and any other unary kind fall to 8, so they never get an extra pair around them.
  if (const auto* u = dynamic_cast<const TsUnaryOperationExprNode*>(&node)) {
    switch (u->ElementKind()) {
      case ekUMinus:
      case ekUPlus: return 6;
      case ekPercent: return 7;
      default: return 8;
    }
  }
  // Constants, references, variables and calls bind tightest.
  return 8;
}

// An operand, in brackets where the text would otherwise read another way
// (a tree made from a token list holds brackets only where they were saved).
void PrintOperand(const TsExprNode* operand, bool bracket, std::string& out) {
  // An operand slot left empty prints nothing, so printing never fails on it.
  if (!operand) return;
  if (bracket) out += '(';
  operand->ToFormulaText(out);
  if (bracket) out += ')';
}

}  // namespace

// --- operators ---

TsExprNode::TsExprNode(TsExpressionParser* parser) : FParser(parser) {
  // A node made without a parser, such as a missing argument, is not counted.
  if (parser) parser->CountNode();
}

// The chain for A1+1+2, read as (A1+1)+2, has [0] = the "+2" node, [1] = the "+1" node and
// Leftmost = A1. The first eight links go into the inline array and the rest into FMore.
TsLeftChain::TsLeftChain(const TsBinaryOperationExprNode* top) {
  const TsExprNode* node = top;
  while (const TsBinaryOperationExprNode* op = node ? node->AsBinaryOperation() : nullptr) {
    if (FCount < InlineSize) FInline[FCount] = op;
    else FMore.push_back(op);
    ++FCount;
    node = op->Left.get();
  }
  FLeftmost = node;
}

// Each step takes the next left operand out before the current one is released. Each freed
// operator then has a null Left, and its own destructor loop ends at once. The right operands are
// still freed recursively.
TsBinaryOperationExprNode::~TsBinaryOperationExprNode() {
  // A chain's left operands are freed one after the other, not nested.
  TsExprNodePtr left = std::move(Left);
  while (TsBinaryOperationExprNode* op = left ? left->AsBinaryOperation() : nullptr) {
    TsExprNodePtr next = std::move(op->Left);
    left = std::move(next);
  }
}

// The loop descends through "+", "-" and "*" only. In A1*2+3 the kind comes from A1 (rtCell). In
// 1/2+3 it stops at the division, which reports rtFloat itself. A non-math left operand, such as a
// comparison, answers for itself.
TsResultType TsMathOperationExprNode::ResultKind() const {
  const TsExprNode* node = this;
  while (const auto* op = dynamic_cast<const TsMathOperationExprNode*>(node)) {
    const TsElementKind kind = op->ElementKind();
    if (kind != ekAdd && kind != ekSub && kind != ekMul) return op->ResultKind();  // a kind of its own
    node = op->Left.get();
    // A missing left operand gives rtEmpty.
    if (!node) return rtEmpty;
  }
  return node->ResultKind();
}

// The leftmost operand is emitted first; then, from the bottom operator up, each right operand
// followed by its operator. A1+1+2 is emitted as A1, 1, +, 2, +.
TRPNChain TsBinaryOperationExprNode::ToRpnItems(TRPNChain next) const {
  const TsLeftChain chain(this);
  next = chain.Leftmost()->ToRpnItems(std::move(next));
  for (size_t i = chain.Size(); i-- > 0;) {
    next = chain[i]->Right->ToRpnItems(std::move(next));
    next = NewOperatorItem(chain[i]->ElementKind(), std::move(next));
  }
  return next;
}

void TsBinaryOperationExprNode::ToFormulaText(std::string& out) const {
  // The operators of a level read from the left, walked as a loop so a long
  // chain does not nest calls; a comparison takes no comparison as an
  // operand, and a looser left operand goes in brackets.
  auto leftBracket = [](const TsBinaryOperationExprNode& op) {
    // The left operand gets brackets when it binds looser, or when both are comparisons, so
    // (A1=B1)=C1 keeps its brackets.
    if (!op.Left) return false;
    const int own = Binding(op);
    const int left = Binding(*op.Left);
    return left < own || (own == 1 && left == 1);
  };
  std::vector<const TsBinaryOperationExprNode*> ops{this};
  // The descent stops at the first operator whose left operand needs brackets. That operand is
  // printed as a whole, recursively, inside the brackets.
  while (!leftBracket(*ops.back())) {
    const TsBinaryOperationExprNode* next = ops.back()->Left ? ops.back()->Left->AsBinaryOperation() : nullptr;
    if (!next) break;
    ops.push_back(next);
  }
  // For (1+2)*3, the "*" binds at 4 and the "+" at 3, so "(1+2)" is printed here and "*3" follows
  // in the loop.
  PrintOperand(ops.back()->Left.get(), leftBracket(*ops.back()), out);
  for (size_t i = ops.size(); i-- > 0;) {
    out += ops[i]->OperatorText();
    // A right operand that binds no tighter is bracketed: in A1-(B1-C1) both bind at 3, so the
    // brackets stay and the meaning is kept.
    PrintOperand(ops[i]->Right.get(), ops[i]->Right && Binding(*ops[i]->Right) <= Binding(*ops[i]), out);
  }
}

// The check walks the chain in a loop, stopping at the first operand that names a sheet.
bool TsBinaryOperationExprNode::RefersToOtherSheet() const {
  const TsLeftChain chain(this);
  if (chain.Leftmost()->RefersToOtherSheet()) return true;
  for (size_t i = 0; i < chain.Size(); ++i)
    if (chain[i]->Right->RefersToOtherSheet()) return true;
  return false;
}

TRPNChain TsUnaryOperationExprNode::ToRpnItems(TRPNChain next) const {
  // The operand is emitted before the operator; a null operand leaves only the operator, which
  // Validate rejects.
  if (Operand) next = Operand->ToRpnItems(std::move(next));
  return NewOperatorItem(ElementKind(), std::move(next));
}

void TsUnaryOperationExprNode::Validate() const {
  if (!Operand) throw EExprParser(Format("No operand for unary operation %s", std::string(ClassName())));
}

void TsUPlusExprNode::ToFormulaText(std::string& out) const {
  out += '+';
  // -(1+2) keeps its brackets because "+" binds at 3, while --A1 needs none because a sign binds
  // at 6.
  PrintOperand(Operand.get(), Operand && Binding(*Operand) < 6, out);
}

void TsUMinusExprNode::ToFormulaText(std::string& out) const {
  out += '-';
  PrintOperand(Operand.get(), Operand && Binding(*Operand) < 6, out);
}

void TsPercentExprNode::ToFormulaText(std::string& out) const {
  PrintOperand(Operand.get(), Operand && Binding(*Operand) < 6, out);
  out += '%';
}

void TsPercentExprNode::Validate() const {
  TsUnaryOperationExprNode::Validate();
  // Only an empty, numeric, cell or error operand is accepted. For example, "abc"% raises, naming
  // the type string.
  switch (Operand->ResultKind()) {
    case rtEmpty:
    case rtInteger:
    case rtFloat:
    case rtCell:
    case rtError: return;
    default:
      throw EExprParser(Format("Cannot perform percent operation on expression of type %s: %s",
                               std::string(ResultTypeName(Operand->ResultKind())), Operand->AsString()));
  }
}

void TsParenthesisExprNode::ToFormulaText(std::string& out) const {
  // These brackets were kept from the saved token list and are printed regardless of binding.
  out += '(';
  if (Operand) Operand->ToFormulaText(out);
  out += ')';
}

// --- constants ---

TsExprNodePtr TsConstExprNode::CreateString(TsExpressionParser* parser, std::string_view text) {
  // Each factory sets the result type and its one matching field; every other field keeps its
  // default.
  auto n = std::make_unique<TsConstExprNode>(parser);
  n->Value.ResultType = rtString;
  n->Value.ResString = std::string(text);
  return n;
}

TsExprNodePtr TsConstExprNode::CreateInteger(TsExpressionParser* parser, int64_t value) {
  auto n = std::make_unique<TsConstExprNode>(parser);
  n->Value.ResultType = rtInteger;
  n->Value.ResInteger = value;
  return n;
}

TsExprNodePtr TsConstExprNode::CreateFloat(TsExpressionParser* parser, double value) {
  auto n = std::make_unique<TsConstExprNode>(parser);
  n->Value.ResultType = rtFloat;
  n->Value.ResFloat = value;
  return n;
}

TsExprNodePtr TsConstExprNode::CreateBoolean(TsExpressionParser* parser, bool value) {
  auto n = std::make_unique<TsConstExprNode>(parser);
  n->Value.ResultType = rtBoolean;
  n->Value.ResBoolean = value;
  return n;
}

TsExprNodePtr TsConstExprNode::CreateError(TsExpressionParser* parser, TsErrorValue value) {
  auto n = std::make_unique<TsConstExprNode>(parser);
  n->Value.ResultType = rtError;
  n->Value.ResError = value;
  return n;
}

TsExprNodePtr TsConstExprNode::CreateErrorText(TsExpressionParser* parser, std::string_view text) {
  static constexpr std::pair<std::string_view, TsErrorValue> texts[] = {
      {"#NULL!", errEmptyIntersection}, {"#DIV/0!", errDivideByZero}, {"#VALUE!", errWrongType},
      {"#REF!", errIllegalRef},         {"#NAME?", errWrongName},     {"#NUM!", errOverflow},
      {"#N/A", errArgError},            {"#FORMULA?", errFormulaNotSupported}};
  // The table is searched in order by substring, so the first entry found in the text wins:
  // "#DIV/0!" maps to errDivideByZero.
  for (const auto& [t, e] : texts)
    if (text.find(t) != std::string_view::npos) return CreateError(parser, e);
  // Text matching no entry raises, so no error constant is built from unknown text.
  throw EExprParser("Unknown error type.");
}

TRPNChain TsConstExprNode::ToRpnItems(TRPNChain next) const {
  switch (Value.ResultType) {
    case rtBoolean: return NewBoolItem(Value.ResBoolean, std::move(next));
    case rtInteger: return NewIntegerItem(Value.ResInteger, std::move(next));
    case rtFloat:
    // A date/time becomes a plain number item carrying its day serial.
    case rtDateTime: return NewNumberItem(Value.ResFloat, std::move(next));
    case rtString: return NewStringItem(Value.ResString, std::move(next));
    case rtError: return NewErrorItem(Value.ResError, std::move(next));
    // Empty or other kinds add no item and return the chain unchanged.
    default: return next;
  }
}

void TsConstExprNode::ToFormulaText(std::string& out) const {
  switch (Value.ResultType) {
    case rtBoolean: out += Value.ResBoolean ? "TRUE" : "FALSE"; break;
    case rtInteger: out += std::to_string(Value.ResInteger); break;
    case rtFloat:
    // The number is printed with the parser's format settings, so its decimal separator follows
    // them.
    case rtDateTime: out += FloatToStr(Value.ResFloat, FParser->FormatSettings()); break;
    case rtString:
      // Inner quotes doubled, so that the printed text reads back the same.
      out += '"';
      // For example, He said "hi" prints as "He said ""hi""".
      for (char c : Value.ResString) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
      break;
    case rtError: out += ErrorValueText(Value.ResError); break;
    default: break;
  }
}

// --- identifiers and functions ---

TRPNChain TsVariableExprNode::ToRpnItems(TRPNChain) const {
  // Variables have no RPN form, so a formula that uses one cannot be emitted.
  throw EExprParser("Cannot handle variables for RPN, so far.");
}

TsExprNodePtr TsFunctionExprNode::CreateCall(TsExpressionParser* parser, const TsExprIdentifierDef* identifier,
                                             TsExprArgumentArray args) {
  // A definition with a handler gets the event node; every other kind gets the callback node.
  if (identifier->IdentifierType == itFunctionHandler)
    return std::make_unique<TFPFunctionEventHandlerExprNode>(parser, identifier, std::move(args));
  return std::make_unique<TsFunctionCallBackExprNode>(parser, identifier, std::move(args));
}

TRPNChain TsFunctionExprNode::ToRpnItems(TRPNChain next) const {
  for (const TsExprNodePtr& arg : Arguments)
    next = arg ? arg->ToRpnItems(std::move(next)) : NewMissingArgItem(std::move(next));
  // With a fixed count the definition's letter count is recorded; otherwise the number of
  // arguments written.
  const int count = Identifier->HasFixedArgumentCount() ? Identifier->ArgumentCount()
                                                        : static_cast<int>(Arguments.size());
  return NewFunctionItem(Identifier->Name(), static_cast<uint8_t>(count), std::move(next));
}

void TsFunctionExprNode::ToFormulaText(std::string& out) const {
  out += Identifier->Name();
  out += '(';
  for (size_t i = 0; i < Arguments.size(); ++i) {
    // The separator comes from the parser, and an empty argument prints nothing between two
    // separators.
    if (i > 0) out += FParser->ListSeparator();
    if (Arguments[i]) Arguments[i]->ToFormulaText(out);
  }
  out += ')';
}

void TsFunctionExprNode::Validate() const {
  const int n = Identifier->ArgumentCount();
  const int given = static_cast<int>(Arguments.size());
  // A negative count marks a variable argument count, and any number of arguments passes.
  if (n < 0 || given == n) return;
  // With three letters and one argument given, positions 2 and 3 must both be optional.
  for (int pos = given + 1; pos <= n; ++pos)
    if (!Identifier->IsOptionalArgument(pos))
      throw EExprParser(Format("Invalid argument count for function %s", Identifier->Name()));
}

bool TsFunctionExprNode::RefersToOtherSheet() const {
  for (const TsExprNodePtr& arg : Arguments)
    if (arg && arg->RefersToOtherSheet()) return true;
  return false;
}

// --- references ---

TsCellExprNode::TsCellExprNode(TsExpressionParser* parser, TsWorksheet* worksheet, std::string_view sheetName,
                               uint32_t row, uint32_t col, TsRelFlags flags)
    : TsExprNode(parser), Worksheet(worksheet), Row(row), Col(col), RelFlags(flags) {
  // An unknown sheet name does not raise. It marks the node errIllegalRef, which is then printed
  // and emitted as that error.
  if (!sheetName.empty()) {
    HasSheet = true;
    SheetIndex = SheetIndexOf(worksheet, sheetName);
    if (SheetIndex < 0) Error = errIllegalRef;
  }
}

TRPNChain TsCellExprNode::ToRpnItems(TRPNChain next) const {
  if (Error != errOK) return NewErrorItem(Error, std::move(next));
  // Each coordinate goes through the parser's shift together with its relative flag, so one node
  // yields positions relative to the parser's base cell.
  const uint32_t r = FParser->ShiftRow(Row, RelFlags.Contains(rfRelRow));
  const uint32_t c = FParser->ShiftCol(Col, RelFlags.Contains(rfRelCol));
  // A named sheet makes a 3D item that carries the sheet index.
  if (HasSheet) return NewCell3DItem(SheetIndex, r, c, RelFlags, std::move(next));
  return NewCellItem(r, c, RelFlags, std::move(next));
}

void TsCellExprNode::ToFormulaText(std::string& out) const {
  if (Error != errOK) {
    out += ErrorValueText(Error);
    return;
  }
  const uint32_t r = FParser->ShiftRow(Row, RelFlags.Contains(rfRelRow));
  const uint32_t c = FParser->ShiftCol(Col, RelFlags.Contains(rfRelCol));
  // A reference shifted off the sheet prints as the #REF! text instead of an address.
  if (OffSheet(r, c, r, c)) {
    out += ErrorValueText(errIllegalRef);
    return;
  }
  // The name is looked up by index each time the node is printed.
  const std::string sheet = HasSheet ? SheetNameAt(Worksheet, SheetIndex) : std::string();
  PrintRange(out, *FParser, HasSheet, sheet, sheet, r, c, r, c, RelFlags, true);
}

TsCellRangeExprNode::TsCellRangeExprNode(TsExpressionParser* parser, TsWorksheet* worksheet,
                                         std::string_view sheetName1, std::string_view sheetName2, uint32_t row,
                                         uint32_t col, uint32_t row2, uint32_t col2, TsRelFlags flags)
    : TsExprNode(parser), Worksheet(worksheet), Row(row), Row2(row2), Col(col), Col2(col2), RelFlags(flags) {
  // A second sheet without a first one cannot be expressed, so it raises.
  if (sheetName1.empty() && !sheetName2.empty()) throw Exception("Invalid parameters in cell range");
  HasSheet = !sheetName1.empty();
  if (HasSheet) {
    SheetIndex = SheetIndexOf(worksheet, sheetName1);
    if (SheetIndex < 0) Error = errIllegalRef;
  }
  if (!sheetName2.empty()) {
    SheetIndex2 = SheetIndexOf(worksheet, sheetName2);
    if (SheetIndex2 < 0) Error = errIllegalRef;
  } else {
    // With no second sheet, both indexes point to the first sheet (or both stay -1).
    SheetIndex2 = SheetIndex;
  }
  SortPair(SheetIndex, SheetIndex2);
  // A range without a second corner (Sheet1:Sheet2!A1) is one cell: its
  // second corner moves with the first.
  if (Row2 == 0xFFFFFFFF) {
    Row2 = Row;
    // The second row's "$" flag follows the first, so that both corners shift alike.
    RelFlags.Set(rfRelRow2, RelFlags.Contains(rfRelRow));
  }
  if (Col2 == 0xFFFFFFFF) {
    Col2 = Col;
    RelFlags.Set(rfRelCol2, RelFlags.Contains(rfRelCol));
  }
  // Corners are ordered so the first is top-left. The flags are swapped with them: for A$5:B1, the
  // rows swap to 0 and 4, and the "$" moves with row 5 to the second corner.
  if (Row2 < Row) {
    std::swap(Row, Row2);
    const bool a = RelFlags.Contains(rfRelRow), b = RelFlags.Contains(rfRelRow2);
    RelFlags.Set(rfRelRow, b);
    RelFlags.Set(rfRelRow2, a);
  }
  // Columns are ordered in the same way as the rows, and their flags travel with them.
  if (Col2 < Col) {
    std::swap(Col, Col2);
    const bool a = RelFlags.Contains(rfRelCol), b = RelFlags.Contains(rfRelCol2);
    RelFlags.Set(rfRelCol, b);
    RelFlags.Set(rfRelCol2, a);
  }
}

TRPNChain TsCellRangeExprNode::ToRpnItems(TRPNChain next) const {
  // An unknown sheet emits its error item in place of the range.
  if (Error != errOK) return NewErrorItem(Error, std::move(next));
  const TsExpressionParser& p = *FParser;
  const uint32_t r1 = p.ShiftRow(Row, RelFlags.Contains(rfRelRow)), c1 = p.ShiftCol(Col, RelFlags.Contains(rfRelCol));
  const uint32_t r2 = p.ShiftRow(Row2, RelFlags.Contains(rfRelRow2));
  const uint32_t c2 = p.ShiftCol(Col2, RelFlags.Contains(rfRelCol2));
  // A named sheet makes a 3D item carrying both sheet indexes; otherwise a plain range item is
  // emitted.
  if (HasSheet) return NewRange3DItem(SheetIndex, r1, c1, SheetIndex2, r2, c2, RelFlags, std::move(next));
  return NewRangeItem(r1, c1, r2, c2, RelFlags, std::move(next));
}

void TsCellRangeExprNode::ToFormulaText(std::string& out) const {
  if (Error != errOK) {
    out += ErrorValueText(Error);
    return;
  }
  const TsExpressionParser& p = *FParser;
  const uint32_t r1 = p.ShiftRow(Row, RelFlags.Contains(rfRelRow)), c1 = p.ShiftCol(Col, RelFlags.Contains(rfRelCol));
  const uint32_t r2 = p.ShiftRow(Row2, RelFlags.Contains(rfRelRow2));
  const uint32_t c2 = p.ShiftCol(Col2, RelFlags.Contains(rfRelCol2));
  // The range prints as #REF! if either shifted corner is off the sheet.
  if (OffSheet(r1, c1, r2, c2)) {
    out += ErrorValueText(errIllegalRef);
    return;
  }
  std::string s1, s2;
  if (HasSheet) {
    s1 = SheetNameAt(Worksheet, SheetIndex);
    // When both indexes name the same sheet, the names match and PrintRange prints it once.
    s2 = SheetNameAt(Worksheet, SheetIndex2);
  }
  PrintRange(out, p, HasSheet, s1, s2, r1, c1, r2, c2, RelFlags, false);
}

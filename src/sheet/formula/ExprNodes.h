#pragma once
// The expression tree of a parsed formula. Every node knows the parser that
// built it; it prints itself in the parser's dialect, turns itself into RPN
// items and checks itself once after parsing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/formula/ExprIdentifiers.h"
#include "sheet/formula/RpnFormula.h"

class TsExpressionParser;
class TsExprNode;
class TsBinaryOperationExprNode;
using TsExprNodePtr = std::unique_ptr<TsExprNode>;
using TsExprArgumentArray = std::vector<TsExprNodePtr>;

class TsExprNode {
public:
  // Counts itself among the parser's nodes.
  explicit TsExprNode(TsExpressionParser* parser);
  virtual ~TsExprNode() = default;
  TsExprNode(const TsExprNode&) = delete;
  TsExprNode& operator=(const TsExprNode&) = delete;

  // Prepends this subtree's items to the chain.
  virtual TRPNChain ToRpnItems(TRPNChain next) const = 0;
  virtual void ToFormulaText(std::string& out) const = 0;
  std::string AsString() const {
    std::string s;
    ToFormulaText(s);
    return s;
  }
  virtual void Validate() const {}
  virtual bool RefersToOtherSheet() const { return false; }
  virtual TsResultType ResultKind() const = 0;
  // The node's value; operand errors are values, a circular reference raises.
  virtual void EvaluateNode(TsExpressionResult& result) const = 0;
  // Evaluates the node; true when its value is an error (result holds it).
  bool EvaluatesToError(TsExpressionResult& result) const;
  using TReferenceVisitor = std::function<void(const TsExprNode&)>;
  // Calls the visitor with every cell and range node of the subtree, in order.
  virtual void VisitReferenceNodes(const TReferenceVisitor&) const {}
  virtual std::string_view ClassName() const = 0;
  TsExpressionParser* Parser() const { return FParser; }
  // The node as a binary operator, else none: asked of every link of a
  // chain, more cheaply than a cast.
  virtual const TsBinaryOperationExprNode* AsBinaryOperation() const { return nullptr; }
  TsBinaryOperationExprNode* AsBinaryOperation() {
    return const_cast<TsBinaryOperationExprNode*>(std::as_const(*this).AsBinaryOperation());
  }

protected:
  TsExpressionParser* FParser;
};

// A chain of binary operators (A1+1+1+...) nests down its left operands as
// deep as it is long: whatever walks a tree walks such a chain in a loop
// (see TsLeftChain), so that no recursion grows with its length. Only the
// right operands nest, as deep as brackets, calls and signs do.
class TsBinaryOperationExprNode : public TsExprNode {
public:
  TsBinaryOperationExprNode(TsExpressionParser* parser, TsExprNodePtr left, TsExprNodePtr right)
      : TsExprNode(parser), Left(std::move(left)), Right(std::move(right)) {}
  ~TsBinaryOperationExprNode() override;
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override;
  bool RefersToOtherSheet() const override;
  void EvaluateNode(TsExpressionResult& result) const override;
  void VisitReferenceNodes(const TReferenceVisitor& visitor) const override;
  virtual std::string_view OperatorText() const = 0;
  virtual TsElementKind ElementKind() const = 0;
  const TsBinaryOperationExprNode* AsBinaryOperation() const override { return this; }

  TsExprNodePtr Left, Right;

private:
  // The operator on the values of its operands.
  void Apply(const TsExpressionResult& l, const TsExpressionResult& r, TsExpressionResult& result) const;
};

// The binary operators down a chain's left operands, from the top one on,
// and the operand at its bottom left (no binary operator).
class TsLeftChain {
public:
  explicit TsLeftChain(const TsBinaryOperationExprNode* top);
  size_t Size() const { return FCount; }
  // 0 is the top one; Size() - 1 the one whose left operand is Leftmost().
  const TsBinaryOperationExprNode* operator[](size_t i) const { return i < InlineSize ? FInline[i] : FMore[i - InlineSize]; }
  const TsExprNode* Leftmost() const { return FLeftmost; }

private:
  // Most chains are short: no allocation for them.
  static constexpr size_t InlineSize = 8;
  const TsBinaryOperationExprNode* FInline[InlineSize];
  std::vector<const TsBinaryOperationExprNode*> FMore;
  size_t FCount = 0;
  const TsExprNode* FLeftmost = nullptr;
};

class TsBooleanResultExprNode : public TsBinaryOperationExprNode {
public:
  using TsBinaryOperationExprNode::TsBinaryOperationExprNode;
  TsResultType ResultKind() const override { return rtBoolean; }
};

class TsMathOperationExprNode : public TsBinaryOperationExprNode {
public:
  using TsBinaryOperationExprNode::TsBinaryOperationExprNode;
  // The kind of the left operand (down a chain, in a loop).
  TsResultType ResultKind() const override;
};

// One binary operator class: its text, its element kind and its base.
template <typename Base, TsElementKind Kind, const char* Text, const char* Name>
class TsBinaryOpNode : public Base {
public:
  using Base::Base;
  std::string_view OperatorText() const override { return Text; }
  TsElementKind ElementKind() const override { return Kind; }
  std::string_view ClassName() const override { return Name; }
};

namespace exprnode_text {
inline constexpr char Eq[] = "=", Ne[] = "<>", Lt[] = "<", Gt[] = ">", Le[] = "<=", Ge[] = ">=", Cat[] = "&",
                      Add[] = "+", Sub[] = "-", Mul[] = "*", Div[] = "/", Pow[] = "^";
inline constexpr char EqN[] = "TsEqualExprNode", NeN[] = "TsNotEqualExprNode", LtN[] = "TsLessExprNode",
                      GtN[] = "TsGreaterExprNode", LeN[] = "TsLessEqualExprNode", GeN[] = "TsGreaterEqualExprNode",
                      CatN[] = "TsConcatExprNode", AddN[] = "TsAddExprNode", SubN[] = "TsSubtractExprNode",
                      MulN[] = "TsMultiplyExprNode", DivN[] = "TsDivideExprNode", PowN[] = "TsPowerExprNode";
}  // namespace exprnode_text

namespace et = exprnode_text;
using TsEqualExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekEqual, et::Eq, et::EqN>;
using TsNotEqualExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekNotEqual, et::Ne, et::NeN>;
using TsLessExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekLess, et::Lt, et::LtN>;
using TsGreaterExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekGreater, et::Gt, et::GtN>;
using TsLessEqualExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekLessEqual, et::Le, et::LeN>;
using TsGreaterEqualExprNode = TsBinaryOpNode<TsBooleanResultExprNode, ekGreaterEqual, et::Ge, et::GeN>;
using TsAddExprNode = TsBinaryOpNode<TsMathOperationExprNode, ekAdd, et::Add, et::AddN>;
using TsSubtractExprNode = TsBinaryOpNode<TsMathOperationExprNode, ekSub, et::Sub, et::SubN>;
using TsMultiplyExprNode = TsBinaryOpNode<TsMathOperationExprNode, ekMul, et::Mul, et::MulN>;

class TsConcatExprNode : public TsBinaryOpNode<TsBinaryOperationExprNode, ekConcat, et::Cat, et::CatN> {
public:
  using TsBinaryOpNode::TsBinaryOpNode;
  TsResultType ResultKind() const override { return rtString; }
};
class TsDivideExprNode : public TsBinaryOpNode<TsMathOperationExprNode, ekDiv, et::Div, et::DivN> {
public:
  using TsBinaryOpNode::TsBinaryOpNode;
  TsResultType ResultKind() const override { return rtFloat; }
};
class TsPowerExprNode : public TsBinaryOpNode<TsMathOperationExprNode, ekPower, et::Pow, et::PowN> {
public:
  using TsBinaryOpNode::TsBinaryOpNode;
  TsResultType ResultKind() const override { return rtFloat; }
};

class TsUnaryOperationExprNode : public TsExprNode {
public:
  TsUnaryOperationExprNode(TsExpressionParser* parser, TsExprNodePtr operand)
      : TsExprNode(parser), Operand(std::move(operand)) {}
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void Validate() const override;
  bool RefersToOtherSheet() const override { return Operand && Operand->RefersToOtherSheet(); }
  TsResultType ResultKind() const override { return Operand ? Operand->ResultKind() : rtEmpty; }
  void EvaluateNode(TsExpressionResult& result) const override;
  void VisitReferenceNodes(const TReferenceVisitor& visitor) const override {
    if (Operand) Operand->VisitReferenceNodes(visitor);
  }
  virtual TsElementKind ElementKind() const = 0;

  TsExprNodePtr Operand;
};

class TsUPlusExprNode : public TsUnaryOperationExprNode {
public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void ToFormulaText(std::string& out) const override;
  TsElementKind ElementKind() const override { return ekUPlus; }
  std::string_view ClassName() const override { return "TsUPlusExprNode"; }
};

class TsUMinusExprNode : public TsUnaryOperationExprNode {
public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void ToFormulaText(std::string& out) const override;
  TsElementKind ElementKind() const override { return ekUMinus; }
  std::string_view ClassName() const override { return "TsUMinusExprNode"; }
};

class TsPercentExprNode : public TsUnaryOperationExprNode {
public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void ToFormulaText(std::string& out) const override;
  void Validate() const override;
  TsResultType ResultKind() const override { return rtFloat; }
  TsElementKind ElementKind() const override { return ekPercent; }
  std::string_view ClassName() const override { return "TsPercentExprNode"; }
};

class TsParenthesisExprNode : public TsUnaryOperationExprNode {
public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void ToFormulaText(std::string& out) const override;
  TsElementKind ElementKind() const override { return ekParen; }
  std::string_view ClassName() const override { return "TsParenthesisExprNode"; }
};

class TsConstExprNode : public TsExprNode {
public:
  static TsExprNodePtr CreateString(TsExpressionParser* parser, std::string_view text);
  static TsExprNodePtr CreateInteger(TsExpressionParser* parser, int64_t value);
  static TsExprNodePtr CreateFloat(TsExpressionParser* parser, double value);
  static TsExprNodePtr CreateBoolean(TsExpressionParser* parser, bool value);
  static TsExprNodePtr CreateError(TsExpressionParser* parser, TsErrorValue value);
  // The scanned text of an error constant; raises "Unknown error type.".
  static TsExprNodePtr CreateErrorText(TsExpressionParser* parser, std::string_view text);

  explicit TsConstExprNode(TsExpressionParser* parser) : TsExprNode(parser) {}
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override;
  TsResultType ResultKind() const override { return Value.ResultType; }
  void EvaluateNode(TsExpressionResult& result) const override { result = Value; }
  std::string_view ClassName() const override { return "TsConstExprNode"; }

  TsExpressionResult Value;
};

class TsMissingArgExprNode : public TsExprNode {
public:
  TsMissingArgExprNode() : TsExprNode(nullptr) {}
  TRPNChain ToRpnItems(TRPNChain next) const override { return NewMissingArgItem(std::move(next)); }
  void ToFormulaText(std::string&) const override {}
  TsResultType ResultKind() const override { return rtMissingArg; }
  void EvaluateNode(TsExpressionResult& result) const override { result.ResultType = rtMissingArg; }
  std::string_view ClassName() const override { return "TsMissingArgExprNode"; }
};

class TsIdentifierExprNode : public TsExprNode {
public:
  TsIdentifierExprNode(TsExpressionParser* parser, const TsExprIdentifierDef* identifier)
      : TsExprNode(parser), Identifier(identifier), Kind(identifier->ResultType()) {}
  TsResultType ResultKind() const override { return Kind; }

  const TsExprIdentifierDef* Identifier;
  TsResultType Kind;
};

class TsVariableExprNode : public TsIdentifierExprNode {
public:
  using TsIdentifierExprNode::TsIdentifierExprNode;
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override { out += Identifier->Name(); }
  void EvaluateNode(TsExpressionResult& result) const override;
  std::string_view ClassName() const override { return "TsVariableExprNode"; }
};

class TsFunctionExprNode : public TsIdentifierExprNode {
public:
  // The concrete class by the definition's kind.
  static TsExprNodePtr CreateCall(TsExpressionParser* parser, const TsExprIdentifierDef* identifier,
                                  TsExprArgumentArray args);
  TsFunctionExprNode(TsExpressionParser* parser, const TsExprIdentifierDef* identifier, TsExprArgumentArray args)
      : TsIdentifierExprNode(parser, identifier), Arguments(std::move(args)) {}
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override;
  void Validate() const override;
  bool RefersToOtherSheet() const override;
  void EvaluateNode(TsExpressionResult& result) const override;
  void VisitReferenceNodes(const TReferenceVisitor& visitor) const override;

  TsExprArgumentArray Arguments;  // an entry may be empty
  mutable TsExprParameterArray ArgumentResults;
};

class TsFunctionCallBackExprNode : public TsFunctionExprNode {
public:
  TsFunctionCallBackExprNode(TsExpressionParser* parser, const TsExprIdentifierDef* identifier,
                             TsExprArgumentArray args)
      : TsFunctionExprNode(parser, identifier, std::move(args)), Callback(identifier->Callback) {}
  std::string_view ClassName() const override { return "TsFunctionCallBackExprNode"; }
  TsExprFunctionCallBack Callback;
};

class TFPFunctionEventHandlerExprNode : public TsFunctionExprNode {
public:
  TFPFunctionEventHandlerExprNode(TsExpressionParser* parser, const TsExprIdentifierDef* identifier,
                                  TsExprArgumentArray args)
      : TsFunctionExprNode(parser, identifier, std::move(args)), Handler(identifier->OnGetFunctionValue) {}
  std::string_view ClassName() const override { return "TFPFunctionEventHandlerExprNode"; }
  TsExprFunctionEvent Handler;
};

class TsCellExprNode : public TsExprNode {
public:
  TsCellExprNode(TsExpressionParser* parser, TsWorksheet* worksheet, std::string_view sheetName, uint32_t row,
                 uint32_t col, TsRelFlags flags);
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override;
  bool RefersToOtherSheet() const override { return HasSheet; }
  TsResultType ResultKind() const override { return rtCell; }
  void EvaluateNode(TsExpressionResult& result) const override;
  void VisitReferenceNodes(const TReferenceVisitor& visitor) const override { visitor(*this); }
  // The sheet the reference reads (none when its sheet is gone) and the
  // effective position under the parser's base cells.
  TsWorksheet* TargetSheet() const;
  uint32_t EffectiveRow() const;
  uint32_t EffectiveCol() const;
  std::string_view ClassName() const override { return "TsCellExprNode"; }

  TsWorksheet* Worksheet;
  uint32_t Row, Col;
  TsRelFlags RelFlags;
  int32_t SheetIndex = -1;
  bool HasSheet = false;
  TsErrorValue Error = errOK;
};

class TsCellRangeExprNode : public TsExprNode {
public:
  TsCellRangeExprNode(TsExpressionParser* parser, TsWorksheet* worksheet, std::string_view sheetName1,
                      std::string_view sheetName2, uint32_t row, uint32_t col, uint32_t row2, uint32_t col2,
                      TsRelFlags flags);
  TRPNChain ToRpnItems(TRPNChain next) const override;
  void ToFormulaText(std::string& out) const override;
  bool RefersToOtherSheet() const override { return HasSheet; }
  TsResultType ResultKind() const override { return rtCellRange; }
  void EvaluateNode(TsExpressionResult& result) const override;
  void VisitReferenceNodes(const TReferenceVisitor& visitor) const override { visitor(*this); }
  // Sheet indexes of the first and last sheet (the own sheet's when none is
  // named) and the effective corners under the parser's base cells.
  void EffectiveArea(int32_t& sheet1, int32_t& sheet2, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                     uint32_t& col2) const;
  std::string_view ClassName() const override { return "TsCellRangeExprNode"; }

  TsWorksheet* Worksheet;
  uint32_t Row, Row2, Col, Col2;
  int32_t SheetIndex = -1, SheetIndex2 = -1;
  TsRelFlags RelFlags;
  bool HasSheet = false;
  TsErrorValue Error = errOK;
};

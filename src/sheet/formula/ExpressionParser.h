#pragma once
// The formula parser: a scanner that yields one token at a time and a
// recursive-descent parser that builds the expression tree of one
// worksheet's formula, prints it back in a dialect and converts it to and
// from RPN element lists.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/FormulaParser.h"
#include "sheet/formula/ExprIdentifiers.h"
#include "sheet/formula/ExprNodes.h"
#include "sheet/formula/RpnFormula.h"

class TsWorksheet;
class TsExpressionParser;

enum TsFormulaDialect : int32_t { dlExcelA1, dlExcelR1C1, dlOpenDocument, dlLocal };

enum TsTokenKind : int32_t {
  tokNumber, tokString, tokIdentifier, tokCell, tokPlus, tokMinus, tokMul, tokDiv, tokConcat, tokPercent,
  tokPower, tokLeftParen, tokRightParen, tokLess, tokGreater, tokEqual, tokNotEqual, tokLessEqual,
  tokGreaterEqual, tokListSep, tokTrue, tokFalse, tokError, tokEnd
};

// The engine's own format settings: '.' decimal and ',' list separator.
const TFormatSettings& EngineFormatSettings();
TFormatSettings& MutableEngineFormatSettings();
// Start-up and shut-down of the engine: settings, built-in functions, and the
// worksheet's parser factory.
void InitFormulaEngine();
void DoneFormulaEngine();

// Nesting (brackets, calls, signs) beyond this raises a parse error instead
// of exhausting the stack; a chain of operators is no nesting.
constexpr int MaxFormulaDepth = 512;
// The stack a thread keeps free below the deepest turn of a formula's parse
// or calculation, for the work of one node (a function's routine): a
// nesting that would take more ends with the nesting error, whatever the
// thread's stack size.
constexpr size_t FormulaStackReserve = size_t(256) << 10;
// The operators and calls of one formula: bounds the depth of its tree, which
// a chain of operators deepens. A formula of 8,192 characters has fewer.
constexpr int MaxFormulaOperators = 8192;
// The sheet's rows and columns: a reference beyond them is none.
constexpr uint32_t MaxReferenceRows = 1048576;
constexpr uint32_t MaxReferenceCols = 16384;
constexpr int MaxFunctionArguments = 255;

class TsExpressionScanner {
public:
  explicit TsExpressionScanner(TsExpressionParser* parser) : FParser(parser) {}
  virtual ~TsExpressionScanner() = default;
  virtual void SetSource(std::string_view text);
  TsTokenKind GetToken();

  int Position() const { return FSource.empty() ? 0 : static_cast<int>(FPos) + 1; }
  const std::string& TokenText() const { return FTokenText; }
  // The character after the current token ('\0' at the end).
  char NextChar() const { return Cur(); }
  TsTokenKind TokenKind() const { return FTokenKind; }

  std::string SheetName, SheetName2;
  uint32_t Row = 0, Column = 0, Row2 = 0, Column2 = 0;  // Row2, Column2: 0xFFFFFFFF for one cell
  TsRelFlags RelFlags;

private:
  char Cur() const { return FPos < FSource.size() ? FSource[FPos] : '\0'; }
  char Peek() const { return FPos + 1 < FSource.size() ? FSource[FPos + 1] : '\0'; }
  bool AtEnd() const { return FPos >= FSource.size(); }
  bool IsDelimiter(char c) const;
  TsTokenKind DoOperator();
  TsTokenKind DoString();
  TsTokenKind DoNumber();
  TsTokenKind DoError();
  TsTokenKind DoIdentifier();
  TsTokenKind DoOdsReference();
  static bool IsSheetReference(std::string_view text, const std::string& sheet1, const std::string& sheet2,
                               uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2);

  TsExpressionParser* FParser;
  std::string FSource;
  size_t FPos = 0;
  std::string FTokenText;
  TsTokenKind FTokenKind = tokEnd;
};

class TsExpressionParser : public TsSpreadsheetParser {
public:
  // A TsSpreadsheetParser of a worksheet enables every category.
  explicit TsExpressionParser(TsWorksheet* worksheet, TsBuiltInExprCategories categories = AllBuiltInCategories);
  ~TsExpressionParser() override;

  void SetFormulaText(TsFormulaDialect dialect, std::string_view text);
  void SetFormulaTextR1C1(uint32_t baseRow, uint32_t baseCol, std::string_view text);
  std::string GetFormulaText(TsFormulaDialect dialect);
  std::string GetFormulaTextR1C1(uint32_t baseRow, uint32_t baseCol);
  void ImportRpnFormula(const TsRPNFormula& formula);
  TsRPNFormula ExportRpnFormula() const;
  // The formula's value; raises "Cannot evaluate: error in expression"
  // without a parsed tree.
  TsExpressionResult Evaluate();
  // Origin and destination of a formula moved to another cell.
  void SetBaseCells(const TsCellRange* origin, const TsCellRange* destination);
  void ClearBaseCells() { FHasBase = false; }
  bool HasBaseCells() const { return FHasBase; }
  bool HasSheetReferences() const { return FRoot && FRoot->RefersToOtherSheet(); }
  // The nodes the last parse or import made: the work of the parse, and of
  // an evaluation of its tree.
  uint64_t NodeCount() const { return FNodes; }
  void CountNode() { ++FNodes; }
  // The references a text in the Excel A1 dialect holds, each made as its
  // parse makes it and passed to the visitor, without a tree: its scan
  // alone, a fraction of a parse. Of a text that parses, the same references
  // as its tree's; a text that does not scan raises the scanner's error.
  void VisitTextReferences(std::string_view text, const TsExprNode::TReferenceVisitor& visitor);
  virtual const TsExprIdentifierDef* LookupIdentifier(std::string_view name);
  void SetDialect(TsFormulaDialect dialect);

  TsFormulaDialect Dialect() const { return FDialect; }
  char ListSeparator() const { return FListSeparator; }
  const TFormatSettings& FormatSettings() const { return *FFormatSettings; }
  TsWorksheet* Worksheet() const { return FWorksheet; }
  const std::string& FormulaText() const { return FFormulaText; }
  const TsExprNode* RootNode() const { return FRoot.get(); }
  TsExprIdentifierDefs& Identifiers() { return FIdentifiers; }
  TsBuiltInExprCategories Categories() const { return FCategories; }
  void SetCategories(TsBuiltInExprCategories categories);
  void MarkIndexDirty() { FIndexDirty = true; }
  // The effective coordinate of a relative row or column under the base cells.
  uint32_t ShiftRow(uint32_t row, bool relative) const;
  uint32_t ShiftCol(uint32_t col, bool relative) const;
  // Base of printed R1C1 offsets.
  uint32_t R1C1BaseRow() const { return FDestRow; }
  uint32_t R1C1BaseCol() const { return FDestCol; }

  // The worksheet's formula contract.
  void ParseA1(std::string_view text) override { SetFormulaText(dlExcelA1, text); }
  void ParseR1C1(std::string_view text, uint32_t baseRow, uint32_t baseCol) override {
    SetFormulaTextR1C1(baseRow, baseCol, text);
  }
  void ParseDialect(std::string_view text, int dialect) override;
  std::string CanonicalText() const override;
  std::string A1Text() const override { return CanonicalText(); }
  bool RefersToOtherSheet() const override { return HasSheetReferences(); }
  void SetShift(uint32_t sourceRow, uint32_t sourceCol, uint32_t destRow, uint32_t destCol) override;
  TsFormulaTokens ExportTokens() const override;
  void ImportTokens(const TsFormulaTokens& tokens) override;

private:
  friend class TsExpressionScanner;
  void ParseFormulaText(TsFormulaDialect dialect, std::string_view text);
  void CopyWorkbookDateFormats() const;
  TsTokenKind NextToken() { return FScanner.GetToken(); }
  TsTokenKind Token() const { return FScanner.TokenKind(); }
  std::string CurrentTokenText() const;
  void CheckEnd() const;
  void Deeper(int& depth);
  void CountOperator();
  TsExprNodePtr ParseComparison();
  TsExprNodePtr ParseConcat();
  TsExprNodePtr ParseAdditive();
  TsExprNodePtr ParseMultiplicative();
  TsExprNodePtr ParsePower();
  TsExprNodePtr ParseUnary();
  TsExprNodePtr ParseParenthesised();
  TsExprNodePtr ParsePrimary();
  TsExprNodePtr ParseFunctionCall(const TsExprIdentifierDef* def);
  TsExprNodePtr ParseReference();
  TsExprNodePtr ParseNumber();
  TsExprNodePtr DecodeRpn(const TsRPNFormula& formula, size_t& index, int depth);
  TsExprNodePtr NewBinaryNode(TsElementKind kind, TsExprNodePtr left, TsExprNodePtr right);

  TsWorksheet* FWorksheet;
  TsBuiltInExprCategories FCategories;
  std::string FFormulaText;
  bool FParsedOk = false;  // the stored text gave a complete, valid tree
  TsExpressionScanner FScanner;
  TsExprNodePtr FRoot;
  TsExprIdentifierDefs FIdentifiers;
  std::unordered_map<std::string, const TsExprIdentifierDef*> FIndex;
  bool FIndexDirty = true;
  TsFormulaDialect FDialect = dlExcelA1;
  char FListSeparator = ',';
  const TFormatSettings* FFormatSettings;
  bool FHasBase = false;
  uint32_t FOriginRow = 0, FOriginCol = 0, FDestRow = 0, FDestCol = 0;
  int FDepth = 0;
  int FOperators = 0;
  uint64_t FNodes = 0;
};

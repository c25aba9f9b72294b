// Formula texts to trees, RPN elements and back, in every dialect.
#include <gtest/gtest.h>

#include <random>

#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/BuiltinFunctions.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaCalc.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

// Gives each test a fresh workbook with three sheets. Formulas are parsed against the first sheet,
// and the other two let sheet prefixes resolve, including a name with a space. The engine is
// started before each test and shut down after it.
class FormulaTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitFormulaEngine();
    sheet = book.AppendWorksheet("Sheet1");
    book.AppendWorksheet("Sheet2");
    book.AppendWorksheet("My sheet");
  }
  void TearDown() override { DoneFormulaEngine(); }

  // Parses text in one dialect and prints it in another, both defaulting to A1. Parse exceptions
  // are not caught here, so they fail the calling test.
  std::string Reprint(std::string_view text, TsFormulaDialect in = dlExcelA1, TsFormulaDialect out = dlExcelA1) {
    TsExpressionParser p(sheet);
    p.SetFormulaText(in, text);
    return p.GetFormulaText(out);
  }
  // Returns the message of the thrown Exception. A formula that parses gives "(no error)", which
  // differs from every expected message.
  std::string ErrorOf(std::string_view text, TsFormulaDialect dialect = dlExcelA1) {
    TsExpressionParser p(sheet);
    try {
      p.SetFormulaText(dialect, text);
    } catch (const Exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
};

// Pairs an input text with its expected printed form; in the error tests, Printed holds the
// expected message instead.
struct TCase {
  const char* Text;
  const char* Printed;
};

// Printing normalises the text: the leading '=' and spaces are dropped, 1e3 prints as 1000, and
// function names and booleans are written in upper case.
TEST_F(FormulaTest, OperatorsAndPrecedencePrintBackAndReparse) {
  const TCase cases[] = {
      {"=1+2", "1+2"},
      {"1+2*3", "1+2*3"},
      {"(1+2)*3", "(1+2)*3"},
      {"1-2-3", "1-2-3"},
      {"2^3^2", "2^3^2"},
      {"-2^2", "-2^2"},
      {"--1", "--1"},
      {"+-1", "+-1"},
      {"5%", "5%"},
      {"-5%", "-5%"},
      {"1+2*3^2%", "1+2*3^2%"},
      {"\"a\"&\"b\"", "\"a\"&\"b\""},
      {"1<2", "1<2"},
      {"1>2", "1>2"},
      {"1=2", "1=2"},
      {"1<>2", "1<>2"},
      {"1<=2", "1<=2"},
      {"1>=2", "1>=2"},
      {"1 + 2", "1+2"},
      {"1.5*2", "1.5*2"},
      {"1e3", "1000"},
      {"true", "TRUE"},
      {"FALSE", "FALSE"},
      {"#N/A", "#N/A"},
      {"#DIV/0!", "#DIV/0!"},
      {"\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"SUM(1,,3)", "SUM(1,,3)"},
      {"sum(A1:B2)", "SUM(A1:B2)"},
      {"Sum(1)", "SUM(1)"},
      {"PI()", "PI()"},
      {"TRUE()", "TRUE()"},
      {"IF(A1>1,\"x\",\"y\")", "IF(A1>1,\"x\",\"y\")"},
      {"LOG10(100)", "LOG10(100)"},
      {"ERROR.TYPE(#N/A)", "ERROR.TYPE(#N/A)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string printed = Reprint(c.Text);
    EXPECT_EQ(printed, c.Printed);
    // The printed form must be a fixed point: printing it again after a reparse gives the same
    // text.
    EXPECT_EQ(Reprint(printed), printed);
  }
}

TEST_F(FormulaTest, TreeShapeFollowsPrecedence) {
  // Checked through the postfix order of the exported elements.
  struct TShape {
    const char* Text;
    std::vector<TsElementKind> Kinds;
  };
  // The lists are in postfix order. "-2^2" applies the sign to 2 before the power, "2^3^2" is
  // (2^3)^2, "&" binds looser than "+" on either side, and an error literal such as #N/A can be
  // followed directly by "/".
  const TShape cases[] = {
      {"1+2*3^2%", {ekInteger, ekInteger, ekInteger, ekInteger, ekPercent, ekPower, ekMul, ekAdd}},
      {"-2^2", {ekInteger, ekUMinus, ekInteger, ekPower}},
      {"2^3^2", {ekInteger, ekInteger, ekPower, ekInteger, ekPower}},
      {"-5%", {ekInteger, ekUMinus, ekPercent}},
      {"1&2+3", {ekInteger, ekInteger, ekInteger, ekAdd, ekConcat}},
      {"1+2&3", {ekInteger, ekInteger, ekAdd, ekInteger, ekConcat}},
      {"1+2=3", {ekInteger, ekInteger, ekAdd, ekInteger, ekEqual}},
      {"(1)", {ekInteger, ekParen}},
      {"#REF!/0.2", {ekError, ekNumber, ekDiv}},
      {"#N/A/2", {ekError, ekInteger, ekDiv}},
      {"#DIV/0!^2", {ekError, ekInteger, ekPower}},
      {"SUM(A1,2)", {ekCell, ekInteger, ekFunc}},
  };
  for (const TShape& c : cases) {
    SCOPED_TRACE(c.Text);
    TsExpressionParser p(sheet);
    p.SetFormulaText(dlExcelA1, c.Text);
    std::vector<TsElementKind> kinds;
    // Only the kinds are compared, not the values the elements carry.
    for (const TsFormulaElement& e : p.ExportRpnFormula()) kinds.push_back(e.Kind);
    EXPECT_EQ(kinds, c.Kinds);
  }
}

TEST_F(FormulaTest, ReferencesInA1) {
  // A range is normalised so that its first corner is top-left. Each corner keeps its own flags,
  // so "$B5:A$1" becomes "A$1:$B5". Sheet names match regardless of case and print as they are
  // stored, and an unknown sheet or "#REF!A1" prints as #REF!.
  const TCase cases[] = {
      {"A1", "A1"},
      {"$A$1", "$A$1"},
      {"A$1+$A1", "A$1+$A1"},
      {"B5:A1", "A1:B5"},
      {"$B5:A$1", "A$1:$B5"},
      {"A1:A1", "A1"},
      {"Sheet2!A1", "Sheet2!A1"},
      {"sheet2!A1", "Sheet2!A1"},
      {"'My sheet'!A1", "'My sheet'!A1"},
      {"Sheet1!A1:B2", "Sheet1!A1:B2"},
      {"Sheet1:Sheet2!A1", "Sheet1:Sheet2!A1"},
      {"Sheet2:Sheet2!A1:B2", "Sheet2!A1:B2"},
      {"Nowhere!A1", "#REF!"},
      // A reference to a sheet that is gone, as Excel writes one.
      {"#REF!A1", "#REF!"},
      {"SUM(#REF!$A$1:B2,1)", "SUM(#REF!,1)"},
      {"#REF!/2", "#REF!/2"},
      {"SUM(Sheet2!A1:A3)", "SUM(Sheet2!A1:A3)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Reprint(c.Text), c.Printed);
  }
  // HasSheetReferences is true only when a sheet prefix appears in the formula.
  TsExpressionParser p(sheet);
  p.SetFormulaText(dlExcelA1, "1+Sheet2!A1");
  EXPECT_TRUE(p.HasSheetReferences());
  p.SetFormulaText(dlExcelA1, "1+A1");
  EXPECT_FALSE(p.HasSheetReferences());
}

TEST_F(FormulaTest, EachDialectPrintsItsOwnForm) {
  struct TDialectCase {
    const char* Text;
    const char* OpenDocument;
    // Base C3 is row 2, column 2, counted from zero. A1 is then R[-2]C[-2], while absolute $A$1
    // prints as R1C1, which counts from one.
    const char* R1C1;  // relative to C3
  };
  const TDialectCase cases[] = {
      {"A1", "[.A1]", "R[-2]C[-2]"},
      {"$A$1", "[.$A$1]", "R1C1"},
      {"C3", "[.C3]", "RC"},
      {"A1:B2", "[.A1:.B2]", "R[-2]C[-2]:R[-1]C[-1]"},
      {"Sheet2!A1", "[Sheet2.A1]", "Sheet2!R[-2]C[-2]"},
      {"'My sheet'!$A$1", "[$'My sheet'.$A$1]", "'My sheet'!R1C1"},
      {"SUM(1,,3)", "SUM(1;;3)", "SUM(1,,3)"},
  };
  // OpenDocument separates arguments with ';'. Each dialect's text, read back, must print the same
  // A1 text as a plain reprint of the input.
  for (const TDialectCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TsExpressionParser p(sheet);
    p.SetFormulaText(dlExcelA1, c.Text);
    EXPECT_EQ(p.GetFormulaText(dlOpenDocument), c.OpenDocument);
    EXPECT_EQ(p.GetFormulaTextR1C1(2, 2), c.R1C1);
    EXPECT_EQ(p.GetFormulaText(dlExcelA1), Reprint(c.Text));

    TsExpressionParser ods(sheet);
    ods.SetFormulaText(dlOpenDocument, c.OpenDocument);
    EXPECT_EQ(ods.GetFormulaText(dlExcelA1), Reprint(c.Text));
    TsExpressionParser r1c1(sheet);
    r1c1.SetFormulaTextR1C1(2, 2, c.R1C1);
    EXPECT_EQ(r1c1.GetFormulaText(dlExcelA1), Reprint(c.Text));
  }
}

// A range of one cell whose corners differ in their "$" flags is another
// formula than the cell: it prints with both corners in every dialect, each
// corner by its own flags, and reads back the same.
TEST_F(FormulaTest, EachCornerOfARangePrintsByItsOwnFlags) {
  struct TRangeCase {
    const char* Text;
    const char* A1;
    const char* OpenDocument;
    const char* R1C1;  // relative to C3
  };
  const TRangeCase cases[] = {
      {"$A$1:A1", "$A$1:A1", "[.$A$1:.A1]", "R1C1:R[-2]C[-2]"},
      {"A1:$A$1", "A1:$A$1", "[.A1:.$A$1]", "R[-2]C[-2]:R1C1"},
      {"A$1:A1", "A$1:A1", "[.A$1:.A1]", "R1C[-2]:R[-2]C[-2]"},
      {"A1:A1", "A1", "[.A1]", "R[-2]C[-2]"},
      {"$A$1:$A$1", "$A$1", "[.$A$1]", "R1C1"},
      {"$A$1:B2", "$A$1:B2", "[.$A$1:.B2]", "R1C1:R[-1]C[-1]"},
      {"A1:$B$2", "A1:$B$2", "[.A1:.$B$2]", "R[-2]C[-2]:R2C2"},
      {"Sheet2!$B$2:B2", "Sheet2!$B$2:B2", "[Sheet2.$B$2:.B2]", "Sheet2!R2C2:R[-1]C[-1]"},
      {"SUM($A$1:A1)", "SUM($A$1:A1)", "SUM([.$A$1:.A1])", "SUM(R1C1:R[-2]C[-2])"},
  };
  for (const TRangeCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TsExpressionParser p(sheet);
    p.SetFormulaText(dlExcelA1, c.Text);
    // The tree from the A1 text is the reference the other dialects' texts must parse back to.
    const TsRPNFormula tree = p.ExportRpnFormula();
    EXPECT_EQ(p.GetFormulaText(dlExcelA1), c.A1);
    EXPECT_EQ(p.GetFormulaText(dlOpenDocument), c.OpenDocument);
    EXPECT_EQ(p.GetFormulaTextR1C1(2, 2), c.R1C1);
    // When both corners carry the same flags, the range prints as a single cell. That text parses
    // to a cell element rather than this range tree, so the tree comparison is skipped.
    if (std::string_view(c.A1).find(':') == std::string_view::npos) continue;  // printed as the cell
    TsExpressionParser a1(sheet), ods(sheet), r1c1(sheet);
    a1.SetFormulaText(dlExcelA1, c.A1);
    ods.SetFormulaText(dlOpenDocument, c.OpenDocument);
    r1c1.SetFormulaTextR1C1(2, 2, c.R1C1);
    EXPECT_EQ(a1.ExportRpnFormula(), tree);
    EXPECT_EQ(ods.ExportRpnFormula(), tree);
    EXPECT_EQ(r1c1.ExportRpnFormula(), tree);
  }
}

// Sheet names beginning with a letter outside ASCII (Russian-language
// spreadsheets call their first sheet "Лист1") print quoted and read back
// quoted or not.
TEST_F(FormulaTest, SheetNamesBeginningWithLettersOutsideAscii) {
  // These sheets are added after the fixture's three, at indices 3 and 4.
  book.AppendWorksheet("Лист1");
  book.AppendWorksheet("Ünï");
  const TCase cases[] = {
      {"Лист1!A1", "'Лист1'!A1"},
      {"'Лист1'!A1", "'Лист1'!A1"},
      {"Ünï!B2:C3", "'Ünï'!B2:C3"},
      {"SUM(Лист1:Ünï!A1)+1", "SUM('Лист1':'Ünï'!A1)+1"},
      {"Лист1!$A$1*Ünï!A2", "'Лист1'!$A$1*'Ünï'!A2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TsExpressionParser p(sheet);
    p.SetFormulaText(dlExcelA1, c.Text);
    EXPECT_EQ(p.GetFormulaText(dlExcelA1), c.Printed);
    EXPECT_EQ(Reprint(c.Printed), c.Printed);
    TsExpressionParser r1c1(sheet);
    // The R1C1 text at base 0,0 and the OpenDocument text must both read back to the same quoted
    // A1 form.
    r1c1.SetFormulaTextR1C1(0, 0, p.GetFormulaTextR1C1(0, 0));
    EXPECT_EQ(r1c1.GetFormulaText(dlExcelA1), c.Printed);
    TsExpressionParser ods(sheet);
    ods.SetFormulaText(dlOpenDocument, p.GetFormulaText(dlOpenDocument));
    EXPECT_EQ(ods.GetFormulaText(dlExcelA1), c.Printed);
  }
  // A character outside ASCII that is no letter stays an unknown character.
  EXPECT_EQ(ErrorOf("1+€"), "Unknown character at pos 3: \"€\"");
}

// The sheet has 1,048,576 rows and 16,384 columns: a reference beyond them is
// a name, and a sheet prefix must name a sheet.
TEST_F(FormulaTest, ReferencesStayInsideTheSheet) {
  // XFD1048576 is the last cell of the sheet. One row or column beyond it, the text is no longer a
  // reference and fails as an unknown identifier, and so does an empty quoted sheet name.
  EXPECT_EQ(Reprint("XFD1048576"), "XFD1048576");
  EXPECT_EQ(Reprint("A1:XFD1048576"), "A1:XFD1048576");
  EXPECT_EQ(ErrorOf("A1048577"), "Unknown identifier: A1048577");
  EXPECT_EQ(ErrorOf("XFE1"), "Unknown identifier: XFE1");
  EXPECT_EQ(ErrorOf("A1:A1048577"), "Unknown identifier: A1:A1048577");
  EXPECT_EQ(ErrorOf("''!A1"), "Unknown identifier: ''!A1");
  EXPECT_EQ(ErrorOf("Sheet1:''!A1"), "Unknown identifier: Sheet1:''!A1");
  EXPECT_EQ(ErrorOf("[.A1048577]", dlOpenDocument), "Illegal structure of an OpenDocument cell range.");
  TsExpressionParser p(sheet);
  // R1C1 counts from one, so R1048576C16384 is the last cell. Read as an absolute reference, it
  // prints with both "$" signs.
  EXPECT_THROW(p.SetFormulaTextR1C1(0, 0, "R1048577C1"), EExprParser);
  EXPECT_THROW(p.SetFormulaTextR1C1(0, 0, "R1C16385"), EExprParser);
  p.SetFormulaTextR1C1(0, 0, "R1048576C16384");
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "$XFD$1048576");
}

// Copies move relative references; one moved off the sheet becomes #REF!.
TEST_F(FormulaTest, CopiedFormulasMoveTheirReferences) {
  struct TCopy {
    const char* Text;
    // The destination row and column, counted from zero. Copying "Sheet2!B2" from C5 to row 6,
    // column 3 moves it 2 rows down and 1 column right, giving C4.
    uint32_t Row, Col;  // source at C5 (row 4, column 2)
    const char* Copied;
  };
  const TCopy cases[] = {
      {"SUM(Sheet1:Sheet2!A1)", 5, 2, "SUM(Sheet1:Sheet2!A2)"},
      {"SUM(Sheet1:Sheet2!$A1)", 5, 3, "SUM(Sheet1:Sheet2!$A2)"},
      {"Sheet2!B2", 6, 3, "Sheet2!C4"},
      {"SUM(A3:B4)", 0, 2, "SUM(#REF!)"},
      {"SUM(A3:B4)", 2, 2, "SUM(A1:B2)"},
      {"SUM($A$3:B4)", 0, 2, "SUM(#REF!)"},
      {"SUM($A$3:B4)", 1, 2, "SUM($A1:B$3)"},
      {"B5+1", 4, 0, "#REF!+1"},
      {"SUM(Sheet1:Sheet2!A1:B2)", 4, 1, "SUM(#REF!)"},
      {"$A$1:C5", 4, 2, "$A$1:C5"},
  };
  for (const TCopy& c : cases) {
    SCOPED_TRACE(c.Text);
    // Each case writes its formula to C5 and copies it to Row, Col. Copying SUM(A3:B4) to row 0
    // moves it 4 rows up, so row 3 would fall to -1 and the range becomes #REF!.
    TCell* src = sheet->SetCellFormulaAt(4, 2, c.Text);
    TCell* dest = sheet->CopyCellFormulaAt(src, c.Row, c.Col);
    EXPECT_EQ(sheet->ReadFormula(dest), c.Copied);
  }
  // Printed for another cell through the base cells, the same.
  TsExpressionParser p(sheet);
  p.SetFormulaText(dlExcelA1, "A3+SUM(B1:B2)");
  // Shifted by the difference between the two base ranges, A3 and B1:B2 both leave the sheet and
  // print as #REF!. A range prints as a single #REF!.
  const TsCellRange origin{4, 2, 4, 2}, up{1, 1, 1, 1};
  p.SetBaseCells(&origin, &up);
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "#REF!+SUM(#REF!)");
  // A formula copied onto its own cell stays.
  TCell* own = sheet->SetCellFormulaAt(9, 0, "A1*2");
  EXPECT_EQ(sheet->ReadFormula(sheet->CopyCellFormulaAt(own, 9, 0)), "A1*2");
}

TEST_F(FormulaTest, OpenDocumentReferences) {
  TsExpressionParser p(sheet);
  p.SetFormulaText(dlOpenDocument, "[.AB12]");
  const TsRPNFormula f = p.ExportRpnFormula();
  // "[.AB12]" is one element holding the zero-based column 27 (AB is the 28th column) and row 11.
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].Col, 27u);
  EXPECT_EQ(f[0].Row, 11u);
  // An OpenDocument range over two sheets prints as a 3D A1 range.
  EXPECT_EQ(Reprint("[Sheet1.A1:Sheet2.B5]", dlOpenDocument), "Sheet1:Sheet2!A1:B5");
  EXPECT_EQ(Reprint("[.A1:.B2]", dlOpenDocument), "A1:B2");
}

TEST_F(FormulaTest, LocalDialectUsesTheWorkbookSeparators) {
  // The local dialect uses the workbook's separators, so "1,5;0" reads as 1.5 followed by a list
  // separator. The A1 dialect keeps '.' and ','.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  TsExpressionParser p(sheet);
  p.SetFormulaText(dlLocal, "ROUND(1,5;0)");
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "ROUND(1.5,0)");
  EXPECT_EQ(p.GetFormulaText(dlLocal), "ROUND(1,5;0)");
}

// Messages are compared word for word, positions included, so any change to the parser's wording
// or position counting breaks these cases.
TEST_F(FormulaTest, ErrorsCarryTheirMessages) {
  const TCase cases[] = {
      {"1<2<3", "Badly terminated expression. Found token at position 5 : <"},
      {"A1>>B1", "Unknown token at pos 5 : >"},
      {"ABS(1,2)", "Expected right bracket at position 7, but got ,"},
      {"POWER(1)", "Expected comma (,) at position 9, but got )"},
      {"SUM(1 2)", "Expected comma (,) at position 8, but got 2"},
      {"(1+2", "Expected right bracket at position 5, but got end of formula"},
      {"PI", "Expected left bracket at position 3, but got end of formula"},
      {"NOSUCH(1)", "Unknown identifier: NOSUCH"},
      {"1+", "Unexpected end of expression"},
      {"1<", "Unexpected end of expression"},
      {"\"abc", "Unterminated string"},
      {"1x", "Unexpected character in number : x"},
      {"1.2.3", "Invalid numerical value : 1.2.3"},
      {"1e", "Invalid numerical value : 1e"},
      {"1 ? 2", "Unknown character at pos 3: \"?\""},
      {"#n/a", "Unknown error type."},
      {"\"x\"%", "Cannot perform percent operation on expression of type rtString: \"x\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ErrorOf(c.Text), c.Printed);
  }
  EXPECT_EQ(ErrorOf("[.A0]", dlOpenDocument), "Illegal structure of an OpenDocument cell range.");
  EXPECT_EQ(ErrorOf("[.A1", dlOpenDocument), "Unexpected end of expression");
  EXPECT_EQ(ErrorOf("[.A1x", dlOpenDocument), "Expected right square bracket at positon 5, but got x");
  TsExpressionParser p(sheet);
  // The R1C1 dialect needs a base cell, so it goes only through the R1C1 methods; the plain text
  // methods throw for it.
  EXPECT_THROW(p.SetFormulaText(dlExcelR1C1, "R1C1"), Exception);
  EXPECT_THROW(p.GetFormulaText(dlExcelR1C1), Exception);
}

// What a formula holds that the engine does not calculate is named in its
// user's words beside the parser's message, for the log of a load: a
// function it lacks (without the prefix of Excel's newer ones), a range of
// whole columns or rows, a defined name, another workbook, nesting too deep;
// any other parse error is a formula it cannot read.
TEST_F(FormulaTest, WhatIsNotCalculatedIsNamedInItsUsersWords) {
  // deep has 600 brackets. longest has MaxFormulaOperators + 1 additions, one more than the
  // longest chain the flat-chain test accepts, so both must give the too-deep message.
  const std::string deep = std::string(600, '(') + "1" + std::string(600, ')');
  std::string longest = "1";
  for (int i = 0; i <= MaxFormulaOperators; ++i) longest += "+1";
  const char* const otherWorkbook = "a reference to another workbook";
  const struct {
    std::string Text;
    std::string Why;
  } cases[] = {
      {"_xlfn.STDEV.S(1,2)", "the function STDEV.S, which this program does not calculate"},
      {"1+_xlfn._xlws.SORT(A1:A3)", "the function SORT, which this program does not calculate"},
      {"NOSUCH(1)", "the function NOSUCH, which this program does not calculate"},
      {"SUM(B:B)", "a whole-column range (B:B), which this program does not calculate"},
      {"SUM($B:$D)*2", "a whole-column range ($B:$D), which this program does not calculate"},
      {"SUM(Sheet2!C:C)", "a whole-column range (Sheet2!C:C), which this program does not calculate"},
      {"SUM(1:3)", "a whole-row range (1:3), which this program does not calculate"},
      {"SUM($2:$5)", "a whole-row range ($2:$5), which this program does not calculate"},
      {"TaxRate*2", "the name TaxRate, which this program does not calculate"},
      {"'[prices.xlsx]Sheet1'!A1", otherWorkbook},
      {"[1]Sheet1!A1*2", otherWorkbook},
      {"'C:\\data\\[prices.xlsx]Sheet1'!A1+1", otherWorkbook},
      {"SUM([1]Sheet1!A1:A3)", otherWorkbook},
      {"[1]!Rate", otherWorkbook},
      {deep, TooDeepWhy},
      {longest, TooDeepWhy},
      {"1+", "a formula this program cannot read (Unexpected end of expression)"},
      {"1 ? 2", "a formula this program cannot read (Unknown character at pos 3: \"?\")"},
  };
  for (const auto& c : cases) {
    // Cuts the trace text to 40 characters, so that the long generated cases stay readable.
    SCOPED_TRACE(c.Text.substr(0, 40));
    TsExpressionParser p(sheet);
    try {
      p.SetFormulaText(dlExcelA1, c.Text);
      // Reached only if the text parses; every case here must throw.
      ADD_FAILURE() << "parsed";
    } catch (const Exception& e) {
      EXPECT_EQ(NotCalculatedWhy(e), c.Why);
    }
  }
}

TEST_F(FormulaTest, ArgumentCountsFollowTheParameterLetters) {
  // Zero arguments are accepted for SUM, ABS and ROW, and an optional trailing argument may be
  // left out. An extra argument to a function with a fixed count fails at its comma.
  const TCase accepted[] = {
      {"SUM()", "SUM()"},        {"ABS()", "ABS()"},        {"IF(1,2)", "IF(1,2)"},
      {"IF(1,2,3)", "IF(1,2,3)"}, {"LOG(1)", "LOG(1)"},      {"LOG(1,2)", "LOG(1,2)"},
      {"LEFT(\"a\")", "LEFT(\"a\")"}, {"SUBSTITUTE(\"a\",\"b\",\"c\")", "SUBSTITUTE(\"a\",\"b\",\"c\")"},
      {"ROW()", "ROW()"},        {"ROW(A1)", "ROW(A1)"},    {"SUMIF(A1:A2,1)", "SUMIF(A1:A2,1)"},
      {"MATCH(1,A1:A2)", "MATCH(1,A1:A2)"},                 {"COUNT(1,\"a\",TRUE)", "COUNT(1,\"a\",TRUE)"},
  };
  for (const TCase& c : accepted) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Reprint(c.Text), c.Printed);
  }
  EXPECT_EQ(ErrorOf("COUNTBLANK(A1,A2)"), "Expected right bracket at position 15, but got ,");
  EXPECT_EQ(ErrorOf("LOG(1,2,3)"), "Expected right bracket at position 9, but got ,");
  // A call keeps at most 255 arguments, the most a token list can count.
  std::string sum = "SUM(1";
  // Builds SUM with 255 arguments: the first "1" and then 254 more ",1". Adding a 256th argument
  // fails.
  for (int i = 1; i < 255; ++i) sum += ",1";
  EXPECT_EQ(Reprint(sum + ")"), sum + ")");
  EXPECT_EQ(ErrorOf(sum + ",1)"), "Too many arguments for function SUM");
}

TEST_F(FormulaTest, BaseCellsShiftRelativeReferences) {
  TsExpressionParser p(sheet);
  // Only the relative parts move. Shifting from A1 to C3 adds 2 rows and 2 columns, so B2 becomes
  // D4, $B$2 stays, and in $A$1:B2 only the second corner moves.
  p.SetFormulaText(dlExcelA1, "B2+$B$2+SUM($A$1:B2)");
  const TsCellRange origin{0, 0, 0, 0}, dest{2, 2, 2, 2};
  p.SetBaseCells(&origin, &dest);
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "D4+$B$2+SUM($A$1:D4)");

  // Moving a formula by tokens leaves the source's own text unshifted.
  TsExpressionParser src(sheet);
  src.SetFormulaText(dlExcelA1, "B2*2");
  // The shift applies to the exported tokens only. The imported copy prints B2 as C5, one column
  // right and three rows down, while the source's own texts remain B2*2.
  src.SetShift(0, 0, 3, 1);
  TsExpressionParser moved(sheet);
  moved.ImportTokens(src.ExportTokens());
  EXPECT_EQ(moved.CanonicalText(), "C5*2");
  EXPECT_EQ(src.CanonicalText(), "B2*2");
  EXPECT_EQ(src.A1Text(), "B2*2");
}

TEST_F(FormulaTest, FailedTextDoesNotPassWhenSetAgain) {
  TsExpressionParser p(sheet);
  // The same text set twice must be parsed and fail both times, leaving no tree, including texts
  // that fail after part of a tree was built.
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "1+"), EExprParser);
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "1+"), EExprParser);
  EXPECT_EQ(p.RootNode(), nullptr);
  // A text with a tree up to the offending token fails again as well.
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "1<2<3"), EExprParser);
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "1<2<3"), EExprParser);
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "\"x\"%"), EExprParser);
  EXPECT_THROW(p.SetFormulaText(dlExcelA1, "\"x\"%"), EExprParser);
  p.SetFormulaText(dlExcelA1, "1+2");
  p.SetFormulaText(dlExcelA1, "1+2");
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "1+2");
  // An empty text clears the tree and prints as empty.
  p.SetFormulaText(dlExcelA1, "");
  EXPECT_EQ(p.RootNode(), nullptr);
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "");
}

TEST_F(FormulaTest, DeepNestingIsAParseErrorNotACrash) {
  // 100000 brackets, 100000 signs and a chain of 100000 additions all stop with the nesting
  // message. At the same time, 200 brackets still parse and print back.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(ErrorOf(deep), "Formula is nested too deeply");
  EXPECT_EQ(ErrorOf(std::string(100000, '-') + "1"), "Formula is nested too deeply");
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += "+1";
  EXPECT_EQ(ErrorOf(chain), "Formula is nested too deeply");
  const std::string ok = std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_EQ(Reprint(ok), ok);
}

// Nesting is bounded, not the length of a chain of operators: a flat sum of
// 600 cells is an ordinary formula, from text and from a token list.
TEST_F(FormulaTest, FlatChainsOfOperatorsAreNoNesting) {
  // A sum of 600 cells, 1500 mixed operators and 600 powers all print back unchanged.
  std::string sum = "A1";
  for (int i = 2; i <= 600; ++i) sum += "+A" + std::to_string(i);
  EXPECT_EQ(Reprint(sum), sum);
  std::string mixed = "1";
  for (int i = 0; i < 1500; ++i) mixed += i % 3 == 0 ? "*2" : i % 3 == 1 ? "-3" : "&4";
  EXPECT_EQ(Reprint(mixed), mixed);
  std::string power = "2";
  for (int i = 0; i < 600; ++i) power += "^1";
  EXPECT_EQ(Reprint(power), power);

  // The longest chains a formula may hold print, copy and calculate without
  // exhausting the stack (run under ASan).
  std::string longest = "1";
  // This chain holds exactly MaxFormulaOperators additions, the most accepted. Since each "+1"
  // adds one to the initial 1, it evaluates to MaxFormulaOperators + 1.
  for (int i = 0; i < MaxFormulaOperators; ++i) longest += "+1";
  {
    TsExpressionParser q(sheet);
    q.SetFormulaText(dlExcelA1, longest);
    EXPECT_EQ(q.GetFormulaText(dlExcelA1), longest);
    EXPECT_DOUBLE_EQ(ResultAsFloat(q.Evaluate()), MaxFormulaOperators + 1);
    TsExpressionParser copy(sheet);
    copy.ImportRpnFormula(q.ExportRpnFormula());
    EXPECT_EQ(copy.GetFormulaText(dlExcelA1), longest);
  }
  EXPECT_EQ(ErrorOf(longest + "+1"), "Formula is nested too deeply");

  // Each new item takes the previous chain as its tail, and the innermost item comes first in the
  // postfix list. Rows 0 to 599 therefore build A1+A2+...+A600 with the same left-nested shape as
  // sum.
  TRPNChain chain = NewCellItem(0, 0, rfAllRel, nullptr);
  for (uint32_t r = 1; r < 600; ++r) chain = NewOperatorItem(ekAdd, NewCellItem(r, 0, rfAllRel, std::move(chain)));
  TsExpressionParser p(sheet);
  p.ImportRpnFormula(ChainToRpnFormula(std::move(chain)));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), sum);

  // Nesting stays bounded, from text and from a token list.
  EXPECT_EQ(ErrorOf(std::string(600, '(') + "1" + std::string(600, ')')), "Formula is nested too deeply");
  // Wraps a single integer in 600 bracket elements, which must exceed the nesting bound.
  TRPNChain nested = NewIntegerItem(1, nullptr);
  for (int i = 0; i < 600; ++i) nested = NewParenItem(std::move(nested));
  EXPECT_THROW(p.ImportRpnFormula(ChainToRpnFormula(std::move(nested))), EExprParser);
  // 1+(1+(1+...)) without brackets: each right operand nests.
  TRPNChain right = NewIntegerItem(1, nullptr);
  // Gives 601 integers followed by 600 additions in postfix order. That is 1+(1+(...)), with 600
  // levels of right operands.
  for (int i = 0; i < 600; ++i) right = NewIntegerItem(1, std::move(right));
  for (int i = 0; i < 600; ++i) right = NewOperatorItem(ekAdd, std::move(right));
  EXPECT_THROW(p.ImportRpnFormula(ChainToRpnFormula(std::move(right))), EExprParser);
}

// Random formula trees, built as token lists with brackets wherever the
// precedence needs them.
class TFormulaGenerator {
public:
  // A fixed seed makes the sequence of formulas repeatable. FSheets bounds the sheet indices a
  // reference may use.
  TFormulaGenerator(uint32_t seed, int sheets) : FRandom(seed), FSheets(sheets) {}

  // Returns the postfix tokens of one random expression; its precedence level is not needed here
  // and is discarded.
  TsRPNFormula Next() {
    TsRPNFormula out;
    Expression(out, 0);
    return out;
  }

private:
  // Precedence levels of what an expression's text begins and ends with.
  enum { lvComparison, lvConcat, lvAdditive, lvMultiplicative, lvPower, lvSign, lvPercent, lvPrimary };

  // Returns a uniform value from 0 to n-1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }
  bool Chance(int percent) { return Pick(100) < percent; }
  TsFormulaElement Element(TsElementKind kind) {
    TsFormulaElement e;
    e.Kind = kind;
    return e;
  }
  // Sets each relative flag with a 50% chance. The second-corner flags are set only for a range.
  TsRelFlags Flags(bool range) {
    TsRelFlags f;
    for (TsRelFlag flag : {rfRelRow, rfRelCol, rfRelRow2, rfRelCol2})
      if ((range || (flag != rfRelRow2 && flag != rfRelCol2)) && Chance(50)) f.Include(flag);
    return f;
  }
  // Biases indices toward the edges: 0, a small value, one of the last three below limit, or any
  // value.
  uint32_t Index(uint32_t limit) {
    switch (Pick(4)) {
      case 0: return 0;
      case 1: return static_cast<uint32_t>(Pick(30));
      case 2: return limit - 1 - static_cast<uint32_t>(Pick(3));
      default: return static_cast<uint32_t>(Pick(static_cast<int>(limit)));
    }
  }

  // An operand (or a bracketed expression) at least as tight as level.
  void Operand(TsRPNFormula& out, int depth, int level) {
    TsRPNFormula sub;
    if (Expression(sub, depth + 1) < level) sub.push_back(Element(ekParen));
    out.insert(out.end(), sub.begin(), sub.end());
  }

  int Expression(TsRPNFormula& out, int depth) {
    // Beyond depth 5, only leaves and references are chosen, which bounds the depth of the tree.
    const int choice = depth > 5 ? Pick(2) : Pick(10);
    switch (choice) {
      case 0: return Leaf(out);
      case 1: return Reference(out);
      case 2:
      case 3: {
        static constexpr TsElementKind ops[] = {ekEqual, ekNotEqual, ekLess, ekGreater, ekLessEqual, ekGreaterEqual,
                                                ekAdd,   ekSub,      ekConcat, ekMul,   ekDiv,       ekPower};
        const TsElementKind op = ops[Pick(12)];
        const int level = op == ekConcat                  ? lvConcat
                          : op == ekAdd || op == ekSub    ? lvAdditive
                          : op == ekMul || op == ekDiv    ? lvMultiplicative
                          : op == ekPower                 ? lvPower
                                                          : lvComparison;
        // Left-associative; at most one comparison without brackets.
        Operand(out, depth, level == lvComparison ? lvConcat : level);
        Operand(out, depth, level + 1);
        out.push_back(Element(op));
        return level;
      }
      case 4: {
        // Signs take an operand that is neither an operator nor a percentage.
        TsRPNFormula sub;
        const int level = Expression(sub, depth + 1);
        // A percentage under a sign is wrapped because "-5%" parses as (-5)%, with the sign below
        // the percentage.
        if (level < lvSign || level == lvPercent) sub.push_back(Element(ekParen));
        out.insert(out.end(), sub.begin(), sub.end());
        out.push_back(Element(Chance(50) ? ekUMinus : ekUPlus));
        return lvSign;
      }
      case 5:
        // A sign may stand unbracketed under a percentage, as in -5%.
        Operand(out, depth, lvSign);
        out.push_back(Element(ekPercent));
        return lvPercent;
      case 6:
        // Wraps any expression in explicit brackets. The call to Operand never adds a bracket of
        // its own, since every level is at least lvComparison.
        Operand(out, depth, lvComparison);
        out.push_back(Element(ekParen));
        return lvPrimary;
      default: return Call(out, depth);
    }
  }

  int Leaf(TsRPNFormula& out) {
    TsFormulaElement e;
    switch (Pick(5)) {
      case 0:
        e.Kind = ekInteger;
        // 1 << 40 gives an integer beyond 32 bits.
        e.IntValue = Chance(80) ? Pick(1000) : int64_t{1} << 40;
        break;
      case 1: {
        // Values that print exactly and are no whole numbers.
        static constexpr double values[] = {0.5, 1.25, 3.75, 1234.125, 1.5E-7, 2.5E20, 0.001};
        e.Kind = ekNumber;
        e.DoubleValue = values[Pick(7)];
        break;
      }
      case 2: {
        // These strings exercise quoting and escaping with an empty text, doubled quotes, both
        // separators, non-ASCII letters and text that looks like a formula.
        static constexpr const char* texts[] = {"", "a", "say \"hi\"", "x;y,z", "Grüße", "'q'", "1+2"};
        e.Kind = ekString;
        e.StringValue = texts[Pick(7)];
        break;
      }
      case 3:
        e.Kind = ekBool;
        // A boolean is carried in DoubleValue as 0 or 1.
        e.DoubleValue = Pick(2);
        break;
      default: {
        static constexpr TsErrorValue errors[] = {errEmptyIntersection, errDivideByZero, errWrongType,
                                                  errIllegalRef,        errWrongName,     errOverflow, errArgError};
        e.Kind = ekError;
        e.IntValue = errors[Pick(7)];
      }
    }
    out.push_back(e);
    return lvPrimary;
  }

  int Reference(TsRPNFormula& out) {
    TsFormulaElement e;
    const bool sheet = Chance(30);
    e.Row = Index(MaxReferenceRows);
    e.Col = Index(MaxReferenceCols);
    if (Chance(40)) {
      e.Kind = sheet ? ekCell3D : ekCell;
      e.RelFlags = Flags(false);
      if (sheet) e.Sheet = Pick(FSheets);
    } else {
      e.Kind = sheet ? ekCellRange3D : ekCellRange;
      e.RelFlags = Flags(true);
      // Some ranges of one cell, on one sheet or over several.
      e.Row2 = Chance(30) ? e.Row : e.Row + static_cast<uint32_t>(Pick(static_cast<int>(MaxReferenceRows - e.Row)));
      e.Col2 = Chance(30) ? e.Col : e.Col + static_cast<uint32_t>(Pick(static_cast<int>(MaxReferenceCols - e.Col)));
      if (sheet) {
        e.Sheet = Pick(FSheets);
        // Sheet2 is at least Sheet and stays below FSheets.
        e.Sheet2 = Chance(50) ? e.Sheet : e.Sheet + Pick(FSheets - e.Sheet);
      }
    }
    out.push_back(e);
    return lvPrimary;
  }

  int Call(TsRPNFormula& out, int depth) {
    const TsBuiltInExpressionManager& registry = BuiltinIdentifiers();
    const TsExprIdentifierDef* def = registry.Identifiers(Pick(registry.IdentifierCount()));
    const int n = def->ArgumentCount();
    // A negative count means a variable number of arguments, so -n plus 0 to 2 extra are used. A
    // zero count gives an empty call such as PI().
    int count = n < 0 ? -n + Pick(3) : n;
    // Empty brackets read as one missing argument: a call has at least one.
    if (n > 0)
      while (count > 1 && def->IsOptionalArgument(count) && Chance(40)) --count;
    for (int i = 0; i < count; ++i) {
      // A missing argument appears with a 10% chance, as in SUM(1,,3).
      if (Chance(10)) out.push_back(Element(ekMissingArg));
      else Operand(out, depth, lvComparison);
    }
    TsFormulaElement f = Element(ekFunc);
    f.FuncName = def->Name();
    f.ParamsNum = static_cast<uint8_t>(count);
    out.push_back(f);
    return lvPrimary;
  }

  std::mt19937 FRandom;
  int FSheets;
};

// The tree as the printing rules give it back: a range of one cell whose
// corners carry the same flags, on one sheet, prints as that cell.
TsRPNFormula AsPrintedTree(TsRPNFormula tree) {
  for (TsFormulaElement& e : tree) {
    // Mirrors the printing rule. A single-cell range on one sheet whose corners share the same
    // flags becomes the cell kind, with its second-corner fields reset, so it compares equal to
    // what the printed text parses to.
    const bool oneCell = (e.Kind == ekCellRange || (e.Kind == ekCellRange3D && e.Sheet == e.Sheet2)) &&
                         e.Row == e.Row2 && e.Col == e.Col2 &&
                         e.RelFlags.Contains(rfRelRow) == e.RelFlags.Contains(rfRelRow2) &&
                         e.RelFlags.Contains(rfRelCol) == e.RelFlags.Contains(rfRelCol2);
    if (!oneCell) continue;
    e.Kind = e.Kind == ekCellRange ? ekCell : ekCell3D;
    e.Row2 = e.Col2 = 0;
    e.Sheet2 = -1;
    e.RelFlags.Exclude(rfRelRow2);
    e.RelFlags.Exclude(rfRelCol2);
  }
  return tree;
}

// Generated formulas printed in each dialect parse back to the same tree.
TEST_F(FormulaTest, GeneratedFormulasRoundTripInEveryDialect) {
  // Adds sheets with non-ASCII names, a name beginning with a digit, and a name that reads as an
  // R1C1 reference, all of which need quoting.
  book.AppendWorksheet("Лист1");
  book.AppendWorksheet("Ünï");
  book.AppendWorksheet("1st");
  book.AppendWorksheet("R1C1");
  // Changes the separators so that the local dialect's text differs from the A1 dialect.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  TFormulaGenerator generator(20240611, book.SheetCount());
  int checked = 0;
  for (int i = 0; i < 3000; ++i) {
    const TsRPNFormula tokens = generator.Next();
    TsExpressionParser source(sheet);
    try {
      source.ImportRpnFormula(tokens);
    } catch (const EExprParser&) {
      continue;  // a percentage of a text, say: refused by the checks after parsing
    }
    const TsRPNFormula tree = AsPrintedTree(source.ExportRpnFormula());
    // Varies the base over 7 rows and 5 columns, so the R1C1 texts use different relative offsets.
    const uint32_t baseRow = static_cast<uint32_t>(i % 7) * 1000, baseCol = static_cast<uint32_t>(i % 5) * 300;
    for (TsFormulaDialect d : {dlExcelA1, dlExcelR1C1, dlOpenDocument, dlLocal}) {
      const std::string text = d == dlExcelR1C1 ? source.GetFormulaTextR1C1(baseRow, baseCol) : source.GetFormulaText(d);
      SCOPED_TRACE(std::to_string(static_cast<int>(d)) + ": " + text);
      TsExpressionParser back(sheet);
      try {
        if (d == dlExcelR1C1) back.SetFormulaTextR1C1(baseRow, baseCol, text);
        else back.SetFormulaText(d, text);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      const TsRPNFormula got = back.ExportRpnFormula();
      // Finds the first element that differs, so the failure message can report its kind and
      // values. The size check that follows catches a list that is longer than the tree.
      size_t k = 0;
      while (k < got.size() && k < tree.size() && got[k] == tree[k]) ++k;
      ASSERT_EQ(k, tree.size()) << "element " << k << " of " << tree.size() << "/" << got.size() << ": kind "
                                << (k < got.size() ? got[k].Kind : -1) << " for " << (k < tree.size() ? tree[k].Kind : -1)
                                << " int " << (k < got.size() ? got[k].IntValue : -1) << " double "
                                << (k < got.size() ? got[k].DoubleValue : -1);
      ASSERT_EQ(got.size(), tree.size());
    }
    ++checked;
  }
  // At least 2000 of the 3000 generated lists must import; the rest are refused, for instance a
  // percentage of a text.
  EXPECT_GT(checked, 2000);
}

TEST_F(FormulaTest, RpnExportImportRoundTrip) {
  const char* texts[] = {"1+2",           "SUM(A1,2)",         "IF(A1>=1,\"a\"&B2,-C3%)", "(1.5-2)/Sheet2!A1",
                         "SUM(Sheet1:Sheet2!A1:B2)", "LOG(8,2)^2", "TRUE<>FALSE", "#REF!", "ROUND(PI(),2)",
                         "\"q\"\"q\"", "SUM(1,,3)"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TsExpressionParser a(sheet);
    a.SetFormulaText(dlExcelA1, text);
    TsExpressionParser b(sheet);
    b.ImportRpnFormula(a.ExportRpnFormula());
    // Importing the exported elements must print the same text as the original.
    EXPECT_EQ(b.GetFormulaText(dlExcelA1), a.GetFormulaText(dlExcelA1));
  }
}

TEST_F(FormulaTest, RpnImportCases) {
  TsExpressionParser p(sheet);
  // The innermost item comes first, so subtracting 4 from a chain that starts with 3 prints as
  // 3-4.
  p.ImportRpnFormula(ChainToRpnFormula(NewOperatorItem(ekSub, NewNumberItem(4, NewNumberItem(3, nullptr)))));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "3-4");
  p.ImportRpnFormula(ChainToRpnFormula(NewFunctionItemByName("POWER", NewIntegerItem(3, NewIntegerItem(2, nullptr)))));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "POWER(2,3)");
  // Row 0xFFFFFFFF lies outside the sheet, so the reference prints as #REF!.
  p.ImportRpnFormula(ChainToRpnFormula(NewCellItem(0xFFFFFFFF, 0, rfAllRel, nullptr)));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "#REF!");
  p.ImportRpnFormula(ChainToRpnFormula(NewRange3DItem(1, 0, 0, -1, 2, 1, {}, nullptr)));
  // Empty flags make both corners absolute.
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "Sheet2!$A$1:$B$3");
  // A sheet the workbook does not have: a reference to nothing.
  p.ImportRpnFormula(ChainToRpnFormula(NewCell3DItem(7, 0, 0, {}, nullptr)));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "#REF!");
  p.ImportRpnFormula(ChainToRpnFormula(NewRange3DItem(0, 0, 0, 9, 2, 1, {}, nullptr)));
  EXPECT_EQ(p.GetFormulaText(dlExcelA1), "#REF!");
  p.ImportRpnFormula({});
  EXPECT_EQ(p.RootNode(), nullptr);

  // A list saved without its brackets prints with those its order needs, so
  // that the text reads back as the same calculation.
  const auto i = [](int64_t v, TRPNChain next) { return NewIntegerItem(v, std::move(next)); };
  const auto op = [](TsElementKind k, TRPNChain next) { return NewOperatorItem(k, std::move(next)); };
  struct {
    TRPNChain Chain;
    const char* Printed;
  } bare[] = {
      {op(ekMul, i(3, op(ekAdd, i(2, i(1, nullptr))))), "(1+2)*3"},
      {op(ekSub, op(ekAdd, i(3, i(2, i(1, nullptr))))), "1-(2+3)"},
      {op(ekSub, i(3, op(ekSub, i(2, i(1, nullptr))))), "1-2-3"},
      {op(ekAdd, i(3, op(ekConcat, i(2, i(1, nullptr))))), "(1&2)+3"},
      {op(ekConcat, op(ekAdd, i(3, i(2, i(1, nullptr))))), "1&2+3"},
      {op(ekUMinus, op(ekAdd, i(2, i(1, nullptr)))), "-(1+2)"},
      {op(ekPercent, op(ekMul, i(2, i(1, nullptr)))), "(1*2)%"},
      {op(ekPower, i(2, op(ekPower, i(3, i(2, nullptr))))), "2^3^2"},
      {op(ekPower, op(ekPower, i(2, i(3, i(2, nullptr))))), "2^(3^2)"},
      {op(ekEqual, i(3, op(ekLess, i(2, i(1, nullptr))))), "(1<2)=3"},
  };
  for (auto& c : bare) {
    p.ImportRpnFormula(ChainToRpnFormula(std::move(c.Chain)));
    const std::string text = p.GetFormulaText(dlExcelA1);
    EXPECT_EQ(text, c.Printed);
    TsExpressionParser back(sheet);
    back.SetFormulaText(dlExcelA1, text);
    // The reparsed text must calculate the same result as the imported list.
    EXPECT_EQ(ResultAsString(back.Evaluate()), ResultAsString(p.Evaluate())) << text;
  }

  // Damaged lists: an operator without operands, unknown names, sheets and kinds.
  const auto fails = [&](TRPNChain chain) {
    TsRPNFormula f = ChainToRpnFormula(std::move(chain));
    EXPECT_THROW(p.ImportRpnFormula(f), EExprParser);
  };
  // These lists fail in turn because of an addition with one operand, an unknown function, a list
  // operator, the error value 99, and SUM claiming 200 parameters with one operand.
  fails(NewOperatorItem(ekAdd, NewIntegerItem(1, nullptr)));
  fails(NewFunctionItem("NOSUCH", 1, NewIntegerItem(1, nullptr)));
  fails(NewOperatorItem(ekList, NewIntegerItem(1, NewIntegerItem(1, nullptr))));
  fails(NewErrorItem(static_cast<TsErrorValue>(99), nullptr));
  fails(NewFunctionItem("SUM", 200, NewIntegerItem(1, nullptr)));
}

TEST_F(FormulaTest, FunctionTableNamesNumbersAndCounts) {
  const TsBuiltInExpressionManager& r = BuiltinIdentifiers();
  ASSERT_EQ(r.IdentifierCount(), BuiltinFunctionCount);
  struct TFunc {
    const char* Name;
    int ExcelCode;
    int Count;
  };
  // An ExcelCode of -1 means the function has no code. A negative count means a variable number of
  // arguments, with its size giving the minimum, as in IF with -2.
  const TFunc cases[] = {{"SUM", 4, -1},  {"COUNT", 0, -1}, {"COUNTA", 169, -1}, {"IF", 1, -2},
                         {"AVERAGEIF", -1, 3}, {"PI", 19, 0}, {"LOG", 109, 2},   {"ROW", 8, 1},
                         {"ERROR.TYPE", 261, 1}, {"HYPERLINK", 359, 2}, {"COUNTBLANK", 347, 1}};
  for (const TFunc& c : cases) {
    SCOPED_TRACE(c.Name);
    const TsExprIdentifierDef* d = r.IdentifierByName(c.Name);
    EXPECT_EQ(d->ExcelCode, c.ExcelCode);
    EXPECT_EQ(d->ArgumentCount(), c.Count);
    if (c.ExcelCode >= 0) {
      EXPECT_EQ(r.FindIdentifierByExcelCode(c.ExcelCode), d);
    }
  }
  // No function is registered under code 100.
  EXPECT_EQ(r.FindIdentifierByExcelCode(100), nullptr);
  EXPECT_EQ(r.IdentifierByName("Sum"), r.IdentifierByName("SUM"));
  int perCategory[8] = {};
  for (int i = 0; i < r.IdentifierCount(); ++i) ++perCategory[r.Identifiers(i)->Category];
  EXPECT_EQ(perCategory[bcMath], 32);
  EXPECT_EQ(perCategory[bcDateTime], 14);
  EXPECT_EQ(perCategory[bcStrings], 16);
  EXPECT_EQ(perCategory[bcLogical], 6);
  EXPECT_EQ(perCategory[bcStatistics], 17);
  EXPECT_EQ(perCategory[bcInfo], 10);
  EXPECT_EQ(perCategory[bcLookup], 4);
  // Every function name parses as a call and prints back.
  for (int i = 0; i < r.IdentifierCount(); ++i) {
    const TsExprIdentifierDef* d = r.Identifiers(i);
    std::string call = d->Name() + "(";
    // Calls each function with as many arguments, each 1, as the size of its count.
    for (int a = 0; a < std::abs(d->ArgumentCount()); ++a) call += a ? ",1" : "1";
    call += ")";
    SCOPED_TRACE(call);
    EXPECT_EQ(Reprint(call), call);
  }
}

TEST_F(FormulaTest, RegistryChecks) {
  TsExprIdentifierDefs defs;
  // A trailing "+" makes the count variable, reported as -1. A lower-case letter marks an optional
  // parameter, so "Ff" counts 2 without being fixed.
  TsExprIdentifierDef* d = defs.AddFunction("F1", 'F', "F+", 1, nullptr);
  EXPECT_EQ(d->ArgumentCount(), -1);
  EXPECT_TRUE(d->VariableArgumentCount);
  d = defs.AddFunction("F2", 'F', "Ff", 2, nullptr);
  EXPECT_EQ(d->ArgumentCount(), 2);
  EXPECT_TRUE(d->IsOptionalArgument(2));
  EXPECT_FALSE(d->HasFixedArgumentCount());
  EXPECT_EQ(defs.AddFunction("F3", 'F', "", 3, nullptr)->ArgumentCount(), 0);
  try {
    // An invalid letter in the parameter string is refused with a message naming it.
    defs.AddFunction("F4", 'F', "FX", 4, nullptr);
    ADD_FAILURE();
  } catch (const EExprParser& e) {
    EXPECT_STREQ(e.what(), "\"X\" is not a valid return type indicator");
  }
  try {
    // Names clash regardless of case. A failed addition leaves the registry's count unchanged, and
    // F4 was never added to defs.
    BuiltinIdentifiers().AddFunction(bcUser, "sum", 'F', "F", 999, nullptr);
    ADD_FAILURE();
  } catch (const EExprParser& e) {
    EXPECT_STREQ(e.what(), "An identifier with name \"sum\" already exists.");
  }
  EXPECT_EQ(BuiltinIdentifiers().IdentifierCount(), BuiltinFunctionCount);
  EXPECT_EQ(defs.Count(), 3);
}

// The workbook keeps parsed formulas, logs parse errors per cell and keeps
// the cached values.
TEST_F(FormulaTest, WorkbookStoresParsedFormulas) {
  // The leading "=" is stripped and the function name is upper-cased.
  TCell* a = sheet->SetCellFormulaAt(0, 0, "=sum(b1:b3)*2");
  EXPECT_EQ(sheet->ReadFormula(a), "SUM(B1:B3)*2");
  // The R1C1 text is read relative to its own cell A2, so R[-1]C[1] is B1.
  TCell* b = sheet->SetCellFormulaAt(1, 0, "R[-1]C[1]+1", false, true);
  EXPECT_EQ(sheet->ReadFormula(b), "B1+1");
  TCell* c = sheet->SetCellFormulaAt(2, 0, "Sheet2!A1");
  // A reference to another sheet marks the cell with the cross-sheet flag.
  EXPECT_TRUE(c->Flags.Contains(flCrossSheetFormula));
  // Copying from A1 to B5 moves the range 4 rows down and 1 column right.
  TCell* down = sheet->CopyCellFormulaAt(a, 4, 1);
  EXPECT_EQ(sheet->ReadFormula(down), "SUM(C5:C7)*2");

  // While the workbook is reading, a parse error is logged with the cell's address. The formula
  // stays empty and the cell keeps the number 42 it already held.
  book.BeginReading();
  sheet->SetCellNumberAt(5, 0, 42);
  TCell* bad = sheet->SetCellFormulaAt(5, 0, "1+");
  book.EndReading(true);
  EXPECT_EQ(sheet->ReadFormula(bad), "");
  EXPECT_EQ(bad->NumberValue, 42);
  ASSERT_GE(book.ErrorMsg().Count(), 1);
  EXPECT_EQ(book.ErrorMsg()[book.ErrorMsg().Count() - 1],
            "Formula error in cell \"Sheet1!A6\": Unexpected end of expression");
}

}  // namespace

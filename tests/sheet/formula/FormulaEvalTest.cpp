// Evaluating formulas: the built-in functions against LibreOffice's results,
// the results this engine gives on purpose, the conversions, and the
// calculation of cells (dependency chains, circular references).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "ExcelResults.h"
#include "sheet/Cell.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaCalc.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

struct TExpected {
  const char* Formula;
  char Kind;  // e error, s text, b truth value, n number, 0 empty
  const char* Value;
};

const TExpected LibreOfficeCases[] = {
#include "../data/formula/formula-cases.inc"
};

class FormulaEvalTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitFormulaEngine();
    sheet = book.AppendWorksheet("Cases");
    other = book.AppendWorksheet("Other");
    // The data cells of make_formulas.py ...
    for (auto [ref, v] : {std::pair{"H1", 1.0}, {"H2", 3.0}, {"H3", 3.0}, {"H4", 5.0}, {"I1", 1.0}, {"I4", 45000.0},
                          {"J1", 1.0}, {"J2", 5.0}, {"J3", 10.0}, {"K1", 100.0}, {"K2", 200.0}, {"K3", 300.0}})
      sheet->SetCellNumberAt(Row(ref), Col(ref), v);
    sheet->SetCellTextAt(Row("I2"), Col("I2"), "text");
    sheet->SetCellTextAt(Row("L1"), Col("L1"), "abc");
    sheet->SetCellTextAt(Row("L2"), Col("L2"), "4");
    sheet->SetCellBooleanAt(Row("M1"), Col("M1"), true);
    // ... and a few of this test's own.
    sheet->SetCellNumberAt(Row("N1"), Col("N1"), 65);
    sheet->SetCellTextAt(Row("O1"), Col("O1"), ">");
    sheet->SetCellTextAt(Row("O2"), Col("O2"), "x");
    sheet->SetCellErrorAt(Row("Q1"), Col("Q1"), errDivideByZero);
    sheet->SetCellNumberAt(Row("R1"), Col("R1"), 1234.56789012345);
    sheet->SetCellNumberAt(Row("R2"), Col("R2"), 2.5);
    sheet->SetCellDateTimeAt(Row("R3"), Col("R3"), 43831);  // 2020-01-01
    sheet->SetCellDateTimeAt(Row("R4"), Col("R4"), 0.5);
    other->SetCellNumberAt(0, 0, 7);
  }
  void TearDown() override { DoneFormulaEngine(); }

  static uint32_t Row(const char* ref) {
    uint32_t r = 0, c = 0;
    TryParseCellText(ref, r, c);
    return r;
  }
  static uint32_t Col(const char* ref) {
    uint32_t r = 0, c = 0;
    TryParseCellText(ref, r, c);
    return c;
  }

  TsExpressionResult Eval(std::string_view formula) {
    TsExpressionParser p(sheet);
    p.SetFormulaText(dlExcelA1, formula);
    return p.Evaluate();
  }

  // The kind letter and text of a result, a cell reference read as its cell.
  static std::pair<char, std::string> Describe(const TsExpressionResult& r) {
    switch (r.ResultType) {
      case rtError: return {'e', ErrorValueText(r.ResError)};
      case rtString:
      case rtHyperlink: return {'s', ResultAsString(r)};
      case rtBoolean: return {'b', r.ResBoolean ? "TRUE" : "FALSE"};
      case rtInteger: return {'n', std::to_string(r.ResInteger)};
      case rtFloat:
      case rtDateTime: return {'n', NumberResultText(r.ResFloat)};
      case rtEmpty: return {'0', ""};
      case rtCell: {
        const TCell* cell = ResultCell(r);
        if (!cell) return {'0', ""};
        switch (cell->ContentKind) {
          case ckNumber:
          case ckDateTime: return {'n', NumberResultText(cell->NumberValue)};
          case ckText: return {'s', std::string(cell->Text())};
          case ckBoolean: return {'b', cell->BoolValue ? "TRUE" : "FALSE"};
          case ckError: return {'e', ErrorValueText(cell->ErrorValue)};
          default: return {'0', ""};
        }
      }
      default: return {'?', std::string(ResultTypeName(r.ResultType))};
    }
  }

  void ExpectResult(const TExpected& c) {
    SCOPED_TRACE(c.Formula);
    TsExpressionResult r;
    try {
      r = Eval(c.Formula);
    } catch (const Exception& e) {
      FAIL() << e.what();
    }
    const auto [kind, text] = Describe(r);
    ASSERT_EQ(kind, c.Kind) << text;
    if (kind == 'n') {
      const double want = std::stod(c.Value), got = std::stod(text);
      EXPECT_NEAR(got, want, 1e-13 * std::max(1.0, std::fabs(want))) << text;
    } else {
      EXPECT_EQ(text, c.Value);
    }
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  TsWorksheet* other = nullptr;
};

TEST_F(FormulaEvalTest, FunctionsAndOperatorsGiveLibreOfficesResults) {
  for (const TExpected& c : LibreOfficeCases) ExpectResult(c);
}

// The table of formulas with the results Excel documents, each case on a
// sheet of its own in a workbook of Excel's 1900 date system, calculated
// into its cell.
TEST_F(FormulaEvalTest, FormulasGiveTheResultsExcelDocuments) {
  TsWorkbook excel;
  excel.SetExcel1900Serials(true);
  const std::vector<TExcelCase> cases = ReadExcelResults();
  ASSERT_FALSE(cases.empty());
  for (const TExcelCase& c : cases) {
    SCOPED_TRACE(c.Name());
    TsWorksheet* s = excel.AppendWorksheet("Case " + std::to_string(c.Line));
    WriteExcelInputs(*s, c);
    TCell* cell = s->SetCellFormulaAt(c.Row, c.Col, c.Formula.substr(1));
    ASSERT_NO_THROW(CalcFormula(*s, *s->Formulas().FormulaOfCell(cell)));
    EXPECT_EQ(ExcelResultMismatch(c, s->LookupCell(c.Row, c.Col)), "");
  }
}

// Results where spreadsheet programs differ among themselves: this engine
// gives Excel's (the workbook here counts days as LibreOffice does, from
// 1899-12-30).
TEST_F(FormulaEvalTest, DeliberateResults) {
  const TExpected cases[] = {
      // arithmetic: an operand's error is the result; texts compare without case
      {"=(1/0)+1", 'e', "#DIV/0!"},
      {"=\"a\"=\"A\"", 'b', "TRUE"},
      {"=\"a\"<\"b\"", 'b', "TRUE"},
      {"=Z1<1", 'b', "TRUE"},
      {"=Z1=Z2", 'b', "TRUE"},
      {"=1/0=1/0", 'e', "#DIV/0!"},
      {"=1/0<>SQRT(-1)", 'e', "#DIV/0!"},
      // math: away from zero to the next number of the parity
      {"=EVEN(2)", 'n', "2"},
      {"=ODD(3)", 'n', "3"},
      {"=ODD(0)", 'n', "1"},
      {"=ODD(-1)", 'n', "-1"},
      {"=EVEN(TRUE())", 'n', "2"},
      {"=EVEN(L1)", 'e', "#VALUE!"},
      {"=MOD(-7,3)", 'n', "2"},
      {"=MOD(7.9,2)", 'n', "1.9"},
      {"=CEILING(2.5,0)", 'n', "0"},
      {"=FLOOR(2.5,0)", 'e', "#DIV/0!"},
      {"=POWER(-8,1/3)", 'e', "#NUM!"},
      {"=POWER(0,-1)", 'e', "#DIV/0!"},
      {"=FACT(5)", 'n', "120"},
      // date and time: DATEDIF counts from the first date to the later second
      {"=DATEDIF(45000,44000,\"D\")", 'e', "#NUM!"},
      {"=DATEDIF(44000,45000,\"D\")", 'n', "1000"},
      {"=DATEDIF(44000,45000,\"d\")", 'n', "1000"},
      {"=DATEDIF(44000,44729,\"Y\")", 'n', "1"},
      {"=DATEDIF(44000,44730,\"Y\")", 'n', "2"},
      {"=DATEDIF(44000,45000,\"M\")", 'n', "32"},
      {"=DATEDIF(44000,45000,\"x\")", 'e', "#NUM!"},
      {"=DAY(TRUE())", 'n', "31"},
      {"=DAY(N1)", 'n', "5"},
      {"=WEEKDAY(0,2)", 'n', "6"},
      {"=WEEKDAY(0,3)", 'n', "5"},
      {"=DATEVALUE(L1)", 'e', "#VALUE!"},
      // text
      {"=LEFT(\"\")", 's', ""},
      {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\",2)", 's', "aaa"},
      {"=SUBSTITUTE(\"aaaa\",\"aa\",\"b\",2)", 's', "aab"},
      {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\",5)", 's', "aaa"},
      {"=SUBSTITUTE(\"abc\",\"b\",\"x\",0)", 'e', "#VALUE!"},
      {"=REPT(\"ab\",\"3\")", 's', "ababab"},
      {"=REPLACE(L1,1,0,\"X\")", 's', "Xabc"},
      {"=CHAR(N1)", 's', "A"},
      {"=CHAR(256)", 'e', "#VALUE!"},
      {"=CHAR(1/0)", 'e', "#DIV/0!"},
      {"=CODE(\"é\")", 'n', "233"},
      {"=CODE(\"\")", 'e', "#VALUE!"},
      {"=TRIM(\"  a  b\t\")", 's', "a b\t"},
      {"=VALUE(\"abc\")", 'e', "#VALUE!"},
      // logical and information
      {"=AND(TRUE(),1)", 'b', "TRUE"},
      {"=OR(0,TRUE())", 'b', "TRUE"},
      {"=IF(FALSE(),1,2,3)", 'n', "2"},
      {"=ERROR.TYPE(SQRT(-1))", 'n', "6"},
      {"=ERROR.TYPE(Q1)", 'n', "2"},
      {"=ISERROR(Q1)", 'b', "TRUE"},
      {"=ISBLANK(\"\")", 'b', "FALSE"},
      {"=COLUMN()", 'e', "#N/A"},
      // lookup: the first equal value, the last one not greater
      {"=MATCH(3,H1:H4,0)", 'n', "2"},
      {"=MATCH(4,H1:H4,1)", 'n', "3"},
      {"=MATCH(1,H1:K1,0)", 'n', "1"},
      {"=MATCH(5,H1:I4,0)", 'e', "#N/A"},
      {"=MATCH(\"X\",L1:L2,0)", 'e', "#N/A"},
      {"=MATCH(\"A*\",L1:L2,0)", 'n', "1"},
      // statistics: a cell counts only when it holds a number
      {"=COUNT(Z1)", 'n', "0"},
      {"=COUNT(L1,H1:H4)", 'n', "4"},
      {"=COUNTA(1,\"\",TRUE())", 'n', "3"},
      {"=COUNTBLANK(Z1)", 'n', "1"},
      {"=COUNTBLANK(H1)", 'n', "0"},
      {"=AVERAGEIF(J1:J3,\">100\")", 'e', "#DIV/0!"},
      {"=SUMIF(L1:L2,\"abc\")", 'n', "0"},
      {"=COUNTIF(J1:J3,\">=\")", 'n', "0"},
      {"=COUNTIF(J1:J3,\"=\")", 'n', "0"},
      {"=COUNTIF(L1:L2,\"4\")", 'n', "1"},
      {"=COUNTIF(L1:L2,\">3\")", 'n', "0"},
      {"=AND(TRUE(),)", 'b', "FALSE"},
      {"=COUNTIF(O1:O2,\">\")", 'n', "1"},
      {"=COUNTIF(L1:L2,\"ABC\")", 'n', "1"},
      {"=COUNTIF(Z1:Z5,\"\")", 'n', "5"},
      {"=SUMIF(Z1:Z3,\"\",J1:J3)", 'n', "16"},
      {"=SUMIF(J1:J3,\"<>\",K1:K3)", 'n', "600"},
      {"=COUNTIF(1,\">0\")", 'e', "#N/A"},
      {"=COUNTIF(Cases:Other!A1:A3,1)", 'e', "#N/A"},
      {"=SUM(Other!A1,Cases:Other!A1:A3)", 'n', "14"},
      // a text cell counts nothing, a text given that is no number is an error
      {"=SUM(L1)", 'n', "0"},
      {"=AVERAGE(L1,1)", 'n', "1"},
      {"=SUM(\"abc\",1)", 'e', "#VALUE!"},
      {"=STDEV(1)", 'e', "#DIV/0!"},
      // an explicitly missing argument adds nothing and counts as no count
      {"=COUNT(1,,2)", 'n', "2"},
      {"=COUNTA(1,,2)", 'n', "2"},
      {"=LEFT(\"abc\",)", 's', "a"},
      {"=RIGHT(\"abc\",)", 's', "c"},
      {"=AVERAGE(Z1:Z3)", 'e', "#DIV/0!"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
}

// Faults of the arithmetic and the functions: every one gives an error value.
TEST_F(FormulaEvalTest, OverflowDivisionAndIntegerRangeGiveErrorValues) {
  const TExpected cases[] = {
      {"=1/0", 'e', "#DIV/0!"},
      {"=0^-1", 'e', "#DIV/0!"},
      {"=1E308*10", 'e', "#NUM!"},
      {"=-1E308-1E308", 'e', "#NUM!"},
      {"=10^400", 'e', "#NUM!"},
      {"=(-8)^(1/3)", 'e', "#NUM!"},
      {"=MOD(1E10,3)", 'n', "1"},
      {"=MOD(-2147483648,-1)", 'n', "0"},
      {"=INT(1E10)", 'n', "1E10"},
      {"=CEILING(1E300,1)", 'n', "1E300"},
      {"=FLOOR(-1E300,1)", 'n', "-1E300"},
      {"=EVEN(1E10)", 'n', "1E10"},
      {"=ODD(-1E300)", 'n', "-1E300"},
      {"=FACT(1E10)", 'e', "#NUM!"},
      {"=FACT(171)", 'e', "#NUM!"},
      {"=EXP(1E5)", 'e', "#NUM!"},
      {"=SINH(1E5)", 'e', "#NUM!"},
      {"=LOG(8,1)", 'e', "#DIV/0!"},
      {"=LOG(8,0)", 'e', "#NUM!"},
      {"=ACOSH(1E300)", 'n', "691.4686750787736"},
      {"=ROUND(1E300,2)", 'n', "1E300"},
      {"=ROUND(1.5,1E10)", 'n', "1.5"},
      {"=CHAR(1E10)", 'e', "#VALUE!"},
      {"=YEAR(1E10)", 'e', "#NUM!"},
      {"=WEEKDAY(1E300)", 'e', "#NUM!"},
      {"=DATE(1E10,1,1)", 'e', "#NUM!"},
      {"=SUMSQ(1E200,1E200)", 'e', "#NUM!"},
      {"=PRODUCT(1E200,1E200)", 'e', "#NUM!"},
      {"=VAR(1E300,-1E300)", 'e', "#NUM!"},
      {"=-(-9223372036854775807-1)", 'n', "9.22337203685478E18"},
      {"=TAN(0)", 'n', "0"},
      {"=TAN(PI())", 'n', "-1.22464679914735E-16"},
      {"=TAN(PI()/2)", 'n', "1.63312393531954E16"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
}

// Months and days beyond their ranges roll over, a year below 1900 is that
// many years after 1900, hours past 24 are the time of day; a date before
// the first day or after 9999 and a negative time are errors.
TEST_F(FormulaEvalTest, InvalidDatesAndTimesGiveErrorValues) {
  const TExpected cases[] = {
      {"=DATE(2023,2,30)", 'n', "44987"},  {"=DATE(2023,13,1)", 'n', "45292"}, {"=DATE(0,1,1)", 'n', "2"},
      {"=DATE(10000,1,1)", 'e', "#NUM!"},  {"=DATE(2024,2,29)", 'n', "45351"}, {"=TIME(24,0,0)", 'n', "0"},
      {"=TIME(-1,0,0)", 'e', "#NUM!"},     {"=TIME(0,60,0)", 'n', "0.0416666666666667"},
      {"=TIME(12,30,0)", 'n', "0.520833333333333"}, {"=DATE(-1,1,1)", 'e', "#NUM!"},
      {"=DATE(1900,1,-5)", 'e', "#NUM!"},  {"=DATE(9999,12,32)", 'e', "#NUM!"}, {"=TIME(32768,0,0)", 'e', "#NUM!"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
}

// TEXT's format is a number format of the workbook model, never a
// formatting template: directives are no more than characters of a format.
TEST_F(FormulaEvalTest, TextFormatIsNeverATemplate) {
  const char* formats[] = {"%.2f", "%s%s%s%s%n", "%999999999f", "%x%p%n", "%*d", "%ls"};
  for (const char* f : formats) {
    SCOPED_TRACE(f);
    const TsExpressionResult r = Eval(std::string("TEXT(3.14159,\"") + f + "\")");
    ASSERT_TRUE(r.ResultType == rtString || r.ResultType == rtError);
    EXPECT_NE(ResultAsString(r), "3.14");
    EXPECT_LT(r.ResString.size(), 64u);
  }
  EXPECT_EQ(ResultAsString(Eval("TEXT(3.14159,\"0.00\")")), "3.14");
  EXPECT_EQ(ResultAsString(Eval("TEXT(43831,\"yyyy-mm-dd\")")), "2020-01-01");
}

TEST_F(FormulaEvalTest, PowerAndReptAreBounded) {
  const auto start = std::chrono::steady_clock::now();
  const TExpected cases[] = {
      {"=POWER(2,2147483647)", 'e', "#NUM!"},
      {"=POWER(1.0000001,2147483647)", 'n', "1.8366448196907325E93"},
      {"=POWER(0.5,-2147483647)", 'e', "#NUM!"},
      {"=POWER(2,-2147483647)", 'n', "0"},
      {"=2^2147483647", 'e', "#NUM!"},
      {"=REPT(\"ab\",2147483647)", 'e', "#VALUE!"},
      {"=REPT(\"é\",32768)", 'e', "#VALUE!"},
  };
  for (const TExpected& c : cases) {
    SCOPED_TRACE(c.Formula);
    const auto [kind, text] = Describe(Eval(c.Formula));
    ASSERT_EQ(kind, c.Kind) << text;
    if (kind == 'n') EXPECT_NEAR(std::stod(text), std::stod(c.Value), 1e-9 * std::max(1.0, std::stod(c.Value)));
    else EXPECT_EQ(text, c.Value);
  }
  EXPECT_EQ(Utf8Length(Eval("REPT(\"é\",32767)").ResString), 32767u);
  // No loop of 2^31 steps ran (generous, even under sanitizers).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Every text result is held to 32,767 characters: beyond, an error value,
// and nothing larger is built on the way.
TEST_F(FormulaEvalTest, TextResultsAreBounded) {
  sheet->SetCellTextAt(Row("S1"), Col("S1"), std::string(40000, 'x'));
  const std::string bs(32767, 'b'), xs(32767, 'x');
  const TExpected cases[] = {
      {"=SUBSTITUTE(REPT(\"a\",10000),\"a\",REPT(\"b\",10000))", 'e', "#VALUE!"},
      {"=SUBSTITUTE(REPT(\"ab\",16000),\"a\",\"cc\")", 'e', "#VALUE!"},
      {"=SUBSTITUTE(REPT(\"a\",32767),\"a\",\"b\")", 's', bs.c_str()},
      {"=LEN(SUBSTITUTE(REPT(\"ab\",10000),\"a\",\"cc\"))", 'n', "30000"},
      {"=REPT(\"a\",20000)&REPT(\"b\",20000)", 'e', "#VALUE!"},
      {"=CONCATENATE(REPT(\"a\",20000),REPT(\"b\",20000))", 'e', "#VALUE!"},
      {"=REPLACE(REPT(\"a\",30000),1,0,REPT(\"b\",3000))", 'e', "#VALUE!"},
      {"=UPPER(S1)", 'e', "#VALUE!"},
      {"=LEFT(S1,40000)", 'e', "#VALUE!"},
      {"=MID(S1,1,32767)", 's', xs.c_str()},
      {"=TRIM(S1)", 'e', "#VALUE!"},
      {"=S1&\"\"", 'e', "#VALUE!"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
  // Much larger ones end as error values too, not as exceptions.
  EXPECT_EQ(Describe(Eval("SUBSTITUTE(REPT(\"a\",32767),\"a\",REPT(\"b\",32767))")).second, "#VALUE!");
  // and LEN carries that error.
  EXPECT_EQ(Describe(Eval("LEN(SUBSTITUTE(REPT(\"a\",32767),\"a\",REPT(\"b\",32767)))")).second, "#VALUE!");
}

// TEXT's format: letters that are no codes show as themselves; an empty
// format gives an empty text; a text shows by the format's text section.
TEST_F(FormulaEvalTest, TextFormatLetters) {
  const TExpected cases[] = {
      {"=TEXT(12,\"Total: 0\")", 's', "Total: 12"},
      {"=TEXT(12,\"abc\")", 's', "abc"},
      {"=TEXT(12,\"0 kg\")", 's', "12 kg"},
      {"=TEXT(0.75,\"h:mm AM/PM\")", 's', "6:00 PM"},
      {"=TEXT(0.25,\"h:mm a/p\")", 's', "6:00 a"},
      {"=TEXT(0.75,\"hh:mm\")", 's', "18:00"},
      {"=TEXT(12,\"General\")", 's', "12"},
      {"=TEXT(1.5,\"\")", 's', ""},
      {"=TEXT(\"abc\",\"@\")", 's', "abc"},
      {"=TEXT(\"abc\",\"0.00\")", 's', "abc"},
      {"=TEXT(\"abc\",\"\"\"<\"\"@\"\">\"\"\")", 's', "<abc>"},
      {"=TEXT(L1,\"0;-0;0;[@]\")", 's', "[abc]"},
      {"=TEXT(\"12\",\"0.00\")", 's', "12.00"},
      {"=TEXT(45000,\"yyyy-mm-dd\")", 's', "2023-03-15"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
}

TEST_F(FormulaEvalTest, NumbersBecomeTextWithFifteenDigits) {
  EXPECT_EQ(ResultAsString(Eval("\"x\"&R1")), "x1234.56789012345");
  EXPECT_EQ(ResultAsString(Eval("\"x\"&(1/3)")), "x0.333333333333333");
  EXPECT_EQ(ResultAsString(Eval("CONCATENATE(R1)")), "1234.56789012345");
  EXPECT_EQ(ResultAsString(Eval("\"x\"&1E20")), "x1E+20");
  EXPECT_EQ(ResultAsString(Eval("\"x\"&1.5E-7")), "x1.5E-07");
  // A date cell is its serial whatever the workbook's date formats, and a
  // boolean TRUE or FALSE.
  book.FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  book.FormatSettings().LongTimeFormat = "hh:nn:ss";
  EXPECT_EQ(ResultAsString(Eval("\"\"&R3")), "43831");
  EXPECT_EQ(ResultAsString(Eval("\"\"&R4")), "0.5");
  EXPECT_EQ(ResultAsString(Eval("M1&\"-\"&FALSE()")), "TRUE-FALSE");
}

// A workbook's numbers stand for dates as its serials do, so a date taken as
// a number is its serial and a number taken as a date the day of that serial
// (R3 holds the date 2020-01-01, R4 noon).
TEST_F(FormulaEvalTest, NumbersStandForDatesAsTheWorkbooksSerials) {
  // The 1904 date system: serial 0 is 1904-01-01, a Friday.
  book.SetDateShift(1462);
  const TExpected system1904[] = {
      {"=R3*1", 'n', "42369"},          {"=-R3", 'n', "-42369"},          {"=MAX(R3,1)", 'n', "42369"},
      {"=R3-DATE(2020,1,1)", 'n', "0"}, {"=DATE(1904,1,2)+0", 'n', "1"}, {"=R4*2", 'n', "1"},
      {"=TIME(12,0,0)+0", 'n', "0.5"},  {"=YEAR(0)", 'n', "1904"},        {"=DAY(1)", 'n', "2"},
      {"=WEEKDAY(0)", 'n', "6"},        {"=COUNTIF(R3,\">42368\")", 'n', "1"},
      {"=\"x\"&DATE(1904,1,3)", 's', "x2"}, {"=TEXT(45000,\"yyyy-mm-dd\")", 's', "2027-03-16"},
  };
  for (const TExpected& c : system1904) ExpectResult(c);
  // Excel's 1900 system: its serials 1 to 59 are a day later than this
  // program's days of those numbers (it counts a 1900-02-29).
  book.SetDateShift(0);
  book.SetExcel1900Serials(true);
  const TExpected system1900[] = {
      {"=DATE(1900,1,15)+0", 'n', "15"}, {"=DATE(1900,3,1)+0", 'n', "61"}, {"=DAY(15)", 'n', "15"},
      {"=R3*1", 'n', "43831"},           {"=TEXT(30,\"yyyy-mm-dd\")", 's', "1900-01-30"},
  };
  for (const TExpected& c : system1900) ExpectResult(c);
  // A workbook of this program's days keeps them.
  book.SetExcel1900Serials(false);
  ExpectResult({"=DATE(1900,1,15)+0", 'n', "16"});
}

TEST_F(FormulaEvalTest, OperatorConversions) {
  const TExpected cases[] = {
      {"=5%", 'n', "0.05"},      {"=R1%", 'n', "12.3456789012345"}, {"=-R2", 'n', "-2.5"}, {"=-H2", 'n', "-3"},
      {"=-L2", 'n', "-4"},       {"=-L1", 'e', "#VALUE!"},          {"=-M1", 'n', "-1"},      {"=+H2", 'n', "3"},
      {"=-Z1", 'n', "0"},        {"=-\"4\"", 'n', "-4"},            {"=-\"x\"", 'e', "#VALUE!"},
      {"=\"a\"&1/0", 'e', "#DIV/0!"}, {"=Z1=\"\"", 'b', "TRUE"},   {"=Z1<=Z2", 'b', "TRUE"}, {"=1<=Z1", 'b', "FALSE"},
      {"=L1>\"ABC\"", 'b', "FALSE"},  {"=L1+1", 'e', "#VALUE!"},  {"=Q1+1", 'e', "#DIV/0!"}, {"=Q1&\"\"", 'e', "#DIV/0!"},
      {"=+\"a\"", 's', "a"},        {"=-Q1", 'e', "#DIV/0!"},   {"=\"50\"+\"25%\"", 'n', "50.25"},
      {"=1+\"1,000\"", 'n', "1001"}, {"=1+\" $5 \"", 'n', "6"},  {"=1+\"1,00\"", 'e', "#VALUE!"},
      {"=\"-1,234.5\"*2", 'n', "-2469"},
  };
  for (const TExpected& c : cases) ExpectResult(c);
  EXPECT_EQ(Eval("-H2").ResultType, rtInteger);
  EXPECT_EQ(Eval("-R2").ResultType, rtFloat);
  EXPECT_EQ(Eval("VALUE(\"12\")").ResultType, rtInteger);
  EXPECT_EQ(Eval("VALUE(\"1.5\")").ResultType, rtFloat);
  EXPECT_EQ(Eval("FACT(5)").ResultType, rtFloat);
  EXPECT_EQ(Eval("IF(TRUE(),H1)").ResultType, rtCell);
  EXPECT_EQ(Eval("IF(FALSE(),1,)").ResultType, rtMissingArg);
  EXPECT_EQ(Eval("HYPERLINK(\"u\",\"n\")").ResString, "u|#@#|n");
}

TEST_F(FormulaEvalTest, ConversionsOfResults) {
  TsExpressionResult r;
  SetFloatResult(r, std::nan(""));
  EXPECT_EQ(r.ResultType, rtError);
  EXPECT_EQ(r.ResError, errWrongType);
  SetFloatResult(r, HUGE_VAL);
  EXPECT_EQ(r.ResError, errOverflow);
  SetStringResult(r, "17.9");
  EXPECT_EQ(ResultAsInteger(r), 0);  // not a decimal integer
  EXPECT_DOUBLE_EQ(ResultAsFloat(r), 17.9);
  SetFloatResult(r, 1e12);
  EXPECT_EQ(ResultAsInteger(r), 2147483647);  // clamped, never undefined
  int32_t n = 0;
  EXPECT_FALSE(TryResultAsInteger(r, n));
  SetFloatResult(r, -7.9);
  EXPECT_TRUE(TryResultAsInteger(r, n));
  EXPECT_EQ(n, -7);
  // 300 number cells give 300 values; text cells are skipped.
  for (uint32_t i = 0; i < 300; ++i) other->SetCellNumberAt(i, 5, i);
  other->SetCellTextAt(300, 5, "x");
  TsExprParameterArray args(1);
  args[0].ResultType = rtCellRange;
  args[0].Worksheet = sheet;
  args[0].ResSheet = args[0].ResSheet2 = 1;
  args[0].ResRow = 0;
  args[0].ResRow2 = 400;
  args[0].ResCol = args[0].ResCol2 = 5;
  std::vector<double> values;
  TsErrorValue error = errOK;
  ASSERT_TRUE(ResultsToFloatArray(args, values, error));
  EXPECT_EQ(values.size(), 300u);
  EXPECT_DOUBLE_EQ(values[299], 299);
}

TEST_F(FormulaEvalTest, ClockAndRandomFunctions) {
  const TsExpressionResult today = Eval("TODAY()"), now = Eval("NOW()");
  ASSERT_EQ(today.ResultType, rtDateTime);
  ASSERT_EQ(now.ResultType, rtDateTime);
  EXPECT_EQ(today.ResFloat, std::trunc(today.ResFloat));
  EXPECT_GE(now.ResFloat, today.ResFloat);
  EXPECT_LT(now.ResFloat, today.ResFloat + 1.001);
  EXPECT_GT(today.ResFloat, 45000);  // after 2023-03-15
  for (int i = 0; i < 100; ++i) {
    const TsExpressionResult r = Eval("RAND()");
    ASSERT_EQ(r.ResultType, rtFloat);
    EXPECT_GE(r.ResFloat, 0.0);
    EXPECT_LT(r.ResFloat, 1.0);
  }
}

TEST_F(FormulaEvalTest, EvaluatingWithoutTreeRaises) {
  TsExpressionParser p(sheet);
  EXPECT_THROW(
      {
        try {
          p.Evaluate();
        } catch (const EExprParser& e) {
          EXPECT_STREQ(e.what(), "Cannot evaluate: error in expression");
          throw;
        }
      },
      EExprParser);
}

TEST_F(FormulaEvalTest, CalculatingACellWritesItsValueAndKeepsTheFormula) {
  TCell* a = sheet->SetCellFormulaAt(20, 0, "J1+J2*2");
  TCell* b = sheet->SetCellFormulaAt(20, 1, "A21&\"!\"");
  CalcFormula(*sheet, *sheet->Formulas().FormulaOfCell(b));
  EXPECT_EQ(b->ContentKind, ckText);
  EXPECT_EQ(b->Text(), "11!");
  EXPECT_EQ(a->ContentKind, ckNumber);
  EXPECT_DOUBLE_EQ(a->NumberValue, 11);
  EXPECT_EQ(sheet->ReadFormula(a), "J1+J2*2");
  EXPECT_EQ(sheet->ReadFormula(b), "A21&\"!\"");
  // A range brings the formulas inside it up to date first.
  TCell* c = sheet->SetCellFormulaAt(21, 2, "SUM(A21:A30)+COUNT(A21:A30)");
  sheet->SetCellFormulaAt(22, 0, "A21*10");
  CalcFormula(*sheet, *sheet->Formulas().FormulaOfCell(c));
  EXPECT_DOUBLE_EQ(c->NumberValue, 11 + 110 + 2);
}

// Copied formulas and formulas imported from a token list calculate like
// typed ones.
TEST_F(FormulaEvalTest, CopiedAndImportedFormulasCalculate) {
  struct TCopy {
    const char* Text;
    const char* To;
    double Value;
  };
  const TCopy cases[] = {
      {"1+1", "F7", 2}, {"J1*2", "F8", 20}, {"SUM($K$1:K1)", "G8", 600}, {"Other!$A$1+H1", "F9", 12},
  };
  for (const TCopy& c : cases) {
    SCOPED_TRACE(c.Text);
    TCell* src = sheet->SetCellFormulaAt(Row("F6"), Col("F6"), c.Text);
    TCell* dest = sheet->CopyCellFormulaAt(src, Row(c.To), Col(c.To));
    ASSERT_NO_THROW(CalcFormula(*sheet, *sheet->Formulas().FormulaOfCell(dest)));
    EXPECT_DOUBLE_EQ(dest->NumberValue, c.Value);
  }
  TsExpressionParser p(sheet);
  p.ImportRpnFormula(ChainToRpnFormula(NewOperatorItem(ekMul, NewIntegerItem(3, NewCellItem(0, 9, rfAllRel, nullptr)))));
  const TsExpressionResult r = p.Evaluate();
  EXPECT_DOUBLE_EQ(ResultAsFloat(r), 3);
}

TEST_F(FormulaEvalTest, CalculatingARecordWithoutFormulaRaises) {
  TsFormula empty;
  try {
    CalcFormula(*sheet, empty);
    FAIL() << "no error";
  } catch (const ECalcEngine& e) {
    EXPECT_STREQ(e.what(), "CalcFormula: no formula specified.");
  }
  // A workbook that ignores formulas calculates none.
  TCell* cell = sheet->SetCellFormulaAt(60, 0, "1+1");
  book.Options.Include(woIgnoreFormulas);
  TsFormula text;
  text.Text = "1+1";
  CalcFormula(*sheet, text);
  EXPECT_EQ(text.CalcState, 0);
  EXPECT_NE(cell->ContentKind, ckNumber);
}

TEST_F(FormulaEvalTest, CircularReferenceRaisesNamingTheCell) {
  sheet->SetCellFormulaAt(30, 2, "C31+1");
  try {
    CalcFormula(*sheet, *sheet->Formulas().FormulaAt(30, 2));
    FAIL() << "no error";
  } catch (const ECalcEngine& e) {
    EXPECT_STREQ(e.what(), "Circular reference found when calculating worksheet formula in cell C31");
  }
  sheet->SetCellFormulaAt(40, 0, "A42");
  sheet->SetCellFormulaAt(41, 0, "A41");
  EXPECT_THROW(CalcFormula(*sheet, *sheet->Formulas().FormulaAt(40, 0)), ECalcEngine);
  // Nothing stays marked as being calculated.
  EXPECT_EQ(sheet->Formulas().FormulaAt(40, 0)->CalcState, 0);
  EXPECT_EQ(sheet->Formulas().FormulaAt(41, 0)->CalcState, 0);
}

// A chain of 100,000 cells, each referring to the one before, is calculated
// in dependency order without deep recursion; a cycle as long ends with
// error values. Neither exhausts the stack (run it under ASan).
TEST_F(FormulaEvalTest, LongChainsDoNotExhaustTheStack) {
  constexpr uint32_t N = 100000;
  TsWorksheet* chain = book.AppendWorksheet("Chain");
  chain->SetCellNumberAt(0, 0, 1);
  for (uint32_t r = 1; r < N; ++r) chain->SetCellFormulaAt(r, 0, "A" + std::to_string(r) + "+1");
  CalcFormula(*chain, *chain->Formulas().FormulaAt(N - 1, 0));
  EXPECT_DOUBLE_EQ(chain->LookupCell(N - 1, 0)->NumberValue, N);
  EXPECT_DOUBLE_EQ(chain->LookupCell(N / 2, 0)->NumberValue, N / 2 + 1);

  // The same as a cycle: B1 refers to the last cell of the column.
  for (uint32_t r = 1; r < N; ++r) chain->SetCellFormulaAt(r, 1, "B" + std::to_string(r) + "+1");
  chain->SetCellFormulaAt(0, 1, "B" + std::to_string(N) + "+1");
  try {
    CalcFormula(*chain, *chain->Formulas().FormulaAt(N - 1, 1));
  } catch (const ECalcEngine&) {
    // a circular reference found is as good an end
  }
  const TCell* last = chain->LookupCell(N - 1, 1);
  EXPECT_TRUE(last->ContentKind == ckError || last->ContentKind == ckFormula);
}

TEST_F(FormulaEvalTest, CalcFormulasCalculatesEveryFormula) {
  sheet->SetCellFormulaAt(50, 0, "A52*2");
  sheet->SetCellFormulaAt(51, 0, "Other!A1+1");
  other->SetCellFormulaAt(5, 0, "Cases!A51+0.5");
  CalcFormulas(book);
  EXPECT_DOUBLE_EQ(sheet->LookupCell(50, 0)->NumberValue, 16);
  EXPECT_DOUBLE_EQ(other->LookupCell(5, 0)->NumberValue, 16.5);
}

// The formulas of a workbook saved with stand-in results: only those given
// are calculated, each after the given ones it refers to; another formula's
// cell is read as it is. What cannot be calculated keeps its cell and says
// why in its user's words, and so does what refers to it; so does every
// formula once the work (each node of a tree made and evaluated, a byte in
// eight of a text scanned or parsed, each cell a reference or range covers)
// passes the bound, and a text result past the sheet's text limit. Parsers
// are freed.
TEST_F(FormulaEvalTest, CalcGivenFormulasCalculatesOnlyTheGivenOnes) {
  TsWorksheet* s = book.AppendWorksheet("Given");
  s->SetCellNumberAt(0, 0, 2);
  s->SetCellNumberAt(1, 0, 3);
  // A3 is no given formula: its cell's value (9) is read as it is.
  const auto formula = [&](uint32_t row, uint32_t col, const char* text, double cached) {
    TCell* cell = s->SetCellNumberAt(row, col, cached);
    s->Formulas().StoreFormula(row, col, text, nullptr);
    cell->Flags.Include(flFormula);
    return s->Formulas().FormulaAt(row, col);
  };
  formula(2, 0, "A1+A2", 9);
  const std::vector<TsGivenFormula> given = {
      {s, formula(0, 1, "B2*10", 0)},    {s, formula(1, 1, "SUM(A1:A3)", 0)},       {s, formula(2, 1, "NOSUCH()", 7)},
      {s, formula(3, 1, "B3+1", 0)},     {s, formula(4, 1, "REPT(\"x\",20)", 0)}, {s, formula(5, 1, "SUM(A1:B5)", 0)},
  };
  s->SetCellTextLimit(10);
  // A byte in eight of each text scanned and parsed, the nodes of each tree
  // made and evaluated, the cells referred to: B1 and B2, 1 and 1 + 3
  // scanned, then 1 + 2 + 2 and 3 + 3; B3, 1 scanned, 1 and its 8 bytes, as
  // it does not parse; B4, 1 and 3 + 3; B5, 1 and 1 + 3 + 3; B6, 1 + 10
  // scanned, 52 so far, and its parse, 1 + 2, and evaluation, 2, would be 57.
  const std::vector<TsFormulaFailure> failed = CalcGivenFormulas(given, 54);
  std::vector<std::string> why(given.size());
  for (const TsFormulaFailure& f : failed) why[f.Index] = f.Why;
  const struct {
    const char* Shown;
    const char* Failure;
  } expected[] = {
      {"140", ""},
      {"14", ""},
      {"7", "the function NOSUCH, which this program does not calculate"},
      {"0", "a reference to a formula that keeps its value"},
      {"0", "a text longer than the sheet's texts may grow"},
      {"0", "more work than a calculation here may do"},
  };
  for (size_t i = 0; i < given.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s->GetDisplayText(s->LookupCell(given[i].Formula->Row, 1)), expected[i].Shown);
    EXPECT_EQ(why[i], expected[i].Failure);
    EXPECT_EQ(given[i].Formula->Parser, nullptr);
  }
  EXPECT_EQ(s->GetDisplayText(s->LookupCell(2, 0)), "9");
  // Within the bound, the last one is calculated.
  s->SetCellTextLimit(UINT64_MAX);
  EXPECT_TRUE(CalcGivenFormulas({{s, given[5].Formula}}, 16).empty());
  EXPECT_EQ(s->GetDisplayText(s->LookupCell(5, 1)), "175");
}

// The formulas of the sheet holding a tree at the time a formula calls
// TREES(), a function of this test.
TsWorksheet* TreesSheet = nullptr;
void CountTrees(TsExpressionResult& result, const TsExprParameterArray&) {
  int64_t trees = 0;
  for (TsFormula* f : TreesSheet->Formulas().WholeEnumerator()) trees += f->Parser != nullptr;
  SetIntegerResult(result, trees);
}

// A chain of long formulas, each on the next, is calculated from its far
// end while the calculation waits with the others: it holds the tree of the
// formula calculated alone, and takes the references of the others from
// their texts (all trees held at once took 1.44 GB for 2,000 formulas of
// 4,000 operators).
TEST_F(FormulaEvalTest, CalcGivenFormulasHoldsOneTreeAtATime) {
  BuiltinIdentifiers().AddFunction(bcUser, "TREES", 'I', "", -2, CountTrees);
  TsWorksheet* s = book.AppendWorksheet("Trees");
  TreesSheet = s;
  constexpr uint32_t N = 100;
  std::string zeros;
  for (int i = 0; i < 200; ++i) zeros += "+0";
  std::vector<TsGivenFormula> given;
  for (uint32_t row = 0; row < N; ++row) {
    const std::string text = (row + 1 < N ? "A" + std::to_string(row + 2) : std::string("TREES()")) + zeros;
    s->SetCellNumberAt(row, 0, 0);
    s->Formulas().StoreFormula(row, 0, text, nullptr);
    s->LookupCell(row, 0)->Flags.Include(flFormula);
    given.push_back({s, s->Formulas().FormulaAt(row, 0)});
  }
  EXPECT_TRUE(CalcGivenFormulas(given, 100'000'000).empty());
  EXPECT_EQ(s->LookupCell(N - 1, 0)->NumberValue, 1);
  EXPECT_EQ(s->LookupCell(0, 0)->NumberValue, 1);
}

}  // namespace

// The logical, information and lookup functions.
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

// The argument at the index, or null when fewer arguments were given; callers read null as an
// argument left out.
const TsExpressionResult* Arg(const TsExprParameterArray& args, size_t index) {
  return index < args.size() ? &args[index] : nullptr;
}

// The information test on an argument, or on the cell it refers to.
template <typename KindTest, typename CellTest>
void InfoTest(TsExpressionResult& result, const TsExprParameterArray& args, KindTest kindTest, CellTest cellTest) {
  // FALSE is set first, so a call with no argument answers FALSE.
  SetBooleanResult(result, false);
  const TsExpressionResult* a = Arg(args, 0);
  if (!a) return;
  if (a->ResultType == rtCell) SetBooleanResult(result, cellTest(ResultCell(*a)));
  else SetBooleanResult(result, kindTest(*a));
}

// A null cell matches no content kind, so a reference to a cell that holds nothing fails every
// kind test here.
bool CellKind(const TCell* cell, TCellContentKind kind) { return cell && cell->ContentKind == kind; }
bool CellError(const TCell* cell) { return CellKind(cell, ckError); }

// The conditions AND and OR take: a range or a cell gives its numbers and
// booleans and passes over texts and empty cells; a value given directly is
// read as a condition. Calls each(value) for every one; errWrongType when
// there is none, else the first error met, else errOK.
template <typename F>
TsErrorValue ForEachCondition(const TsExprParameterArray& args, F each) {
  // `any` records whether a single condition was seen; `error` keeps only the first error met, and
  // later errors do not replace it.
  bool any = false;
  TsErrorValue error = errOK;
  const auto cellCondition = [&](const TCell& cell) {
    switch (cell.ContentKind) {
      case ckNumber:
      // A number or a date counts as TRUE when it is not zero.
      case ckDateTime: any = true; each(cell.NumberValue != 0); break;
      case ckBoolean: any = true; each(cell.BoolValue); break;
      case ckError:
        // An error cell whose error value is errOK is passed over, like an empty cell.
        if (error == errOK && cell.ErrorValue != errOK) error = cell.ErrorValue;
        break;
      default: break;
    }
  };
  for (const TsExpressionResult& a : args) {
    if (a.ResultType == rtMissingArg) {
      // An argument left out is FALSE: AND(TRUE,) is FALSE.
      any = true;
      each(false);
    } else if (a.ResultType == rtCell) {
      if (const TCell* cell = ResultCell(a)) cellCondition(*cell);
    } else if (a.ResultType == rtCellRange) {
      // A range may span sheets ResSheet to ResSheet2; a sheet index the workbook does not hold is
      // skipped, and with no workbook nothing is read.
      const TsWorkbook* book = a.Worksheet ? a.Worksheet->Workbook() : nullptr;
      for (int32_t s = a.ResSheet; book && s <= a.ResSheet2; ++s)
        if (const TsWorksheet* sheet = book->WorksheetAt(s))
          for (const TCell* cell : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2))
            cellCondition(*cell);
    } else {
      bool value = false;
      // A direct value that gives an error is not passed to `each`, but scanning goes on; the
      // first error still decides the answer at the end.
      const TsErrorValue e = ResultAsCondition(a, value);
      if (e != errOK) {
        if (error == errOK) error = e;
      } else {
        any = true;
        each(value);
      }
    }
  }
  // An error wins over any condition: AND(FALSE, A1) with A1 holding #DIV/0! gives #DIV/0!. With
  // no error, a range holding only texts or empty cells gives errWrongType.
  if (error != errOK) return error;
  return any ? errOK : errWrongType;
}

// What MATCH compares: the lookup value, or a cell of the range, by kind.
enum TLookupKind { lkNone, lkNumber, lkText, lkBoolean };

// A boolean is read as 1 or 0 but keeps the kind lkBoolean, so MATCH never matches it against a
// number. An empty text is lkNone and is never matched.
TLookupKind CellLookup(const TCell* cell, double& number, std::string_view& text) {
  if (!cell) return lkNone;
  switch (cell->ContentKind) {
    case ckNumber:
    case ckDateTime: number = CellNumber(*cell); return lkNumber;
    case ckBoolean: number = cell->BoolValue ? 1 : 0; return lkBoolean;
    case ckText:
      text = cell->Text();
      return text.empty() ? lkNone : lkText;
    default: return lkNone;
  }
}

// COLUMN and ROW: of the reference given, else of the formula's own cell.
void Position(TsExpressionResult& result, const TsExprParameterArray& args, bool column) {
  // errArgError stays when no argument is given and FormulaCell does not find the formula's cell.
  SetErrorResult(result, errArgError);
  const TsExpressionResult* a = Arg(args, 0);
  if (!a || a->ResultType == rtMissingArg) {
    uint32_t row = 0, col = 0;
    // Positions are stored from zero and answered from one: column C, stored as 2, gives 3.
    if (FormulaCell(row, col)) SetIntegerResult(result, static_cast<int64_t>(column ? col : row) + 1);
    return;
  }
  // For a range the answer is the position of its first row or column.
  if (a->ResultType == rtCell || a->ResultType == rtCellRange)
    return SetIntegerResult(result, static_cast<int64_t>(column ? a->ResCol : a->ResRow) + 1);
  SetErrorResult(result, errWrongType);
}

}  // namespace

// These two set only ResBoolean; the result type is left as the caller set it.
void fpTrue(TsExpressionResult& result, const TsExprParameterArray&) { result.ResBoolean = true; }
void fpFalse(TsExpressionResult& result, const TsExprParameterArray&) { result.ResBoolean = false; }

void fpNot(TsExpressionResult& result, const TsExprParameterArray& args) {
  bool value = false;
  // NOT with no argument reads FALSE and so answers TRUE.
  const TsErrorValue e = args.empty() ? errOK : ResultAsCondition(args[0], value);
  if (e != errOK) return SetErrorResult(result, e);
  SetBooleanResult(result, !value);
}

void fpAnd(TsExpressionResult& result, const TsExprParameterArray& args) {
  bool all = true;
  // `all` starts TRUE and is ANDed with each condition; the empty case is settled by
  // ForEachCondition's errWrongType.
  const TsErrorValue e = ForEachCondition(args, [&](bool v) { all = all && v; });
  if (e != errOK) return SetErrorResult(result, e);
  SetBooleanResult(result, all);
}

void fpOr(TsExpressionResult& result, const TsExprParameterArray& args) {
  bool any = false;
  // `any` starts FALSE and is ORed with each condition.
  const TsErrorValue e = ForEachCondition(args, [&](bool v) { any = any || v; });
  if (e != errOK) return SetErrorResult(result, e);
  SetBooleanResult(result, any);
}

// Only the condition's error is the answer: the value not chosen may be one.
void fpIf(TsExpressionResult& result, const TsExprParameterArray& args) {
  bool condition = false;
  const TsErrorValue e = args.empty() ? errOK : ResultAsCondition(args[0], condition);
  if (e != errOK) return SetErrorResult(result, e);
  // With two arguments a false condition answers FALSE. With only the condition given, the answer
  // is always FALSE.
  if (args.size() < 3) {
    if (condition && args.size() >= 2) result = args[1];
    else SetBooleanResult(result, false);
    return;
  }
  // The chosen argument is copied whole, an error value included.
  result = condition ? args[1] : args[2];
}

void fpIsblank(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtEmpty; },
           [](const TCell* c) { return !c || c->ContentKind == ckEmpty; });
}

void fpIserr(TsExpressionResult& result, const TsExprParameterArray& args) {
  // ISERR counts every error except errArgError (#N/A).
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtError && a.ResError != errArgError; },
           [](const TCell* c) { return CellError(c) && c->ErrorValue != errArgError; });
}

void fpIserror(TsExpressionResult& result, const TsExprParameterArray& args) {
  // A direct error always counts. A cell holding errFormulaNotSupported does not count.
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtError; },
           [](const TCell* c) { return CellError(c) && c->ErrorValue != errFormulaNotSupported; });
}

void fpIsna(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtError && a.ResError == errArgError; },
           [](const TCell* c) { return CellError(c) && c->ErrorValue == errArgError; });
}

void fpIslogical(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtBoolean; },
           [](const TCell* c) { return CellKind(c, ckBoolean); });
}

void fpIsnumber(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args,
           [](const TsExpressionResult& a) {
             return a.ResultType == rtInteger || a.ResultType == rtFloat || a.ResultType == rtDateTime;
           },
           [](const TCell* c) { return CellKind(c, ckNumber) || CellKind(c, ckDateTime); });
}

void fpIstext(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtString; },
           [](const TCell* c) { return CellKind(c, ckText); });
}

void fpIsnontext(TsExpressionResult& result, const TsExprParameterArray& args) {
  // A reference to a cell with nothing in it is not text, so it answers TRUE.
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType != rtString; },
           [](const TCell* c) { return !CellKind(c, ckText); });
}

void fpIsref(TsExpressionResult& result, const TsExprParameterArray& args) {
  const TsExpressionResult* a = Arg(args, 0);
  // Only a reference counts; a value that is already computed answers FALSE, and so does a missing
  // argument.
  SetBooleanResult(result, a && (a->ResultType == rtCell || a->ResultType == rtCellRange));
}

void fpErrorType(TsExpressionResult& result, const TsExprParameterArray& args) {
  TsErrorValue e = errOK;
  const TsExpressionResult* a = Arg(args, 0);
  // The error values are numbered as Excel numbers them, #NULL! 1 to #N/A 7.
  if (a && ResultError(*a, e) && e >= errEmptyIntersection && e <= errArgError)
    return SetIntegerResult(result, static_cast<int>(e));
  // Anything that is not one of the seven numbered errors answers errArgError, including a value
  // that is not an error at all.
  SetErrorResult(result, errArgError);
}

void fpColumn(TsExpressionResult& result, const TsExprParameterArray& args) { Position(result, args, true); }
void fpRow(TsExpressionResult& result, const TsExprParameterArray& args) { Position(result, args, false); }

void fpHyperlink(TsExpressionResult& result, const TsExprParameterArray& args) {
  const TsExpressionResult* target = Arg(args, 0);
  const TsExpressionResult* name = Arg(args, 1);
  // An error in the target or in the name gives errWrongType. The name, when given, follows the
  // target after HyperlinkNameMarker in one string.
  if (!target || target->ResultType == rtError || (name && name->ResultType == rtError))
    return SetErrorResult(result, errWrongType);
  std::string text = ResultAsString(*target);
  if (name) {
    text += HyperlinkNameMarker;
    text += ResultAsString(*name);
  }
  result.ResString = std::move(text);
  result.ResultType = rtHyperlink;
}

// MATCH: type 0 finds the first value equal to the lookup value (a text
// with wildcards), 1 the last one not greater, -1 the last one not smaller
// (in a range sorted so, the largest not greater and the smallest not
// smaller). Only values of the lookup value's kind are compared.
void fpMatch(TsExpressionResult& result, const TsExprParameterArray& args) {
  // errArgError is the answer for every case that finds nothing, including a call with fewer than
  // two arguments.
  SetErrorResult(result, errArgError);
  if (args.size() < 2) return;
  int type = 1;
  if (args.size() > 2) {
    // A third argument left out means type 0. Only the sign is used otherwise: MATCH(x,r,2.5) is
    // type 1. A value that is not a number gives errWrongType.
    const double t = args[2].ResultType == rtMissingArg ? 0.0 : ResultAsFloat(args[2]);
    if (std::isnan(t)) return SetErrorResult(result, errWrongType);
    type = t > 0 ? 1 : t < 0 ? -1 : 0;
  }
  const TsExpressionResult& range = args[1];
  // The range must lie on one sheet and be a single row or a single column; any other range
  // answers errArgError. A single cell is taken as a row.
  if (range.ResultType != rtCellRange || range.ResSheet != range.ResSheet2) return;
  const bool alongRow = range.ResRow == range.ResRow2;
  if (!alongRow && range.ResCol != range.ResCol2) return;
  const TsWorkbook* book = range.Worksheet ? range.Worksheet->Workbook() : nullptr;
  const TsWorksheet* sheet = book ? book->WorksheetAt(range.ResSheet) : nullptr;
  if (!sheet) return;
  const TsExpressionResult& lookup = args[0];
  TLookupKind kind = lkNone;
  double number = 0;
  std::string text;
  switch (lookup.ResultType) {
    case rtBoolean: kind = lkBoolean; number = lookup.ResBoolean ? 1 : 0; break;
    case rtInteger:
    case rtFloat:
    case rtDateTime: kind = lkNumber; number = ResultAsFloat(lookup); break;
    case rtString:
    case rtHyperlink:
      text = ResultAsString(lookup);
      // An empty lookup text is lkNone, so the lookup answers errArgError.
      kind = text.empty() ? lkNone : lkText;
      break;
    case rtCell: {
      std::string_view t;
      kind = CellLookup(ResultCell(lookup), number, t);
      text = std::string(t);
      break;
    }
    default: return SetErrorResult(result, errWrongType);
  }
  if (kind == lkNone) return;
  const uint32_t first = alongRow ? range.ResCol : range.ResRow;
  const uint32_t last = alongRow ? range.ResCol2 : range.ResRow2;
  int64_t found = -1;
  // Each cell the enumerator yields is compared only when its kind equals the lookup's kind.
  for (const TCell* cell : sheet->Cells().RangeEnumerator(range.ResRow, range.ResCol, range.ResRow2, range.ResCol2)) {
    double v = 0;
    std::string_view t;
    if (CellLookup(cell, v, t) != kind) continue;
    // `c` is the sign of the cell against the lookup value. Texts compare without regard to case,
    // and numbers within NumbersEqual's tolerance. For type 0, a text gives 0 on a wildcard match
    // and 1 otherwise.
    const int c = kind == lkText ? (type == 0 ? (WildcardMatch(text, t) ? 0 : 1) : CompareTextNoCase(t, text))
                                 : (NumbersEqual(v, number) ? 0 : v < number ? -1 : 1);
    const uint32_t pos = alongRow ? cell->Col : cell->Row;
    // Cells outside the range's row or column span are skipped.
    if (pos < first || pos > last) continue;
    // Types 1 and -1 keep the qualifying cell met last, not the best one. In a column holding 1,
    // 3, 2 in that order, MATCH(2, range, 1) keeps the third cell. Type 0 stops at its first
    // match.
    if (type == 0 ? c == 0 : type == 1 ? c <= 0 : c >= 0) {
      found = pos;
      if (type == 0) break;
    }
  }
  // The answer counts from the range's start: for a range beginning at stored row 4 and a match at
  // stored row 6, the answer is 6 - 4 + 1 = 3.
  if (found >= 0) SetIntegerResult(result, found - first + 1);
}

// The logical, information and lookup functions.
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

const TsExpressionResult* Arg(const TsExprParameterArray& args, size_t index) {
  return index < args.size() ? &args[index] : nullptr;
}

// The information test on an argument, or on the cell it refers to.
template <typename KindTest, typename CellTest>
void InfoTest(TsExpressionResult& result, const TsExprParameterArray& args, KindTest kindTest, CellTest cellTest) {
  SetBooleanResult(result, false);
  const TsExpressionResult* a = Arg(args, 0);
  if (!a) return;
  if (a->ResultType == rtCell) SetBooleanResult(result, cellTest(ResultCell(*a)));
  else SetBooleanResult(result, kindTest(*a));
}

bool CellKind(const TCell* cell, TCellContentKind kind) { return cell && cell->ContentKind == kind; }
bool CellError(const TCell* cell) { return CellKind(cell, ckError); }

// "*" any run, "?" any one code unit; letter case ignored.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpCase(pattern[p]) == UpCase(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesAt(const TCell* cell, bool textLookup, const std::string& text, double v, int type) {
  if (!cell || cell->ContentKind == ckEmpty || cell->ContentKind == ckFormula) return false;
  if (cell->ContentKind == ckText) {
    // Text is compared with text only, ignoring letter case; an exact
    // lookup takes "*" and "?" as wildcards.
    if (!textLookup) return false;
    if (type == 0) return WildcardMatch(text, cell->Text());
    const int c = CompareText(cell->Text(), text);
    return type == 1 ? c <= 0 : c >= 0;
  }
  if (textLookup) return false;
  double c = 0;
  switch (cell->ContentKind) {
    case ckNumber:
    case ckDateTime: c = CellNumber(*cell); break;
    case ckBoolean: c = cell->BoolValue ? 1 : 0; break;
    case ckError: c = static_cast<double>(cell->ErrorValue); break;
    default: return false;
  }
  return type == 0 ? v == c : type == 1 ? v >= c : v <= c;
}

// COLUMN and ROW.
void Position(TsExpressionResult& result, const TsExprParameterArray& args, bool column) {
  SetErrorResult(result, errArgError);
  const TsExpressionResult* a = Arg(args, 0);
  if (!a || a->ResultType == rtMissingArg) return;
  if (a->ResultType == rtCell || a->ResultType == rtCellRange)
    return SetIntegerResult(result, static_cast<int64_t>(column ? a->ResCol : a->ResRow) + 1);
  SetErrorResult(result, errWrongType);
}

}  // namespace

void fpTrue(TsExpressionResult& result, const TsExprParameterArray&) { result.ResBoolean = true; }
void fpFalse(TsExpressionResult& result, const TsExprParameterArray&) { result.ResBoolean = false; }

void fpNot(TsExpressionResult& result, const TsExprParameterArray& args) {
  result.ResBoolean = !(args.empty() || ResultAsBoolean(args[0]));
}

void fpAnd(TsExpressionResult& result, const TsExprParameterArray& args) {
  result.ResBoolean = true;
  for (const TsExpressionResult& a : args)
    if (!ResultAsBoolean(a)) {
      result.ResBoolean = false;
      return;
    }
}

void fpOr(TsExpressionResult& result, const TsExprParameterArray& args) {
  result.ResBoolean = false;
  for (const TsExpressionResult& a : args)
    if (ResultAsBoolean(a)) {
      result.ResBoolean = true;
      return;
    }
}

void fpIf(TsExpressionResult& result, const TsExprParameterArray& args) {
  const bool condition = !args.empty() && ResultAsBoolean(args[0]);
  if (args.size() < 3) {
    if (condition && args.size() >= 2) result = args[1];
    else SetBooleanResult(result, false);
    return;
  }
  result = condition ? args[1] : args[2];
}

void fpIsblank(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtEmpty; },
           [](const TCell* c) { return !c || c->ContentKind == ckEmpty; });
}

void fpIserr(TsExpressionResult& result, const TsExprParameterArray& args) {
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType == rtError && a.ResError != errArgError; },
           [](const TCell* c) { return CellError(c) && c->ErrorValue != errArgError; });
}

void fpIserror(TsExpressionResult& result, const TsExprParameterArray& args) {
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
  InfoTest(result, args, [](const TsExpressionResult& a) { return a.ResultType != rtString; },
           [](const TCell* c) { return !CellKind(c, ckText); });
}

void fpIsref(TsExpressionResult& result, const TsExprParameterArray& args) {
  const TsExpressionResult* a = Arg(args, 0);
  SetBooleanResult(result, a && (a->ResultType == rtCell || a->ResultType == rtCellRange));
}

void fpErrorType(TsExpressionResult& result, const TsExprParameterArray& args) {
  const TsExpressionResult* a = Arg(args, 0);
  if (a && a->ResultType == rtError && static_cast<int>(a->ResError) <= 7)
    return SetIntegerResult(result, static_cast<int>(a->ResError));
  SetEmptyResult(result);
}

void fpColumn(TsExpressionResult& result, const TsExprParameterArray& args) { Position(result, args, true); }
void fpRow(TsExpressionResult& result, const TsExprParameterArray& args) { Position(result, args, false); }

void fpHyperlink(TsExpressionResult& result, const TsExprParameterArray& args) {
  const TsExpressionResult* target = Arg(args, 0);
  const TsExpressionResult* name = Arg(args, 1);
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

void fpMatch(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetErrorResult(result, errArgError);
  if (args.size() < 2) return;
  int type = args.size() > 2 ? ResultAsInteger(args[2]) : 1;
  if (type != -1 && type != 0) type = 1;
  const TsExpressionResult& range = args[1];
  if (range.ResultType != rtCellRange || range.ResSheet != range.ResSheet2) return;
  const bool alongRow = range.ResRow == range.ResRow2;
  if (!alongRow && range.ResCol != range.ResCol2) return;
  const TsWorkbook* book = range.Worksheet ? range.Worksheet->Workbook() : nullptr;
  const TsWorksheet* sheet = book ? book->WorksheetAt(range.ResSheet) : nullptr;
  if (!sheet) return;
  const bool textLookup = args[0].ResultType == rtString;
  std::string text;
  double v = 0;
  if (textLookup) {
    text = ResultAsString(args[0]);
  } else {
    v = ResultAsFloat(args[0]);
    if (std::isnan(v)) return SetErrorResult(result, errWrongType);
  }
  // Backwards, so that the last of several matching positions is found.
  const uint32_t first = alongRow ? range.ResCol : range.ResRow;
  const uint32_t last = alongRow ? range.ResCol2 : range.ResRow2;
  for (int64_t pos = last; pos >= static_cast<int64_t>(first); --pos) {
    const auto p = static_cast<uint32_t>(pos);
    const TCell* cell = alongRow ? sheet->LookupCell(range.ResRow, p) : sheet->LookupCell(p, range.ResCol);
    if (MatchesAt(cell, textLookup, text, v, type)) return SetIntegerResult(result, pos - first + 1);
  }
}

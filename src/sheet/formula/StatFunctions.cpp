// The statistical functions: aggregates over the numbers of their arguments,
// counters of values and blanks, and the conditional aggregates COUNTIF,
// SUMIF and AVERAGEIF. Ranges are walked over the cells that exist; absent
// positions are counted from the range's area.
#include <cmath>
#include <vector>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

// The numbers of all arguments; false with the error set as the result.
bool Numbers(TsExpressionResult& result, const TsExprParameterArray& args, std::vector<double>& values) {
  TsErrorValue error = errOK;
  if (ResultsToFloatArray(args, values, error)) return true;
  SetErrorResult(result, error);
  return false;
}

double Sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

double SquaredDeviations(const std::vector<double>& v) {
  const double m = Sum(v) / static_cast<double>(v.size());
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return s;
}

// VAR, VARP, STDEV and STDEVP.
void Variance(TsExpressionResult& result, const TsExprParameterArray& args, bool sample, bool root) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  const size_t least = sample ? 2 : 1;
  if (v.size() < least) return SetErrorResult(result, errDivideByZero);
  const double var = SquaredDeviations(v) / static_cast<double>(sample ? v.size() - 1 : v.size());
  SetFloatResult(result, root ? std::sqrt(var) : var);
}

const TsWorksheet* RangeSheet(const TsExpressionResult& r) {
  const TsWorkbook* book = r.Worksheet ? r.Worksheet->Workbook() : nullptr;
  return book ? book->WorksheetAt(r.ResSheet) : nullptr;
}

int64_t RangeArea(const TsExpressionResult& r) {
  return (static_cast<int64_t>(r.ResRow2) - r.ResRow + 1) * (static_cast<int64_t>(r.ResCol2) - r.ResCol + 1);
}

bool CellHasValue(const TCell* cell) {
  if (!cell) return false;
  switch (cell->ContentKind) {
    case ckText: return !cell->Text().empty();
    case ckNumber:
    case ckDateTime:
    case ckBoolean: return true;
    case ckError: return cell->ErrorValue != errOK;
    default: return false;
  }
}

bool CellIsBlank(const TCell* cell) {
  return !cell || cell->ContentKind == ckEmpty || (cell->ContentKind == ckText && cell->Text().empty()) ||
         (cell->ContentKind == ckError && cell->ErrorValue == errOK);
}

// --- conditional aggregates ---

enum TCondMode { cmCount, cmSum, cmAverage };
enum TCritOp { coEqual, coNotEqual, coLess, coGreater, coLessEqual, coGreaterEqual };
enum TCritKind { ckCritEmpty, ckCritNumber, ckCritText, ckCritBoolean, ckCritError };

struct TCriterion {
  TCritOp Op = coEqual;
  TCritKind Kind = ckCritEmpty;
  double Number = 0;
  std::string Text;
  TsErrorValue Error = errOK;
  // "=" alone matches only what holds nothing, "" also an empty text.
  bool Bare = false;
};

bool Holds(TCritOp op, int c) {
  switch (op) {
    case coEqual: return c == 0;
    case coNotEqual: return c != 0;
    case coLess: return c < 0;
    case coGreater: return c > 0;
    case coLessEqual: return c <= 0;
    default: return c >= 0;
  }
}

int CompareNumbers(double v, double c) { return NumbersEqual(v, c) ? 0 : v < c ? -1 : 1; }

// The error value an error text names ("#N/A"); errOK for any other text.
TsErrorValue ErrorOfText(std::string_view text) {
  for (int e = errEmptyIntersection; e <= errArgError; ++e)
    if (text == ErrorValueText(static_cast<TsErrorValue>(e))) return static_cast<TsErrorValue>(e);
  return errOK;
}

// A criterion as a spreadsheet reads one: a value, or a text with an
// operator in front (">=10", "<>x"); a text that reads as a number or a
// date is that number, TRUE and FALSE are booleans, "" and "=" match empty
// cells.
void ReadCriterion(const TsExpressionResult& arg, TCriterion& c) {
  TsErrorValue e = errOK;
  if (ResultError(arg, e)) {
    c.Kind = ckCritError;
    c.Error = e;
    return;
  }
  const TCell* cell = ResultCell(arg);
  if (arg.ResultType == rtCell && (!cell || cell->ContentKind == ckEmpty)) {
    // A criterion cell that holds nothing matches the cells that hold 0.
    c.Kind = ckCritNumber;
    return;
  }
  if (arg.ResultType == rtMissingArg || arg.ResultType == rtEmpty) {
    c.Kind = ckCritNumber;
    return;
  }
  if (arg.ResultType == rtBoolean || (cell && cell->ContentKind == ckBoolean)) {
    c.Kind = ckCritBoolean;
    c.Number = ResultAsFloat(arg);
    return;
  }
  if (!ResultIsString(arg) && arg.ResultType != rtHyperlink) {
    c.Kind = ckCritNumber;
    c.Number = ResultAsFloat(arg);
    return;
  }
  std::string text = ResultAsString(arg);
  // "=" alone asks for the cells that hold nothing; any other text of one
  // character is that text.
  if (text == "=") {
    c.Bare = true;
    return;
  }
  static constexpr std::pair<std::string_view, TCritOp> ops[] = {
      {"<=", coLessEqual}, {"<>", coNotEqual}, {">=", coGreaterEqual}, {"<", coLess}, {"=", coEqual}, {">", coGreater}};
  for (const auto& [t, op] : ops)
    if (text.size() > 1 && StartsStr(t, text)) {
      c.Op = op;
      text.erase(0, t.size());
      c.Bare = text.empty() && op == coEqual;
      break;
    }
  if (text.empty()) return;
  double v = 0;
  if (SameText(text, "TRUE") || SameText(text, "FALSE")) {
    c.Kind = ckCritBoolean;
    c.Number = SameText(text, "TRUE") ? 1 : 0;
  } else if (const TsErrorValue named = ErrorOfText(text); named != errOK) {
    c.Kind = ckCritError;
    c.Error = named;
  } else if (TextAsNumber(text, v)) {
    c.Kind = ckCritNumber;
    c.Number = v;
  } else {
    c.Kind = ckCritText;
    c.Text = std::move(text);
  }
}

// Whether a cell (none for a position that holds none) meets the
// criterion. Only a value of the criterion's kind can be equal, less or
// greater; "<>" matches everything that is not equal, empty cells included.
bool CellMatches(const TCell* cell, const TCriterion& c) {
  const bool emptyText = cell && cell->ContentKind == ckText && cell->Text().empty();
  const bool empty = !cell || cell->ContentKind == ckEmpty || emptyText;
  int cmp = 1;
  bool comparable = false;
  switch (c.Kind) {
    case ckCritEmpty:
      // An operator with nothing after it other than "=" and "<>" (">=")
      // matches nothing.
      if (c.Op != coEqual && c.Op != coNotEqual) return false;
      comparable = true;
      cmp = (c.Bare ? !cell || cell->ContentKind == ckEmpty : empty) ? 0 : 1;
      break;
    case ckCritNumber:
      if (cell && (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime)) {
        comparable = true;
        cmp = CompareNumbers(CellNumber(*cell), c.Number);
      } else if (cell && cell->ContentKind == ckText && (c.Op == coEqual || c.Op == coNotEqual)) {
        // A text that reads as the number is equal to it ("1" to 1), though
        // it is neither less nor greater than any.
        double v = 0;
        comparable = true;
        cmp = TextAsNumber(cell->Text(), v) && NumbersEqual(v, c.Number) ? 0 : 1;
      }
      break;
    case ckCritBoolean:
      if (cell && cell->ContentKind == ckBoolean) {
        comparable = true;
        cmp = CompareNumbers(cell->BoolValue ? 1 : 0, c.Number);
      }
      break;
    case ckCritError:
      comparable = cell && cell->ContentKind == ckError && cell->ErrorValue == c.Error;
      cmp = comparable ? 0 : 1;
      break;
    default:
      if (cell && cell->ContentKind == ckText) {
        comparable = true;
        if (c.Op == coEqual || c.Op == coNotEqual) cmp = WildcardMatch(c.Text, cell->Text()) ? 0 : 1;
        else cmp = CompareTextNoCase(cell->Text(), c.Text);
      }
  }
  if (c.Op == coNotEqual) return !comparable || cmp != 0;
  return comparable && Holds(c.Op, cmp);
}

// The value a matching position adds: a number or date its own, any other
// cell nothing; false with the error of a cell that holds one.
bool PairedValue(const TCell* cell, double& v, TsErrorValue& error) {
  v = 0;
  if (!cell) return true;
  if (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime) v = CellNumber(*cell);
  if (cell->ContentKind == ckError && cell->ErrorValue != errOK) {
    error = cell->ErrorValue;
    return false;
  }
  return true;
}

void Conditional(TsExpressionResult& result, const TsExprParameterArray& args, TCondMode mode) {
  if (args.size() < 2) return SetErrorResult(result, errArgError);
  const TsExpressionResult& first = args[0];
  if (first.ResultType != rtCell && first.ResultType != rtCellRange) return SetErrorResult(result, errArgError);
  const TsExpressionResult* third = args.size() > 2 && args[2].ResultType != rtMissingArg ? &args[2] : nullptr;
  if (third && third->ResultType != rtCell && third->ResultType != rtCellRange)
    return SetErrorResult(result, errArgError);
  if ((first.ResultType == rtCellRange && first.ResSheet != first.ResSheet2) ||
      (third && third->ResultType == rtCellRange && third->ResSheet != third->ResSheet2))
    return SetErrorResult(result, errArgError);
  TCriterion c;
  ReadCriterion(args[1], c);

  // The criteria and the values as rectangles on their sheets; the values
  // are the criteria's own cells without a third argument, else as many of
  // the third's cells, from its first corner, as the criteria have.
  const auto corner = [](const TsExpressionResult& r, uint32_t& row, uint32_t& col, uint32_t& row2, uint32_t& col2,
                         const TsWorksheet*& sheet) {
    if (r.ResultType == rtCell) {
      row = row2 = r.ResRow;
      col = col2 = r.ResCol;
      sheet = r.Worksheet;
    } else {
      row = r.ResRow, col = r.ResCol, row2 = r.ResRow2, col2 = r.ResCol2;
      sheet = RangeSheet(r);
    }
  };
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0, pr = 0, pc = 0, unused1 = 0, unused2 = 0;
  const TsWorksheet* sheet = nullptr;
  const TsWorksheet* pairSheet = nullptr;
  corner(first, r1, c1, r2, c2, sheet);
  if (third) corner(*third, pr, pc, unused1, unused2, pairSheet);
  else pr = r1, pc = c1, pairSheet = sheet;
  if (!sheet || !pairSheet) return SetErrorResult(result, errIllegalRef);
  const int64_t dr = static_cast<int64_t>(pr) - r1, dc = static_cast<int64_t>(pc) - c1;

  int64_t count = 0;
  double sum = 0;
  TsErrorValue error = errOK;
  const auto add = [&](uint32_t row, uint32_t col) {
    ++count;
    if (mode == cmCount) return true;
    const int64_t r = row + dr, k = col + dc;
    if (r < 0 || k < 0 || r > MaxRowColIndex || k > MaxRowColIndex) return true;
    double v = 0;
    if (!PairedValue(pairSheet->LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(k)), v, error)) return false;
    sum += v;
    return true;
  };
  int64_t existing = 0;
  for (const TCell* cell : sheet->Cells().RangeEnumerator(r1, c1, r2, c2)) {
    ++existing;
    if (CellMatches(cell, c) && !add(cell->Row, cell->Col)) return SetErrorResult(result, error);
  }
  // The positions that hold no cell match as an empty cell does.
  if (existing < (static_cast<int64_t>(r2) - r1 + 1) * (static_cast<int64_t>(c2) - c1 + 1) && CellMatches(nullptr, c)) {
    if (mode == cmCount) {
      count += (static_cast<int64_t>(r2) - r1 + 1) * (static_cast<int64_t>(c2) - c1 + 1) - existing;
    } else {
      // Only the values beside absent positions add: walk the values' cells.
      const int64_t pr2 = static_cast<int64_t>(r2) + dr, pc2 = static_cast<int64_t>(c2) + dc;
      for (const TCell* paired : pairSheet->Cells().RangeEnumerator(pr, pc, pr2, pc2)) {
        const int64_t row = paired->Row - dr, col = paired->Col - dc;
        if (sheet->LookupCell(static_cast<uint32_t>(row), static_cast<uint32_t>(col))) continue;
        double v = 0;
        if (!PairedValue(paired, v, error)) return SetErrorResult(result, error);
        sum += v;
      }
      count += (static_cast<int64_t>(r2) - r1 + 1) * (static_cast<int64_t>(c2) - c1 + 1) - existing;
    }
  }
  switch (mode) {
    case cmCount: return SetIntegerResult(result, count);
    case cmSum: return SetFloatResult(result, sum);
    default:
      if (count == 0) return SetErrorResult(result, errDivideByZero);
      return SetFloatResult(result, sum / static_cast<double>(count));
  }
}

}  // namespace

void fpSum(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (Numbers(result, args, v)) SetFloatResult(result, Sum(v));
}

void fpSumsq(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  double s = 0;
  for (double x : v) s += x * x;
  SetFloatResult(result, s);
}

void fpProduct(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  if (v.empty()) return SetFloatResult(result, 0);
  double p = 1;
  for (double x : v) p *= x;
  SetFloatResult(result, p);
}

void fpAverage(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  if (v.empty()) return SetErrorResult(result, errDivideByZero);
  SetFloatResult(result, Sum(v) / static_cast<double>(v.size()));
}

void fpAvedev(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  if (v.empty()) return SetErrorResult(result, errDivideByZero);
  const double m = Sum(v) / static_cast<double>(v.size());
  double s = 0;
  for (double x : v) s += std::fabs(x - m);
  SetFloatResult(result, s / static_cast<double>(v.size()));
}

void fpMax(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  double m = v.empty() ? 0.0 : v[0];
  for (double x : v) m = std::isnan(x) || x > m ? x : m;
  SetFloatResult(result, m);
}

void fpMin(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (!Numbers(result, args, v)) return;
  double m = v.empty() ? 0.0 : v[0];
  for (double x : v) m = std::isnan(x) || x < m ? x : m;
  SetFloatResult(result, m);
}

void fpVar(TsExpressionResult& result, const TsExprParameterArray& args) { Variance(result, args, true, false); }
void fpVarp(TsExpressionResult& result, const TsExprParameterArray& args) { Variance(result, args, false, false); }
void fpStdev(TsExpressionResult& result, const TsExprParameterArray& args) { Variance(result, args, true, true); }
void fpStdevp(TsExpressionResult& result, const TsExprParameterArray& args) { Variance(result, args, false, true); }

namespace {

// The values of the arguments that count: a value given directly by
// direct(value), a cell alone or in a range (on every sheet of it) by
// cell(cell), none for a position that holds none.
template <typename D, typename C>
int64_t CountValues(const TsExprParameterArray& args, D direct, C cell) {
  int64_t n = 0;
  for (const TsExpressionResult& a : args) {
    if (a.ResultType == rtCell) {
      n += cell(ResultCell(a)) ? 1 : 0;
    } else if (a.ResultType == rtCellRange) {
      const TsWorkbook* book = a.Worksheet ? a.Worksheet->Workbook() : nullptr;
      for (int32_t s = a.ResSheet; book && s <= a.ResSheet2; ++s)
        if (const TsWorksheet* sheet = book->WorksheetAt(s))
          for (const TCell* c : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2))
            n += cell(c) ? 1 : 0;
    } else {
      n += direct(a) ? 1 : 0;
    }
  }
  return n;
}

bool IsNumberKind(TsResultType t) { return t == rtBoolean || t == rtInteger || t == rtFloat || t == rtDateTime; }

}  // namespace

// The numbers among the values: cells that hold them, and values given
// directly that are numbers, booleans or texts that read as numbers. An error
// counts nothing.
void fpCount(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetIntegerResult(result, CountValues(
                               args,
                               [](const TsExpressionResult& a) {
                                 if (IsNumberKind(a.ResultType)) return true;
                                 return (a.ResultType == rtString || a.ResultType == rtHyperlink) &&
                                        !std::isnan(ResultAsFloat(a));
                               },
                               [](const TCell* c) {
                                 return c && (c->ContentKind == ckNumber || c->ContentKind == ckDateTime);
                               }));
}

// Every value, an empty text given directly too; of the cells those that hold one.
void fpCounta(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetIntegerResult(result, CountValues(
                               args,
                               [](const TsExpressionResult& a) {
                                 return IsNumberKind(a.ResultType) || a.ResultType == rtString ||
                                        a.ResultType == rtHyperlink || (a.ResultType == rtError && a.ResError != errOK);
                               },
                               CellHasValue));
}

void fpCountblank(TsExpressionResult& result, const TsExprParameterArray& args) {
  int64_t n = 0;
  for (const TsExpressionResult& a : args) {
    switch (a.ResultType) {
      case rtEmpty: ++n; break;
      case rtCell: n += CellIsBlank(ResultCell(a)) ? 1 : 0; break;
      case rtCellRange: {
        const TsWorksheet* sheet = RangeSheet(a);
        if (!sheet) break;
        int64_t existing = 0, blank = 0;
        for (const TCell* cell : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2)) {
          ++existing;
          blank += CellIsBlank(cell) ? 1 : 0;
        }
        n += RangeArea(a) - existing + blank;
        break;
      }
      default: break;
    }
  }
  SetIntegerResult(result, n);
}

void fpCountif(TsExpressionResult& result, const TsExprParameterArray& args) { Conditional(result, args, cmCount); }
void fpSumif(TsExpressionResult& result, const TsExprParameterArray& args) { Conditional(result, args, cmSum); }
void fpAverageif(TsExpressionResult& result, const TsExprParameterArray& args) {
  Conditional(result, args, cmAverage);
}

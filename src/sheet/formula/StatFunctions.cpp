// The statistical functions: aggregates over the numbers of their arguments,
// counters of values and blanks, and the conditional aggregates COUNTIF,
// SUMIF and AVERAGEIF. Ranges are walked over the cells that exist; absent
// positions are counted from the range's area.
#include <cmath>
#include <vector>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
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
  return !cell || (cell->ContentKind == ckText && cell->Text().empty()) ||
         (cell->ContentKind == ckError && cell->ErrorValue == errOK);
}

// --- conditional aggregates ---

enum TCondMode { cmCount, cmSum, cmAverage };
enum TCritOp { coEqual, coNotEqual, coLess, coGreater, coLessEqual, coGreaterEqual };
enum TCritKind { ckCritEmpty, ckCritNumber, ckCritText };

struct TCriterion {
  TCritOp Op = coEqual;
  TCritKind Kind = ckCritEmpty;
  double Number = 0;
  std::string Text;
};

template <typename T>
bool Compare(TCritOp op, const T& v, const T& c) {
  switch (op) {
    case coEqual: return v == c;
    case coNotEqual: return v != c;
    case coLess: return v < c;
    case coGreater: return v > c;
    case coLessEqual: return v <= c;
    default: return v >= c;
  }
}

bool ReadCriterionNumber(std::string_view text, const TFormatSettings& fs, double& value) {
  int64_t i = 0;
  if (TryDecimalStrToInt64(text, i)) {
    value = static_cast<double>(i);
    return true;
  }
  TDateTime d = 0;
  if (TryStrToFloat(text, value, fs)) return true;
  if (TryStrToDate(text, d, fs) || TryStrToTime(text, d, fs) || TryStrToDateTime(text, d, fs)) {
    value = EngineSerial(d);
    return true;
  }
  return false;
}

// False when the criterion is an error value (set as the result).
bool ReadCriterion(const TsExpressionResult& arg, const TsExpressionResult& first, TCriterion& c,
                   TsExpressionResult& result) {
  if (arg.ResultType == rtError) {
    SetErrorResult(result, arg.ResError);
    return false;
  }
  if (arg.ResultType == rtCell) {
    const TCell* cell = ResultCell(arg);
    if (!cell || cell->ContentKind == ckEmpty || cell->ContentKind == ckFormula) return true;
    switch (cell->ContentKind) {
      case ckNumber:
      case ckDateTime: c.Kind = ckCritNumber; c.Number = CellNumber(*cell); return true;
      case ckBoolean: c.Kind = ckCritNumber; c.Number = cell->BoolValue ? 1 : 0; return true;
      case ckText: c.Kind = ckCritText; c.Text = std::string(cell->Text()); return true;
      default: SetErrorResult(result, cell->ErrorValue); return false;
    }
  }
  std::string text = ResultAsString(arg);
  if (text.size() > 1 && (text[0] == '<' || text[0] == '=' || text[0] == '>')) {
    static constexpr std::pair<std::string_view, TCritOp> ops[] = {
        {"<=", coLessEqual}, {"<>", coNotEqual}, {">=", coGreaterEqual}, {"<", coLess}, {"=", coEqual}, {">", coGreater}};
    for (const auto& [t, op] : ops)
      if (StartsStr(t, text)) {
        c.Op = op;
        text.erase(0, t.size());
        break;
      }
  }
  if (text.empty()) return true;
  const TsWorkbook* book = first.Worksheet ? first.Worksheet->Workbook() : nullptr;
  const TFormatSettings& fs = book ? book->FormatSettings() : DefaultFormatSettings();
  if (ReadCriterionNumber(text, fs, c.Number)) {
    c.Kind = ckCritNumber;
  } else {
    c.Kind = ckCritText;
    c.Text = std::move(text);
  }
  return true;
}

bool CellMatches(const TCell* cell, const TCriterion& c) {
  const bool empty = !cell || cell->ContentKind == ckEmpty;
  switch (c.Kind) {
    case ckCritEmpty: return c.Op == coEqual ? empty : !empty;
    case ckCritNumber: {
      if (!cell) return false;
      double v = 0;
      if (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime) v = CellNumber(*cell);
      else if (cell->ContentKind == ckBoolean) v = cell->BoolValue ? 1 : 0;
      else return false;
      return Compare(c.Op, v, c.Number);
    }
    default:
      return cell && cell->ContentKind == ckText && Compare(c.Op, cell->Text(), std::string_view(c.Text));
  }
}

double PairedValue(const TCell* cell) {
  if (!cell) return 0;
  if (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime) return CellNumber(*cell);
  return cell->ContentKind == ckBoolean && cell->BoolValue ? 1 : 0;
}

void Conditional(TsExpressionResult& result, const TsExprParameterArray& args, TCondMode mode) {
  if (args.size() < 2) return SetErrorResult(result, errArgError);
  const TsExpressionResult& first = args[0];
  if (first.ResultType != rtCell && first.ResultType != rtCellRange) return SetErrorResult(result, errArgError);
  TCriterion c;
  if (!ReadCriterion(args[1], first, c, result)) return;
  if (c.Kind == ckCritEmpty && c.Op != coEqual && c.Op != coNotEqual) return SetErrorResult(result, errArgError);
  const TsExpressionResult* third = args.size() > 2 && args[2].ResultType != rtMissingArg ? &args[2] : nullptr;
  if (mode != cmCount && !third && c.Kind == ckCritText) return SetErrorResult(result, errArgError);
  if (mode != cmCount && !third && c.Kind == ckCritEmpty) return SetFloatResult(result, 0);
  if (third && third->ResultType != first.ResultType) return SetErrorResult(result, errArgError);
  if (first.ResultType == rtCellRange &&
      (first.ResSheet != first.ResSheet2 || (third && third->ResSheet != third->ResSheet2)))
    return SetErrorResult(result, errArgError);

  int64_t count = 0;
  double sum = 0;
  if (first.ResultType == rtCell) {
    bool match = false;
    switch (c.Kind) {
      case ckCritEmpty: match = (c.Op == coEqual) == ResultIsEmpty(first); break;
      case ckCritNumber: {
        const double v = ResultAsFloat(first);
        match = !std::isnan(v) && Compare(c.Op, v, c.Number);
        break;
      }
      default: match = Compare(c.Op, ResultAsString(first), c.Text);
    }
    if (match) {
      count = 1;
      sum = ResultAsFloat(third ? *third : first);
    }
  } else {
    const TsWorksheet* sheet = RangeSheet(first);
    const TsWorksheet* pairSheet = third ? RangeSheet(*third) : sheet;
    if (!sheet || !pairSheet) return SetErrorResult(result, errIllegalRef);
    const int64_t dr = third ? static_cast<int64_t>(third->ResRow) - first.ResRow : 0;
    const int64_t dc = third ? static_cast<int64_t>(third->ResCol) - first.ResCol : 0;
    auto paired = [&](uint32_t row, uint32_t col) {
      const int64_t r = row + dr, k = col + dc;
      if (r < 0 || k < 0 || r > MaxRowColIndex || k > MaxRowColIndex) return 0.0;
      return PairedValue(pairSheet->LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(k)));
    };
    int64_t existing = 0;
    double existingPairSum = 0;
    for (const TCell* cell : sheet->Cells().RangeEnumerator(first.ResRow, first.ResCol, first.ResRow2, first.ResCol2)) {
      ++existing;
      const double pv = mode == cmCount ? 0.0 : paired(cell->Row, cell->Col);
      existingPairSum += pv;
      if (CellMatches(cell, c)) {
        ++count;
        sum += pv;
      }
    }
    // Absent positions match only the empty criterion "equal".
    if (c.Kind == ckCritEmpty && c.Op == coEqual) {
      count += RangeArea(first) - existing;
      if (mode != cmCount) {
        double all = 0;
        const int64_t r1 = first.ResRow + dr, c1 = first.ResCol + dc;
        const int64_t r2 = first.ResRow2 + dr, c2 = first.ResCol2 + dc;
        for (const TCell* cell : pairSheet->Cells().RangeEnumerator(r1, c1, r2, c2)) all += PairedValue(cell);
        sum += all - existingPairSum;
      }
    }
  }
  switch (mode) {
    case cmCount: return SetIntegerResult(result, count);
    case cmSum: return SetFloatResult(result, sum);
    default: return SetFloatResult(result, count ? sum / static_cast<double>(count) : 0.0);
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

void fpCount(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::vector<double> v;
  if (Numbers(result, args, v)) SetIntegerResult(result, static_cast<int64_t>(v.size()));
}

void fpCounta(TsExpressionResult& result, const TsExprParameterArray& args) {
  int64_t n = 0;
  for (const TsExpressionResult& a : args) {
    switch (a.ResultType) {
      case rtBoolean:
      case rtInteger:
      case rtFloat:
      case rtDateTime: ++n; break;
      case rtString: n += a.ResString.empty() ? 0 : 1; break;
      case rtError: n += a.ResError != errOK ? 1 : 0; break;
      case rtCell: n += CellHasValue(ResultCell(a)) ? 1 : 0; break;
      case rtCellRange: {
        const TsWorksheet* sheet = RangeSheet(a);
        if (!sheet) break;
        for (const TCell* cell : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2))
          n += CellHasValue(cell) ? 1 : 0;
        break;
      }
      default: break;
    }
  }
  SetIntegerResult(result, n);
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

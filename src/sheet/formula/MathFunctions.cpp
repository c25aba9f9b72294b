// The math functions. Arguments are read with the result conversions; a
// value outside a function's domain, an overflow or a quotient that does not
// fit an integer gives the spreadsheet's error value, never inf or NaN.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

constexpr double HalfPi = 1.5707963267948966;

// The first argument as a number; false (with errWrongType set) when it is none.
bool ArgNumber(const TsExprParameterArray& args, size_t index, TsExpressionResult& result, double& x) {
  x = index < args.size() ? ResultAsFloat(args[index]) : 0.0;
  if (!std::isnan(x)) return true;
  SetErrorResult(result, errWrongType);
  return false;
}

template <typename F, typename D>
void Unary(TsExpressionResult& result, const TsExprParameterArray& args, F f, D inDomain) {
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  if (!inDomain(x)) return SetErrorResult(result, errOverflow);
  SetFloatResult(result, f(x));
}

template <typename F>
void Unary(TsExpressionResult& result, const TsExprParameterArray& args, F f) {
  Unary(result, args, f, [](double) { return true; });
}

// The kinds EVEN, ODD and FACT accept.
bool NumericKind(const TsExpressionResult& a) {
  switch (a.ResultType) {
    case rtEmpty:
    case rtInteger:
    case rtFloat:
    case rtDateTime:
    case rtCell: return true;
    default: return false;
  }
}

void SetInt32Result(TsExpressionResult& result, int64_t n) {
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    return SetErrorResult(result, errOverflow);
  SetIntegerResult(result, n);
}

// EVEN and ODD: the next number of the parity beyond the truncated value.
void NextOfParity(TsExpressionResult& result, const TsExprParameterArray& args, bool even) {
  if (args.empty() || !NumericKind(args[0])) return SetErrorResult(result, errWrongType);
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  const double tf = std::trunc(x);
  if (std::fabs(tf) > 4.0e9) return SetErrorResult(result, errOverflow);
  const auto t = static_cast<int64_t>(tf);
  const int64_t wanted = even ? 0 : 1;
  int64_t n = 0;
  if (x > 0 || (!even && x == 0)) {
    n = t + 1;
    if (std::abs(n % 2) != wanted) n = t + 2;
  } else if (x < 0) {
    n = t - 1;
    if (std::abs(n % 2) != wanted) n = t - 2;
  }
  SetInt32Result(result, n);
}

// CEILING and FLOOR: the quotient rounded, times the step.
void RoundToStep(TsExpressionResult& result, const TsExprParameterArray& args, bool up) {
  double x = 0, step = 0;
  if (!ArgNumber(args, 0, result, x) || !ArgNumber(args, 1, result, step)) return;
  if (step == 0) return SetErrorResult(result, errDivideByZero);
  const double q = x / step;
  double r = std::trunc(q);
  if (up && q - r > 0) r += 1;
  if (!up && q - r < 0) r -= 1;
  int32_t n = 0;
  if (!TruncToInt32(r, n)) return SetErrorResult(result, errOverflow);
  SetFloatResult(result, n * step);
}

std::mt19937_64& RandomEngine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

}  // namespace

void fpAbs(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::fabs(x); });
}
void fpAcos(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::acos(x); }, [](double x) { return x >= -1 && x <= 1; });
}
void fpAcosh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::acosh(x); }, [](double x) { return x >= 1; });
}
void fpAsin(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::asin(x); }, [](double x) { return x >= -1 && x <= 1; });
}
void fpAsinh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::asinh(x); });
}
void fpAtan(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::atan(x); });
}
void fpAtanh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::atanh(x); }, [](double x) { return x > -1 && x < 1; });
}
void fpCeiling(TsExpressionResult& result, const TsExprParameterArray& args) { RoundToStep(result, args, true); }
void fpCos(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::cos(x); });
}
void fpCosh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::cosh(x); });
}
void fpDegrees(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return x * 57.29577951308232; });
}
void fpEven(TsExpressionResult& result, const TsExprParameterArray& args) { NextOfParity(result, args, true); }
void fpExp(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::exp(x); });
}

void fpFact(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.empty() || !NumericKind(args[0])) return SetErrorResult(result, errWrongType);
  int32_t n = 0;
  if (!TryResultAsInteger(args[0], n) || n < 0) return SetErrorResult(result, errOverflow);
  // 171! exceeds the double range: no need to multiply that far.
  if (n > 170) return SetErrorResult(result, errOverflow);
  double f = 1;
  for (int32_t i = 2; i <= n; ++i) f *= i;
  SetFloatResult(result, f);
}

void fpFloor(TsExpressionResult& result, const TsExprParameterArray& args) { RoundToStep(result, args, false); }

void fpInt(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  int32_t n = 0;
  if (!TruncToInt32(std::floor(x), n)) return SetErrorResult(result, errOverflow);
  SetFloatResult(result, n);
}

void fpLn(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::log(x); }, [](double x) { return x > 0; });
}

void fpLog(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  if (x <= 0) return SetErrorResult(result, errOverflow);
  double base = 10;
  if (args.size() == 2) {
    if (args[1].ResultType == rtMissingArg) return SetErrorResult(result, errOverflow);
    if (!ArgNumber(args, 1, result, base)) return;
    if (base <= 0) return SetErrorResult(result, errOverflow);
    // ln(1) = 0 would divide by zero.
    if (base == 1) return SetErrorResult(result, errDivideByZero);
  }
  SetFloatResult(result, std::log(x) / std::log(base));
}

void fpLog10(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::log(x) * 0.4342944819032518; }, [](double x) { return x > 0; });
}

void fpMod(TsExpressionResult& result, const TsExprParameterArray& args) {
  int32_t a = 0, b = 0;
  if (args.size() < 2) return SetErrorResult(result, errArgError);
  if (!TryResultAsInteger(args[0], a) || !TryResultAsInteger(args[1], b)) return SetErrorResult(result, errOverflow);
  if (b == 0) return SetErrorResult(result, errDivideByZero);
  // In 64 bits: the lowest 32-bit value modulo -1 would overflow.
  SetIntegerResult(result, static_cast<int64_t>(a) % static_cast<int64_t>(b));
}

void fpOdd(TsExpressionResult& result, const TsExprParameterArray& args) { NextOfParity(result, args, false); }
void fpPi(TsExpressionResult& result, const TsExprParameterArray&) { SetFloatResult(result, 3.141592653589793); }

void fpPower(TsExpressionResult& result, const TsExprParameterArray& args) {
  double base = 0, exponent = 0;
  if (!ArgNumber(args, 0, result, base) || !ArgNumber(args, 1, result, exponent)) return;
  if (exponent == 0) return SetFloatResult(result, 1);
  if (base == 0 && exponent > 0) return SetFloatResult(result, 0);
  const bool whole = exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0;
  // A negative base has no real power of a fractional exponent; zero has
  // none of a negative one.
  if ((base < 0 && !whole) || base == 0) return SetErrorResult(result, errOverflow);
  // The library's power of a whole exponent takes a fixed number of steps
  // (no loop of up to 2^31 multiplications); a result beyond the double
  // range is an overflow.
  SetFloatResult(result, std::pow(base, exponent));
}

void fpRadians(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return x * 0.017453292519943295; });
}

void fpRand(TsExpressionResult& result, const TsExprParameterArray&) {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  SetFloatResult(result, dist(RandomEngine()));
}

void fpRound(TsExpressionResult& result, const TsExprParameterArray& args) {
  double d = 0, x = 0;
  if (!ArgNumber(args, 1, result, d) || !ArgNumber(args, 0, result, x)) return;
  // Beyond these digit counts the power of ten leaves the double range.
  const double k = std::clamp(std::round(d), -308.0, 308.0);
  double p = 1;
  for (int i = 0; i < std::fabs(k); ++i) p = k > 0 ? p / 10 : p * 10;
  const double scaled = x / p;
  // A scaled value this large has no fraction left to round.
  if (std::fabs(scaled) >= 4503599627370496.0) return SetFloatResult(result, x);
  SetFloatResult(result, std::round(scaled) * p);
}

void fpSign(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
}
void fpSin(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::sin(x); });
}
void fpSinh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::sinh(x); });
}
void fpSqrt(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; });
}

void fpTan(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  // Only the odd multiples of pi/2 are poles; tan(0) and tan(pi) are no error.
  const double q = x / HalfPi;
  if (q == std::trunc(q) && std::fmod(std::fabs(q), 2.0) == 1.0) return SetErrorResult(result, errOverflow);
  SetFloatResult(result, std::tan(x));
}

void fpTanh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::tanh(x); });
}

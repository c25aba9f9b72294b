// The math functions. Arguments are read with the result conversions; a
// value outside a function's domain or an overflow gives the spreadsheet's
// error value, never inf or NaN.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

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

// EVEN and ODD: away from zero to the next number of the parity.
void NextOfParity(TsExpressionResult& result, const TsExprParameterArray& args, bool even) {
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  double n = std::ceil(std::fabs(x));
  if ((std::fmod(n, 2.0) == 0) != even) n += 1;
  SetFloatResult(result, x < 0 ? -n : n);
}

// A quotient that differs from a whole number only past the digits a
// spreadsheet keeps is that number: CEILING(2.2,0.1) is 2.2, not 2.3.
double SnappedQuotient(double x, double step) {
  const double q = x / step, r = std::round(q);
  return NumbersEqual(q, r) ? r : q;
}

// CEILING and FLOOR: to the multiple of the step above or below the number
// by the quotient: a negative number with a positive step rounds toward zero
// (CEILING) or away from it (FLOOR), with a negative step the other way
// round: CEILING(-2.5,-2) is -4. A positive number takes no negative step.
void RoundToStep(TsExpressionResult& result, const TsExprParameterArray& args, bool up) {
  double x = 0, step = 0;
  if (!ArgNumber(args, 0, result, x) || !ArgNumber(args, 1, result, step)) return;
  if (x == 0) return SetFloatResult(result, 0);
  if (step == 0) return up ? SetFloatResult(result, 0) : SetErrorResult(result, errDivideByZero);
  if (x > 0 && step < 0) return SetErrorResult(result, errOverflow);
  const double q = SnappedQuotient(x, step);
  SetFloatResult(result, (up ? std::ceil(q) : std::floor(q)) * step);
}

// x rounded half away from zero to the decimal digits given, on the
// 15 significant digits the number shows: ROUND(2.675,2) is 2.68, though
// 2.675 is a little less in binary.
double RoundDecimal(double x, int digits) {
  if (x == 0 || !std::isfinite(x)) return x;
  char text[32];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(x));
  // d.dddddddddddddde+XX: 15 digits and the exponent of the first.
  std::string mantissa;
  mantissa += text[0];
  mantissa.append(text + 2, 14);
  const int exponent = std::atoi(text + 17);
  const int keep = exponent + 1 + digits;  // significant digits kept
  if (keep >= 15) return x;
  if (keep < 0) return 0;
  std::string kept = mantissa.substr(0, static_cast<size_t>(keep));
  int shift = exponent + 1 - keep;  // the power of ten of the last digit kept
  if (mantissa[static_cast<size_t>(keep)] >= '5') {
    int i = keep - 1;
    for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
    if (i >= 0) ++kept[static_cast<size_t>(i)];
    else kept.insert(kept.begin(), '1');
  }
  if (kept.empty()) return 0;
  const double v = std::strtod((kept + "e" + std::to_string(shift)).c_str(), nullptr);
  return x < 0 ? -v : v;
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
  double x = 0;
  if (!ArgNumber(args, 0, result, x)) return;
  if (x < 0) return SetErrorResult(result, errOverflow);
  // 171! exceeds the double range: no need to multiply that far.
  if (x >= 171) return SetErrorResult(result, errOverflow);
  const auto n = static_cast<int>(x);
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  SetFloatResult(result, f);
}

void fpFloor(TsExpressionResult& result, const TsExprParameterArray& args) { RoundToStep(result, args, false); }

void fpInt(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x = 0;
  if (ArgNumber(args, 0, result, x)) SetFloatResult(result, std::floor(x));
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

// n - d*INT(n/d): the remainder takes the divisor's sign.
void fpMod(TsExpressionResult& result, const TsExprParameterArray& args) {
  double n = 0, d = 0;
  if (!ArgNumber(args, 0, result, n) || !ArgNumber(args, 1, result, d)) return;
  if (d == 0) return SetErrorResult(result, errDivideByZero);
  double r = std::fmod(n, d);
  if (r != 0 && (r < 0) != (d < 0)) r += d;
  SetFloatResult(result, r == d ? 0.0 : r);
}

void fpOdd(TsExpressionResult& result, const TsExprParameterArray& args) { NextOfParity(result, args, false); }
void fpPi(TsExpressionResult& result, const TsExprParameterArray&) { SetFloatResult(result, 3.141592653589793); }

void fpPower(TsExpressionResult& result, const TsExprParameterArray& args) {
  double base = 0, exponent = 0;
  if (ArgNumber(args, 0, result, base) && ArgNumber(args, 1, result, exponent)) SetPowerResult(result, base, exponent);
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
  if (!ArgNumber(args, 0, result, x) || !ArgNumber(args, 1, result, d)) return;
  // The digits are truncated; beyond these counts nothing is left to round.
  SetFloatResult(result, RoundDecimal(x, static_cast<int>(std::clamp(std::trunc(d), -400.0, 400.0))));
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
  Unary(result, args, [](double x) { return std::tan(x); });
}

void fpTanh(TsExpressionResult& result, const TsExprParameterArray& args) {
  Unary(result, args, [](double x) { return std::tanh(x); });
}

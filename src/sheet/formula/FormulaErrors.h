#pragma once
// Exceptions of the formula engine: the scanner's, the parser's (with its
// nodes and identifier registry) and the calculation's.
#include <string>
#include <utility>

#include "app/SysUtils.h"

class EExprScanner : public Exception { using Exception::Exception; };
class EExprParser : public Exception { using Exception::Exception; };
class ECalcEngine : public Exception { using Exception::Exception; };

// What a formula holds that the engine does not calculate, beside the
// engine's own message: Why() names it in the user's words ("the function
// STDEV.S, which this program does not calculate"), for the log of a load.
// Raised while parsing (EExprUnsupported) or calculating (ECalcUnsupported).
template <class Base>
class TsUnsupportedError : public Base {
public:
  TsUnsupportedError(const std::string& message, std::string why) : Base(message), FWhy(std::move(why)) {}
  const std::string& Why() const { return FWhy; }

private:
  std::string FWhy;
};
using EExprUnsupported = TsUnsupportedError<EExprParser>;
using ECalcUnsupported = TsUnsupportedError<ECalcEngine>;

// The user's words of formulas nested deeper than the engine goes.
inline constexpr const char* TooDeepWhy = "brackets, functions or signs nested too deeply to be calculated here";

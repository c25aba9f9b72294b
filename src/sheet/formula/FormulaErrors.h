#pragma once
// Exceptions of the formula engine: the scanner's, the parser's (with its
// nodes and identifier registry) and the calculation's.
#include "app/SysUtils.h"

class EExprScanner : public Exception { using Exception::Exception; };
class EExprParser : public Exception { using Exception::Exception; };
class ECalcEngine : public Exception { using Exception::Exception; };

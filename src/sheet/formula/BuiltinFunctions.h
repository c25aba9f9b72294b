#pragma once
// The spreadsheet functions the formula engine knows: names, categories,
// result and parameter letters, Excel function numbers and routines.
#include "sheet/formula/ExprIdentifiers.h"

constexpr int BuiltinFunctionCount = 99;

// Enters every built-in function into the registry, once at start-up.
void RegisterBuiltinFunctions(TsBuiltInExpressionManager& registry);

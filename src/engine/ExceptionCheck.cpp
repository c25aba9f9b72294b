/*
 * Holds one registered check in a function-local static and calls it with the title only when one
 * is set.
 */
#include "engine/ExceptionCheck.h"

namespace {
TExceptionCheckProc& CheckProc() {
  static TExceptionCheckProc proc;
  return proc;
}
}  // namespace

void SetExceptionCheckProc(TExceptionCheckProc proc) { CheckProc() = std::move(proc); }

void CheckExceptionStat(const std::string& title) {
  if (CheckProc()) CheckProc()(title);
}

#pragma once
// The message of the exception of class E that an action raises, or
// "(no error)": lets tables of failure cases compare messages in one line.
#include <functional>
#include <string>

#include "app/SysUtils.h"

template <class E = Exception>
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  }
  return "(no error)";
}

#pragma once
// Code points of a text that grows at its end (a cell's text as runs of rich
// text are read into it): each count costs only the bytes added since the
// last one, so that a text of a million runs is counted once, not a million
// times. A text that got shorter is counted anew.
#include <cstddef>
#include <string_view>

#include "app/SysUtils.h"

class TUtf8Counter {
public:
  size_t CountOf(std::string_view text) {
    if (text.size() < FBytes) FBytes = FCodePoints = 0;
    FCodePoints += Utf8Length(text.substr(FBytes));
    FBytes = text.size();
    return FCodePoints;
  }
  void Reset() { FBytes = FCodePoints = 0; }

private:
  size_t FBytes = 0;
  size_t FCodePoints = 0;
};

/*
 * Picks the redraw step for a total and starts each monitor on the system tick count as its clock.
 */
#include "engine/ProgressMonitor.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/DateUtils.h"

int ProgressStepForTotal(int total) {
  int step;
  if (total < 100) {
    step = 1;
  } else if (total < 1000) {
    step = 10;
  } else if (total <= 9999) {
    step = 100;
  } else {
    // 12345 rows give 123.45, which rounds to 123 before the cap applies.
    step = static_cast<int>(std::nearbyint(total / 100.0));
  }
  return std::max(1, std::min(step, ProgressStepCap));
}

TProgressMonitor::TProgressMonitor() : FTicks([] { return GetTickCount64(); }) {}

/*
 * Holds one registered maker of bad-file creators and a counter of rejected-rows runs.
 */
#include "engine/CustomBadFileCreator.h"

namespace {
TCustomBadFileCreatorMaker& Maker() {
  static TCustomBadFileCreatorMaker maker;
  return maker;
}
}  // namespace

void RegisterBadFileCreatorMaker(TCustomBadFileCreatorMaker maker) { Maker() = std::move(maker); }

// Null when no maker has been registered.
std::unique_ptr<TCustomBadFileCreator> NewBadFileCreator() { return Maker() ? Maker()() : nullptr; }

namespace {
int RunNumber = 0;
}  // namespace

// Starts from 0, and each call adds one.
void StartRejectedRowsRun() { ++RunNumber; }

int RejectedRowsRunNumber() { return RunNumber; }

/*
 * Keeps one registered maker in a function-local static; NewBadFileCreator gives null until a
 * maker has been registered.
 */
#include "engine/BadFileCreator.h"

namespace {
TBadFileCreatorMaker& Maker() {
  static TBadFileCreatorMaker maker;
  return maker;
}
}  // namespace

void RegisterBadFileCreatorMaker(TBadFileCreatorMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<TBadFileCreator> NewBadFileCreator() { return Maker() ? Maker()() : nullptr; }

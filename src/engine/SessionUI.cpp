/*
 * Keeps the one registered window implementation, unowned, and hands it out, raising
 * ENotSupportedError when none is registered.
 */
#include "engine/SessionUI.h"

#include "app/SysUtils.h"

namespace {
TSessionUI* RegisteredUI = nullptr;
}  // namespace

void SetSessionUI(TSessionUI* ui) { RegisteredUI = ui; }

bool HasSessionUI() { return RegisteredUI != nullptr; }

TSessionUI& GetSessionUI() {
  if (!RegisteredUI) throw ENotSupportedError("This action needs the program's windows, which are not available.");
  return *RegisteredUI;
}

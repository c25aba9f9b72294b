/*
 * Casts the singleton to TDataApp and sets ProgressStepCap to 1000 as a start-up default.
 */
#include "DataApp.h"

#include "SysUtils.h"

TDataApp* TDataApp::Instance() {
  auto* app = dynamic_cast<TDataApp*>(FInstance);
  if (!app) throw Exception("TDataApp not create.");
  return app;
}

void TDataApp::InitDefaults() { ProgressStepCap = 1000; }

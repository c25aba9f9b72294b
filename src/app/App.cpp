#include "App.h"

int ProgressStepCap = 1000;
TApp* TApp::FInstance = nullptr;

bool TApp::IsGuiMode() { return FInstance && FInstance->FGuiMode; }

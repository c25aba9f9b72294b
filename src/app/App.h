#pragma once
// The application object chain. Declarations needed below the start-up code;
// the full chain is completed with the start-up work.
#include <string>

// The largest number of rows between two progress redraws (set by the
// application's defaults, read by the progress monitors).
extern int ProgressStepCap;

class TApp {
public:
  virtual ~TApp() = default;
  // True only when the application object exists and runs with windows.
  static bool IsGuiMode();

protected:
  bool FGuiMode = false;
  static TApp* FInstance;
};

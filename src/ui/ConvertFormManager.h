#pragma once
#include "ui/MDIFormManager.h"

class TConvertFormManager : public TMDIFormManager {
public:
  using TMDIFormManager::TMDIFormManager;
  // Shows the log of the window's last load (the debug log before any
  // load ran) in a window of its own, modally, its end in view.
  void ShowLog();
};

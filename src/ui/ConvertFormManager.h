#pragma once
#include "ui/MDIFormManager.h"

class TConvertFormManager : public TMDIFormManager {
public:
  using TMDIFormManager::TMDIFormManager;
  // Shows the debug log in a window of its own, modally.
  void ShowLog();
};

#pragma once
// Managers of the main window's child windows: the abstract manager, the
// one that docks children into the tabs of a tab widget, the one that adds
// the log window, and the one that makes this system's SQL windows.
class TFormManager {
public:
  virtual ~TFormManager() = default;
  virtual void ActivateChild(int index) = 0;
  virtual int ChildCount() const = 0;
  virtual void CloseAllChildren() = 0;
};

#pragma once
// Managers of the main window's child windows: the abstract manager, the
// one that docks children into the tabs of a tab widget, the one that adds
// the log window, and the one that makes this system's SQL windows.
class TFormManager {
public:
  virtual ~TFormManager() = default;
  virtual void ActivateChild(int index) = 0;
  virtual int ChildCount() const = 0;
  // Closes every child; false, with every child kept, when one of them
  // stays (its user chose to keep what it holds).
  virtual bool CloseAllChildren() = 0;
};

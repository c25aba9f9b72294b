#pragma once
// Offers the tasks to start with: the two load wizards and the two kinds of
// saved session, with menus of the recently saved sessions. The choice is a
// short text the main window carries out.
#include <QComboBox>
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class TClickLabel;

// A narrow combo box whose drop-down only pops up a menu.
class TMenuComboBox : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

class TStartTaskDlg : public QDialog {
  Q_OBJECT
public:
  TStartTaskDlg();

  static constexpr const char* Import1To1 = "Import1To1";
  static constexpr const char* ImportNTo1 = "ImportNTo1";
  static constexpr const char* Session1To1 = "Session1To1";
  static constexpr const char* SessionNTo1 = "SessionNTo1";

  const std::string& Choice() const { return FChoice; }

  QLabel* lbl1;
  QLabel* lbl3;
  TClickLabel* lblWizardImportFile;
  TClickLabel* lblWizardImportFolder;
  TClickLabel* lblOpenFileSession;
  TClickLabel* lblOpenFolderSession;
  TMenuComboBox* cbbFileSessions;
  TMenuComboBox* cbbFolderSessions;
  QMenu* pmFileSessions;
  QMenu* pmFolderSessions;
  QCheckBox* chkNotShow;
  QPushButton* btnClose;

  // Sets the choice and closes.
  void Choose(const std::string& choice);
  void chkNotShowClick();

private:
  // Recent ".xlf" sessions into the 1-to-1 menu, ".xln" into the N-to-1 menu.
  void FillRecentSessions();
  TClickLabel* AddLink(class QGridLayout* grid, int row, const char* name, const char* text, const char* imageName,
                      int icon, const char* choice);
  std::string FChoice;
};

// "ShowTaskListOnLaunch" of conf.ini, true when missing.
bool ShowTaskListOnLaunch();

/*
 * Builds the start dialog: two wizard links and two session links, each an icon and a clickable
 * label that both call Choose with a fixed choice text, plus two arrow-only combo boxes that pop
 * up menus of recently saved sessions. Choose stores the choice and accepts the dialog, so the
 * caller reads Choice after exec. A menu entry's choice is "Session1To1|" or "SessionNTo1|"
 * followed by the session path.
 */
#include "ui/StartTaskDlg.h"

#include <QCheckBox>
#include <QPoint>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "engine/SessionManager.h"
#include "ui/ClickLabel.h"
#include "ui/MakerPages.h"
#include "ui/WizardDlg.h"

namespace {
const char* const ShowTaskListKey = "ShowTaskListOnLaunch";
}

// Reads the App section of the configuration file on each call, giving true when the key is
// absent.
bool ShowTaskListOnLaunch() {
  TIniFile ini(GetConfIniPath());
  return ReadIniBool(ini, "App", ShowTaskListKey, true);
}

// The base showPopup is never called, so the combo's own list never opens: the box only runs
// OnDropDown and does nothing when no handler is set.
void TMenuComboBox::showPopup() {
  if (OnDropDown) OnDropDown();
}

TClickLabel* TStartTaskDlg::AddLink(QGridLayout* grid, int row, const char* name, const char* text,
                                   const char* imageName, int icon, const char* choice) {
  // Column 0 holds the icon and column 1 the link; column 2 stays free for the session combo boxes
  // of rows 4 and 5.
  auto* image = new TClickLabel(this, imageName, "");
  image->setPixmap(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)).pixmap(24, 24));
  image->setFocusPolicy(Qt::NoFocus);  // the link beside it takes the keyboard
  auto* link = new TClickLabel(this, name, text);
  grid->addWidget(image, row, 0);
  grid->addWidget(link, row, 1);
  // The choice is copied into a string the lambdas own, so they do not depend on the lifetime of
  // the char pointer passed in.
  std::string chosen = choice;
  connect(image, &TClickLabel::clicked, this, [this, chosen] { Choose(chosen); });
  connect(link, &TClickLabel::clicked, this, [this, chosen] { Choose(chosen); });
  return link;
}

TStartTaskDlg::TStartTaskDlg() {
  setObjectName("StartTaskDlg");
  setAutoFillBackground(true);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  setPalette(cream);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  lbl1 = NewPlainLabel(this, "lbl1", "Wizard Import");
  QFont bold = lbl1->font();
  bold.setBold(true);
  lbl1->setFont(bold);
  grid->addWidget(lbl1, 0, 0, 1, 3);
  lblWizardImportFile = AddLink(grid, 1, "lblWizardImportFile", "Wizard - 1 File To 1 Table", "Image2",
                                QStyle::SP_FileIcon, Import1To1);
  lblWizardImportFolder = AddLink(grid, 2, "lblWizardImportFolder", "Wizard - N Files To 1 Table ", "Image3",
                                  QStyle::SP_DirIcon, ImportNTo1);
  lbl3 = NewPlainLabel(this, "lbl3", "Open Saved Session");
  lbl3->setFont(bold);
  grid->addWidget(lbl3, 3, 0, 1, 3);
  lblOpenFileSession = AddLink(grid, 4, "lblOpenFileSession", "Session - 1 File To 1 Table", "Image1",
                               QStyle::SP_DialogOpenButton, Session1To1);
  lblOpenFolderSession = AddLink(grid, 5, "lblOpenFolderSession", "Session - N Files To 1 Table", "Image6",
                                 QStyle::SP_DirOpenIcon, SessionNTo1);

  pmFileSessions = new QMenu(this);
  pmFileSessions->setObjectName("pmFileSessions");
  pmFolderSessions = new QMenu(this);
  pmFolderSessions->setObjectName("pmFolderSessions");
  cbbFileSessions = new TMenuComboBox(this);
  cbbFileSessions->setObjectName("cbbFileSessions");
  cbbFolderSessions = new TMenuComboBox(this);
  cbbFolderSessions->setObjectName("cbbFolderSessions");
  for (auto [combo, menu] : {std::pair{cbbFileSessions, pmFileSessions}, std::pair{cbbFolderSessions, pmFolderSessions}}) {
    combo->setFixedWidth(24);
    // Under the arrow, so that the keyboard's drop-down (Alt+Down, F4) shows it there too.
    combo->OnDropDown = [combo, menu] { menu->popup(combo->mapToGlobal(QPoint(0, combo->height()))); };
  }
  grid->addWidget(cbbFileSessions, 4, 2);
  grid->addWidget(cbbFolderSessions, 5, 2);
  grid->setColumnStretch(1, 1);

  chkNotShow = new QCheckBox("Do not show on start", this);
  chkNotShow->setObjectName("chkNotShow");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkNotShow);
  bottom->addStretch();
  bottom->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(bottom);

  // FormCreate
  setWindowTitle(QString::fromStdString("Start a task - " + ::AppProductName()));
  FillRecentSessions();
  // Ticked means the list is not shown on launch, so the box holds the inverse of the stored
  // setting.
  chkNotShow->setChecked(!ShowTaskListOnLaunch());
  // An empty choice is what the caller reads when the dialog closes without Choose, as by Escape
  // or the title bar's close button.
  FChoice.clear();
  // The height follows the layout's size hint and the width is at least 340: a hint of 300 by 200
  // gives a fixed 340 by 200.
  setFixedSize(sizeHint().expandedTo(QSize(340, 0)));

  // Only the user's click writes the setting, not the state set above.
  connect(chkNotShow, &QCheckBox::clicked, this, [this] { chkNotShowClick(); });
  // Close still accepts the dialog, but with an empty choice, the same choice a rejected dialog
  // leaves.
  connect(btnClose, &QPushButton::clicked, this, [this] { Choose(""); });
}

void TStartTaskDlg::FillRecentSessions() {
  // Both menus are emptied first so that a repeated fill adds no entry twice; without a session
  // manager they stay empty.
  pmFileSessions->clear();
  pmFolderSessions->clear();
  TSessionManager* manager = GetSessionManager();
  if (!manager) return;
  const TStringList& recent = manager->RecentTasks().Items();
  for (int i = 0; i < recent.Count(); ++i) {
    const std::string& entry = recent[i];
    std::string ext = ExtractFileExt(entry);
    // Only ".xlf" and ".xln" entries are listed and any other extension is skipped. Example:
    // "a.xln" goes to the N-to-1 menu with the choice "SessionNTo1|a.xln".
    QMenu* menu = ext == ".xlf" ? pmFileSessions : ext == ".xln" ? pmFolderSessions : nullptr;
    if (!menu) continue;
    std::string choice = std::string(menu == pmFileSessions ? Session1To1 : SessionNTo1) + "|" + entry;
    // The text may hold "&": the menu shows it as typed, the choice comes from the entry.
    QAction* item = menu->addAction(QString::fromStdString(entry).replace("&", "&&"));
    connect(item, &QAction::triggered, this, [this, choice] { Choose(choice); });
  }
}

void TStartTaskDlg::Choose(const std::string& choice) {
  FChoice = choice;
  accept();
}

// A ticked box writes "0" and a clear one "-1" under ShowTaskListKey.
void TStartTaskDlg::chkNotShowClick() { WriteAppSetting(ShowTaskListKey, chkNotShow->isChecked() ? "0" : "-1"); }

#pragma once
// Plays the user of the program as it starts for the window (TallowinMain):
// each step waits for its moment, a new modal window or the main window with
// no modal one over it, and acts on it. Every modal window that comes up is
// written down by its caption (and a message box's or error window's text).
// A progress window comes and goes by itself: the user waits it out (a
// test acts on one from the events it handles). A modal window no step
// expects is closed; after the last step, or when
// time runs out, the main window is closed, which ends the program.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TProgramUser : public QObject {
public:
  using TAct = std::function<void(QWidget&)>;

  explicit TProgramUser(int timeoutMs = 60000) : FTimeoutMs(timeoutMs) {}
  // Begins with the application object the program makes (one user per process).
  void Install() {
    Current() = this;
    qAddPreRoutine([] { Current()->Begin(); });
  }
  void OnModal(TAct act) { FSteps.push_back({true, std::move(act)}); }
  void OnMain(TAct act) { FSteps.push_back({false, std::move(act)}); }
  // While paused the user looks at no window: an act that drives dialogs of its own.
  void Pause(bool on) { FPaused = on; }
  // Gives up: every window closed, the program's loops ended.
  static void Abandon() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::exit(1);
  }

  // What the user met, in order.
  std::vector<std::string> Seen;
  bool TimedOut = false;

private:
  struct TStep {
    bool Modal;
    TAct Act;
  };
  static TProgramUser*& Current() {
    static TProgramUser* user = nullptr;
    return user;
  }
  void Begin() {
    auto* timer = new QTimer(qApp);
    connect(timer, &QTimer::timeout, qApp, [this] { Tick(); });
    timer->start(10);
    QTimer::singleShot(FTimeoutMs, qApp, [this] {
      TimedOut = true;
      Abandon();
    });
  }
  static QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "MainForm" && w->isVisible()) return w;
    return nullptr;
  }
  void Tick() {
    if (FPaused) return;
    // A window counts as new until it hides; one left open under another
    // modal window is not new again when that one closes.
    std::erase_if(FShown, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<QProgressDialog*>(modal)) return;
    if (modal && modal->isVisible() && std::find(FShown.begin(), FShown.end(), modal) == FShown.end()) {
      FShown.push_back(modal);
      Seen.push_back(Describe(*modal));
      if (!FSteps.empty() && FSteps.front().Modal) return RunStep(*modal);
      QMetaObject::invokeMethod(modal, [modal] { modal->close(); }, Qt::QueuedConnection);
      return;
    }
    if (modal) return;
    QWidget* main = MainWindow();
    if (!main) return;
    if (FSteps.empty()) {
      if (!FClosing) QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection);
      FClosing = true;
      return;
    }
    if (!FSteps.front().Modal) RunStep(*main);
  }
  // Acts from the event loop, so that a window the act opens runs its own
  // loop while the user goes on looking.
  void RunStep(QWidget& window) {
    TAct act = std::move(FSteps.front().Act);
    FSteps.pop_front();
    QPointer<QWidget> target = &window;
    QMetaObject::invokeMethod(
        qApp, [act, target] { if (target) act(*target); }, Qt::QueuedConnection);
  }
  static std::string Describe(QWidget& window) {
    std::string text = window.windowTitle().toStdString();
    if (auto* box = qobject_cast<QMessageBox*>(&window)) text += ": " + box->text().toStdString();
    if (auto* memo = window.findChild<QPlainTextEdit*>("memMessage")) text += ": " + memo->toPlainText().toStdString();
    return text;
  }

  int FTimeoutMs;
  std::deque<TStep> FSteps;
  std::vector<QPointer<QWidget>> FShown;
  bool FClosing = false;
  bool FPaused = false;
};

// A named control of a window the user acts on.
template <class T>
T& ChildOf(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(name);
  if (!found) throw std::runtime_error(std::string("no ") + name + " in " + window.windowTitle().toStdString());
  return *found;
}

// Presses that button of a message box.
inline void Answer(QWidget& window, QMessageBox::StandardButton button) {
  auto* box = qobject_cast<QMessageBox*>(&window);
  if (!box || !box->button(button))
    throw std::runtime_error("not the question expected: " + window.windowTitle().toStdString());
  box->button(button)->click();
}

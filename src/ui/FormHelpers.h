#pragma once
// Small routines the windows share: finding a named control, focusing one
// only when it can take the focus, widening a combo box's drop-down list,
// remembering the last folder, the hourglass cursor, and the handler that
// turns an exception of an event handler into one message.
#include <exception>
#include <functional>
#include <string>

class QComboBox;
class QEvent;
class QObject;
class QWidget;
class TFileNameEdit;

// True when the source and target database factories are both set and differ
// (never in this product: there is no source side).
bool HasDistinctSourceAndDest();
// The owner's child of that name; raises "Can not find '<name>' in '<owner>'".
QObject* FindComponentOrRaise(QObject* owner, const std::string& name);
template <class T>
T* FindComponentOrRaise(QObject* owner, const std::string& name) {
  return dynamic_cast<T*>(FindComponentOrRaise(owner, name));
}
// Focuses the control only when it is enabled, shown and accepts the focus.
void FocusIfPossible(QWidget* control);
// Alt with a letter is a button's or a menu's key: when none takes it, the
// toolkit would type the letter into the field that has the focus.
bool IsAltLetterForTextField(QObject* receiver, const QEvent& event);
// The width a top-level window needs for the frame to show its whole title:
// the title in bold, with room for the window's icon and buttons.
int TitleFitWidth(const QWidget& window);
// Widens the drop-down list to the widest item, plus the width of "ok".
void FitComboDropDownWidth(QComboBox* combo);
// The combo box's drop-down list width as last set (0 before any fitting).
int ComboDropDownWidth(const QComboBox* combo);
// Stores the folder of the edit's file as "LastOpenFolder" and starts the
// edit's dialog there.
void RememberFileFolder(TFileNameEdit* edit);

// The hourglass cursor for a scope; the default cursor comes back however
// the scope ends.
class TWaitCursor {
public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};
// Restores the default cursor (every override removed).
void RestoreDefaultCursor();

// A push button of that object name and caption that is not a default button
// of its own (only the dialog's chosen default button is).
class QPushButton;
QPushButton* NewDialogButton(QWidget* parent, const char* name, const char* caption);

// Runs an event handler; an exception it raises is shown as one message
// (the window's exception handler) instead of crossing the event loop.
void RunHandler(const std::function<void()>& handler);
// In window mode the program's exception handler takes the exceptions of
// RunHandler instead of the message (null returns to the message).
void SetUnhandledExceptionHandler(std::function<void(const std::exception&)> handler);

#include <QComboBox>

// A drop-down list that widens its list to the widest entry on each drop-down.
class TFitComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  void showPopup() override {
    FitComboDropDownWidth(this);
    QComboBox::showPopup();
  }
};

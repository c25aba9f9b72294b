/*
 * Small helpers that the windows share. The file keeps two kinds of state: the exception handler,
 * held in a function-local static, and each combo box's drop-down width, stored as a dynamic
 * property on that box. Event lambdas pass through RunHandler, so an exception they raise ends as
 * a log entry and a message, or goes to the installed handler, rather than crossing the event
 * loop.
 */
#include "ui/FormHelpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <filesystem>

#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "ui/FileNameEdit.h"
#include "ui/Prompter.h"

bool HasDistinctSourceAndDest() {
  // A null factory on either side gives false, as does the same factory on both sides.
  return SourceDBObjectFactory() && DestDBObjectFactory() && SourceDBObjectFactory() != DestDBObjectFactory();
}

QObject* FindComponentOrRaise(QObject* owner, const std::string& name) {
  // findChild searches the whole subtree by default and returns the first child with that object
  // name. A null owner counts as not found.
  QObject* found = owner ? owner->findChild<QObject*>(QString::fromStdString(name)) : nullptr;
  if (!found) {
    // A null owner is named as "" in the message.
    std::string ownerName = owner ? owner->objectName().toStdString() : std::string();
    throw Exception("Can not find '" + name + "' in '" + ownerName + "'");
  }
  return found;
}

void FocusIfPossible(QWidget* control) {
  // A compound control (a file name with its button) takes the focus in its field.
  QWidget* field = control && control->focusProxy() ? control->focusProxy() : control;
  if (field && field->isEnabled() && field->isVisible() && field->focusPolicy() != Qt::NoFocus)
    field->setFocus(Qt::OtherFocusReason);
}

bool IsAltLetterForTextField(QObject* receiver, const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  // Shift and keypad bits are masked out, so Alt+Shift+letter still counts. Any other modifier,
  // such as Ctrl with Alt, makes the result false.
  Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  // Only a key that types a printable character matters; Alt with an arrow key or a function key
  // passes through.
  if (mods != Qt::AltModifier || key.text().isEmpty() || !key.text().at(0).isPrint()) return false;
  return qobject_cast<QLineEdit*>(receiver) || qobject_cast<QPlainTextEdit*>(receiver) ||
         qobject_cast<QTextEdit*>(receiver) || qobject_cast<QAbstractSpinBox*>(receiver);
}

namespace {
const char* const DropDownWidthProperty = "tallowinDropDownWidth";
}

int ComboDropDownWidth(const QComboBox* combo) { return combo->property(DropDownWidthProperty).toInt(); }

void FitComboDropDownWidth(QComboBox* combo) {
  QFontMetrics metrics(combo->font());
  int width = ComboDropDownWidth(combo);
  // The last stored width is a floor: the list never narrows below it, and a box never fitted
  // starts from its own width.
  if (width == 0) width = combo->width();
  for (int i = 0; i < combo->count(); ++i) width = std::max(width, metrics.horizontalAdvance(combo->itemText(i)));
  // Example: a box 100 wide whose widest item measures 150, with "ok" at 14, gets 164 stored and
  // set as the list's minimum width.
  width += metrics.horizontalAdvance(QStringLiteral("ok"));
  combo->setProperty(DropDownWidthProperty, width);
  combo->view()->setMinimumWidth(width);
}

void RememberFileFolder(TFileNameEdit* edit) {
  // A bare file name has an empty parent path, so "" is stored and used as the initial folder.
  std::string folder = std::filesystem::path(edit->FileName()).parent_path().string();
  SetLastOpenFolder(folder);
  edit->SetInitialDir(folder);
}

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

void RestoreDefaultCursor() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

namespace {
std::function<void(const std::exception&)>& UnhandledExceptionHandler() {
  // A function-local static, so the handler exists on first use, whatever the order of static
  // initialisation.
  static std::function<void(const std::exception&)> handler;
  return handler;
}
}  // namespace

void SetUnhandledExceptionHandler(std::function<void(const std::exception&)> handler) {
  UnhandledExceptionHandler() = std::move(handler);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EAbort&) {
    // A silent stop: nothing to report.
  } catch (const std::exception& e) {
    // With a handler installed, the exception is neither logged nor shown here; the handler alone
    // decides.
    if (UnhandledExceptionHandler()) return UnhandledExceptionHandler()(e);
    TLog::GetGlobalLogger()->Error(e.what());
    Prompter().ShowMessage(e.what());
  }
}

QPushButton* NewDialogButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  // Without this, Qt could make a focused button in a dialog respond to Enter instead of the
  // dialog's chosen default button.
  button->setAutoDefault(false);
  return button;
}

int TitleFitWidth(const QWidget& window) {
  QFont bold = window.font();
  bold.setBold(true);
  constexpr int FrameRoom = 160;  // the icon and three buttons of a usual frame
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + FrameRoom;
}

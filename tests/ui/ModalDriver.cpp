/*
 * Runs a test's action on the first visible top-level widget with a given object name, polling
 * every 5 ms, so that a test can answer windows that run their own modal loop. The lambda owns the
 * timer and the elapsed-time clock: both are released when a widget matches, or when the timeout
 * passes, which records a test failure instead of waiting for ever. AnswerSaveDialogs chains these
 * watches, and the batch-dialog action sets up one more, to close the script viewer, before it
 * presses OK.
 */
#include "ui/ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "ui/FileNameEdit.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SimpleBatchFileCreateDlg.h"

void WhenShown(const std::string& objectName, std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, objectName, action = std::move(action), timeoutMs] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible() || widget->objectName().toStdString() != objectName) continue;
      // The timer (and this lambda with it) may go while the action runs.
      std::function<void(QWidget*)> act = action;
      timer->stop();
      timer->deleteLater();
      delete clock;
      act(widget);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << objectName << " was never shown";
    }
  });
  timer->start();
}

void CloseWhenShown(const std::string& objectName) {
  WhenShown(objectName, [](QWidget* widget) {
    if (auto* dialog = qobject_cast<QDialog*>(widget))
      dialog->reject();
    else
      widget->close();
  });
}

void AnswerSaveDialogs(const std::string& sessionFile, const std::string& button, const std::string& program) {
  WhenShown("SessionSaveDlg", [sessionFile, button](QWidget* widget) {
    auto* dialog = static_cast<TSessionSaveDlg*>(widget);
    dialog->edtSessionFile->SetFileName(sessionFile);
    dialog->findChild<QPushButton*>(QString::fromStdString(button))->click();
  });
  // Only the batch button leads on to the batch-file dialog, so the other buttons need no second
  // watch.
  if (button != "BtnBatch") return;
  WhenShown("SimpleBatchFileCreateDlg", [program](QWidget* widget) {
    auto* dialog = static_cast<TSimpleBatchFileCreateDlg*>(widget);
    dialog->Options()->ProgramFile = program;
    // Armed before OK is clicked, because the viewer opens from inside that click.
    CloseWhenShown("TextViewerForm");
    dialog->BtnOK->click();
  });
}

#pragma once
// Driving modal dialogs from a test: the action runs once the next modal
// dialog shows (its exec has started), on the dialog.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// The watch ends when the action ran; a test that expects no dialog deletes
// the returned timer when it is still there.
inline QPointer<QTimer> WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    timer->stop();
    timer->deleteLater();
    action(modal);
  });
  timer->start();
  return timer;
}

// The modal dialog as its class, or null.
template <class T>
T* ModalAs(QWidget* widget) {
  return dynamic_cast<T*>(widget);
}

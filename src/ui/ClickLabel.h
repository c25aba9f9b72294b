#pragma once
// A label that acts as a link: blue, underlined, the hand cursor, and a
// click signal. Also used for the pictures beside a link.
#include <QLabel>

class TClickLabel : public QLabel {
  Q_OBJECT
public:
  TClickLabel(QWidget* parent, const QString& name, const QString& text);

signals:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

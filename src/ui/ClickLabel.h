#pragma once
// A label that acts as a link: blue, underlined, the hand cursor, and a
// click signal. Also used for the pictures beside a link. Tab reaches it
// (it shows a focus frame then), and Enter or Space click it.
#include <QLabel>

class TClickLabel : public QLabel {
  Q_OBJECT
public:
  TClickLabel(QWidget* parent, const QString& name, const QString& text);

signals:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

/*
 * Makes a QLabel behave as a link. The constructor sets plain text, the hand cursor, strong focus,
 * an underline and blue window text. The clicked signal comes from a left-button release inside
 * the label, or from Return, Enter or Space pressed without other modifiers. Painting adds a focus
 * frame while the label has focus.
 */
#include "ui/ClickLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

TClickLabel::TClickLabel(QWidget* parent, const QString& name, const QString& text) : QLabel(parent) {
  setObjectName(name);
  // Plain text keeps an address or name from being read as rich text markup.
  setTextFormat(Qt::PlainText);
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The base handler runs first. A release outside the label, after a press and a drag away, emits
  // nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TClickLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // The keypad Enter key carries KeypadModifier, so that key also clicks; Ctrl+Enter and
      // similar keys go on to QLabel.
      if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        event->accept();
        emit clicked();
        return;
      }
      break;
    default: break;
  }
  QLabel::keyPressEvent(event);
}

void TClickLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  // Styles draw the frame only after the focus moved by keyboard; a link
  // focused as its window opens is where Enter goes too.
  option.state |= QStyle::State_KeyboardFocusChange;
  option.backgroundColor = palette().color(QPalette::Window);
  // The frame is drawn within contentsRect, so it stays inside any margin the label has.
  option.rect = contentsRect();
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

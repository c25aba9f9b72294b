/*
 * A QLabel shown as a link that runs its click handler through RunHandler on a left-button
 * release.
 */
#include "ui/LinkLabel.h"

#include <QMouseEvent>

#include "ui/FormHelpers.h"

TLinkLabel::TLinkLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), FOnClick(std::move(onClick)) {
  // Plain text: a caption holding markup is shown as typed, not rendered.
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The base handler runs first. Only the left button triggers the click, and a null handler does
  // nothing.
  if (event->button() == Qt::LeftButton && FOnClick) RunHandler(FOnClick);
}

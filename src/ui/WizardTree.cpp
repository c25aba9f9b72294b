/*
 * Draws the wizard's steps as a column of boxes with captions joined by lines, with the
 * highlighted step in its own box colour and in bold. A left click on an item becomes a step
 * change. Layout computes one rectangle per item, and both painting and hit-testing use these
 * rectangles. A click asks OnChanging, which may refuse, before the index moves and OnChange
 * fires.
 */
#include "ui/WizardTree.h"

#include <QMouseEvent>
#include <QPainter>

TWizardTree::TWizardTree(QWidget* parent) : QWidget(parent) {
  FItems = TStringList{"Start", "First Page", "Second Page", "Finish"};
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  resize(133, 140);
  Layout();
}

void TWizardTree::Invalidate() {
  // The layout is redone at once, not only at the next paint, so clicks already hit the new
  // rectangles.
  ++FRepaintRequests;
  Layout();
  update();
}

void TWizardTree::SetItems(const TStringList& items) {
  FItems = items;
  // Keeps the index inside a shorter list: 5 items at index 4 cut to 3 move it to 2, and an empty
  // list gives -1.
  if (FItemIndex >= FItems.Count()) FItemIndex = FItems.Count() - 1;
  Invalidate();
}

void TWizardTree::SetItemIndex(int index) {
  // -1 clears the highlight. An out-of-range index, or the current one, returns without a repaint.
  if (index < -1 || index >= FItems.Count() || index == FItemIndex) return;
  FItemIndex = index;
  Invalidate();
}

int TWizardTree::ItemLeft(int index) const {
  int n = FItems.Count();
  int x = FLeftMargin + FHorizontalSpace;
  // First and last items stand on the trunk's column; those between are indented by one box and
  // one gap.
  if (index != 0 && index != n - 1) x += FBoxWidth + FHorizontalSpace;
  return x;
}

// The rectangles of every item: box, gap and caption (bold for the highlighted one).
void TWizardTree::Layout() {
  int n = FItems.Count();
  FRects.assign(static_cast<size_t>(n), QRect());
  int y = FTopMargin + FVerticalSpace;
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < n; ++i) {
    QFontMetrics metrics(i == FItemIndex ? bold : font());
    int x = ItemLeft(i);
    int width = FBoxWidth + FHorizontalSpace + metrics.horizontalAdvance(QString::fromStdString(FItems[i]));
    FRects[static_cast<size_t>(i)] = QRect(x, y, width, FBoxHeight);
    y += 2 * FVerticalSpace + FBoxHeight;
  }
}

void TWizardTree::paintEvent(QPaintEvent*) {
  Layout();
  QPainter painter(this);
  painter.fillRect(rect(), FColor);
  int n = FItems.Count();
  int y = FTopMargin + FVerticalSpace;
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < n; ++i) {
    const QRect& r = FRects[static_cast<size_t>(i)];
    int x = r.left();
    bool highlighted = i == FItemIndex;
    painter.fillRect(QRect(x, r.top(), FBoxWidth, FBoxHeight), highlighted ? FSelectedBoxColor : FBoxColor);
    int captionLeft = x + FBoxWidth + FHorizontalSpace;
    // First and last captions start a further half box and one gap to the right.
    if (i == 0 || i == n - 1) captionLeft += FBoxWidth / 2 + FHorizontalSpace;
    painter.setFont(highlighted ? bold : font());
    painter.setPen(palette().color(QPalette::WindowText));
    QFontMetrics metrics(painter.font());
    int textTop = r.top() + (FBoxHeight - metrics.height()) / 2;
    painter.drawText(QPoint(captionLeft, textTop + metrics.ascent()), QString::fromStdString(FItems[i]));
    y += 2 * FVerticalSpace + FBoxHeight;
    painter.setPen(FLineColor);
    if (i == n - 1) continue;
    // The first item's line runs right along its top to the indented column's centre and then
    // down. Middle items continue that column, and the item before the last turns left at its
    // foot. With two items the first case wins.
    if (i == 0) {
      int centre = x + FBoxWidth + FHorizontalSpace + FBoxWidth / 2;
      int top = y - FVerticalSpace - FBoxHeight;
      painter.drawLine(x + FBoxWidth, top, centre, top);
      painter.drawLine(centre, top, centre, y + FVerticalSpace);
    } else if (i == n - 2) {
      int centre = x + FBoxWidth / 2;
      painter.drawLine(centre, y - 2 * FVerticalSpace, centre, y + FVerticalSpace);
      painter.drawLine(centre, y + FVerticalSpace, x - FBoxWidth - 1, y + FVerticalSpace);
    } else {
      int centre = x + FBoxWidth / 2;
      painter.drawLine(centre, y - 2 * FVerticalSpace, centre, y);
    }
  }
  if (n > 0) {
    painter.setPen(FLineColor);
    // The trunk joins the centres of the unindented boxes, from the first box's bottom to the top
    // of the last.
    int trunkX = FLeftMargin + FHorizontalSpace + FBoxWidth / 2;
    painter.drawLine(trunkX, FTopMargin + FVerticalSpace + FBoxHeight, trunkX,
                     FTopMargin + FVerticalSpace + (n - 1) * (FBoxHeight + 2 * FVerticalSpace));
  }
}

int TWizardTree::ItemAt(const QPoint& point) const {
  for (size_t i = 0; i < FRects.size(); ++i)
    if (FRects[i].contains(point)) return static_cast<int>(i);
  return -1;
}

void TWizardTree::ClickAt(const QPoint& point) {
  int index = ItemAt(point);
  // A click off every item, or on the current one, calls no handler.
  if (index < 0 || index == FItemIndex) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, index, allow);
  if (!allow) return;
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

void TWizardTree::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) ClickAt(event->position().toPoint());
}

#include "ui/CellText.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolTip>

namespace {
// A text longer than this is wider than any column is allowed to be.
constexpr qsizetype kMeasuredChars = 400;
// The most of a value a tooltip shows.
constexpr qsizetype kTooltipChars = 10000;

int Ceil(qreal width) { return static_cast<int>(std::ceil(width)); }

// The room the view's delegate gives a cell beside its text: the style's
// size of an item with a one-character text (what the delegate's size hint
// asks it) less that character's advance, and the grid line the view draws
// inside the column.
int CellMargin(const QTableView& view, const QFontMetricsF& metrics) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.widget = &view;
  option.font = view.font();
  option.fontMetrics = view.fontMetrics();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.textElideMode = view.textElideMode();
  const QString probe = QStringLiteral("0");
  option.text = probe;
  const int item = view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
  return item - Ceil(metrics.horizontalAdvance(probe)) + (view.showGrid() ? 1 : 0);
}
}  // namespace

TCellTextMeasure::TCellTextMeasure(const QTableView& view)
    : FMetrics(view.font()), FMargin(CellMargin(view, FMetrics)) {}

int TCellTextMeasure::Width(const QString& text) const {
  const qsizetype end = text.indexOf('\n');
  const QString line = text.left(std::min(end < 0 ? text.size() : end, kMeasuredChars));
  qreal advance = FMetrics.horizontalAdvance(line);
  if (end >= 0) advance += FMetrics.horizontalAdvance(QStringLiteral(" ..."));
  return Ceil(advance) + FMargin;
}

bool TCellTextMeasure::Cuts(const QString& text, int columnWidth) const {
  return text.contains('\n') || Width(text) > columnWidth;
}

QString CutCellText(const QTableView& view, const QModelIndex& index) {
  if (!index.isValid()) return QString();
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty() || !TCellTextMeasure(view).Cuts(text, view.columnWidth(index.column()))) return QString();
  return text.size() > kTooltipChars ? text.left(kTooltipChars) + QString::fromUtf8("\u2026") : text;
}

bool ShowCutCellTip(const QTableView& view, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = view.indexAt(help->pos());
  const QString text = CutCellText(view, index);
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, view.viewport(), view.visualRect(index));
  return true;
}

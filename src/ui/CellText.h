#pragma once
// How wide a table view's column must be to show a cell's text whole, as
// the view's own delegate lays it out and paints it, and the tooltip of a
// cell whose text the column cuts. The grids fit their columns with this one
// measure and tell a cut cell with the same, so that a column sized to a
// value never shows it elided.
#include <QFontMetricsF>
#include <QString>

class QEvent;
class QModelIndex;
class QTableView;

class TCellTextMeasure {
public:
  explicit TCellTextMeasure(const QTableView& view);
  // The column width that shows the text whole: the advance of its first
  // line (with room for " ..." when more lines follow), the margins the
  // style gives an item's text, and the grid line.
  int Width(const QString& text) const;
  // Whether a column of that width cuts the text (a text of several lines
  // always is: the row shows its first).
  bool Cuts(const QString& text, int columnWidth) const;

private:
  QFontMetricsF FMetrics;
  int FMargin;
};

// The cell's whole text (at most a tooltip's worth) when its column cuts it; "" when it shows whole.
QString CutCellText(const QTableView& view, const QModelIndex& index);
// A tooltip event over the view's cells: shows the cut cell's whole text, or
// hides the tooltip over a cell shown whole. False for any other event.
bool ShowCutCellTip(const QTableView& view, QEvent* event);

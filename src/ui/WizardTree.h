#pragma once
// The painted step list at the left of the wizard: one box and caption per
// step, the current one highlighted; the first and last steps stand in the
// left column joined by a trunk line, the steps between them indented.
#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

#include "app/StringList.h"

class TWizardTree : public QWidget {
  Q_OBJECT
public:
  explicit TWizardTree(QWidget* parent = nullptr);

  const TStringList& Items() const { return FItems; }
  void SetItems(const TStringList& items);
  int ItemIndex() const { return FItemIndex; }
  // Accepted for -1 .. count-1 only.
  void SetItemIndex(int index);
  QColor LineColor() const { return FLineColor; }
  void SetLineColor(const QColor& color) { SetValue(FLineColor, color); }
  QColor SelectedBoxColor() const { return FSelectedBoxColor; }
  void SetSelectedBoxColor(const QColor& color) { SetValue(FSelectedBoxColor, color); }
  QColor BoxColor() const { return FBoxColor; }
  void SetBoxColor(const QColor& color) { SetValue(FBoxColor, color); }
  QColor Color() const { return FColor; }
  void SetColor(const QColor& color) { SetValue(FColor, color); }
  int HorizontalSpace() const { return FHorizontalSpace; }
  void SetHorizontalSpace(int v) { SetValue(FHorizontalSpace, v); }
  int VerticalSpace() const { return FVerticalSpace; }
  void SetVerticalSpace(int v) { SetValue(FVerticalSpace, v); }
  int BoxHeight() const { return FBoxHeight; }
  void SetBoxHeight(int v) { SetValue(FBoxHeight, v); }
  int BoxWidth() const { return FBoxWidth; }
  void SetBoxWidth(int v) { SetValue(FBoxWidth, v); }
  int LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int v) { SetValue(FLeftMargin, v); }
  int TopMargin() const { return FTopMargin; }
  void SetTopMargin(int v) { SetValue(FTopMargin, v); }

  // Asked before a click moves the highlight (clear allow to refuse), told after.
  std::function<void(TWizardTree*, int newIndex, bool& allow)> OnChanging;
  std::function<void(TWizardTree*)> OnChange;

  // The item rectangles of the last paint.
  const std::vector<QRect>& ItemRects() const { return FRects; }
  // Left edge of each item's box by the layout rule (without painting).
  int ItemLeft(int index) const;
  // The item under a point, -1 for none.
  int ItemAt(const QPoint& point) const;
  // How many repaints were asked for (tests).
  int RepaintRequests() const { return FRepaintRequests; }
  // Handles a click at a point as a mouse click would.
  void ClickAt(const QPoint& point);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  template <class T>
  void SetValue(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  void Invalidate();
  void Layout();

  TStringList FItems;
  int FItemIndex = 0;
  QColor FLineColor{0xFF, 0xFF, 0xFF};
  QColor FSelectedBoxColor{0x00, 0xFF, 0x00};
  QColor FBoxColor{0x80, 0x80, 0x80};
  QColor FColor{0x00, 0x40, 0x80};
  int FHorizontalSpace = 4;
  int FVerticalSpace = 8;
  int FBoxHeight = 17;
  int FBoxWidth = 16;
  int FLeftMargin = 4;
  int FTopMargin = 4;
  int FRepaintRequests = 0;
  std::vector<QRect> FRects;
};

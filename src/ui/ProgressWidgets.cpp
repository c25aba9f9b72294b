/*
 * Adapts the engine's progress bar, label and memo controls to Qt widgets. Each call forwards to
 * the wrapped widget, converting between std::string and QString.
 */
#include "ui/ProgressWidgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

void TProgressBarWidget::SetMax(int max) { FBar->setMaximum(max); }

int TProgressBarWidget::GetMax() const { return FBar->maximum(); }

void TProgressBarWidget::SetPosition(int position) { FBar->setValue(position); }

// repaint() paints synchronously, while update() would wait for the event loop.
void TProgressBarWidget::Repaint() { FBar->repaint(); }

void TLabelWidget::SetCaption(const std::string& text) { FLabel->setText(QString::fromStdString(text)); }

std::string TLabelWidget::GetCaption() const { return FLabel->text().toStdString(); }

// Escaped so that text looking like markup shows literally in the tool tip.
void TLabelWidget::SetHint(const std::string& text) { FLabel->setToolTip(QString::fromStdString(text).toHtmlEscaped()); }

void TLabelWidget::SetVisible(bool visible) { FLabel->setVisible(visible); }

void TLabelWidget::SetFontColor(uint32_t rgb) {
  QPalette p = FLabel->palette();
  // QColor::fromRgb reads 0xRRGGBB and forces alpha opaque, so 0xFF0000 gives red.
  p.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
  FLabel->setPalette(p);
}

void TLabelWidget::Repaint() { FLabel->repaint(); }

void TMemoWidget::AddLine(const std::string& text) { FMemo->appendPlainText(QString::fromStdString(text)); }

void TMemoWidget::Clear() { FMemo->clear(); }

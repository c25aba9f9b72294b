#pragma once
// The engine's progress controls over the run page's widgets: the bar, the
// labels (plain text, with the hint as tool tip) and the output memo. Each
// repaints at once, since the window handles its events only once a second
// during a load.
#include "engine/ProgressControls.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TProgressBarWidget : public TProgressBarControl {
public:
  explicit TProgressBarWidget(QProgressBar* bar) : FBar(bar) {}
  void SetMax(int max) override;
  int GetMax() const override;
  void SetPosition(int position) override;
  void Repaint() override;

private:
  QProgressBar* FBar;
};

class TLabelWidget : public TLabelControl {
public:
  explicit TLabelWidget(QLabel* label) : FLabel(label) {}
  void SetCaption(const std::string& text) override;
  std::string GetCaption() const override;
  void SetHint(const std::string& text) override;
  void SetVisible(bool visible) override;
  void SetFontColor(uint32_t rgb) override;
  void Repaint() override;

private:
  QLabel* FLabel;
};

class TMemoWidget : public TMemoControl {
public:
  explicit TMemoWidget(QPlainTextEdit* memo) : FMemo(memo) {}
  void AddLine(const std::string& text) override;
  void Clear() override;

private:
  QPlainTextEdit* FMemo;
};

/*
 * Draws load progress on whatever controls the page binds, and every drawing step skips a control
 * that is null. SetTotal picks either a fixed bar or, for an unknown total, one that grows with
 * the position. Progress redraws only on multiples of the inherited step. It moves the bar, shows
 * the percentage only for a known total, and builds the status line with counts, elapsed and
 * remaining time. Reset clears the bar and all three labels.
 */
#include "engine/GUIProgressMonitor.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "engine/TimeTexts.h"

void TGUIProgressMonitor::BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel,
                                       TLabelControl* messageLabel, TLabelControl* percentLabel) {
  FProgressBar = progressBar;
  FStatusLabel = statusLabel;
  FMessageLabel = messageLabel;
  FPercentLabel = percentLabel;
  if (FMessageLabel) {
    FMessageLabel->SetFontColor(ColorBlue);
    FMessageLabel->SetVisible(true);
  }
  if (FStatusLabel) FStatusLabel->SetVisible(true);
  SetUnitWord("records");
  // Resetting after binding clears whatever captions the controls held before.
  Reset();
}

void TGUIProgressMonitor::SetTotal(int n) {
  FGrowingBar = n == -1;
  // A maximum of 0 marks the growing bar; any other total becomes the bar's maximum directly.
  if (FProgressBar) FProgressBar->SetMax(FGrowingBar ? 0 : n);
  FTotal = n;
}

void TGUIProgressMonitor::BarPosition(int n) {
  if (!FProgressBar) return;
  // Keeping the maximum one past the position stops a growing bar from ever looking full; at n = 9
  // the maximum becomes 10.
  if (FGrowingBar) FProgressBar->SetMax(n + 1);
  // A negative maximum counts as 0, so the position stays within 0..max.
  n = std::clamp(n, 0, std::max(0, FProgressBar->GetMax()));
  FProgressBar->SetPosition(n);
  FProgressBar->Repaint();
}

void TGUIProgressMonitor::ShowPercent(int n) {
  if (!FPercentLabel) return;
  // This divides by FTotal, and both callers only get here with a total of at least 1. For n = 50
  // and FTotal = 200, the label shows "25 %".
  FPercentLabel->SetCaption(Format("%.0f %%", n * 100.0 / FTotal));
  FPercentLabel->Repaint();
}

void TGUIProgressMonitor::Progress(int n) {
  // A step of 0 is treated as 1, which avoids a modulo by zero.
  if (FStep == 0) FStep = 1;
  if (n % FStep != 0) return;
  BarPosition(n);
  std::string totalText;
  // A total below 1, either unknown (-1) or 0, shows as "> n" with no percentage.
  if (FTotal < 1) {
    totalText = "> " + IntToStr(n);
  } else {
    ShowPercent(n);
    totalText = IntToStr(FTotal);
    if (FEstimated) totalText += " (estimated)";
  }
  double elapsed = Now() - FStartTime;
  double remaining = EstimateRemainingTime(elapsed, n, FTotal);
  ShowStatus(IntToStr(n) + " " + FUnitWord + " / " + totalText + " " + FUnitWord +
             "    Elapsed: " + FormatElapsedTime(elapsed, false) + "    Remaining: " + FormatElapsedTime(remaining, false));
}

void TGUIProgressMonitor::SetPosition(int n) {
  BarPosition(n);
  // A maximum of 0 would show a bar still busy: no row is an empty bar.
  if (FGrowingBar && FProgressBar) FProgressBar->SetMax(std::max(n, 1));
  if (FTotal > 0) ShowPercent(n);
}

void TGUIProgressMonitor::Reset() {
  BarPosition(0);
  SetLabel(FStatusLabel, "", false);
  SetLabel(FPercentLabel, "", false);
  SetLabel(FMessageLabel, "", false);
}

void TGUIProgressMonitor::SetLabel(TLabelControl* label, const std::string& text, bool withHint) {
  if (!label) return;
  label->SetCaption(text);
  if (withHint) label->SetHint(text);
  label->Repaint();
}

void TGUIProgressMonitor::ShowMessage(const std::string& text) { SetLabel(FMessageLabel, text, true); }

void TGUIProgressMonitor::ShowStatus(const std::string& text) { SetLabel(FStatusLabel, text, true); }

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
  // Without a status label, the new line is the four spaces followed by the text.
  ShowStatus((FStatusLabel ? FStatusLabel->GetCaption() : std::string()) + "    " + text);
}

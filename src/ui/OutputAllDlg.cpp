/*
 * Extends the run page by finding the base page's top panel by object name and adding a second
 * progress bar and labels for the items of the set. These widgets are handed through a batch
 * outputer to the base page's executor.
 */
#include "ui/OutputAllDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/ProgressBatchOutputer.h"
#include "ui/ProgressWidgets.h"

TOutputAllDlg::TOutputAllDlg() {
  setObjectName("OutputAllDlg");
  // Relies on the base constructor having already created pnlWorkTop with a QVBoxLayout.
  auto* top = findChild<QWidget*>("pnlWorkTop");
  auto* layout = qobject_cast<QVBoxLayout*>(top->layout());
  if (auto* output = top->findChild<QLabel*>("lbl1")) output->setObjectName("lblOutput");
  pbBatch = new QProgressBar(top);
  pbBatch->setObjectName("pbBatch");
  pbBatch->setTextVisible(false);
  // A 0..0 range makes the bar show as busy until the set's count is known.
  pbBatch->setMaximum(0);
  lblBatchPercent = NewPlainLabel(top, "lblBatchPercent", "");
  lblBatchMessage = NewPlainLabel(top, "lblBatchMessage", "");
  lblBatchMessage->setWordWrap(true);
  lblBatchNotify = NewPlainLabel(top, "lblBatchNotify", "");
  lblBatchNotify->setWordWrap(true);
  // The set's display goes under the current item's, above "Output".
  int at = layout->count() - 1;
  // With the base's five widgets, at starts at 4, the index of the Output label. The four widgets
  // go to indexes 4 through 7, and Output moves to 8.
  for (QWidget* widget : {static_cast<QWidget*>(lblBatchNotify), static_cast<QWidget*>(pbBatch),
                          static_cast<QWidget*>(lblBatchPercent), static_cast<QWidget*>(lblBatchMessage)})
    layout->insertWidget(at++, widget);

  FBatchBar = std::make_unique<TProgressBarWidget>(pbBatch);
  FBatchMessage = std::make_unique<TLabelWidget>(lblBatchMessage);
  FBatchNotify = std::make_unique<TLabelWidget>(lblBatchNotify);
  FBatchPercent = std::make_unique<TLabelWidget>(lblBatchPercent);
  FBatchOutputer = std::make_unique<TProgressBatchOutputer>();
  FBatchOutputer->BindControls(FBatchBar.get(), FBatchMessage.get(), FBatchNotify.get(), FBatchPercent.get(),
                               "files");
  Executor().SetBatchOutputer(FBatchOutputer.get());
}

// Defaulted here, where the types the unique_ptr members hold are complete.
TOutputAllDlg::~TOutputAllDlg() = default;

void TOutputAllDlg::LoadFromSession() {
  // The unit word follows the session's source type and is set before the base load arms the run.
  FBatchOutputer->GetMonitor()->SetUnitWord(GetSetItemsWord(Session->ConvertTypeOptions()->SourceType));
  TOutputDlg::LoadFromSession();
}

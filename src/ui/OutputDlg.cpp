#include "ui/OutputDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/Log.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/DBWriteExecutor.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/ConvertStatus.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/ProgressConvertOutputer.h"
#include "engine/SessionManager.h"
#include "ui/ExceptionStat.h"
#include "ui/FailureMessage.h"
#include "ui/FormHelpers.h"
#include "ui/LogViewerForm.h"
#include "ui/ProgressWidgets.h"
#include "ui/SessionSaver.h"
#include "ui/Prompter.h"
#include "ui/TableDestDataViewer.h"

namespace {
std::string RowsText(int64_t rows) { return IntToStr(rows) + (rows == 1 ? " row" : " rows"); }

QLabel* NewWrappedLabel(QWidget* parent, const char* name) {
  QLabel* label = NewPlainLabel(parent, name, "");
  label->setWordWrap(true);
  return label;
}

// An empty bar that does not move.
void ShowIdle(QProgressBar* bar) {
  bar->setRange(0, 1);
  bar->setValue(0);
}

// The page's outputer keeps what the message at the end of a run tells:
// the first rejected row's report and how many rows were rejected.
class TPageOutputer : public TProgressConvertOutputer {
public:
  void OnErrorText(TConvertStatus& status) override {
    if (FFirstError.empty() && status.Errors > 0) FFirstError = status.ErrorText;
    TProgressConvertOutputer::OnErrorText(status);
  }
  void OnItemEnd(TConvertStatus& status) override {
    FRejected += status.Errors;
    TProgressConvertOutputer::OnItemEnd(status);
  }
  void ForgetErrors() {
    FFirstError.clear();
    FRejected = 0;
  }
  const std::string& FirstError() const { return FFirstError; }
  int Rejected() const { return FRejected; }

private:
  std::string FFirstError;
  int FRejected = 0;
};
}  // namespace

TOutputDlg::TOutputDlg() : TWizardPage("OutputDlg", true, false) {
  // Letters of their own: the page's buttons answer Alt and the letter.
  btnStop = AddBottomButton("btnStop", "S&top", true);
  btnStop->setEnabled(false);
  btnClose = AddBottomButton("btnClose", "&Close");
  btnClose->setToolTip("Close wizard and see import results");
  btnSaveConfig = AddBottomButton("btnSaveConfig", "&Save Session", true);
  btnView = AddBottomButton("btnView", "&View", true);
  btnView->setEnabled(false);
  // Offered once "Start Converting?" was answered No: the run starts from here.
  btnStart = AddBottomButton("btnStart", "St&art");
  btnStart->hide();
  // The run page closes with Close; its Cancel button is not part of it.
  CancelButton()->hide();

  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* topLayout = new QVBoxLayout(top);
  lblNotify = NewWrappedLabel(top, "lblNotify");
  pbConvert = new QProgressBar(top);
  pbConvert->setObjectName("pbConvert");
  pbConvert->setTextVisible(false);
  pbConvert->setMaximum(0);
  lblPercent = NewPlainLabel(top, "lblPercent", "");
  lblMessage = NewWrappedLabel(top, "lblMessage");
  topLayout->addWidget(lblNotify);
  topLayout->addWidget(pbConvert);
  topLayout->addWidget(lblPercent);
  topLayout->addWidget(lblMessage);
  topLayout->addWidget(NewPlainLabel(top, "lbl1", "Output"));
  memOutput = new QPlainTextEdit(WorkPanel());
  memOutput->setObjectName("memOutput");
  memOutput->setReadOnly(true);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addWidget(memOutput, 1);

  FBar = std::make_unique<TProgressBarWidget>(pbConvert);
  FNotify = std::make_unique<TLabelWidget>(lblNotify);
  FMessage = std::make_unique<TLabelWidget>(lblMessage);
  FPercent = std::make_unique<TLabelWidget>(lblPercent);
  FMemo = std::make_unique<TMemoWidget>(memOutput);
  FExecutor = std::make_unique<TConvertSessionExecutor>();
  FOutputer = std::make_unique<TPageOutputer>();
  // The status line (counts and times) goes to lblMessage, the messages to lblNotify.
  FOutputer->BindControls(FBar.get(), FMessage.get(), FNotify.get(), FPercent.get(), FMemo.get());
  FExecutor->SetOutputer(FOutputer.get());
  FExecutor->SetProcessMessages([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });

  connect(btnStop, &QPushButton::clicked, this, [this] { RunHandler([this] { StopClick(); }); });
  connect(btnStart, &QPushButton::clicked, this, [this] { RunHandler([this] { StartRun(); }); });
  connect(btnView, &QPushButton::clicked, this, [this] { RunHandler([this] { ViewClick(); }); });
  connect(btnSaveConfig, &QPushButton::clicked, this, [this] { RunHandler([this] { SaveConfigClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, [this] { RunHandler([this] { CloseClick(); }); });
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::LoadFromSession() {
  FArmed = true;
  ShowStartButton(false);
}

void TOutputDlg::ShowStartButton(bool shown) {
  btnStart->setVisible(shown);
  btnStart->setDefault(shown);
  // No run goes on: the bars stand empty instead of moving as a run's do
  // before its counts are known.
  for (QProgressBar* bar : findChildren<QProgressBar*>()) {
    if (shown)
      ShowIdle(bar);
    else
      bar->setRange(0, 0);
  }
  if (shown) btnStart->setFocus(Qt::OtherFocusReason);
}

// The question comes once the page is on screen.
void TOutputDlg::Activated() {
  QTimer::singleShot(0, this, [this] { RunHandler([this] { AskStart(); }); });
}

void TOutputDlg::AskStart() {
  if (!FArmed || FPrompting || !isVisible()) return;
  FPrompting = true;
  TScopeExit done([this] {
    FPrompting = false;
    FArmed = false;
  });
  bool start = false;
  if (ReplacesRows()) {
    // What Replace does is said before it is done.
    const int64_t rows = RowsToReplace();
    auto* dest = dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions());
    start = Prompter().ConfirmDestructive(
        "Start Converting?\nThe load type is Replace: every row of table " + Trim(dest->GetTableName()) +
        (rows < 0 ? std::string() : " (" + RowsText(rows) + ")") + " is deleted before the new rows are loaded.");
  } else {
    start = Prompter().Confirm("Start Converting?");
  }
  if (start)
    StartRun();
  else
    ShowStartButton(true);
}

// A Replace load into the database empties the table first: Enter does not start it.
bool TOutputDlg::ReplacesRows() const {
  auto* table = Session ? dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions()) : nullptr;
  return table && table->GetLoadType() == "Replace" && !table->IsSaveToSqlFile();
}

int64_t TOutputDlg::RowsToReplace() const {
  auto* dest = Session ? dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions()) : nullptr;
  TDBObjectFactory* target = DestDBObjectFactory();
  TDBDictionary* dictionary = target ? target->GetDictionary() : nullptr;
  if (!dest || !dictionary || !target->GetConnection() || Trim(dest->GetTableName()).empty()) return -1;
  try {
    return TDBWriteExecutor::CountRows(target->GetConnection(),
                                       dictionary->GetQualifiedName(dest->GetSchemaName(), Trim(dest->GetTableName())));
  } catch (const std::exception& e) {
    // A table not there yet, or one that cannot be read: the run says why.
    TLog::GetGlobalLogger()->Debug("TOutputDlg.RowsToReplace: " + std::string(e.what()));
    return -1;
  }
}

void TOutputDlg::ReportReplacedRows(int64_t rows) {
  const std::vector<TItemResult>& items = FExecutor->GetItemResults();
  if (rows < 0 || items.empty()) return;
  for (const TItemResult& item : items)
    if (item.Result == ItemResultFailed) return;  // the run's own lines tell how the table was left
  auto* dest = dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions());
  FOutputer->WriteMessage("Replace: " + RowsText(rows) + " of table " + Trim(dest->GetTableName()) +
                          " deleted before the load");
}

void TOutputDlg::SetRunningButtons(bool running) {
  for (QPushButton* button : {BackButton(), btnClose, btnSaveConfig, btnView}) button->setEnabled(!running);
  btnStop->setEnabled(running);
}

void TOutputDlg::StartRun() {
  if (FRunning) return;
  CommitEdits();
  auto& outputer = static_cast<TPageOutputer&>(*FOutputer);
  std::string logged;
  if (btnStart->isVisible()) ShowStartButton(false);
  {
    FRunning = true;
    SetRunningButtons(true);
    TScopeExit done([this] {
      SetRunningButtons(false);
      StopBusyBars();
      FRunning = false;
    });
    // Told below with the rows' details, once the page is usable again.
    TLoadErrors errors;
    outputer.ForgetErrors();
    const int64_t replaced = ReplacesRows() ? RowsToReplace() : -1;
    FExecutor->SetSession(Session);
    FExecutor->Run();
    ReportReplacedRows(replaced);
    // Help > Show Log shows what this run logged.
    SetLastRunLog(FOutputer->GetLogFile());
    logged = errors.Logged();
    ShowResults();
  }
  if (!logged.empty()) Prompter().ShowMessage(LoadFailureMessage(outputer.FirstError(), outputer.Rejected(), logged));
  // Close was pressed while the stopped run was still ending.
  if (FCloseWhenEnded) {
    FCloseWhenEnded = false;
    Cancel();
  }
}

// A run that failed before its counts were known leaves its bars still
// moving as a busy one's: they stop, empty.
void TOutputDlg::StopBusyBars() {
  for (QProgressBar* bar : findChildren<QProgressBar*>())
    if (bar->minimum() == 0 && bar->maximum() == 0) ShowIdle(bar);
}

// An item the end of the run failed (its commit) must not look loaded, nor
// a run that left loaded files in the folder look clean.
void TOutputDlg::ShowResults() {
  for (const TItemResult& item : FExecutor->GetItemResults()) {
    if (item.Result != ItemResultFailed) continue;
    lblNotify->setText("Error, please see log.    " + QString::fromStdString(item.ItemName) + ": " +
                       QString::fromStdString(item.Result));
    return;
  }
  if (const int notMoved = FExecutor->GetUnprocessedItems().Count(); notMoved > 0)
    lblNotify->setText(QString::fromStdString(
        "Warning, please see log.    " +
        CountOfSetItems(notMoved, GetSetItemsWord(Session->ConvertTypeOptions()->SourceType)) + " not moved"));
}

void TOutputDlg::StopClick() {
  FExecutor->Stop();
  btnClose->setEnabled(true);
}

void TOutputDlg::ViewClick() {
  if (!FViewer) FViewer = Session->Factory()->NewDestDataViewer(Session->ConvertTypeOptions()->DestType);
  if (auto* viewer = dynamic_cast<TTableDestDataViewer*>(FViewer.get())) viewer->ShowData(*Session);
}

void TOutputDlg::SaveConfigClick() {
  CommitEdits();
  if (TSessionManager* manager = GetSessionManager()) manager->SaveSessionAs(*Session);
}

// While a load runs Close is not offered (until Stop), and neither is this.
void TOutputDlg::CloseRequested() {
  if (btnClose->isEnabled()) CloseClick();
}

void TOutputDlg::CloseClick() {
  CommitEdits();
  if (TSessionManager* manager = GetSessionManager()) {
    // Cancel, also that of the save dialog after Yes, goes back to the page.
    switch (TSessionSaver(*Session).AskSaveChangedOrCancel()) {
      case TPrompter::TYesNoCancel::Cancel:
        return;
      case TPrompter::TYesNoCancel::Yes:
        manager->SaveSessionAs(*Session);
        if (!TSessionSaver::LastDialogSaved()) return;
        break;
      case TPrompter::TYesNoCancel::No:
        break;
    }
  }
  // After Stop the run ends at its next row; the wizard closes then.
  if (FRunning) {
    FCloseWhenEnded = true;
    return;
  }
  Cancel();
}

/*
 * TWizardDialog shows a tree of step names next to a stack of pages. TConvertWizard owns that
 * dialog and the session. Its derived classes' constructors call Init, which gets step names and
 * pages from the virtual InitStepNames and CreatePages. Init then connects each page's Next, Back
 * and Close callbacks, which move through the stack and the tree together. Start shows the first
 * page, and Execute and LoadSession then run the dialog modally. The three wizard classes pick the
 * pages for one-to-one, many-to-one and many-to-many conversions. TConvertWizardFactory chooses
 * one of them from the options and runs it.
 */
#include "ui/ConvertWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QStackedWidget>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/ConvertTypeOptions.h"
#include "ui/OpenUrlDlg.h"
#include "ui/WizardDlg.h"
#include "ui/WizardTree.h"

TWizardDialog::TWizardDialog(TConvertWizard* wizard)
    : FWizard(wizard), FTree(new TWizardTree(this)), FStack(new QStackedWidget(this)) {
  setObjectName("WizardDialog");
  setModal(true);
  resize(720, 540);
  FTree->setObjectName("WizardTree");
  FTree->setFixedWidth(160);
  FTree->SetColor(QColor(0x00, 0x40, 0x80));
  FTree->SetLineColor(Qt::white);
  FTree->SetSelectedBoxColor(QColor(0x00, 0xFF, 0x00));
  FTree->SetBoxColor(QColor(0x80, 0x80, 0x80));
  FStack->setObjectName("pnlRight");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  layout->addWidget(FTree);
  layout->addWidget(FStack, 1);
}

// Escape and the window's close button (Alt+F4) do what the page's own
// closing button does: Cancel ends the wizard, the run page's Close first
// offers to save a changed session; nothing while a load is running.
void TWizardDialog::reject() {
  if (FWizard->IsClosed()) return;
  // QDialog::reject is never called here, so Escape leaves the dialog open unless the page's
  // handling goes through to the wizard's Close.
  if (TWizardPage* page = FWizard->CurrentPage()) {
    page->CommitEdits();
    page->CloseRequested();
  } else {
    FWizard->Close();
  }
}

void TWizardDialog::closeEvent(QCloseEvent* event) {
  if (!FWizard->IsClosed()) reject();
  // The event is accepted only if the wizard ended up closed: when a page's CanClose refuses, the
  // window stays open.
  event->setAccepted(FWizard->IsClosed());
}

TConvertWizard::TConvertWizard(std::unique_ptr<TConvertTypeOptions> options)
    : FOptions(options.get()), FFactory(GetSessionObjectFactory()) {
  if (!FFactory) throw Exception("TConvertWizard: no session object factory.");
  // The options move into the session here, so the next line takes FOptions again from the session
  // instead of keeping the pointer to the moved object.
  FSession = FFactory->NewSession(std::move(options));
  FOptions = FSession->ConvertTypeOptions();
  FDialog = std::make_unique<TWizardDialog>(this);
}

TConvertWizard::~TConvertWizard() {
  // The pages go with the dialog, before the session they point into.
  FDialog.reset();
  // The explicit reset keeps the session alive until after the dialog, whatever order the members
  // are declared in.
  FSession.reset();
}

void TConvertWizard::Init() {
  InitStepNames();
  CreatePages();
  for (size_t i = 0; i < FPages.size(); ++i) {
    TWizardPage* page = FPages[i];
    page->OnNext = [this](TWizardPage* sender) { NextHandler(sender); };
    page->OnBack = [this](TWizardPage* sender) { BackHandler(sender); };
    page->OnClose = [this](TWizardPage*) { Close(); };
    page->Session = FSession.get();
    page->SetWizardTree(FDialog->Tree());
    // A page's step index is its position in FPages, so InitStepNames must list the names in the
    // same order CreatePages adds the pages.
    page->SetStep(FStepNames, static_cast<int>(i));
  }
}

void TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page) {
  auto* widget = dynamic_cast<TWizardPage*>(page.get());
  if (!widget) throw Exception("TConvertWizard: a page of the wrong kind.");
  // The page is released only after the type check; on a failed check, the unique_ptr still
  // deletes the page as the exception leaves. Once added, the stack owns the widget, so it goes
  // with the dialog.
  page.release();
  FDialog->Stack()->addWidget(widget);
  FPages.push_back(widget);
}

int TConvertWizard::IndexOf(TWizardPage* page) const {
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i] == page) return static_cast<int>(i);
  // -1 for a sender that is not a page of this wizard; both handlers then do nothing.
  return -1;
}

TWizardPage* TConvertWizard::CurrentPage() const {
  // Null when the stack is empty or its current widget is not a TWizardPage; reject then closes
  // the wizard directly.
  return dynamic_cast<TWizardPage*>(FDialog->Stack()->currentWidget());
}

void TConvertWizard::NextHandler(TWizardPage* sender) {
  int i = IndexOf(sender);
  // Next on the last page, or from an unknown sender, does nothing.
  if (i < 0 || i + 1 >= static_cast<int>(FPages.size())) return;
  FDialog->Tree()->SetItemIndex(i + 1);
  // The first argument is false going forward and true in BackHandler going back; FLoaded tells
  // the page whether the session came from a file.
  FPages[static_cast<size_t>(i) + 1]->ShowPage(false, FLoaded);
}

void TConvertWizard::BackHandler(TWizardPage* sender) {
  int i = IndexOf(sender);
  if (i <= 0) return;
  FDialog->Tree()->SetItemIndex(i - 1);
  FPages[static_cast<size_t>(i) - 1]->ShowPage(true, FLoaded);
}

bool TConvertWizard::CanClose() const {
  for (TWizardPage* page : FPages)
    if (!page->CanClose()) return false;
  return true;
}

bool TConvertWizard::Close() {
  // A second Close answers true without asking the pages again.
  if (FClosed) return true;
  if (!CanClose()) return false;
  FClosed = true;
  FDialog->done(QDialog::Rejected);
  return true;
}

void TConvertWizard::Start(bool loaded) {
  FLoaded = loaded;
  // FClosed is cleared, so a closed wizard can be started again.
  FClosed = false;
  if (FPages.empty()) throw Exception("TConvertWizard: no pages.");
  FDialog->Tree()->SetItemIndex(0);
  FDialog->show();
  FPages.front()->ShowFirstPage(loaded);
}

void TConvertWizard::ProposeTargetTable(const std::string& schema, const std::string& table) {
  auto* dest = dynamic_cast<TTableDestOptions*>(FSession->CurrentDestOptions());
  // Nothing changes when the destination is not table-based or no table is named; an empty schema
  // leaves the current schema and sets only the table.
  if (!dest || table.empty()) return;
  if (!schema.empty()) {
    dest->SchemaOptions.DestSchema = schema;
    // The schema is written to both option sets, so the schema step and the table step agree.
    dest->TableOptions.Schema = schema;
  }
  dest->TableOptions.DestTable = table;
}

void TConvertWizard::Execute() {
  Start(false);
  // Execute and LoadSession both check FClosed after Start, so exec runs only while no Close has
  // gone through.
  if (!FClosed) FDialog->exec();
}

void TConvertWizard::LoadSession(const std::string& fileName) {
  TLog::GetGlobalLogger()->Debug("Load session file: " + fileName);
  // A workbook that moved or a sheet renamed since the save: the session
  // opens on the page where the source is chosen, which shows the problem.
  std::string problem;
  // Load problems come back as text instead of stopping the start: the wizard still opens with
  // loaded set to true.
  FSession->LoadFromFile(fileName, problem);
  Start(true);
  // The problem is shown on the first page only while the wizard is still open.
  if (!problem.empty() && !FClosed) {
    TLog::GetGlobalLogger()->Info("Session " + fileName + ": " + problem);
    FPages.front()->ShowLoadProblem(problem);
  }
  if (!FClosed) FDialog->exec();
}

T1To1Wizard::T1To1Wizard(std::unique_ptr<TConvertTypeOptions> options) : TConvertWizard(std::move(options)) {
  // Init runs here and not in the base constructor: virtual calls made during the base constructor
  // would not reach this class's InitStepNames and CreatePages.
  Init();
}

// The comparison keeps the letter case: "url" gets the file pages.
bool T1To1Wizard::IsUrlSource() const { return Options().SourceStoreType == "Url"; }

void T1To1Wizard::InitStepNames() {
  FStepNames.Clear();
  // A URL source gets an extra "Open Url" step ahead of the rest, matching the extra first page in
  // CreatePages; for example, "Config Source" is then step 1.
  if (IsUrlSource()) {
    FStepNames.Add("Open Url");
    FStepNames.Add("Config Source");
  } else {
    FStepNames.Add("Open Source");
  }
  FStepNames.Add("Set Target");
  FStepNames.Add("Summary");
  FStepNames.Add("Convert Data");
}

void T1To1Wizard::CreatePages() {
  if (IsUrlSource()) {
    auto url = std::make_unique<TOpenUrlDlg>();
    url->SetSourceType(Options().SourceType);
    AddPage(std::move(url));
  }
  AddPage(Factory().NewOpenSourceDlg(Options()));
  AddPage(Factory().NewSetTargetDlg(Options()));
  AddPage(Factory().NewSummaryDlg(Options()));
  AddPage(Factory().NewOutputDlg(Options()));
  // BackHandler already ignores the first page; hiding its button keeps it from offering a step
  // that does nothing.
  FPages.front()->HideBackButton();
}

TNTo1Wizard::TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options) : TNTo1Wizard(std::move(options), true) {}

TNTo1Wizard::TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options, bool init)
    : TConvertWizard(std::move(options)) {
  // TNToNWizard passes false here, so Init runs once, from its own constructor, with its own
  // overrides.
  if (init) Init();
}

bool TNTo1Wizard::NeedConfigSource() const {
  // The "Config Source" step and its page appear only when the factory counts the set's item type
  // as a file source type.
  return TConvertSessionObjectFactory::IsFileSourceType(GetSetItemType(Options().SourceType));
}

void TNTo1Wizard::InitStepNames() {
  FStepNames.Clear();
  FStepNames.Add("Open Source Set");
  if (NeedConfigSource()) FStepNames.Add("Config Source");
  FStepNames.Add("Set Target");
  FStepNames.Add("Summary");
  FStepNames.Add("Convert Data");
}

void TNTo1Wizard::CreatePages() {
  AddPage(Factory().NewSourceSetDlg(Options()));
  if (NeedConfigSource()) AddPage(Factory().NewOpenSourceDlg(Options()));
  AddPage(Factory().NewSetTargetDlg(Options()));
  AddPage(Factory().NewSummaryDlg(Options()));
  AddPage(Factory().NewOutputDlg(Options()));
  // The folder page has no Back button of its own.
  if (FPages.front()->BackButton()) FPages.front()->HideBackButton();
}

TNToNWizard::TNToNWizard(std::unique_ptr<TConvertTypeOptions> options) : TNTo1Wizard(std::move(options), false) {
  Init();
}

void TNToNWizard::InitStepNames() {
  FStepNames.Clear();
  FStepNames.Add("Open Source Set");
  if (NeedConfigSource()) FStepNames.Add("Config Source");
  FStepNames.Add("Set Target Set");
  FStepNames.Add("Map Items");
  FStepNames.Add("Summary");
  FStepNames.Add("Convert Data");
}

void TNToNWizard::CreatePages() {
  AddPage(Factory().NewSourceSetDlg(Options()));
  if (NeedConfigSource()) AddPage(Factory().NewOpenSourceDlg(Options()));
  AddPage(Factory().NewSetTargetSetDlg(Options()));
  AddPage(Factory().NewItemMapDlg());
  AddPage(Factory().NewSummaryDlg(Options()));
  AddPage(Factory().NewOutputDlg(Options()));
  if (FPages.front()->BackButton()) FPages.front()->HideBackButton();
}

std::unique_ptr<TConvertWizard> TConvertWizardFactory::NewWizard(std::unique_ptr<TConvertTypeOptions> options) {
  TLog::GetGlobalLogger()->Debug("NewWizard, ConvertTypeOptions, " + options->GetTypesText());
  // The first kind that matches wins; options of none of the three kinds throw below.
  if (options->Is1To1()) return std::make_unique<T1To1Wizard>(std::move(options));
  if (options->IsNTo1()) return std::make_unique<TNTo1Wizard>(std::move(options));
  if (options->IsNToN()) return std::make_unique<TNToNWizard>(std::move(options));
  throw Exception("NewWizard Error");
}

namespace {
void BringToFront(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}
}  // namespace

void TConvertWizardFactory::Run(std::unique_ptr<TConvertTypeOptions> options, QWidget* window,
                                const std::string& schema, const std::string& table) {
  auto wizard = NewWizard(std::move(options));
  // The table is proposed before the pages are shown; an empty table name changes nothing.
  wizard->ProposeTargetTable(schema, table);
  wizard->Execute();
  // Once the modal wizard ends, the calling window is raised and activated again.
  BringToFront(window);
}

void TConvertWizardFactory::RunByName(const std::string& convertType, QWidget* window) {
  Run(TConvertTypeOptions::CreateByConvertType(convertType), window);
}

void TConvertWizardFactory::OpenSession(const std::string& fileName, std::unique_ptr<TConvertTypeOptions> options,
                                        QWidget* window) {
  auto wizard = NewWizard(std::move(options));
  wizard->LoadSession(fileName);
  BringToFront(window);
}

void TConvertWizardFactory::OpenSessionFile(const std::string& fileName, const std::string& convertType,
                                            QWidget* window) {
  auto options = TConvertTypeOptions::CreateByConvertType(convertType);
  // The store type is read from the file before the wizard is built, because T1To1Wizard picks its
  // URL or file pages in its constructor.
  options->ReadSourceStoreType(fileName);
  OpenSession(fileName, std::move(options), window);
}

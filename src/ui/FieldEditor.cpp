/*
 * Joins one field link, one view selector and one edit window, all owned by the editor. Setup
 * makes the three, and each kind supplies its own window and selector. Edit shows the window
 * modally on the link's current record. When the window closes, Edit saves a changed view to the
 * field and asks whether to post.
 */
#include "ui/FieldEditor.h"

#include "ui/DBViewForm.h"
#include "ui/FieldEditForm.h"

TFieldEditor::TFieldEditor(QObject* owner) : QObject(owner) {}

TFieldEditor::~TFieldEditor() = default;

void TFieldEditor::Setup() {
  // The link is made first because the selector and the window both take its pointer.
  FLink = std::make_unique<TFieldDataLink>();
  FSelector = CreateViewSelector();
  FSelector->SetDataLink(FLink.get());
  FForm = CreateEditForm();
  FForm->SetDataLink(FLink.get());
  FForm->SetSelector(FSelector.get());
  // The selector gets the window's tab widget before CreateViews, which is where the views go.
  FSelector->SetPageControl(FForm->PageControl());
  FSelector->CreateViews();
}

const std::string& TFieldEditor::FieldName() const { return FLink->FieldName; }
void TFieldEditor::SetFieldName(const std::string& name) { FLink->FieldName = name; }
TDacDataSource* TFieldEditor::DataSource() const { return FLink->DataSource; }
void TFieldEditor::SetDataSource(TDacDataSource* source) { FLink->DataSource = source; }
bool TFieldEditor::ReadOnly() const { return FLink->ReadOnly; }

void TFieldEditor::SetReadOnly(bool v) {
  FLink->ReadOnly = v;
  // Handing the link to the window again lets it update Load for the new read-only state.
  FForm->SetDataLink(FLink.get());
}

bool TFieldEditor::Edit() {
  // Without a data source nothing is shown and false is returned.
  if (!FLink->DataSource) return false;
  FForm->SetDataLink(FLink.get());
  FForm->exec();
  TDBViewForm* view = FSelector->CurrentView();
  if (view && view->IsModified()) view->SaveToField();
  // Only the common window asks "Save Changes?"; other windows skip the question.
  if (auto* form = dynamic_cast<TCommonFieldEditForm*>(FForm.get())) form->SavePrompt();
  if (view) view->UnbindField();
  return true;
}

TStringEditor::TStringEditor(QObject* owner) : TFieldEditor(owner) { Setup(); }

std::unique_ptr<TFieldEditForm> TStringEditor::CreateEditForm() { return std::make_unique<TCommonFieldEditForm>(); }

std::unique_ptr<TDBViewFormSelector> TStringEditor::CreateViewSelector() {
  return std::make_unique<TStringDBViewFormSelector>();
}

TDateEditor::TDateEditor(QObject* owner) : TFieldEditor(owner) { Setup(); }

std::unique_ptr<TFieldEditForm> TDateEditor::CreateEditForm() { return std::make_unique<TCommonFieldEditForm>(); }

std::unique_ptr<TDBViewFormSelector> TDateEditor::CreateViewSelector() {
  return std::make_unique<TDateDBViewFormSelector>();
}

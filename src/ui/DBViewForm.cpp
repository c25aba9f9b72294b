/*
 * Edits one field of a data set's current record in a small form. TFieldDataLink reaches the field
 * through a data source and a field name, and it starts, posts or cancels editing, but only on a
 * query. TDBViewForm adds the step every change begins with, plus saving to and loading from a
 * file. The memo view shows the field as text with font, find and replace; the date view shows it
 * in a date and time picker whose lower end stands for NULL. Each view sets FShowing while it
 * writes its own control, so the change handlers then leave the record alone; the selectors put
 * the views into tabs of a page control.
 */
#include "ui/DBViewForm.h"

#include <cmath>
#include <exception>

#include <QAction>
#include <QDateTimeEdit>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "app/DateUtils.h"
#include "app/FileUtils.h"
#include "app/FontText.h"
#include "app/SysUtils.h"
#include "dac/DacDataSet.h"
#include "dac/DacDataSource.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "ui/Prompter.h"

namespace {
// Pairs of a description and a pattern separated by "|", handed to the file dialogs through
// GetFileFilter.
const char* const kTextFileFilter = "Text file (*.txt)|*.txt|All (*.*)|*.*";
QString Q(const std::string& s) { return QString::fromStdString(s); }

QVBoxLayout* FillLayout(QWidget* w) {
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

// Serial day numbers of the picker's range, and the moment standing for NULL
// just before it.
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));
constexpr double kFirstDay = -53780;
constexpr double kLastDay = 2958465;
// The whole part counts days from kEpoch and the fraction gives the time of day: 1.5 gives
// 1899-12-31 12:00, and -0.25 floors to -1 with 0.75 left over, giving 1899-12-29 18:00.
QDateTime ToQDateTime(TDateTime v) {
  double days = std::floor(v);
  auto ms = static_cast<qint64>(std::llround((v - days) * 86400000.0));
  return kEpoch.addDays(static_cast<qint64>(days)).addMSecs(ms);
}
TDateTime FromQDateTime(const QDateTime& d) {
  // The reverse conversion: 1899-12-31 12:00 is 129600000 ms after kEpoch, which gives 1.5.
  return static_cast<double>(kEpoch.msecsTo(d)) / 86400000.0;
}
// One second before midnight of the first day; this is the picker's minimum, which it shows as
// "NULL".
QDateTime NullMoment() { return ToQDateTime(kFirstDay).addSecs(-1); }
}  // namespace

// --- TFieldDataLink ---

TDacDataSet* TFieldDataLink::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

// Only a query can be changed; any other data set gives null here, and Edit refuses it.
TDacQuery* TFieldDataLink::Query() const { return dynamic_cast<TDacQuery*>(DataSet()); }

TDacField* TFieldDataLink::Field() const {
  TDacDataSet* ds = DataSet();
  // Null when there is no data source, no data set or only a closed one.
  return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

bool TFieldDataLink::Editing() const {
  TDacDataSet* ds = DataSet();
  // Both edit and insert count as a pending change.
  return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

void TFieldDataLink::Edit() {
  // A record already in edit or insert is left as it is, whether the link is read-only or not.
  if (Editing()) return;
  if (ReadOnly) throw EDacError("The field is read-only.");
  TDacQuery* q = Query();
  if (!q) throw EDacError("The records of this data set cannot be changed.");
  q->Edit();
}

void TFieldDataLink::Post() {
  // Nothing happens when there is no query or the record is not being changed.
  if (TDacQuery* q = Query(); q && Editing()) q->Post();
}

void TFieldDataLink::Cancel() {
  if (TDacQuery* q = Query(); q && Editing()) q->Cancel();
}

// --- TDBViewForm ---

TDBViewForm::TDBViewForm(QWidget* parent) : QWidget(parent) {}

bool TDBViewForm::BeginChange() {
  // No link gives false; a record that is already being changed gives true without a new Edit.
  if (!FLink || FLink->Editing()) return FLink != nullptr;
  try {
    FLink->Edit();
    return true;
  } catch (const std::exception& e) {
    Prompter().ShowMessage(e.what());
    // The control goes back to the stored value, dropping the change that could not start.
    ShowFieldValue();
    return false;
  }
}

void TDBViewForm::SaveToFile() {
  // Without a link or an open field there is nothing to save.
  if (!FLink || !FLink->Field()) return;
  TFileDialogRequest request;
  request.Filter = GetFileFilter();
  request.DefaultExt = "txt";
  std::string name = Prompter().SaveFileName(request);
  if (name.empty()) return;
  // Unsaved typing is written to the field first, so the file holds what the form shows.
  if (IsModified()) SaveToField();
  SaveFileText(name, FLink->Field()->AsString());
  Prompter().ShowMessage("File " + name + " saved.");
}

void TDBViewForm::LoadFromFile() {
  if (!FLink || !FLink->Field()) return;
  TFileDialogRequest request;
  request.Filter = GetFileFilter();
  request.DefaultExt = "txt";
  std::string name = Prompter().OpenFileName(request);
  if (name.empty()) return;
  // Throws when the field is read-only or the data set is not a query; the error is not caught
  // here.
  FLink->Edit();
  FLink->Field()->SetAsString(LoadFileText(name));
  ShowFieldValue();
}

// --- TMemoDBViewForm ---

TMemoDBViewForm::TMemoDBViewForm(QWidget* parent) : TDBViewForm(parent) {
  setObjectName("MemoDBViewForm");
  setWindowTitle("Text");
  DBMemo = new QPlainTextEdit(this);
  DBMemo->setObjectName("DBMemo");
  DBMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  DBMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FillLayout(this)->addWidget(DBMemo);
  // The font chooser is a member, so it can be replaced; it answers false on cancel and then
  // leaves font unchanged.
  dlgFontText = [](QFont& font) {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font);
    if (ok) font = chosen;
    return ok;
  };
  SearchFind1 = new QAction("&Find...", this);
  SearchFind1->setObjectName("SearchFind1");
  SearchFind1->setShortcut(QKeySequence("Ctrl+F"));
  SearchFindNext1 = new QAction("Find &Next", this);
  SearchFindNext1->setObjectName("SearchFindNext1");
  SearchFindNext1->setShortcut(QKeySequence(Qt::Key_F3));
  SearchReplace1 = new QAction("&Replace", this);
  SearchReplace1->setObjectName("SearchReplace1");
  connect(SearchFind1, &QAction::triggered, this, [this] { SearchFind(); });
  connect(SearchFindNext1, &QAction::triggered, this, [this] { SearchFindNext(); });
  connect(SearchReplace1, &QAction::triggered, this, [this] { SearchReplace(); });
  FFind = SearchFind1;
  FFindNext = SearchFindNext1;
  FReplace = SearchReplace1;
  connect(DBMemo, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
  FormCreate();
}

void TMemoDBViewForm::FormCreate() {
  TFontText stored;
  // A missing or unreadable setting keeps the memo's default font and colour.
  if (!TextToFont(ReadAppSetting("Font"), stored)) return;
  QFont font(Q(stored.Name), stored.Size);
  font.setBold(stored.Bold);
  font.setItalic(stored.Italic);
  font.setUnderline(stored.Underline);
  font.setStrikeOut(stored.Strikeout);
  DBMemo->setFont(font);
  QPalette p = DBMemo->palette();
  // The stored colour keeps red in the lowest byte, green in the next and blue in the third:
  // 0x00FF00 gives pure green.
  p.setColor(QPalette::Text, QColor(stored.Color & 0xFF, (stored.Color >> 8) & 0xFF, (stored.Color >> 16) & 0xFF));
  DBMemo->setPalette(p);
}

std::string TMemoDBViewForm::GetFileFilter() const { return kTextFileFilter; }

bool TMemoDBViewForm::IsModified() const {
  // True only for typed text while the record is still being changed; after a post or a cancel
  // elsewhere it is false.
  return FChanged && FLink && FLink->Editing();
}

void TMemoDBViewForm::SaveToField() {
  if (FLink && FLink->Field()) FLink->Field()->SetAsString(DBMemo->toPlainText().toStdString());
}

void TMemoDBViewForm::BindField(TFieldDataLink* link) {
  TDBViewForm::BindField(link);
  // No link, or a read-only link, makes the memo read-only.
  DBMemo->setReadOnly(!link || link->ReadOnly);
  ShowFieldValue();
}

void TMemoDBViewForm::UnbindField() {
  TDBViewForm::UnbindField();
  // Clearing the memo fires textChanged; FShowing keeps MemoChanged from starting an edit.
  FShowing = true;
  DBMemo->clear();
  FChanged = false;
  FShowing = false;
}

void TMemoDBViewForm::ShowFieldValue() {
  FShowing = true;
  TDacField* f = FLink ? FLink->Field() : nullptr;
  DBMemo->setPlainText(f ? Q(f->AsString()) : QString());
  // The text now matches the field, so nothing is pending.
  FChanged = false;
  FShowing = false;
}

void TMemoDBViewForm::MemoChanged() {
  // Text written by the form itself, or typed with no field bound, is not treated as a user's
  // change.
  if (FShowing || !FLink) return;
  // Typing starts editing the record, as the change is to be posted.
  if (!BeginChange()) return;
  // Set only when the edit could start; a refused edit has already put the old text back.
  FChanged = true;
}

void TMemoDBViewForm::ChooseFont() {
  QFont font = DBMemo->font();
  if (!dlgFontText || !dlgFontText(font)) return;
  DBMemo->setFont(font);
  TFontText stored;
  stored.Name = font.family().toStdString();
  stored.Size = font.pointSize();
  stored.Bold = font.bold();
  stored.Italic = font.italic();
  stored.Underline = font.underline();
  stored.Strikeout = font.strikeOut();
  QColor c = DBMemo->palette().color(QPalette::Text);
  // Packed the same way FormCreate unpacks it, with red in the lowest byte.
  stored.Color = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                 (static_cast<uint32_t>(c.blue()) << 16);
  WriteAppSetting("Font", FontToText(stored));
}

void TMemoDBViewForm::SearchFind() {
  std::string text = FFindText;
  // A cancel or an empty entry keeps the previous search text.
  if (!Prompter().InputText("Find", "Text to find:", text) || text.empty()) return;
  FFindText = text;
  // A new search starts at the top of the text.
  DBMemo->moveCursor(QTextCursor::Start);
  SearchFindNext();
}

void TMemoDBViewForm::SearchFindNext() {
  if (FFindText.empty()) {
    SearchFind();
    return;
  }
  // Searches forward from the cursor and selects the match, so each call finds the next one.
  if (!DBMemo->find(Q(FFindText))) Prompter().ShowMessage("Search string '" + FFindText + "' not found");
}

void TMemoDBViewForm::SearchReplace() {
  // A read-only memo is never changed.
  if (DBMemo->isReadOnly()) return;
  std::string find = FFindText, with;
  if (!Prompter().InputText("Replace", "Text to find:", find) || find.empty()) return;
  if (!Prompter().InputText("Replace", "Replace with:", with)) return;
  FFindText = find;
  // Every occurrence, without asking, as one step to undo.
  QTextCursor edit(DBMemo->document());
  edit.beginEditBlock();
  DBMemo->moveCursor(QTextCursor::Start);
  while (DBMemo->find(Q(find))) DBMemo->textCursor().insertText(Q(with));
  edit.endEditBlock();
}

// --- TDateDBViewForm ---

TDateDBViewForm::TDateDBViewForm(QWidget* parent) : TDBViewForm(parent) {
  setObjectName("DateDBViewForm");
  setWindowTitle("DateTime");
  DateTimePicker = new QDateTimeEdit(this);
  DateTimePicker->setObjectName("DateTimePicker");
  DateTimePicker->setCalendarPopup(true);
  DateTimePicker->setDisplayFormat("dd MMMM yyyy HH:mm:ss");
  // The range runs from NullMoment up to the last second of the last serial day.
  DateTimePicker->setDateTimeRange(NullMoment(), ToQDateTime(kLastDay).addMSecs(86400000 - 1000));
  // The minimum, NullMoment, is shown as "NULL".
  DateTimePicker->setSpecialValueText("NULL");
  auto* layout = FillLayout(this);
  layout->addWidget(DateTimePicker);
  layout->addStretch();
  connect(DateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this] { DateTimePickerChange(); });
}

std::string TDateDBViewForm::GetFileFilter() const { return kTextFileFilter; }

// Each picker change is written to the field at once, so any pending edit counts as modified.
bool TDateDBViewForm::IsModified() const { return FLink && FLink->Editing(); }

void TDateDBViewForm::BindField(TFieldDataLink* link) {
  TDBViewForm::BindField(link);
  DateTimePicker->setReadOnly(!link || link->ReadOnly);
  ShowFieldValue();
}

void TDateDBViewForm::UnbindField() {
  TDBViewForm::UnbindField();
  FShowing = true;
  // Shown as NULL; FShowing stops the change handler from touching the record.
  DateTimePicker->setDateTime(NullMoment());
  FShowing = false;
}

void TDateDBViewForm::ShowFieldValue() {
  FShowing = true;
  TDacField* f = FLink ? FLink->Field() : nullptr;
  // A null or absent field shows the minimum, which reads NULL.
  DateTimePicker->setDateTime(!f || f->IsNull() ? NullMoment() : ToQDateTime(f->AsDateTime()));
  FShowing = false;
}

void TDateDBViewForm::DateTimePickerChange() {
  if (FShowing || !FLink || !FLink->Field()) return;
  if (!BeginChange()) return;
  QDateTime d = DateTimePicker->dateTime();
  try {
    // A value at the minimum clears the field to NULL; any later value is stored as a serial day
    // number.
    if (d <= NullMoment()) FLink->Field()->Clear();
    else FLink->Field()->SetAsDateTime(FromQDateTime(d));
  } catch (const std::exception& e) {
    // A value the field refuses is reported rather than thrown, and the picker keeps it.
    Prompter().ShowMessage(e.what());
  }
}

// --- selectors ---

void TDBViewFormSelector::AddView(int /*imageIndex*/, TDBViewForm* view) {
  // The view's window title, set in its constructor, becomes the tab caption and its key in
  // FViews.
  std::string caption = view->windowTitle().toStdString();
  // addTab reparents the view to the tab widget, which then owns it.
  FPageControl->addTab(view, Q(caption));
  view->show();
  FViews.emplace_back(caption, view);
}

TDBViewForm* TDBViewFormSelector::CurrentView() const {
  // Null when there is no page control or the current page is not a view.
  return FPageControl ? dynamic_cast<TDBViewForm*>(FPageControl->currentWidget()) : nullptr;
}

void TDBViewFormSelector::SaveCurrentIfModified() {
  TDBViewForm* view = CurrentView();
  // Writes only when the current view reports a pending change.
  if (view && view->IsModified()) view->SaveToField();
}

void TStringDBViewFormSelector::CreateViews() {
  AddView(0, new TMemoDBViewForm);
  // The only tab is made current.
  PageControl()->setCurrentIndex(0);
}

void TDateDBViewFormSelector::CreateViews() {
  AddView(1, new TDateDBViewForm);
  PageControl()->setCurrentIndex(0);
}

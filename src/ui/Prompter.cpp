/*
 * Carries questions to the user through one of two prompters. TDialogPrompter maps each question
 * onto a Qt message box, input dialog or file dialog parented to the active window.
 * TScriptedPrompter records each question and answers it from a queue of strings or callbacks.
 * Prompter() returns whichever prompter SetPrompter registered, falling back to a function-local
 * dialog prompter, so callers never keep a prompter of their own. ToDialogFilter turns the
 * pipe-separated filter of a TFileDialogRequest into the form QFileDialog reads.
 */
#include "ui/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/StringList.h"
#include "app/Utils.h"

namespace {
// Read on every Prompter() call, so a registration takes effect from the next question.
TPrompter* RegisteredPrompter = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Null when no window of the application is active, and the dialog then has no parent.
QWidget* ActiveWindow() { return QApplication::activeWindow(); }

// Message boxes show outside text (file names, server answers) as it is.
int Ask(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QApplication::applicationDisplayName(), Q(text), buttons, ActiveWindow());
  // Without PlainText, Qt guesses the format and could render a file name containing tags as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  return box.exec();
}
}  // namespace

TPrompter& Prompter() {
  static TDialogPrompter dialogs;
  return RegisteredPrompter ? *RegisteredPrompter : dialogs;
}

void SetPrompter(TPrompter* prompter) { RegisteredPrompter = prompter; }

// The dialog takes the text between the name's parentheses as its patterns,
// split at blanks only: they are written there from the pattern half, so
// that no name listing them with commas or semicolons hides every file.
std::string ToDialogFilter(const std::string& filter) {
  TStringList parts;
  SplitToStrings(filter, '|', parts);
  std::string result;
  // Parts come in name and pattern pairs. For "Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|All Files
  // (*.*)|*.*" the loop sees i = 0 and 2 and builds "Excel files (*.xls *.xlsx)" and "All Files
  // (*.*)", joined by ";;".
  for (int i = 0; i < parts.Count(); i += 2) {
    std::string name = Trim(parts[i]);
    // A trailing name with no pattern part after it is kept unchanged.
    if (i + 1 < parts.Count()) {
      size_t open = name.rfind('(');
      // Only a final parenthesised group is dropped; a name without one keeps its whole text
      // before the patterns are appended.
      if (open != std::string::npos && !name.empty() && name.back() == ')') name = Trim(name.substr(0, open));
      name += " (" + Trim(ReplaceAll(parts[i + 1], ";", " ")) + ")";
    }
    if (!result.empty()) result += ";;";
    result += name;
  }
  return result;
}

void TDialogPrompter::ShowMessage(const std::string& text) {
  Ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TDialogPrompter::Confirm(const std::string& text) {
  return Ask(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool TDialogPrompter::ConfirmDestructive(const std::string& text) {
  return Ask(QMessageBox::Warning, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

int TDialogPrompter::Choose(const std::string& text, const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), Q(text), QMessageBox::NoButton,
                  ActiveWindow());
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> pushed;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The last caption becomes the reject button and, below, the default and escape button, so
    // Enter, Escape and closing the box all select it.
    bool last = i + 1 == buttons.size();
    pushed.push_back(box.addButton(Q(buttons[i]), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  // With no buttons, no box is shown and -1 is returned.
  if (pushed.empty()) return -1;
  box.setDefaultButton(pushed.back());
  box.setEscapeButton(pushed.back());
  box.exec();
  for (size_t i = 0; i < pushed.size(); ++i)
    if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
  return static_cast<int>(pushed.size()) - 1;
}

bool TDialogPrompter::AskYesNo(const std::string& text) {
  return Ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TPrompter::TYesNoCancel TDialogPrompter::AskYesNoCancel(const std::string& text) {
  const int answer = Ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Yes);
  // Any result other than Yes or No, such as closing the box, maps to Cancel.
  return answer == QMessageBox::Yes ? TYesNoCancel::Yes : answer == QMessageBox::No ? TYesNoCancel::No
                                                                                     : TYesNoCancel::Cancel;
}

bool TDialogPrompter::InputText(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  QString text = QInputDialog::getText(ActiveWindow(), Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  // value is left untouched on cancel, so the caller's preset survives.
  if (ok) value = text.toStdString();
  return ok;
}

std::string TDialogPrompter::OpenFileName(const TFileDialogRequest& request) {
  // A preset file name wins over the initial folder; QFileDialog accepts either one as its
  // starting path.
  QString dir = Q(request.FileName.empty() ? request.InitialDir : request.FileName);
  return QFileDialog::getOpenFileName(ActiveWindow(), Q(request.Caption), dir, Q(ToDialogFilter(request.Filter)))
      .toStdString();
}

std::string TDialogPrompter::SaveFileName(const TFileDialogRequest& request) {
  QFileDialog dialog(ActiveWindow(), Q(request.Caption), Q(request.InitialDir), Q(ToDialogFilter(request.Filter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (!request.DefaultExt.empty()) dialog.setDefaultSuffix(Q(request.DefaultExt));
  if (!request.FileName.empty()) dialog.selectFile(Q(request.FileName));
  // Cancelling or an empty selection yields an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

std::string TDialogPrompter::FolderName(const std::string& caption, const std::string& initialDir) {
  return QFileDialog::getExistingDirectory(ActiveWindow(), Q(caption), Q(initialDir)).toStdString();
}

void TScriptedPrompter::Push(std::string answer) {
  // A fixed answer is wrapped in a callback that ignores the question.
  FAnswers.push_back([answer](const TQuestion&) { return answer; });
}

void TScriptedPrompter::Push(TAnswer answer) { FAnswers.push_back(std::move(answer)); }

std::vector<std::string> TScriptedPrompter::Messages() const {
  std::vector<std::string> texts;
  for (const auto& q : FQuestions)
    if (q.Kind == "message") texts.push_back(q.Text);
  return texts;
}

std::string TScriptedPrompter::Answer(const std::string& kind, const std::string& text, const std::string& fallback,
                                      bool cancelIsDefault) {
  // The question is recorded before the queue is consulted, so it appears in Questions() even when
  // the fallback answers it, and the callback receives the stored copy.
  FQuestions.push_back({kind, text, cancelIsDefault});
  if (FAnswers.empty()) return fallback;
  // Answers are consumed first in, first out, one per question.
  TAnswer answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  return answer(FQuestions.back());
}

// A message needs no answer, so it takes none from the queue.
void TScriptedPrompter::ShowMessage(const std::string& text) { FQuestions.push_back({"message", text}); }

bool TScriptedPrompter::Confirm(const std::string& text) { return Answer("confirm", text, "1") == "1"; }

bool TScriptedPrompter::ConfirmDestructive(const std::string& text) {
  return Answer("confirm", text, "1", true) == "1";
}

int TScriptedPrompter::Choose(const std::string& text, const std::vector<std::string>& buttons) {
  auto plain = [](std::string caption) {
    // Captions are compared without their '&' mnemonics, so "&Post" matches the scripted answer
    // "Post".
    std::erase(caption, '&');
    return caption;
  };
  std::string fallback = buttons.empty() ? std::string() : plain(buttons.back());
  std::string answer = Answer("choose", text, fallback, true);
  for (size_t i = 0; i < buttons.size(); ++i)
    if (plain(buttons[i]) == answer) return static_cast<int>(i);
  // An answer that matches no caption selects the last button's index, or -1 when there are no
  // buttons.
  return static_cast<int>(buttons.size()) - 1;
}

bool TScriptedPrompter::AskYesNo(const std::string& text) { return Answer("yesno", text, "1") == "1"; }

TPrompter::TYesNoCancel TScriptedPrompter::AskYesNoCancel(const std::string& text) {
  const std::string answer = Answer("yesno", text, "1");
  // Any answer besides "1" and "0" means Cancel.
  return answer == "1" ? TYesNoCancel::Yes : answer == "0" ? TYesNoCancel::No : TYesNoCancel::Cancel;
}

bool TScriptedPrompter::InputText(const std::string& caption, const std::string& prompt, std::string& value) {
  (void)caption;
  // With no answer queued, the current value is returned, so it stays as it was.
  value = Answer("input", prompt, value);
  return true;
}

std::string TScriptedPrompter::OpenFileName(const TFileDialogRequest& request) {
  return Answer("open", request.Caption, "");
}

std::string TScriptedPrompter::SaveFileName(const TFileDialogRequest& request) {
  return Answer("save", request.Caption, "");
}

std::string TScriptedPrompter::FolderName(const std::string& caption, const std::string& initialDir) {
  (void)initialDir;
  return Answer("folder", caption, "");
}

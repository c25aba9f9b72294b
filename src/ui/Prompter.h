#pragma once
// Every question the windows put to the user goes through one prompter: a
// message, a confirmation, a yes/no question, a line of input and the file
// and folder dialogs. The windows ask the registered prompter; tests and the
// screenshot walk register one that answers from a script, so no dialog of
// the toolkit ever waits for a person there.
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

struct TFileDialogRequest {
  std::string Caption;
  std::string Filter;      // "Name (*.a;*.b)|*.a;*.b|..." pairs
  std::string InitialDir;
  std::string FileName;    // preset name
  std::string DefaultExt;  // without the dot
};

class TPrompter {
public:
  virtual ~TPrompter() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& text) = 0;
  // OK and Cancel where OK destroys something (a table dropped, a record
  // deleted, a file replaced): Cancel is the default button, so that Enter
  // keeps things as they are. True for OK.
  virtual bool ConfirmDestructive(const std::string& text) = 0;
  // A question with buttons of its own ("&Post", "&Discard", "Cancel"): the
  // last one is the default button and Escape's. The index of the button
  // pressed; the last one's when the box is closed.
  virtual int Choose(const std::string& text, const std::vector<std::string>& buttons) = 0;
  // Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  enum class TYesNoCancel { Yes, No, Cancel };
  // Yes, No and Cancel (Escape's); Yes is the default button.
  virtual TYesNoCancel AskYesNoCancel(const std::string& text) = 0;
  // A line of text; false when cancelled.
  virtual bool InputText(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // The chosen file, or "" when cancelled.
  virtual std::string OpenFileName(const TFileDialogRequest& request) = 0;
  virtual std::string SaveFileName(const TFileDialogRequest& request) = 0;
  virtual std::string FolderName(const std::string& caption, const std::string& initialDir) = 0;
};

// The toolkit's own dialogs, modal to the active window.
class TDialogPrompter : public TPrompter {
public:
  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ConfirmDestructive(const std::string& text) override;
  int Choose(const std::string& text, const std::vector<std::string>& buttons) override;
  bool AskYesNo(const std::string& text) override;
  TYesNoCancel AskYesNoCancel(const std::string& text) override;
  bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::string OpenFileName(const TFileDialogRequest& request) override;
  std::string SaveFileName(const TFileDialogRequest& request) override;
  std::string FolderName(const std::string& caption, const std::string& initialDir) override;
};

// Answers from a queue and records every question. A question with no
// answer left takes the answer that goes on: OK/Yes (also where Cancel is
// the dialog's default), empty input, no file; a choice takes its last
// button (the dialog's default).
class TScriptedPrompter : public TPrompter {
public:
  struct TQuestion {
    std::string Kind;  // "message", "confirm", "yesno", "choose", "input", "open", "save", "folder"
    std::string Text;
    // The dialog's default button is Cancel (a destructive confirmation, a choice).
    bool CancelIsDefault = false;
  };
  // Each answer is given the question; a text answer for input and files,
  // "1"/"0" for confirmations ("1", "0" or "Cancel" where Cancel is
  // offered with Yes and No), a button's caption without its "&" for a
  // choice. A callback may act before answering.
  using TAnswer = std::function<std::string(const TQuestion&)>;

  void Push(std::string answer);
  void Push(TAnswer answer);
  const std::vector<TQuestion>& Questions() const { return FQuestions; }
  // The texts of the messages shown, in order.
  std::vector<std::string> Messages() const;
  void ClearQuestions() { FQuestions.clear(); }

  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ConfirmDestructive(const std::string& text) override;
  int Choose(const std::string& text, const std::vector<std::string>& buttons) override;
  bool AskYesNo(const std::string& text) override;
  TYesNoCancel AskYesNoCancel(const std::string& text) override;
  bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
  std::string OpenFileName(const TFileDialogRequest& request) override;
  std::string SaveFileName(const TFileDialogRequest& request) override;
  std::string FolderName(const std::string& caption, const std::string& initialDir) override;

private:
  std::string Answer(const std::string& kind, const std::string& text, const std::string& fallback,
                     bool cancelIsDefault = false);
  std::deque<TAnswer> FAnswers;
  std::vector<TQuestion> FQuestions;
};

// The registered prompter (the dialog prompter when none is registered).
TPrompter& Prompter();
// Registers a prompter (not owned; null returns to the dialogs).
void SetPrompter(TPrompter* prompter);

// "Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|All Files (*.*)|*.*" in the
// toolkit's filter form "Excel files (*.xls *.xlsx);;All Files (*.*)": the
// patterns in parentheses are those of the pattern half, blank-separated.
std::string ToDialogFilter(const std::string& filter);

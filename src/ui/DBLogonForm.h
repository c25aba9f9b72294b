#pragma once
// The logon window of a database kind. The base holds what every kind's
// form shares: the status label, the Connect and Help buttons, the recent
// logons, the three modes and the connect step; a kind's form adds its
// controls and copies them into the logon option and back.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "app/SysUtils.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBLogon;
class TDBLogonOption;

// A connect the server or the client refused (wrong password, unknown host,
// no such database): the reason and the form's hint, for the user to fix,
// and what of the logon to check.
class ELogonError : public Exception {
public:
  ELogonError(const std::string& message, std::string advice)
      : Exception(message), FAdvice(std::move(advice)) {}
  const std::string& Advice() const { return FAdvice; }

private:
  std::string FAdvice;
};

class TDBLogonForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int TestMode = 0;
  static constexpr int LogonMode = 1;
  static constexpr int EmbeddedMode = 3;

  explicit TDBLogonForm(QWidget* parent = nullptr);
  ~TDBLogonForm() override;

  // The logon whose connection, tunnel and option the form works on (not owned).
  void SetLogon(TDBLogon* logon) { FLogon = logon; }
  TDBLogon* Logon() const { return FLogon; }
  TDBLogonOption* LogonOption() const;

  // Fills the form for its logon: the kind's lists, then the recent logons
  // (the newest one shown).
  virtual void InitForm() = 0;
  // Test mode widens the Connect button and reads "Test Connection";
  // logon mode sets the caption "Logon - Tallowin"; embedded mode hides the
  // Connect and Help buttons and the status.
  void SetMode(int mode);
  int Mode() const { return FMode; }

  // The Connect button: checks the input, puts it into the option and
  // connects. A failure shows "Cannot Connect." and is raised with the
  // kind's hint appended. In logon mode a connected form closes.
  void ConnectClick();
  // The Help button: the kind's logon help page in the browser.
  void HelpClick();
  // The help page of the kind.
  std::string HelpUrl() const;
  // Shows the saved logon of the description in the controls.
  void LoadRecentLogon(const std::string& description);
  // Offers the kinds in "Database Kind", the logon's own chosen: choosing
  // another closes the form, which then names it (ChosenDBType).
  void OfferDBTypes(const std::vector<std::string>& kinds);
  // The other kind chosen in "Database Kind"; "" when none was.
  const std::string& ChosenDBType() const { return FChosenDBType; }

  // Checks the controls; on a failure shows the message, turns to the
  // page holding the control, focuses it and answers false.
  virtual bool ValidateInput() = 0;
  // Added to the message of a failed connect.
  virtual std::string ConnectFailureHint() const { return std::string(); }
  // What the user is asked to check after a failed connect.
  virtual std::string CheckAdvice() const {
    return "Check the server, the database, the user name and the password, then connect again.";
  }
  virtual void OptionToControls(const TDBLogonOption& option) = 0;
  virtual void ControlsToOption(TDBLogonOption& option) = 0;

protected:
  // The fields a user fills, in the order they are filled (hidden ones are
  // passed over).
  virtual std::vector<QWidget*> InputFields() const { return {}; }
  // The form comes up on the first of them still empty (else the first), so
  // that what is typed at once lands there.
  void showEvent(QShowEvent* event) override;
  virtual void BeforeConnect() {}
  virtual void AfterConnecting() {}
  // Opens the tunnel when the option asks for one and connects.
  virtual void Connect();

  // The frame every kind's form shares: "Recent Databases" on top, a page
  // control (returned, the kind adds its pages) and the status with the
  // Help and Connect buttons below.
  QTabWidget* BuildLogonFrame();
  static QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text = "");
  // Part of InitForm: hooks the buttons and the recent-logons list, fills
  // the list and shows the newest saved logon.
  void InitRecentDatabases();
  // A failed check: the message, the page, the focus.
  bool InputFailed(const std::string& message, QTabWidget* pages, int page, QWidget* control);
  void SetStatus(const std::string& text, const QColor& colour);

public:
  QLabel* lblConnect = nullptr;
  QPushButton* btnConnect = nullptr;
  QPushButton* btnHelp = nullptr;
  QComboBox* cbbRecentDatabases = nullptr;
  QLabel* lblDBType = nullptr;
  QComboBox* cbbDBType = nullptr;

private:
  void FindControls();
  TDBLogon* FLogon = nullptr;
  std::string FChosenDBType;
  int FMode = LogonMode;
  bool FHooked = false;
};

// The logon form of the kind: Oracle's, or the server form (SQLite, ODBC and
// the server kinds); none for a kind without a logon.
std::unique_ptr<TDBLogonForm> NewLogonForm(const std::string& dbType, QWidget* parent = nullptr);

// The kinds a logon form is there for, in the order of the kinds' names.
std::vector<std::string> DBTypesWithLogon();

// The interactive logon: shows the kind's form for the logon in logon
// mode until it connects or the user closes it; an unknown SSH host key is
// put to the user as a question. True when connected. With otherKind the
// form offers every kind with a logon; it gets the other kind the user
// chose there, which closed the form ("" when none).
bool LogonWithForm(TDBLogon& logon, QWidget* parent = nullptr, std::string* otherKind = nullptr);

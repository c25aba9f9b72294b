/*
 * Builds the shared headless test world: a single QApplication made on first use on the offscreen
 * platform with the OOXML reader and the bad-file creator registered, and a TUiEnvironment that
 * connects a database factory to the given target and publishes it, the convert factory, the
 * session factory, the session manager and the prompter as the program's globals. The destructor
 * sets those globals back to null in roughly the reverse order, so the next test starts without
 * them. Helpers run SQL and read rows back as text, build the command-line logon for the same
 * target, and split the fixtures' CSV files.
 */
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>

#include "Corbelo.h"
#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "app/App.h"
#include "dac/DacQuery.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/SessionManager.h"
#include "files/BadFileCreator.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "ui/SessionUI.h"

QApplication& UiApp() {
  // The static lambda runs once per process, so every caller shares one application; it is never
  // deleted, so it outlives every test.
  static QApplication* app = [] {
    // The platform is set only when the environment names none, so a run can still choose another;
    // it has to be set before QApplication is constructed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    auto* made = new QApplication(argc, argv);
    // One fixed application font gives every test the same text metrics whatever the system font
    // is.
    QApplication::setFont(QFont("DejaVu Sans", 9));
    // The format registrations happen once, together with the application.
    RegisterOOXMLFormat();
    RegisterBadFileCreator();
    return made;
  }();
  return *app;
}

// The target prepares the connection inside the environment's temporary folder before it connects;
// the dictionary and the convert factory receive the connection only once it is open.
TUiEnvironment::TUiEnvironment(const TDacTarget& target) : Target(target) {
  UiApp();
  TApp::SetGuiModeForTesting(true);
  SetPrompter(&Prompter);
  DB = std::make_unique<TDBObjectFactory>(target.Name);
  target.Setup(*DB->GetConnection(), Folder.Path());
  DB->GetConnection()->Connect();
  DB->GetDictionary()->SetConnection(DB->GetConnection());
  Convert = std::make_unique<TDBConvertObjectFactory>();
  Convert->SetConnection(DB->GetConnection());
  // Only the second and fourth arguments are filled: the target DB factory and the convert
  // factory.
  PublishDBFactories(nullptr, DB.get(), nullptr, Convert.get());
  Sessions = std::make_unique<TCorbeloSessionObjectFactory>();
  RegisterProductModelMakers();
  SetSessionObjectFactory(Sessions.get());
  Manager = std::make_unique<TSessionManager>();
  SetSessionManager(Manager.get());
  UI = std::make_unique<TSessionUIRegistration>();
}

TUiEnvironment::~TUiEnvironment() {
  // UI is reset explicitly first, before any global goes null, while the remaining members are
  // still alive.
  UI.reset();
  SetSessionManager(nullptr);
  SetSessionObjectFactory(nullptr);
  PublishDBFactories(nullptr, nullptr, nullptr, nullptr);
  SetPrompter(nullptr);
  TApp::SetGuiModeForTesting(false);
}

void TUiEnvironment::Exec(const std::string& sql) { DB->GetConnection()->ExecSQL(sql); }

// NULL becomes "<null>", so a NULL and an empty string stay distinguishable in comparisons.
TRows TUiEnvironment::Query(const std::string& sql) {
  TRows rows;
  TDacQuery q(DB->GetConnection());
  q.SetSQL(sql);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
    rows.push_back(row);
  }
  q.Close();
  return rows;
}

std::vector<std::string> TUiEnvironment::ProgramLogonArgs() const {
  // Any target other than SQLite is described entirely from the PostgreSQL fixture's settings.
  if (Target.Name == "SQLite") return {"dest_dbtype=SQLite", "database=" + Folder.Path() + "/test.db"};
  return {"dest_dbtype=" + Target.Name, "server=" + PgSetting("host"), "port=" + PgSetting("port"),
          "database=" + PgSetting("dbname"), "username=" + PgSetting("user"), "password=" + PgSetting("password")};
}

std::string UiData(const std::string& name) { return std::string(TALLOWIN_TEST_DATA) + "/" + name; }

// Splits on '\n', drops a trailing '\r', skips empty lines and splits on every comma: "a,,b\r\n\n"
// gives one row {"a", "", "b"}.
TRows ReadShownCsv(const std::string& path) {
  // The fixtures' texts hold no commas, quotes or line breaks.
  TRows rows;
  std::string text = ReadFileText(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without '\n' ends at text.size(), so start then passes the end and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      std::vector<std::string> row;
      size_t from = 0;
      for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        row.push_back(line.substr(from, comma - from));
      row.push_back(line.substr(from));
      rows.push_back(row);
    }
    start = end + 1;
  }
  return rows;
}

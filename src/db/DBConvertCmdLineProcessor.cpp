/*
 * Runs the command line of the database product. Each side is logged on from the parameters when
 * any parameter name contains database or server, and otherwise from the session file's SourceDB
 * or TargetDB section. It then runs either a workspace (a list of session file paths), one session
 * file, or one SQL script on the chosen side's connection. An interrupt stops the run before the
 * work and between workspace sessions. Failures of a logon, a session run or a script are logged;
 * only a failed logon makes ExecuteCommands return false.
 */
#include "db/DBConvertCmdLineProcessor.h"

#include <filesystem>

#include "app/DBTypes.h"
#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/Logger.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/DacSqlExecutor.h"
#include "engine/ConvertSessionCmdHandler.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/Interrupt.h"

namespace {
// A blank name is refused before the file system is asked, and the error_code overload turns a
// missing or unreadable path into false instead of an exception.
bool IsExistingFile(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Why a session or workspace file cannot be read, as the end of a sentence
// naming it; "" when it can. A folder, FIFO or device says what it is (a
// FIFO would be waited on for ever), and so does a file that is no text the
// settings can be read from (UTF-16 text, binary data), rather than being
// read as a file without keys.
std::string SettingsFileProblem(const std::string& path) {
  // NotATextFileReason is consulted only when NotAFileReason finds nothing, so the content is read
  // only from a path that passed the first check.
  const std::string reason = NotAFileReason(path);
  return reason.empty() ? NotATextFileReason(path) : reason;
}

// The refusal of a session or workspace file ("session file: x not exists.").
std::string SettingsFileRefusal(const std::string& kind, const std::string& path, const std::string& problem) {
  // Example: kind session, path a.ini and NoSuchFileReason give "session file: a.ini not exists.";
  // any other problem text takes the place of "not exists".
  return kind + " file: " + path + " " + (problem == NoSuchFileReason ? std::string("not exists") : problem) + ".";
}
}  // namespace

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> args,
                                                       TConvertSessionObjectFactory* factory)
    : TCmdLineProcessor(std::move(args), factory) {}

// The base keeps a pointer to the target logon this object owns. It is cleared only while it still
// points there, so the base holds no pointer to the logon destroyed with this object.
TDBConvertCmdLineProcessor::~TDBConvertCmdLineProcessor() {
  if (GetTargetLogon() == FTargetLogon.get()) SetTargetLogon(nullptr);
}

// Source and target may be the same factory; LogonDatabases then logs on only once.
void TDBConvertCmdLineProcessor::SetDBFactories(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                                                TDBConvertObjectFactory* sourceConvert,
                                                TDBConvertObjectFactory* destConvert) {
  FSourceDBObjectFactory = sourceDB;
  FDestDBObjectFactory = destDB;
  FSourceConvertObjectFactory = sourceConvert;
  FDestConvertObjectFactory = destConvert;
}

std::vector<std::string> TDBConvertCmdLineProcessor::AcceptedParamNames() const {
  std::vector<std::string> names = TCmdLineProcessor::AcceptedParamNames();
  // The logon parameters the logon options read (the Oracle ones first by their own names).
  for (const char* name : {"source_sql", "dest_sql", "sql", "dest_dbtype", "database", "server", "port", "username",
                           "password", "unicode", "oracle_database", "oracle_username", "oracle_password",
                           "oracle_mode", "mode", "oracle_unicode"})
    names.push_back(name);
  return names;
}

// The session name is read before logon, because a logon without parameters reads its section from
// that file.
bool TDBConvertCmdLineProcessor::ExecuteCommands() {
  FSessionFileName = ParamValue("session");
  if (!LogonDatabases()) return false;
  // An interrupt during logon ends the run without any work, yet the processing still returns
  // true.
  if (InterruptRequested()) {
    LogError(InterruptText());
    return true;
  }
  FWorkspaceFileName = ParamValue("workspace");
  // A workspace wins over a session, and a session over scripts. Of the scripts, source_sql is
  // tried first, then dest_sql, then sql, and only the first one given runs.
  if (!FWorkspaceFileName.empty()) {
    RunWorkspace();
  } else if (!FSessionFileName.empty()) {
    RunSessionFile();
  } else {
    const char* targets[][2] = {{"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& t : targets) {
      FSqlFileName = ParamValue(t[0]);
      if (FSqlFileName.empty()) continue;
      FSqlTarget = t[1];
      RunSqlFile();
      break;
    }
  }
  return true;
}

// A missing or non-regular file has no sections, so the side falls to the no-logon message instead
// of reaching the ini reader.
bool TDBConvertCmdLineProcessor::SessionFileHasSection(const std::string& section) const {
  if (!IsExistingFile(FSessionFileName)) return false;
  TMemIniFile ini(FSessionFileName);
  TStringList sections;
  ini.ReadSections(sections);
  return sections.Contains(section);  // without regard to letter case
}

std::string TDBConvertCmdLineProcessor::NoLogonText(const std::string& failText, TDBObjectFactory* factory,
                                                    const std::string& section) const {
  // The parameter hint follows the kind: SQLite needs only a file, ODBC a data source or a
  // connection string, and other kinds a server and a port as well.
  const std::string kind = factory->GetDBType();
  std::string params;
  if (kind == DBTypeSQLite)
    params = "database= (the database file)";
  else if (kind == DBTypeODBC)
    params = "database= (a data source or a connection string), username= and password=";
  else
    params = "server=, port=, database=, username= and password=";
  std::string text = failText + " The " + kind + " logon is given on the command line: " + params + "; or in a section [" +
                     section + "] of the session file";
  // The tail says what was wrong with the session file: no name given, a file that cannot be read,
  // or a file without the section.
  if (FSessionFileName.empty()) return text + " named by session= (the window's \"Save & Make Batch File\" writes one).";
  if (const std::string problem = SettingsFileProblem(FSessionFileName); !problem.empty())
    return text + ", but the session file " + FSessionFileName + " " + problem + ".";
  return text + " " + FSessionFileName + ", which has none (the window's \"Save & Make Batch File\" writes one).";
}

std::string TDBConvertCmdLineProcessor::ForeignLogonText(TDBObjectFactory* factory, bool paramLogon,
                                                         const std::string& section) const {
  const std::string kind = factory->GetDBType();
  // With command-line parameters, only an SQLite target given a non-blank server= is refused.
  if (paramLogon) {
    if (kind != DBTypeSQLite || Trim(ParamValue("server")).empty()) return std::string();
    return "server= names a database server, but the target of this run is SQLite, whose database= is a file: give "
           "the server's kind with dest_dbtype= (PostgreSQL, MySQL, ...).";
  }
  // The section's DBType, after its abbreviation is expanded and its letter case normalized, must
  // equal the target kind; a missing or blank DBType lets the logon go ahead.
  std::string named = Trim(TMemIniFile(FSessionFileName).ReadString(section, "DBType", ""));
  if (named.empty() || NormalizeDBTypeCase(ExpandDBTypeAbbreviation(named)) == kind) return std::string();
  return "The section [" + section + "] of " + FSessionFileName + " is a logon to " + named +
         ", but the target of this run is " + kind + " (dest_dbtype=): give the " + kind +
         " logon on the command line.";
}

bool TDBConvertCmdLineProcessor::LogonSide(TDBObjectFactory* factory, std::unique_ptr<TDBLogon>& logon,
                                           bool paramLogon, const std::string& section,
                                           const std::string& failText) {
  // The section is looked at only without parameters: parameters take over even where the session
  // file has the section.
  const bool fromIni = !paramLogon && SessionFileHasSection(section);
  if (!paramLogon && !fromIni) {
    LogError(NoLogonText(failText, factory, section));
    return false;
  }
  // The mismatch check runs before any TDBLogon is made, so a logon meant for another kind never
  // reaches the connection.
  if (std::string foreign = ForeignLogonText(factory, paramLogon, section); !foreign.empty()) {
    LogError(foreign);
    return false;
  }
  // Errors from constructing the logon or from logging on are logged, and the side returns false
  // instead of raising.
  try {
    logon = std::make_unique<TDBLogon>(factory->GetDBType(), *factory->GetConnection());
    bool connected = paramLogon ? logon->LogonViaCmd(GetParams()) : logon->LogonViaIni(FSessionFileName, section);
    if (!connected) {
      LogError("Can not logon database " + factory->GetDBType() + ".");
      return false;
    }
  } catch (const std::exception& e) {
    LogError(e.what());
    return false;
  }
  return true;
}

bool TDBConvertCmdLineProcessor::LogonDatabases() {
  // With no database side there is nothing to log on, which counts as success.
  if (!FSourceDBObjectFactory && !FDestDBObjectFactory) return true;
  // Only the names given decide: a session path such as /srv/database_jobs/
  // must not turn its own logon section into a command-line logon.
  bool paramLogon = false;
  // Any parameter whose name contains database or server, e.g. oracle_database, switches both
  // sides to the command-line logon; only the names are looked at, never the values.
  for (int i = 0; i < GetParams().Count(); ++i) {
    std::string name = LowerCase(Trim(GetParams().Names(i)));
    if (name.find("database") != std::string::npos || name.find("server") != std::string::npos) paramLogon = true;
  }
  if (FSourceDBObjectFactory) {
    BeforeSourceLogon();
    const char* failText = "Can not logon Source DB, no cmd params, no ini values.";
    // One factory for both sides logs on from the target's section when the source has none.
    std::string section = "SourceDB";
    if (!paramLogon && !SessionFileHasSection(section) && FDestDBObjectFactory == FSourceDBObjectFactory)
      section = "TargetDB";
    if (!LogonSide(FSourceDBObjectFactory, FSourceLogon, paramLogon, section, failText)) return false;
  }
  // A factory shared with the source is already logged on, so the target logon and SetTargetLogon
  // are skipped.
  if (FDestDBObjectFactory && FDestDBObjectFactory != FSourceDBObjectFactory) {
    BeforeTargetLogon();
    if (!LogonSide(FDestDBObjectFactory, FTargetLogon, paramLogon, "TargetDB",
                   "Can not logon Target DB, no cmd params, no ini values."))
      return false;
    // The base learns of the target logon only after it has succeeded.
    SetTargetLogon(FTargetLogon.get());
  }
  return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  // A workspace that cannot be read is refused before any of its sessions runs.
  if (const std::string problem = SettingsFileProblem(FWorkspaceFileName); !problem.empty()) {
    LogError(SettingsFileRefusal("workspace", FWorkspaceFileName, problem));
    return;
  }
  FLogger->Info(FWorkspaceFileName);
  TStringList lines;
  lines.LoadFromFile(FWorkspaceFileName);  // CR LF and LF lines alike
  for (const std::string& line : lines) {
    // A path never ends in a blank the user meant: blanks and tabs around a
    // line are no part of it, and blank lines name no session.
    std::string path = Trim(line);
    if (path.empty()) continue;
    // The check comes before each non-blank line, so an interrupt during one session leaves the
    // remaining sessions unrun.
    if (InterruptRequested()) {
      LogError(InterruptText() + " The workspace's remaining sessions are not run.");
      break;
    }
    // Each line overwrites the session name, so afterwards it names the last session run.
    FSessionFileName = path;
    RunSessionFile();
  }
}

void TDBConvertCmdLineProcessor::RunSessionFile() {
  if (const std::string problem = SettingsFileProblem(FSessionFileName); !problem.empty()) {
    LogError(SettingsFileRefusal("session", FSessionFileName, problem));
    return;
  }
  FLogger->Info(FSessionFileName);
  // Readability is checked first, then whether the file is a session file at all.
  if (!FSessionObjectFactory->IsSessionFile(FSessionFileName)) {
    LogError("invalid session file: " + FSessionFileName);
    return;
  }
  try {
    TConvertSessionCmdHandler handler(FSessionObjectFactory);
    // The session's exit status is noted, and an exception is logged with the file name, so in a
    // workspace the next line still runs.
    NoteExitStatus(handler.RunSession(FSessionFileName, GetLogFileName()));
  } catch (const std::exception& e) {
    LogError("session file: " + FSessionFileName + ": " + e.what());
  }
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
  TDBObjectFactory* factory = nullptr;
  // For the check target, the source connection is used when there is one, else the target's.
  if (FSqlTarget == "source")
    factory = FSourceDBObjectFactory;
  else if (FSqlTarget == "dest")
    factory = FDestDBObjectFactory;
  else
    factory = FSourceDBObjectFactory ? FSourceDBObjectFactory : FDestDBObjectFactory;
  if (!factory) {
    LogError("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
    return;
  }
  FLogger->Info("start execute sql.");
  TDacSqlExecutor executor;
  executor.SetConnection(factory->GetConnection());
  TStringList script;
  // The whole script is logged before it runs; a load or execution error is logged, and the end
  // message still follows.
  try {
    script.LoadFromFile(FSqlFileName);
    FLogger->Info(script.Text());
    executor.Execute(script.Text());
  } catch (const std::exception& e) {
    LogError(std::string("exception: ") + e.what());
  }
  FLogger->Info("end execute sql.");
}

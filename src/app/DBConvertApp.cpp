/*
 * Chooses the source and target database kinds for a run, builds their database and convert object
 * factories, publishes them as process-wide globals and tears them down again. InitConvert runs
 * the steps in a fixed order: kinds, then database factories, then the convert factories built on
 * them, then PublishDBFactories. DoneConvert clears the globals before it frees anything. The
 * target factory is either owned through FOwnDestDBObjectFactory or, when SameSourceAndDest holds,
 * a raw alias of the source factory. ChangeDestDBType can swap the target kind later in the run.
 */
#include "DBConvertApp.h"

#include <filesystem>

#include "AppGlobals.h"
#include "AppSettings.h"
#include "DBTypes.h"
#include "IniFile.h"
#include "SysUtils.h"

// Returns the value of the first argument that has an '=' and whose trimmed name matches.
// Arguments without '=' are skipped, and later duplicates are ignored. The split is at the first
// '=', so "session=a=b" gives "a=b".
std::string CommandLineValue(const std::vector<std::string>& args, const std::string& name) {
  for (const auto& arg : args) {
    auto eq = arg.find('=');
    if (eq != std::string::npos && SameText(Trim(arg.substr(0, eq)), name)) return Trim(arg.substr(eq + 1));
  }
  return {};
}

// The session object factory is released before DoneConvert unpublishes and frees the database
// factories.
TDBConvertApp::~TDBConvertApp() {
  FSessionObjectFactory.reset();
  DoneConvert();
}

TDBConvertApp* TDBConvertApp::Instance() {
  auto* app = dynamic_cast<TDBConvertApp*>(FInstance);
  if (!app) throw Exception("TDBConvertApp not create.");
  return app;
}

bool TDBConvertApp::ProcessCommandLine() {
  SetExitCode(RunCommandLineProcessor());
  return ExitCode() == 0;
}

namespace {
// The kind of database the session file's target logon is for ("" when it
// names none).
std::string SessionTargetDBType(const std::string& sessionFile) {
  std::error_code ec;
  // A missing, empty or non-regular path gives "", so the lookup falls through to config.ini. The
  // error_code overload keeps filesystem errors from throwing.
  if (sessionFile.empty() || !std::filesystem::is_regular_file(sessionFile, ec)) return std::string();
  return Trim(TMemIniFile(sessionFile).ReadString("TargetDB", "DBType", ""));
}
}  // namespace

std::string TDBConvertApp::ConfiguredTargetDBType() {
  std::string kind = CommandLineValue(CommandLineArgs(), "dest_dbtype");
  if (kind.empty()) kind = SessionTargetDBType(CommandLineValue(CommandLineArgs(), "session"));
  if (kind.empty()) {
    TIniFile ini(GetConfigIniPath());
    // The default covers a missing key. The check on the return line also turns a present but
    // blank value into "Oracle".
    kind = Trim(ini.ReadString("DBImport", "TargetDBType", "Oracle"));
  }
  return kind.empty() ? std::string("Oracle") : kind;
}

void TDBConvertApp::InitSourceDBType() { FSourceDBType.clear(); }

void TDBConvertApp::InitDestDBType() {
  // Example: "PG" expands to "Postgres", which then normalizes to "PostgreSQL". A text unknown to
  // both tables passes through unchanged.
  FDestDBType = NormalizeDBTypeCase(ExpandDBTypeAbbreviation(ConfiguredTargetDBType()));
}

void TDBConvertApp::CreateSourceDBObjectFactory() {
  if (!GetSourceDBType().empty()) FSourceDBObjectFactory = NewDBObjectFactory(GetSourceDBType());
}

void TDBConvertApp::CreateDestDBObjectFactory() {
  // With both sides the same, the target aliases the source factory and nothing new is owned, so
  // the factory is freed only once.
  if (SameSourceAndDest()) {
    FDestDBObjectFactory = FSourceDBObjectFactory.get();
  } else if (!GetDestDBType().empty()) {
    FOwnDestDBObjectFactory = NewDBObjectFactory(GetDestDBType());
    FDestDBObjectFactory = FOwnDestDBObjectFactory.get();
  }
}

std::string TDBConvertApp::ChangeDestDBType(const std::string& kind) {
  const std::string normalized = NormalizeDBTypeCase(ExpandDBTypeAbbreviation(Trim(kind)));
  if (SameSourceAndDest()) throw Exception("The target is the source here: its kind cannot change.");
  if (normalized != FDestDBType) {
    // Made first: an unknown kind leaves everything as it was.
    TOwned<TDBObjectFactory> factory = NewDBObjectFactory(normalized);
    TOwned<TDBConvertObjectFactory> convert = NewDBConvertObjectFactory(factory.get());
    // The new pair is published before the two moves below free the old target factories, so the
    // globals never point to freed objects.
    PublishDBFactories(FSourceDBObjectFactory.get(), factory.get(), FSourceConvertObjectFactory.get(), convert.get());
    FDestConvertObjectFactory = std::move(convert);
    FDestDBObjectFactory = factory.get();
    FOwnDestDBObjectFactory = std::move(factory);
    FDestDBType = normalized;
  }
  // A failed write is returned as text rather than raised, and the in-memory change above stays in
  // effect.
  try {
    TIniFile(GetConfigIniPath()).WriteString("DBImport", "TargetDBType", normalized);
  } catch (const std::exception& e) {
    return ErrorReason(e);
  }
  return std::string();
}

void TDBConvertApp::InitConvert() {
  InitSourceDBType();
  InitDestDBType();
  CreateSourceDBObjectFactory();
  CreateDestDBObjectFactory();
  FSourceConvertObjectFactory = NewDBConvertObjectFactory(FSourceDBObjectFactory.get());
  FDestConvertObjectFactory = NewDBConvertObjectFactory(FDestDBObjectFactory);
  PublishDBFactories(FSourceDBObjectFactory.get(), FDestDBObjectFactory, FSourceConvertObjectFactory.get(),
                     FDestConvertObjectFactory.get());
}

void TDBConvertApp::DoneConvert() {
  // The globals never point to freed factories.
  PublishDBFactories(nullptr, nullptr, nullptr, nullptr);
  FSourceConvertObjectFactory.reset();
  FDestConvertObjectFactory.reset();
  // The alias is cleared before the owned target factory is freed. The source factory goes last
  // because the target may alias it.
  FDestDBObjectFactory = nullptr;
  FOwnDestDBObjectFactory.reset();
  FSourceDBObjectFactory.reset();
}

TDacConnection* TDBConvertApp::GetSourceConnection() {
  return FSourceDBObjectFactory ? ConnectionOf(FSourceDBObjectFactory.get()) : nullptr;
}

TDacConnection* TDBConvertApp::GetDestConnection() {
  return FDestDBObjectFactory ? ConnectionOf(FDestDBObjectFactory) : nullptr;
}

std::string TDBConvertApp::GetSystemInfo() {
  std::string info = TConvertApp::GetSystemInfo();
  if (FSourceDBObjectFactory && IsConnectionOpen(FSourceDBObjectFactory.get()))
    info += "\r\nSource DB Version: " + ServerVersionOf(FSourceDBObjectFactory.get());
  if (FDestDBObjectFactory && IsConnectionOpen(FDestDBObjectFactory))
    info += "\r\nDest DB Version: " + ServerVersionOf(FDestDBObjectFactory);
  return info;
}

std::string TDBConvertApp::DBInfo(TDBObjectFactory* side) {
  if (!side || !IsConnectionOpen(side)) return {};
  return "DB Type: " + DBTypeOf(side) + "\r\nVersion: " + ServerVersionOf(side);
}

std::string TDBConvertApp::GetSourceDBInfo() { return DBInfo(FSourceDBObjectFactory.get()); }

std::string TDBConvertApp::GetDestDBInfo() { return DBInfo(FDestDBObjectFactory); }

/*
 * Logs a TDBLogon on to one database kind. The connection is either made by TDBObjectFactory and
 * owned, or lent by the caller. The kind's logon option writes its settings into the connection
 * and, when UseSSH is set, routes it through the SSH tunnel. There are three logon paths: ini
 * section, command parameters, and the option's current values. The option runs AfterConnect after
 * each connect on the first two paths. A process-wide pointer records the target logon.
 */
#include "db/DBLogon.h"

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacProvider.h"
#include "db/DBObjectFactory.h"
#include "db/OracleDBLogonOption.h"
#include "db/ServerDBLogonOption.h"

// Exact kind-name match. The server kinds share one option class, which is told its kind. Any
// other name gives null, and that logon then refuses the option-based paths.
std::unique_ptr<TDBLogonOption> NewDBLogonOption(const std::string& dbType) {
  if (dbType == DBTypeOracle) return std::make_unique<TOracleDBLogonOption>();
  if (dbType == DBTypeSQLite) return std::make_unique<TSQLiteDBLogonOption>();
  if (dbType == DBTypeODBC) return std::make_unique<TODBCDBLogonOption>();
  for (std::string_view kind : {DBTypeSqlServer, DBTypeAzureSql, DBTypeMySQL, DBTypePostgreSQL, DBTypeDB2, DBTypeRedshift})
    if (dbType == kind) return std::make_unique<TServerDBLogonOption>(dbType);
  return nullptr;
}

TDBLogon::TDBLogon(std::string dbType) : FDBType(std::move(dbType)) {
  FOwnedConnection = TDBObjectFactory::NewConnection(FDBType);
  FConnection = FOwnedConnection.get();
  Init();
}

// The connection is borrowed and must outlive this logon.
TDBLogon::TDBLogon(std::string dbType, TDacConnection& connection)
    : FDBType(std::move(dbType)), FConnection(&connection) {
  Init();
}

void TDBLogon::Init() {
  FProvider = NewDacProvider(FDBType);
  FSSHConnection = std::make_unique<TSSHConnection>();
  FLogonOption = TDBObjectFactory::NewLogonOption(FDBType);
  // The option is attached to the connection for the logon's whole life.
  if (FLogonOption) FLogonOption->AttachConnection(*FConnection);
}

TDBLogon::~TDBLogon() {
  // Releases the option before the connection it was attached to, and disconnects the tunnel
  // before the owned connection goes.
  FLogonOption.reset();
  if (FSSHConnection) FSSHConnection->Disconnect();
  FSSHConnection.reset();
  FProvider.reset();
  FOwnedConnection.reset();
}

std::string TDBLogon::GetConnectionDescription() const {
  return FLogonOption ? FLogonOption->GetConnectionDescription(*FConnection) : std::string();
}

bool TDBLogon::Logon() {
  FConnection->Connect();
  bool connected = FConnection->Connected();
  // AfterConnect runs even when the connect left the connection closed. The result is the state
  // read before it.
  if (FLogonOption) FLogonOption->AfterConnect(*FConnection);
  return connected;
}

void TDBLogon::Logoff() {
  FConnection->Disconnect();
  FSSHConnection->Disconnect();
}

// Guards the paths that use FLogonOption without a null test, OpenTunnel among them.
void TDBLogon::RequireOption() const {
  if (!FLogonOption) throw Exception(Format("The database kind \"%s\" has no logon.", FDBType));
}

std::string TDBLogon::DatabaseText() const {
  // An Oracle logon names its database in the server's place.
  std::string name = FConnection->Database().empty() ? FConnection->Server() : FConnection->Database();
  return name.empty() ? std::string("(none named)") : MaskConnectionPassword(name);
}

void TDBLogon::OpenTunnel() {
  FLogonOption->PrepareTunnel(*FConnection, *FSSHConnection);
  FSSHConnection->Connect();
  // The tunnel must be connected before the option points the connection through it.
  FLogonOption->UseTunnel(*FConnection, *FSSHConnection);
}

bool TDBLogon::ConnectVia(const char* way) {
  try {
    FConnection->Connect();
  } catch (const std::exception& e) {
    // Prefixes the failure with the path name ("ini" or "cmd") and the masked database name.
    // AfterConnect runs only when Connect did not throw.
    throw Exception(std::string("Can not via ") + way + " login database " + DatabaseText() + ". " + e.what());
  }
  bool connected = FConnection->Connected();
  FLogonOption->AfterConnect(*FConnection);
  return connected;
}

bool TDBLogon::LogonViaIni(const std::string& fileName, const std::string& section) {
  RequireOption();
  FLogonOption->LoadFromIni(fileName, section);
  FLogonOption->WriteToConnection(*FConnection, *FSSHConnection);
  if (FLogonOption->UseSSH) {
    try {
      OpenTunnel();
    } catch (const std::exception& e) {
      throw Exception("Can not via ini login database " + DatabaseText() + ". At SSH connect: " + e.what());
    }
  }
  try {
    return ConnectVia("ini");
  } catch (const std::exception& e) {
    // Failures of any other cause propagate unchanged.
    if (!FLogonOption->PasswordLeftOut) throw;
    // A password written by hand beside no SavePassword=1 is not read: the
    // logon went without it, which is likely why it failed.
    throw Exception(std::string(e.what()) + "\r\nThe section [" + section + "] of " + ExpandLogonFileName(fileName) +
                    " holds a Password, which is not read without SavePassword=1 in that section (the window's "
                    "\"Save Password\" writes both, the password encrypted); the logon went without it.");
  }
}

bool TDBLogon::LogonViaCmd(const TStringList& params) {
  RequireOption();
  FLogonOption->LoadFromParams(params);
  FLogonOption->WriteToConnection(*FConnection, *FSSHConnection);
  return ConnectVia("cmd");
}

void TDBLogon::SetSchema(const std::string& schema) {
  // Only for MySQL does the trimmed schema become the database. Other kinds ignore it.
  if (FConnection->ProviderName() == DBTypeMySQL) FConnection->SetDatabase(Trim(schema));
}

bool TDBLogon::ConnectWithOption() {
  RequireOption();
  FLogonOption->WriteToConnection(*FConnection, *FSSHConnection);
  if (FLogonOption->UseSSH) OpenTunnel();
  FConnection->Connect();
  // A failed connect saves no recent entry and logs nothing.
  if (!FConnection->Connected()) return false;
  FLogonOption->SaveRecent(FLogonOption->GetConnectionDescription(*FConnection));
  TLog::GetGlobalLogger()->Debug(FLogonOption->GetLogText());
  return true;
}

namespace {
// Not owned; null until SetTargetLogon is called.
TDBLogon* TargetLogon = nullptr;
}  // namespace

TDBLogon* GetTargetLogon() { return TargetLogon; }
void SetTargetLogon(TDBLogon* logon) { TargetLogon = logon; }

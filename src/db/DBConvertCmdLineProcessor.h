#pragma once
// The command line of a database-loading product: logs on to the source and
// target databases (from the parameters or from the session file's
// "SourceDB"/"TargetDB" sections), then runs a workspace, a session or an
// SQL script file.
#include <memory>
#include <string>

#include "engine/CmdLineProcessor.h"

class TDBConvertObjectFactory;
class TDBLogon;
class TDBObjectFactory;

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
  TDBConvertCmdLineProcessor(std::vector<std::string> args, TConvertSessionObjectFactory* factory);
  ~TDBConvertCmdLineProcessor() override;

  // The application's factories (not owned; none for a side without a database).
  void SetDBFactories(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB, TDBConvertObjectFactory* sourceConvert,
                      TDBConvertObjectFactory* destConvert);

protected:
  bool ExecuteCommands() override;
  // The scripts, the target kind and the logon parameters besides the base's.
  std::vector<std::string> AcceptedParamNames() const override;
  virtual void BeforeSourceLogon() {}
  virtual void BeforeTargetLogon() {}

  bool LogonDatabases();
  void RunWorkspace();
  void RunSessionFile();
  void RunSqlFile();

private:
  // Logs one side on from the parameters or from the session file's section.
  bool LogonSide(TDBObjectFactory* factory, std::unique_ptr<TDBLogon>& logon, bool paramLogon,
                 const std::string& section, const std::string& failText);
  bool SessionFileHasSection(const std::string& section) const;
  // Why a side has no logon, and where to give one.
  std::string NoLogonText(const std::string& failText, TDBObjectFactory* factory, const std::string& section) const;
  // "" when the logon may go ahead; else why it must not (a logon meant for
  // another kind of database, which would leave an SQLite file behind).
  std::string ForeignLogonText(TDBObjectFactory* factory, bool paramLogon, const std::string& section) const;

  std::string FWorkspaceFileName;
  std::string FSessionFileName;
  std::string FSqlFileName;
  std::string FSqlTarget;
  TDBObjectFactory* FSourceDBObjectFactory = nullptr;
  TDBObjectFactory* FDestDBObjectFactory = nullptr;
  TDBConvertObjectFactory* FSourceConvertObjectFactory = nullptr;
  TDBConvertObjectFactory* FDestConvertObjectFactory = nullptr;
  std::unique_ptr<TDBLogon> FSourceLogon;
  std::unique_ptr<TDBLogon> FTargetLogon;
};

#pragma once
// Adds the source and target database kinds, their object factories, the
// command line and the system information.
#include <string>

#include "ConvertApp.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

class TDBConvertApp : public TConvertApp {
public:
  ~TDBConvertApp() override;
  // The singleton as TDBConvertApp; raises "TDBConvertApp not create." when none exists.
  static TDBConvertApp* Instance();

  bool ProcessCommandLine() override;
  std::string GetSystemInfo() override;
  TDacConnection* GetSourceConnection() override;
  TDacConnection* GetDestConnection() override;
  void InitConvert() override;
  void DoneConvert() override;

  virtual void InitSourceDBType();
  virtual void InitDestDBType();
  virtual std::string GetSourceDBType() const { return FSourceDBType; }
  virtual std::string GetDestDBType() const { return FDestDBType; }
  virtual void CreateSourceDBObjectFactory();
  virtual void CreateDestDBObjectFactory();
  virtual bool SameSourceAndDest() const { return false; }

  // "DB Type: " + kind + CR LF + "Version: " + server version when the side's
  // factory exists and its connection is open; else "".
  std::string GetSourceDBInfo();
  std::string GetDestDBInfo();

  TDBObjectFactory* GetSourceDBObjectFactory() const { return FSourceDBObjectFactory.get(); }
  TDBObjectFactory* GetDestDBObjectFactory() const { return FDestDBObjectFactory; }
  TDBConvertObjectFactory* GetSourceConvertObjectFactory() const { return FSourceConvertObjectFactory.get(); }
  TDBConvertObjectFactory* GetDestConvertObjectFactory() const { return FDestConvertObjectFactory.get(); }

  // Makes the target another kind for the rest of the run (the window's
  // logon, before it connects): its factories replace those of the kind
  // before, and config.ini's [DBImport] TargetDBType keeps it for the next
  // start. A kind the database layer does not know is refused (Exception)
  // and changes nothing. Returns why config.ini could not keep it ("" when
  // it did).
  std::string ChangeDestDBType(const std::string& kind);

  // The target kind chosen for this run: the command-line parameter
  // "dest_dbtype", else the DBType of the section [TargetDB] of the session
  // file the command line names, else config.ini [DBImport] TargetDBType,
  // else "Oracle".
  static std::string ConfiguredTargetDBType();

protected:
  TDBConvertApp() = default;
  // The database layer's classes, reached through the product class.
  virtual TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind) = 0;
  virtual TOwned<TDBConvertObjectFactory> NewDBConvertObjectFactory(TDBObjectFactory* side) = 0;
  virtual TDacConnection* ConnectionOf(TDBObjectFactory* side) = 0;
  virtual bool IsConnectionOpen(TDBObjectFactory* side) = 0;
  virtual std::string ServerVersionOf(TDBObjectFactory* side) = 0;
  virtual std::string DBTypeOf(TDBObjectFactory* side) = 0;
  // Hands the parameters to the command-line processor; returns the exit status.
  virtual int RunCommandLineProcessor() = 0;

  std::string FSourceDBType;
  std::string FDestDBType;
  TOwned<TDBObjectFactory> FSourceDBObjectFactory = NoOwned<TDBObjectFactory>();
  // The target factory is the source factory when both sides are the same.
  TOwned<TDBObjectFactory> FOwnDestDBObjectFactory = NoOwned<TDBObjectFactory>();
  TDBObjectFactory* FDestDBObjectFactory = nullptr;
  TOwned<TDBConvertObjectFactory> FSourceConvertObjectFactory = NoOwned<TDBConvertObjectFactory>();
  TOwned<TDBConvertObjectFactory> FDestConvertObjectFactory = NoOwned<TDBConvertObjectFactory>();

private:
  std::string DBInfo(TDBObjectFactory* side);
};

// The value of a name=value command-line parameter (names without regard to
// case, the value trimmed); "" when absent.
std::string CommandLineValue(const std::vector<std::string>& args, const std::string& name);

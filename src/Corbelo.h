#pragma once
// The spreadsheet-loading family's application class: a file source, the
// family's session object factory, and the bindings of the layers above the
// application core (database factories, command line, window).
#include "app/DBConvertApp.h"

class TCorbelo : public TDBConvertApp {
public:
  ~TCorbelo() override;

  void CreateSessionObjectFactory() override;

protected:
  TCorbelo() = default;
  void PublishGlobals() override;
  TOwned<TBatchFileCreator> NewBatchFileCreator() override;
  TOwned<TSessionManager> NewSessionManager(TBatchFileCreator* batchFileCreator) override;
  TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind) override;
  TOwned<TDBConvertObjectFactory> NewDBConvertObjectFactory(TDBObjectFactory* side) override;
  TDacConnection* ConnectionOf(TDBObjectFactory* side) override;
  bool IsConnectionOpen(TDBObjectFactory* side) override;
  std::string ServerVersionOf(TDBObjectFactory* side) override;
  std::string DBTypeOf(TDBObjectFactory* side) override;
  int RunCommandLineProcessor() override;
  int RunGui() override;
  void StartErrorMemoryLog() override;
  void StopErrorMemoryLog() override;
  void ClearErrorMemoryLog() override;
  void ShowExceptionReport(const std::string& message) override;
};

// The command-line arguments as they may be logged: the value of any
// parameter whose name mentions a password is masked.
std::string CommandLineForLog(const std::vector<std::string>& args);
// Tells the session object factory which option models this product's
// sessions are made of (workbook source, folder choice, table destination).
void RegisterProductModelMakers();

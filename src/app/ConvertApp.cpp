#include "ConvertApp.h"

#include "AppGlobals.h"
#include "ScopeExit.h"
#include "SysUtils.h"

TConvertApp::TConvertApp() {
  if (FInstance) throw EAbort();
  FInstance = this;
}

void TConvertApp::Construct() {
  CreateSessionObjectFactory();
  InitConvert();
  PublishUseStandardDateTimeText(UseStandardDateTimeText());
  PublishGlobals();
  FBatchFileCreator = NewBatchFileCreator();
  FSessionManager = NewSessionManager(FBatchFileCreator.get());
}

TConvertApp::~TConvertApp() {
  PublishUseStandardDateTimeText(false);
  // DoneConvert is virtual: ~TDBConvertApp calls it while its overrides still
  // exist, after freeing the session object factory.
  FSessionManager.reset();
  FBatchFileCreator.reset();
}

TConvertApp* TConvertApp::Instance() {
  auto* app = dynamic_cast<TConvertApp*>(FInstance);
  if (!app) throw Exception("TConvertApp not create.");
  return app;
}

int TConvertApp::Run() {
  // However the run ends, the singleton is gone afterwards.
  TScopeExit freeInstance([] { FreeInstance(); });
  return TDataApp::Run();
}

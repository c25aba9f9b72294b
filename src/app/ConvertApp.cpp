#include "ConvertApp.h"

#include "SysUtils.h"

TConvertApp::TConvertApp() {
  if (FInstance) throw EAbort();
  FInstance = this;
}

void TConvertApp::Construct() {
  CreateSessionObjectFactory();
  InitConvert();
  PublishGlobals();
  FBatchFileCreator = NewBatchFileCreator();
  FSessionManager = NewSessionManager(FBatchFileCreator.get());
}

TConvertApp::~TConvertApp() {
  FSessionObjectFactory.reset();
  // DoneConvert is virtual: the product class calls it from its own destructor,
  // while its overrides still exist.
  FSessionManager.reset();
  FBatchFileCreator.reset();
}

TConvertApp* TConvertApp::Instance() {
  auto* app = dynamic_cast<TConvertApp*>(FInstance);
  if (!app) throw Exception("TConvertApp not create.");
  return app;
}

int TConvertApp::Run() {
  int status = TDataApp::Run();
  FreeInstance();
  return status;
}

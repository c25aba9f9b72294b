#include "Corbelo.h"

#include <cstdio>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/SessionManager.h"

std::string CommandLineForLog(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ' ';
    auto eq = arg.find('=');
    if (eq != std::string::npos && ContainsText(arg.substr(0, eq), "password"))
      text += arg.substr(0, eq + 1) + "******";
    else
      text += arg;
  }
  return text;
}

TCorbelo::~TCorbelo() {
  // The globals must not outlive the objects they point to.
  SetSessionManager(nullptr);
  SetSessionObjectFactory(nullptr);
}

void TCorbelo::CreateSessionObjectFactory() {
  FSessionObjectFactory = MakeOwned<TSessionObjectFactory>(new TCorbeloSessionObjectFactory);
}

void TCorbelo::PublishGlobals() {
  SetSessionObjectFactory(static_cast<TConvertSessionObjectFactory*>(FSessionObjectFactory.get()));
}

// The batch-file dialog belongs to the window, which is not part of this build yet.
TOwned<TBatchFileCreator> TCorbelo::NewBatchFileCreator() { return NoOwned<TBatchFileCreator>(); }

TOwned<TSessionManager> TCorbelo::NewSessionManager(TBatchFileCreator* batchFileCreator) {
  auto manager = MakeOwned(new TSessionManager);
  manager->SetBatchFileCreator(batchFileCreator);
  SetSessionManager(manager.get());
  return manager;
}

// The database layer's factories are not part of this build yet: the target
// side keeps its kind but has no factory and no connection.
TOwned<TDBObjectFactory> TCorbelo::NewDBObjectFactory(const std::string&) { return NoOwned<TDBObjectFactory>(); }

TOwned<TDBConvertObjectFactory> TCorbelo::NewDBConvertObjectFactory(TDBObjectFactory*) {
  return NoOwned<TDBConvertObjectFactory>();
}

TDacConnection* TCorbelo::ConnectionOf(TDBObjectFactory*) { return nullptr; }

bool TCorbelo::IsConnectionOpen(TDBObjectFactory*) { return false; }

std::string TCorbelo::ServerVersionOf(TDBObjectFactory*) { return {}; }

std::string TCorbelo::DBTypeOf(TDBObjectFactory*) { return GetDestDBType(); }

int TCorbelo::RunCommandLineProcessor() {
  std::string args = CommandLineForLog(CommandLineArgs());
  TLog::GetGlobalLogger()->Info("Command line: " + args);
  std::fprintf(stderr, "%s: the command-line run of sessions is not available in this build yet (arguments: %s)\n",
               GetAppName().c_str(), args.c_str());
  return 1;
}

int TCorbelo::RunGui() {
  std::fprintf(stderr, "%s: the window is not available in this build yet; run with name=value parameters.\n",
               GetAppName().c_str());
  return 1;
}

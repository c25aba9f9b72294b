/*
 * Opens a saved session through the factory, runs it with an outputer and executor the same
 * factory builds, and then derives the process exit status. The status starts from whether the log
 * lost lines, then worsens for unmoved items and for each item's result.
 */
#include "engine/ConvertSessionCmdHandler.h"

#include "app/SysUtils.h"
#include "engine/CmdLineProcessor.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/LogConvertOutputer.h"
#include "engine/Outputer.h"

int TConvertSessionCmdHandler::RunSession(const std::string& sessionFile, const std::string& logFile) {
  std::unique_ptr<TTaskSession> opened = FSessionObjectFactory->OpenSession(sessionFile);
  // The factory may return another kind of session; only a convert session runs here, and anything
  // else raises.
  auto* session = dynamic_cast<TConvertSession*>(opened.get());
  if (!session) throw Exception("invalid session file: " + sessionFile);
  std::unique_ptr<TOutputer> outputer = FSessionObjectFactory->NewOutputer(sessionFile, logFile);
  std::unique_ptr<TSessionExecutor> executor = FSessionObjectFactory->NewExecutor(sessionFile);
  executor->SetSession(session);
  // The outputer stays owned here, so it outlives the executor's run that writes through it.
  executor->SetOutputer(outputer.get());
  if (!executor->Run()) return ExitStatusFailed;

  // A run whose log lost lines has not reported what it did.
  auto* logOutputer = dynamic_cast<TLogConvertOutputer*>(outputer.get());
  int status = logOutputer && logOutputer->LogFailed() ? ExitStatusFailed : ExitStatusSuccess;
  if (auto* convert = dynamic_cast<TConvertSessionExecutor*>(executor.get())) {
    if (!convert->GetUnprocessedItems().Empty()) status = ExitStatusFailed;
    for (const TItemResult& item : convert->GetItemResults()) {
      // Any result other than the three named, such as "Undone", fails the run.
      if (item.Result == ItemResultFailed)
        status = WorseExitStatus(status, ExitStatusFailed);
      else if (item.Result == ItemResultPartly)
        status = WorseExitStatus(status, ExitStatusPartly);
      else if (item.Result != ItemResultSuccess)
        status = WorseExitStatus(status, ExitStatusFailed);
    }
  }
  return status;
}

#pragma once
// Runs one saved session from the command line with a log outputer.
#include <string>

class TConvertSessionObjectFactory;

class TConvertSessionCmdHandler {
public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory* factory) : FSessionObjectFactory(factory) {}

  // Opens the session, runs every item and returns the exit status of the
  // run's results: 0 when every item ended "Success", 2 when rows were
  // rejected, 1 when an item failed or the run stopped outside the items.
  // A session that cannot be opened raises.
  int RunSession(const std::string& sessionFile, const std::string& logFile);

private:
  TConvertSessionObjectFactory* FSessionObjectFactory;  // not owned
};

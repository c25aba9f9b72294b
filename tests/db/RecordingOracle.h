#pragma once
// A stand-in for an Oracle server: the provider "Oracle" is replaced by one
// whose sessions record every statement, parameter array and transaction
// step they are given, and answer queries from canned results. It shows
// what the Oracle path would send, where no Oracle server can run.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "dac/DacConnection.h"

struct TRecordedOracle {
  // One line per event: "START", "COMMIT", "ROLLBACK", "DIRECT <sql>",
  // "PREPARE <sql>", "EXEC <n> <sql>" followed by one "  <values>" line
  // per array row ("a|b|NULL", each value as text, with its kind letter:
  // I integer, F float, T text, B boolean, Y bytes).
  std::vector<std::string> Log;
  // A row whose values hold this text fails with ErrorMessage ("" never).
  std::string FailOn = "FAIL";
  std::string ErrorMessage = "ORA-00001: unique constraint (T.PK) violated";
  // Result rows of queries, by the first characters of their text.
  std::map<std::string, std::vector<std::vector<std::string>>> Results;
  std::map<std::string, std::vector<std::string>> ResultColumns;

  std::string Text() const;
  void Clear() { Log.clear(); }
};

// Installs the recording provider (once per process) and gives its book.
TRecordedOracle& RecordedOracle();
// A connected connection to the recording server.
std::unique_ptr<TDacConnection> ConnectRecordingOracle();

#pragma once
// Asks a DB2 server for its version, to know whether it can count the rows of
// a nested select.
#include <memory>
#include <string>

class TDacConnection;
class TDacQuery;

class TDB2RecordCounter {
public:
  // Runs the version query once on the connection; its error reaches the caller.
  explicit TDB2RecordCounter(TDacConnection* connection);
  ~TDB2RecordCounter();
  TDB2RecordCounter(const TDB2RecordCounter&) = delete;
  TDB2RecordCounter& operator=(const TDB2RecordCounter&) = delete;

  // The first column of the first row ("" without a row).
  const std::string& GetVersion() const { return FVersion; }
  // Whether the version number starts with "6".
  bool IsVersion6() const;

private:
  std::unique_ptr<TDacQuery> FQuery;
  std::string FVersion;
};

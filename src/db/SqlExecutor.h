#pragma once
// Runs an SQL script (one or more statements).
#include <string>

class TSqlExecutor {
public:
  virtual ~TSqlExecutor() = default;
  // True when every statement ran.
  virtual bool Execute(const std::string& sql) = 0;
};

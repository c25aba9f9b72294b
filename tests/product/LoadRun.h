#pragma once
// One command-line run's folder for whole loads into SQLite: a per-user
// folder whose target kind is SQLite, the database, the sessions and the log.
#include <string>
#include <utility>
#include <vector>

#include "product/ProgramRun.h"
#include "support/TempDir.h"

using TRows = std::vector<std::vector<std::string>>;

// A fixture file of the product tests.
std::string ProductData(const std::string& name);
// The [TargetDB] section of a saved session for the tests' PostgreSQL
// server, its password saved.
std::string PgTargetSection();

struct TLoadRun {
  TempDir Dir{"tallowin-load"};
  std::string Home = Dir.File("home");
  std::string Db = Dir.File("target.db");

  TLoadRun();
  // Runs SQL on the database (a failure fails the test).
  void Exec(const std::string& sql) const;
  // Every row of the query, each value as its text ("<null>" for NULL).
  TRows Query(const std::string& sql) const;
  // A 1 To 1 session whose target logon is this run's database.
  std::string Session(const std::string& name, const std::string& keys) const;
  // An N To 1 session over a folder, its target logon this run's database.
  std::string FolderSession(const std::string& name, const std::string& folder, const std::string& keys) const;
  // The run's folder "in" holding text files (name, text); its path.
  std::string Folder(const std::vector<std::pair<std::string, std::string>>& files) const;
  // The program with the arguments and logfile=run.log.
  TRunResult Run(std::vector<std::string> args, TRunLimits limits = {}) const;
  std::string Log() const;
  // Rejected-rows files the run left in the per-user folder, by name.
  std::vector<std::string> RejectedFiles() const;
};

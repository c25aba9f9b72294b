#pragma once
// The database servers a benchmark runs against. PostgreSQL: the one whose
// pg.env file TALLOWIN_PG_ENV names, else a throwaway one started with
// tests/support/pg-server from the current folder (make bench runs from the
// top folder). MariaDB: the same with TALLOWIN_MYSQL_ENV (a mysql.env file)
// and tests/support/mariadb-server. Empty when neither is there.
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string BenchServerEnvFile(const char* envVar, const char* script, const char* envFile, bool& started,
                                      std::string& stateDir, const std::string& folderName) {
  if (const char* e = std::getenv(envVar)) return e;
  const std::string path = std::string("tests/support/") + script;
  if (!std::filesystem::exists(path)) return std::string();
  stateDir = std::filesystem::temp_directory_path().string() + "/" + folderName;
  std::string cmd = path + " start " + stateDir + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) return std::string();
  started = true;
  return stateDir + "/" + envFile;
}

inline std::string BenchPgEnvFile(bool& started, std::string& stateDir, const std::string& folderName) {
  return BenchServerEnvFile("TALLOWIN_PG_ENV", "pg-server", "pg.env", started, stateDir, folderName);
}

inline std::string BenchMySqlEnvFile(bool& started, std::string& stateDir, const std::string& folderName) {
  return BenchServerEnvFile("TALLOWIN_MYSQL_ENV", "mariadb-server", "mysql.env", started, stateDir, folderName);
}

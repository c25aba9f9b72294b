#pragma once
// The PostgreSQL server a benchmark runs against: the one whose pg.env file
// TALLOWIN_PG_ENV names, else a throwaway one started with
// tests/support/pg-server from the current folder (make bench runs from the
// top folder). Empty when neither is there.
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string BenchPgEnvFile(bool& started, std::string& stateDir, const std::string& folderName) {
  if (const char* e = std::getenv("TALLOWIN_PG_ENV")) return e;
  if (!std::filesystem::exists("tests/support/pg-server")) return std::string();
  stateDir = std::filesystem::temp_directory_path().string() + "/" + folderName;
  std::string cmd = "tests/support/pg-server start " + stateDir + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) return std::string();
  started = true;
  return stateDir + "/pg.env";
}

/*
 * Helpers for the product tests that run the built program: session files aimed at this run's
 * SQLite database or at the tests' PostgreSQL server, direct reads and writes of the SQLite file
 * through sqlite3, the run itself with its log file, and a search for rejected-rows files. A
 * TLoadRun keeps its per-user folder, database, sessions and log under one temporary folder, and
 * its constructor prepares that folder before any Run.
 */
#include "product/LoadRun.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "app/PasswordCipher.h"
#include "dac/DacTestSupport.h"

// The folder comes from the TALLOWIN_TEST_DATA macro, so fixtures are found wherever the tests run
// from.
std::string ProductData(const std::string& name) { return std::string(TALLOWIN_TEST_DATA) + "/" + name; }

std::string PgTargetSection() {
  // The password is saved encrypted, with SavePassword and PasswordEncrypted both set to 1.
  return "[TargetDB]\r\nDBType=PostgreSQL\r\nServer=" + PgSetting("host") + "\r\nPort=" + PgSetting("port") +
         "\r\nDatabase=" + PgSetting("dbname") + "\r\nUsername=" + PgSetting("user") +
         "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" + EncryptPassword(PgSetting("password")) + "\r\n";
}

TLoadRun::TLoadRun() {
  // The per-user folder has to exist before config.ini can be written into it; that file gives
  // SQLite as the target kind.
  std::filesystem::create_directory(Home);
  WriteFileText(Home + "/config.ini", "[DBImport]\r\nTargetDBType=SQLite\r\n");
}

void TLoadRun::Exec(const std::string& sql) const {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this void method, so the statement is never run.
  ASSERT_EQ(sqlite3_open(Db.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The text is copied before sqlite3_free releases it, so the assertion can still report it after
  // the close.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

TRows TLoadRun::Query(const std::string& sql) const {
  TRows rows;
  sqlite3* db = nullptr;
  // Opening read-only means a database that is not there yields no rows rather than a new empty
  // file.
  if (sqlite3_open_v2(Db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        auto* text = sqlite3_column_text(st, i);
        // NULL comes back as the text "<null>", which the tests write in the rows they expect.
        row.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

std::string TLoadRun::Session(const std::string& name, const std::string& keys) const {
  std::string file = Dir.File(name);
  WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n" + keys +
                          "\r\n[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + Db + "\r\n");
  return file;
}

std::string TLoadRun::FolderSession(const std::string& name, const std::string& folder,
                                    const std::string& keys) const {
  std::string file = Dir.File(name);
  WriteFileText(file, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\nDataFolder=" +
                          folder + "\r\n" + keys + "\r\n[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + Db + "\r\n");
  return file;
}

std::string TLoadRun::Folder(const std::vector<std::pair<std::string, std::string>>& files) const {
  const std::string folder = Dir.File("in");
  std::filesystem::create_directories(folder);
  for (const auto& [name, text] : files) WriteFileText(folder + "/" + name, text);
  return folder;
}

TRunResult TLoadRun::Run(std::vector<std::string> args, TRunLimits limits) const {
  // Each run writes its log to run.log, which is the file Log reads.
  args.push_back("logfile=" + Dir.File("run.log"));
  return RunTallowin(args, Home, {}, limits);
}

std::string TLoadRun::Log() const { return ReadFileText(Dir.File("run.log")); }

std::vector<std::string> TLoadRun::RejectedFiles() const {
  std::vector<std::string> found;
  // Matches names such as rows_bad.txt: the stem holds "_bad" and the extension is .csv or .txt,
  // at any depth under Home.
  for (const auto& e : std::filesystem::recursive_directory_iterator(Home))
    if (e.is_regular_file() && e.path().stem().string().find("_bad") != std::string::npos &&
        (e.path().extension() == ".csv" || e.path().extension() == ".txt"))
      found.push_back(e.path().string());
  // Sorting by path makes the order independent of the order the directory is listed in.
  std::sort(found.begin(), found.end());
  return found;
}

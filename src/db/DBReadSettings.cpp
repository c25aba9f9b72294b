/*
 * Holds the rows-per-fetch count in one static value: it is reset to 50, then read from config.ini
 * when that file exists.
 */
#include "db/DBReadSettings.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"

namespace {
constexpr int DefaultReadBuffer = 50;
int ReadBufferValue = DefaultReadBuffer;
}  // namespace

void TDBReadSettings::Load() {
  ReadBufferValue = DefaultReadBuffer;
  std::string path = GetConfigIniPath();
  if (!std::filesystem::exists(path)) return;
  TMemIniFile ini(path);
  ReadBufferValue = ini.ReadInteger("DBRead", "ReadBuffer", DefaultReadBuffer);
  // A "DBRead" value of 50 cannot be told from a missing key, so "Unload" is tried then.
  if (ReadBufferValue == DefaultReadBuffer) ReadBufferValue = ini.ReadInteger("Unload", "ReadBuffer", DefaultReadBuffer);
}

int TDBReadSettings::ReadBuffer() { return ReadBufferValue; }

void TDBReadSettings::SetReadBuffer(int rows) { ReadBufferValue = rows; }

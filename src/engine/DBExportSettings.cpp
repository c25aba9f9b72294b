/*
 * Keeps the NotCreateEmptyExportFile setting in one file-level flag. Load fills it from
 * config.ini, and the setter may overwrite it afterwards.
 */
#include "engine/DBExportSettings.h"

#include "app/AppSettings.h"
#include "app/IniFile.h"

namespace {
// Stays false until Load or the setter runs.
bool NotCreateEmptyExportFileFlag = false;
}  // namespace

void TDBExportSettings::Load() {
  TMemIniFile ini(GetConfigIniPath());
  NotCreateEmptyExportFileFlag = ini.ReadBool("DBExport", "NotCreateEmptyExportFile", false);
}

bool TDBExportSettings::NotCreateEmptyExportFile() { return NotCreateEmptyExportFileFlag; }

void TDBExportSettings::SetNotCreateEmptyExportFile(bool value) { NotCreateEmptyExportFileFlag = value; }

#pragma once
// config.ini section "DBExport": "NotCreateEmptyExportFile" (an item whose
// source has no row then creates no output at all).
class TDBExportSettings {
public:
  // Unit start: reads the setting (false when the file or key is missing).
  static void Load();
  static bool NotCreateEmptyExportFile();
  static void SetNotCreateEmptyExportFile(bool value);
};

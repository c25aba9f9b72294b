#pragma once
// config.ini section "DBImport": the column type a created table gives a
// column that has none ("DefaultFieldType") and the decimal separator number
// texts are read with ("DecimalSeparator"). Read once at start-up.
#include <string>

class TDBImportSettings {
public:
  // The separator starts as the system's; the file's values replace the defaults.
  static void Load();
  // Writes both keys (the file is created when missing).
  static void Save();
  static const std::string& DefaultFieldType();
  static void SetDefaultFieldType(const std::string& type);
  static char DecimalSeparator();
  // The separator config.ini names (or the options dialog set); 0 when it
  // names none and the running settings' is taken.
  static char ConfiguredDecimalSeparator();
  static void SetDecimalSeparator(char separator);
};

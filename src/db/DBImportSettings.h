#pragma once
// config.ini section "DBImport": the column type a created table gives a
// column that has none ("DefaultFieldType") and the decimal separator number
// texts are read with ("DecimalSeparator"). Read once at start-up.
#include <string>

class TDBImportSettings {
public:
  // The separator starts as the system's; the file's values replace the
  // defaults. A separator that is neither "." nor "," is not taken: it is
  // kept to be refused (CheckDecimalSeparator).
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
  // The separator an options dialog's text names: "." or ","; 0 for an
  // empty text, which keeps the one there is. Any other text raises, naming
  // the values taken.
  static char DecimalSeparatorOfText(const std::string& text);
  // Raises, naming config.ini and the values taken, when its separator is
  // one the file should not hold ("comma", ";"): no load runs by another
  // until the file is mended.
  static void CheckDecimalSeparator();
};

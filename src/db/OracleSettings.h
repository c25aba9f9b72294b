#pragma once
// config.ini section "Oracle": the date language ("NLS_DATE_LANGUAGE") that
// Oracle sessions of a load are set to when it is not empty.
#include <string>

class TOracleSettings {
public:
  // Section "Oracle"; when empty there, the same key of the older section "Load".
  static void Load();
  // Writes the key to section "Oracle" (the file is created when missing).
  static void Save();
  static const std::string& NLS_DATE_LANGUAGE();
  static void SetNLS_DATE_LANGUAGE(const std::string& language);
  // The statement that sets the session's date language, or "" when none is
  // set. The language is a word list ("SIMPLIFIED CHINESE"): anything else is
  // refused, since it goes into the statement's text.
  static std::string DateLanguageSql();
};

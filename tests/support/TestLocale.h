#pragma once
// Real locales for tests on machines that have only C installed.
#include <optional>
#include <string>

#include "app/FormatSettings.h"

// Compiles the locale name (such as "de_DE") in UTF-8 from the system's
// locale sources into folder/<name>.UTF-8, where LOCPATH=folder makes it
// "<name>.UTF-8" for setlocale and newlocale. False when localedef or the
// sources are missing or the locale could not be built.
bool BuildTestLocale(const std::string& name, const std::string& folder);

// The format settings of the locale name (such as "de_DE") in UTF-8: the
// installed one, else one built by BuildTestLocale into a temporary folder
// reached through LOCPATH for the moment it is read (the machine is left as
// it is). False when neither works.
bool TestLocaleSettings(const std::string& name, TFormatSettings& out);
// The same, as an optional.
std::optional<TFormatSettings> TestLocaleSettings(const std::string& name);

// The running settings for one scope: the process default that the
// program's readers and parsers take when they are made.
class TRunningSettings {
public:
  explicit TRunningSettings(const TFormatSettings& fs) : FKept(DefaultFormatSettings()) {
    SetDefaultFormatSettings(fs);
  }
  ~TRunningSettings() { SetDefaultFormatSettings(FKept); }
  TRunningSettings(const TRunningSettings&) = delete;
  TRunningSettings& operator=(const TRunningSettings&) = delete;

private:
  TFormatSettings FKept;
};

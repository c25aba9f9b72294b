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

// The format settings of the locale: the installed one, else one compiled
// as above into a temporary folder reached through LOCPATH for the moment
// they are read, so that a test needs nothing installed on the host;
// nullopt when neither works.
std::optional<TFormatSettings> TestLocaleSettings(const std::string& name);

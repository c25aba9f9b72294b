#pragma once
// The program's version (major.minor.release.build) and the comparison of
// version texts such as a server's "1.2" against it.
#include <string>
#include <string_view>
#include <vector>

struct TAppVersion {
  int Major = 0, Minor = 0, Release = 0, Build = 0;
};

TAppVersion GetAppVersion();
// "major.minor"
std::string GetAppShortVersion();
// "major.minor.release.build"
std::string GetAppVersionText();

// The numbers of a version text: digits separated by single dots
// ("1", "1.2", "10.0.3.7"), blanks around it allowed. False for anything
// else ("", "1..2", "v2", "1.2-beta", a number too large).
bool TryParseVersion(std::string_view text, std::vector<int>& parts);
// Compares two parsed versions, missing trailing parts counting as 0
// ("1.2" equals "1.2.0.0"): below 0, 0 or above 0.
int CompareVersions(const std::vector<int>& a, const std::vector<int>& b);

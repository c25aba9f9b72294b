/*
 * Gives the version built in through the TALLOWIN_VERSION_* macros, as numbers and as dotted
 * texts, and parses and compares dotted version texts. TryParseVersion turns a text into a vector
 * of ints, and CompareVersions orders two such vectors part by part.
 */
#include "app/AppVersion.h"

#include <algorithm>
#include <charconv>

#include "app/SysUtils.h"

// The build passes the project's version; a build without it says 0.0.0.0.
#ifndef TALLOWIN_VERSION_MAJOR
#define TALLOWIN_VERSION_MAJOR 0
#define TALLOWIN_VERSION_MINOR 0
#define TALLOWIN_VERSION_RELEASE 0
#endif
#ifndef TALLOWIN_VERSION_BUILD
#define TALLOWIN_VERSION_BUILD 0
#endif

TAppVersion GetAppVersion() {
  return {TALLOWIN_VERSION_MAJOR, TALLOWIN_VERSION_MINOR, TALLOWIN_VERSION_RELEASE, TALLOWIN_VERSION_BUILD};
}

std::string GetAppShortVersion() {
  TAppVersion v = GetAppVersion();
  return IntToStr(v.Major) + "." + IntToStr(v.Minor);
}

std::string GetAppVersionText() {
  TAppVersion v = GetAppVersion();
  return GetAppShortVersion() + "." + IntToStr(v.Release) + "." + IntToStr(v.Build);
}

bool TryParseVersion(std::string_view text, std::vector<int>& parts) {
  parts.clear();
  std::string trimmed = Trim(text);
  std::string_view rest = trimmed;
  if (rest.empty()) return false;
  while (true) {
    size_t dot = rest.find('.');
    std::string_view number = rest.substr(0, dot);
    int value = 0;
    // from_chars stops at the first non-digit, so the check below refuses the part unless all of
    // it was read ("2-beta" fails). A leading '-' is refused on its own, since from_chars would
    // read it as a sign. An empty part, as in "1..2", fails too.
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || number[0] == '-' ||
        number[0] == '+') {
      parts.clear();
      return false;
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return true;
    rest = rest.substr(dot + 1);
  }
}

int CompareVersions(const std::vector<int>& a, const std::vector<int>& b) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Missing parts read as 0. Comparing {1,2} with {1,2,0,1} reaches i=3, compares 0 with 1 and
    // gives -1.
    int x = i < a.size() ? a[i] : 0;
    int y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

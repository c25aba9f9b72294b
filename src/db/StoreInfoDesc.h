#pragma once
// One saved logon of a recent-logon list: when it was saved, its INI file and
// the description the list shows.
#include <string>
#include <string_view>

struct TStoreInfoDesc {
  std::string SaveTime;     // "yyyy-mm-dd hh:nn:ss"
  std::string IniFileName;  // full path of the saved-logon file
  std::string Description;

  // SaveTime|IniFileName|Description
  std::string ToText() const;
  // The first three parts between "|" (missing ones empty).
  static TStoreInfoDesc FromText(std::string_view text);
};

#include "ui/UpdateChecker.h"

#include <vector>

#include "app/AppSettings.h"
#include "app/AppVersion.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "files/FileDownloader.h"
#include "ui/MakerPages.h"

namespace {
const char* const NotNotifyKey = "NotNotifyUpdate";
const char* const CheckDateKey = "CheckUpdateDate";

// The stored yyyymmdd date; false when it is missing or not a real date.
bool TryReadCheckDate(const std::string& text, TDateTime& date) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)), date);
}
}  // namespace

TUpdateChecker& TUpdateChecker::Instance() {
  static TUpdateChecker checker;
  return checker;
}

TUpdateChecker::TUpdateChecker() : FClock([] { return Now(); }) {}

void TUpdateChecker::CheckIfNeeded() {
  if (NeedCheck()) Check();
}

bool TUpdateChecker::NeedCheck() {
  std::string notNotify = ReadAppSetting(NotNotifyKey);
  FFirstRun = false;
  if (notNotify.empty()) {
    WriteAppSetting(NotNotifyKey, "False");
    FDoNotNotify = false;
    FFirstRun = true;
  } else {
    bool value = false;
    FDoNotNotify = TryStrToBool(notNotify, value) && value;
  }
  if (FFirstRun) return true;
  if (FDoNotNotify) return false;
  // A date never written, or one that is not a date, counts as never checked.
  TDateTime checked = 0;
  if (!TryReadCheckDate(Trim(ReadAppSetting(CheckDateKey)), checked)) return true;
  return FClock() - checked > 1.0;
}

std::string TUpdateChecker::VersionCheckUrl() {
  return AddUrlQuery(MakerPageUrl(VersionCheckUrlKey),
                     {{"product", ProductName}, {"os", GetOsName()}, {"version", GetAppVersionText()}});
}

void TUpdateChecker::Check() {
  FCurrentVersion = GetAppShortVersion();
  try {
    FAnswer = Trim(HttpGetString(VersionCheckUrl()));
  } catch (const std::exception&) {
    FAnswer = FCurrentVersion;
  }
  // Compared as versions: an older or equal version, or text that is no
  // version at all, is no update.
  std::vector<int> latest, current;
  TryParseVersion(GetAppVersionText(), current);
  FHasUpdate = TryParseVersion(FAnswer, latest) && CompareVersions(latest, current) > 0;
  WriteAppSetting(CheckDateKey, FormatDateTime("yyyymmdd", FClock()));
}

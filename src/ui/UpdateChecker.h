#pragma once
// Asks the maker's version-check page for the latest version: once a day at
// start-up, and whenever the user asks. The state lives in conf.ini section
// "App": "NotNotifyUpdate" and "CheckUpdateDate" (yyyymmdd).
#include <functional>
#include <string>

#include "app/DateUtils.h"

class TUpdateChecker {
public:
  using TClock = std::function<TDateTime()>;

  // The checker of the run, made on first use.
  static TUpdateChecker& Instance();

  TUpdateChecker();
  // The time the checker goes by (tests set their own).
  void SetClock(TClock clock) { FClock = std::move(clock); }

  // Runs Check when NeedCheck says so.
  void CheckIfNeeded();
  // True on the first run (no "NotNotifyUpdate" yet: "False" is written);
  // false when "NotNotifyUpdate" is set; otherwise true when more than one
  // day has passed since the stored check date, or no date, or no readable
  // one, is stored.
  bool NeedCheck();
  // Asks the version-check page; an answer that is a version above this
  // program's is an update. A failed request counts as "no update". The
  // check date is written in any case.
  void Check();

  bool HasUpdate() const { return FHasUpdate; }
  bool DoNotNotify() const { return FDoNotNotify; }
  bool FirstRun() const { return FFirstRun; }
  // major.minor, once a check has run.
  const std::string& CurrentVersion() const { return FCurrentVersion; }
  // The page's answer, trimmed (the current version when the request failed).
  const std::string& Answer() const { return FAnswer; }
  // The address the check asks.
  static std::string VersionCheckUrl();

private:
  bool FHasUpdate = false;
  bool FDoNotNotify = false;
  bool FFirstRun = false;
  std::string FCurrentVersion;
  std::string FAnswer;
  TClock FClock;
};

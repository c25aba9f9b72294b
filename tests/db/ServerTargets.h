#pragma once
// The databases the statement tests run on: SQLite and the fixtures'
// PostgreSQL and MySQL servers, each under its kind name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dac/DacTestSupport.h"

inline std::vector<TDacTarget> DBServerTargets() {
  std::vector<TDacTarget> targets;
  for (const TDacTarget& t : DacTargets())
    if (t.Name == "SQLite" || t.Name == "PostgreSQL" || t.Name == "MySQL") targets.push_back(t);
  return targets;
}

inline std::string DBServerTargetName(const ::testing::TestParamInfo<TDacTarget>& info) { return info.param.Name; }

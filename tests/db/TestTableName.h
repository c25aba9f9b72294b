#pragma once
// A server table name of the running test's own: the tests run in parallel
// against the same servers, so a shared name would let one drop another's table.
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "dac/DacTestSupport.h"

// "t_" + test name (without its "/param" part) + "_" + target name, lower
// case; too long a name keeps its start and ends in a hash of the whole, so
// suffixes for indexes and views still fit the servers' 63-byte limit.
inline std::string TestTableName(const TDacTarget& target) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test->name();
  name = "t_" + LowerCase(ReplaceAll(name.substr(0, name.find('/')), "-", "_")) + "_" + LowerCase(target.Name);
  constexpr size_t MaxLength = 40;
  if (name.size() <= MaxLength) return name;
  char hash[10];
  std::snprintf(hash, sizeof hash, "_%08zx",
                std::hash<std::string>{}(std::string(test->test_suite_name()) + "." + name) & 0xffffffffu);
  return name.substr(0, MaxLength - 9) + hash;
}

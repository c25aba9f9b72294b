/*
 * Builds unique names that fit a length limit and cleans string lists in place.
 */
#include "db/DataStructUtil.h"

#include "app/SysUtils.h"
#include "app/Utils.h"

std::string MakeUniqueName(const std::string& name, int maximumLength, int width) {
  int keep = maximumLength - width;
  if (keep < 0) keep = 0;
  // The cut counts characters, so a multibyte character is never split.
  size_t baseBytes = Utf8PrefixBytes(name, static_cast<size_t>(keep));
  std::string base = name.substr(0, baseBytes);
  int counter = 1;
  std::string rest = name.substr(baseBytes);
  // For example, "CUSTOMER_02" with maximumLength 11 and width 3 keeps "CUSTOMER", reads 2 from
  // "_02", and gives "CUSTOMER_03". A rest that is not "_" plus a number restarts the counter at
  // 1.
  if (rest.size() > 1 && rest[0] == '_') {
    int n = 0;
    if (TryStrToInt(rest.substr(1), n)) counter = n + 1;
  }
  return base + "_" + PadLeft(IntToStr(counter), width - 1, '0');
}

void DequoteAll(TStringList& list, char quote) {
  std::string q(1, quote);
  for (auto& item : list.Items()) {
    if (item.size() >= 2 && item.front() == quote && item.back() == quote)
      item = ReplaceAll(item.substr(1, item.size() - 2), q + q, q);
    // A lone quote is stripped as well, so 'abc becomes abc.
    if (!item.empty() && item.front() == quote) item.erase(0, 1);
    if (!item.empty() && item.back() == quote) item.pop_back();
  }
}

void LowerCaseStrings(const TStringList& source, TStringList& target) {
  target.Clear();
  for (const auto& item : source) target.Add(LowerCase(item));
}

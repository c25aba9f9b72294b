#include "sheet/CurrencyRegistry.h"

#include <mutex>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"

namespace {
struct TCurrencyRegistry {
  std::mutex Lock;
  std::vector<std::string> Symbols;

  TCurrencyRegistry() {
    Add("USD");
    Add("$");
    // The locale's own symbol; the settings hold it as UTF-8 already.
    Add(DefaultFormatSettings().CurrencyString);
  }
  bool Contains(std::string_view symbol) const {
    for (const auto& s : Symbols)
      if (SameText(s, symbol)) return true;
    return false;
  }
  void Add(std::string_view symbol) {
    if (!symbol.empty() && !Contains(symbol)) Symbols.emplace_back(symbol);
  }
};

TCurrencyRegistry& Registry() {
  static TCurrencyRegistry registry;
  return registry;
}
}  // namespace

void RegisterCurrency(std::string_view symbol) {
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Add(symbol);
}

bool CurrencyRegistered(std::string_view symbol) {
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Contains(symbol);
}

std::vector<std::string> RegisteredCurrencies() {
  auto& r = Registry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Symbols;
}

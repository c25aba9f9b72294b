/*
 * Keeps the process-wide currency symbols in a function-local static built on first use and
 * guarded by one mutex. Add skips empty symbols and symbols already present when letter case is
 * ignored. After each append it publishes the list's size through an atomic count with release
 * order. Per-value readers compare that count with a thread-local snapshot and take the lock only
 * when the registry has grown, so an unchanged registry costs them one atomic load.
 */
#include "sheet/CurrencyRegistry.h"

#include <atomic>
#include <mutex>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"

namespace {
struct TCurrencyRegistry {
  std::mutex Lock;
  std::vector<std::string> Symbols;
  std::atomic<size_t> Count{0};

  // Runs once under the language's guarantee for function-local statics, so these seeding calls
  // need no lock.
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
    if (!symbol.empty() && !Contains(symbol)) {
      Symbols.emplace_back(symbol);
      // Callers hold the lock here; the count is stored after the append, so a reader that sees
      // the new size refreshes its copy under the lock.
      Count.store(Symbols.size(), std::memory_order_release);
    }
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

size_t RegisteredCurrencyCount() { return Registry().Count.load(std::memory_order_acquire); }

const std::vector<std::string>& RegisteredCurrenciesView() {
  thread_local std::vector<std::string> seen;
  auto& r = Registry();
  // A registry of the same size holds the same symbols.
  if (r.Count.load(std::memory_order_acquire) != seen.size()) {
    std::lock_guard<std::mutex> guard(r.Lock);
    seen = r.Symbols;
  }
  return seen;
}

bool CurrencySymbolFitsInPlainNumber(char decimalSeparator) {
  thread_local size_t seenCount = 0;
  thread_local char seenSeparator = 0;
  thread_local bool fits = true;
  const size_t count = RegisteredCurrencyCount();
  // Recomputed when the registry has grown or the separator differs from last time; with only
  // letters and "$" registered, no symbol is numeric and the answer is false.
  if (count != seenCount || decimalSeparator != seenSeparator) {
    fits = false;
    for (const auto& symbol : RegisteredCurrenciesView()) {
      bool numeric = true;
      // A single character outside digits, '-' and the separator makes the symbol non-numeric; Add
      // never stores an empty symbol.
      for (char c : symbol) numeric = numeric && ((c >= '0' && c <= '9') || c == '-' || c == decimalSeparator);
      fits = fits || numeric;
    }
    seenCount = count;
    seenSeparator = decimalSeparator;
  }
  return fits;
}

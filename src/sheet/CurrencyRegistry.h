#pragma once
// The process-wide list of known currency symbols, compared without letter
// case. It starts with "USD", "$" and the locale's currency string; the format
// scanner recognises quoted symbols by it and the currency-text parser walks it.
#include <string>
#include <string_view>
#include <vector>

// Adds a non-empty symbol that is not yet present.
void RegisterCurrency(std::string_view symbol);
bool CurrencyRegistered(std::string_view symbol);
// The symbols in registration order (a copy).
std::vector<std::string> RegisteredCurrencies();
// How many symbols are registered. Symbols are never removed, so an equal
// count means an unchanged list.
size_t RegisteredCurrencyCount();
// The symbols in registration order: this thread's copy, refreshed when the
// registry has grown, so per-value callers need neither a lock nor a copy.
// Valid until the thread's next call.
const std::vector<std::string>& RegisteredCurrenciesView();
// Whether a registered symbol is made of nothing but digits, '-' and the
// given decimal separator, and so could be found inside a plain number
// (typed entry then takes the general route). Kept per thread until the
// registry grows.
bool CurrencySymbolFitsInPlainNumber(char decimalSeparator);

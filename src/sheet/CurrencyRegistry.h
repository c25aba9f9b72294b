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

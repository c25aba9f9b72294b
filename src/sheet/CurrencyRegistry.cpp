#include "sheet/CurrencyRegistry.h"

void RegisterCurrency(std::string_view) {}
bool CurrencyRegistered(std::string_view) { return false; }
std::vector<std::string> RegisteredCurrencies() { return {}; }

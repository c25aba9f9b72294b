#pragma once
// Excel's built-in number formats by index, shared by the Excel record readers
// and the XML readers, whose files refer to them by the same indexes.
#include <string>
#include <vector>

#include "app/FormatSettings.h"

// Replaces list with the texts of format indexes 0 to 49 (the currency
// formats, the short date and the short date with time built from the
// settings, the others fixed codes), then empty texts up to
// lastIndex (so the list holds lastIndex + 1 entries, at least 50).
void AddBuiltInBiffFormats(std::vector<std::string>& list, const TFormatSettings& settings, int lastIndex);

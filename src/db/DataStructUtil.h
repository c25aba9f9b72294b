#pragma once
// Name and list helpers of table designs.
#include <string>

#include "app/StringList.h"

// name cut to maximumLength - width characters, then "_" and a counter of
// width - 1 digits; the counter follows a "_n" the name already ends with.
std::string MakeUniqueName(const std::string& name, int maximumLength, int width);
// Every item without a matched pair of the quote (doubled inner quotes
// undone), then without a single leading or trailing one.
void DequoteAll(TStringList& list, char quote);
// target := the items of source in lower case.
void LowerCaseStrings(const TStringList& source, TStringList& target);

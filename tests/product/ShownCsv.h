#pragma once
// The "as shown" CSV that LibreOffice exports beside a fixture.
#include <string>
#include <vector>

// Every line of a CSV as LibreOffice writes it (comma, double quotes doubled
// inside quotes), the first line too.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path);

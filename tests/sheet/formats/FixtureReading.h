#pragma once
// Test-only: reads a fixture with the reader its file name names.
#include <string>

#include "sheet/Workbook.h"

// .xlsx, .xls (Excel 95 for a name ending in -95.xls), .ods, else Excel 2003 XML.
void ReadFixtureByName(TsWorkbook& workbook, const std::string& path);

// The settings the fixtures' exports were made with (en-US): '/' between
// date parts.
TFormatSettings EnglishExportSettings();

#pragma once
// Excel serial dates, shared by the Excel record readers and the XML readers.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/DateUtils.h"
#include "sheet/NumFormat.h"

// Excel's two date systems.
constexpr int edm1900 = 0;
constexpr int edm1904 = 1;

// An Excel serial number (days; the fraction is the time of day) as a
// date/time of this program (day 0 = 1899-12-30), for a cell shown by the
// number format (may be none). A value in [0, 1) is a time without a date and
// stays as it is, except in the 1904 system under a format that shows a
// date: there it is a time on 1904-01-01, the system's first day. In the 1900
// system the serial is the day number unchanged: both count 61 as 1900-03-01
// and agree from there on (Excel's serials 1 to 60 include its phantom
// 1900-02-29 and show here one day earlier, as spreadsheet programs with this
// day 0 show them). The 1904 system adds 1462 days. Any other date mode
// raises ESpreadsheetError.
TDateTime ConvertExcelDateTimeToDateTime(double value, int dateMode, const TsNumFormatParams* format = nullptr);

// The line a reader adds to the workbook's error log for a date cell after
// 9999-12-31 (which no database date reaches; the cell shows a five-digit
// year, or its serial number), naming the sheet and cell; empty for any
// other date/time.
std::string LateDateLogText(std::string_view sheet, uint32_t row, uint32_t col, TDateTime value);

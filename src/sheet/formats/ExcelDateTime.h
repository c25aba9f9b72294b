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
// system Excel counts 1 as 1900-01-01 and holds a 1900-02-29 that never was
// (60): its serials 1 to 59 are the day after this program's day of that
// number, and from 61 (1900-03-01) on the two agree. The phantom day stays
// 60 (1900-02-28), and a serial before 0 (a date before 1900, which Excel
// does not show but LibreOffice and openpyxl write) counts back from
// 1899-12-30 as those programs count it. The 1904 system adds 1462 days. Any
// other date mode raises ESpreadsheetError.
TDateTime ConvertExcelDateTimeToDateTime(double value, int dateMode, const TsNumFormatParams* format = nullptr);

// The line a reader adds to the workbook's error log for a date cell after
// 9999-12-31 (which no database date reaches; the cell shows a five-digit
// year, or its serial number), naming the sheet and cell; empty for any
// other date/time.
std::string LateDateLogText(std::string_view sheet, uint32_t row, uint32_t col, TDateTime value);

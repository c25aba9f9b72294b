/*
 * Turns Excel serial numbers into this program's date/time values, and words the log line for
 * dates past the year 9999.
 */
#include "sheet/formats/ExcelDateTime.h"

#include "sheet/NumFormatRender.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"

TDateTime ConvertExcelDateTimeToDateTime(double value, int dateMode, const TsNumFormatParams* format) {
  if (value >= 0 && value < 1 && !(dateMode == edm1904 && IsDateOrTimeFormat(format) && !IsTimeOnlyFormat(format)))
    return value;
  switch (dateMode) {
    case edm1900:
      // Serial 1 becomes 2, this program's 1900-01-01. Serial 60 stays 60, and from 61 on the
      // values pass unchanged.
      return value >= 1 && value < 60 ? value + 1 : value;
    case edm1904:
      return value + 1462;
    default:
      throw ESpreadsheetError(
          Format("[ConvertExcelDateTimeToDateTime] Unknown datemode %d. Please correct the source code. ", dateMode));
  }
}

std::string LateDateLogText(std::string_view sheet, uint32_t row, uint32_t col, TDateTime value) {
  // Day 2958465 is 9999-12-31: earlier values need no closer look.
  if (!(value > 2958465) || IsDateTimeInRange(value)) return {};
  return Format("Sheet \"%s\", cell %s: the date serial %s lies after 9999-12-31.", sheet,
                FormatCellAddress(row, col, rfAllRel), FormatGeneralNumber(value, TFormatSettings::Iso()));
}

#include "sheet/formats/ExcelDateTime.h"

#include "sheet/SpreadsheetErrors.h"

TDateTime ConvertExcelDateTimeToDateTime(double value, int dateMode) {
  if (value >= 0 && value < 1) return value;
  switch (dateMode) {
    case edm1900:
      return value;
    case edm1904:
      return value + 1462;
    default:
      throw ESpreadsheetError(
          Format("[ConvertExcelDateTimeToDateTime] Unknown datemode %d. Please correct the source code. ", dateMode));
  }
}

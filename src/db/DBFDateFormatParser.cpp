/*
 * Starts from the Access parser's database formats, then takes four layouts out of that list.
 */
#include "db/DBFDateFormatParser.h"

void TDBFDateFormatParser::AddDatabaseFormats() {
  TAccessDateFormatParser::AddDatabaseFormats();
  // Layouts the DBF driver reads itself.
  for (const char* format : {"yyyy_mm_dd hh24:mi:ss", "yyyy_mm_dd hh24_mi_ss", "dd/mon/yyyy:hh24:mi:ss TZR",
                             "yyyy-mm-dd hh24:mi:ss UTC"})
    FDatabaseFormats.Delete(FDatabaseFormats.IndexOf(format));
}

/*
 * Registers the readers of Excel 2.1, Excel 5 and Excel 97-2003 with the format registry, each
 * with its kind, display name, short name and the .xls extension, and returns the IDs the registry
 * hands back.
 */
#include "sheet/formats/biff/BIFFFormats.h"

#include "sheet/formats/biff/BIFF2Reader.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"

TsBIFFFormatIds RegisterBIFFFormats() {
  TsBIFFFormatIds r;
  r.Excel2 = RegisterSpreadFormat(sfExcel2, SpreadReaderClassOf<TsSpreadBIFF2Reader>(), false, "Excel 2.1",
                                  "BIFF2", {".xls"});
  r.Excel5 = RegisterSpreadFormat(sfExcel5, SpreadReaderClassOf<TsSpreadBIFF5Reader>(), false, "Excel 5",
                                  "BIFF5", {".xls"});
  r.Excel8 = RegisterSpreadFormat(sfExcel8, SpreadReaderClassOf<TsSpreadBIFF8Reader>(), false, "Excel 97-2003",
                                  "BIFF8", {".xls"});
  return r;
}

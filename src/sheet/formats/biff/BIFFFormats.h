#pragma once
// Registration of the Excel record formats (Excel 2.1, Excel 5, Excel
// 97-2003) in the process's format registry, done once at start-up.
#include "sheet/SpreadFormatRegistry.h"

struct TsBIFFFormatIds {
  TsSpreadFormatID Excel2 = sfidUnknown;
  TsSpreadFormatID Excel5 = sfidUnknown;
  TsSpreadFormatID Excel8 = sfidUnknown;
};

// Registers the three formats in the process's registry (start-up calls it
// once; the registry refuses a second registration of a kind).
TsBIFFFormatIds RegisterBIFFFormats();

#pragma once
// Small value decoders shared by the Excel record readers of every version.
#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/SheetTypes.h"

// The number of an RK value: bit 1 set, a signed 30-bit integer in the high
// bits; clear, the high 30 bits of a double. Bit 0 set divides by 100.
double DecodeRK(uint32_t rk);

// The converter's name of a CODEPAGE record's value: "ucs2le" for UTF-16,
// "UTF-8", and else the name iconv knows the Windows code page by ("CP932",
// "MACINTOSH" for 0x8000 and 10000, "CP1252" for 0x8001); a value no
// converter knows gives a name iconv does not know either ("CP10001").
std::string BIFFCodePageName(uint16_t value);

// The error value of an error code in a cell or formula record; `unknown` for
// a code no error has.
TsErrorValue BIFFErrorCodeToValue(uint8_t code, TsErrorValue unknown);

// Fill style of an XF pattern number (fsNoFill for a number not in the table).
TsFillStyle BIFFPatternToFill(uint32_t pattern, bool& found);

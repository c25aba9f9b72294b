/*
 * Decodes the small values of Excel records: RK numbers, code-page names for the text converter,
 * error codes and fill patterns, each a pure lookup or bit operation on its argument.
 */
#include "sheet/formats/biff/BIFFValues.h"

#include <cstring>

double DecodeRK(uint32_t rk) {
  double value;
  if (rk & 2) {
    // With bit 1 set, the shift drops the two flag bits and keeps the sign: rk 0x0F gives 3, then
    // 0.03 once bit 0 divides by 100.
    value = static_cast<int32_t>(rk) >> 2;
  } else {
    // With the flag bits cleared, the 30 bits become the top of the double and its low 32 bits are
    // zero.
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if (rk & 1) value /= 100;
  return value;
}

std::string BIFFCodePageName(uint16_t value) {
  switch (value) {
    case 1200:
    case 21010: return "ucs2le";
    case 65001: return "UTF-8";
    case 0x8000:
    case 10000: return "MACINTOSH";
    case 0x8001: return "CP1252";
    // The Macintosh pages iconv names otherwise than by their number.
    case 10007: return "MAC-CYRILLIC";
    case 10017: return "MACUKRAINIAN";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932:
    case 51932: return "EUC-JP";
    case 50220:
    case 50221:
    case 50222: return "ISO-2022-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: break;
  }
  // ISO code pages map by offset: 28595 gives "ISO-8859-5".
  if (value >= 28591 && value <= 28605) return "ISO-8859-" + std::to_string(value - 28590);
  return "CP" + std::to_string(value);
}

TsErrorValue BIFFErrorCodeToValue(uint8_t code, TsErrorValue unknown) {
  switch (code) {
    case 0x00: return errEmptyIntersection;
    case 0x07: return errDivideByZero;
    case 0x0F: return errWrongType;
    case 0x17: return errIllegalRef;
    case 0x1D: return errWrongName;
    case 0x24: return errOverflow;
    case 0x2A: return errArgError;
    default: return unknown;
  }
}

TsFillStyle BIFFPatternToFill(uint32_t pattern, bool& found) {
  static constexpr TsFillStyle Fills[19] = {
      fsNoFill,        fsSolidFill,       fsGray50,         fsGray75,         fsGray25,          fsStripeHor,
      fsStripeVert,    fsStripeDiagDown,  fsStripeDiagUp,   fsHatchDiag,      fsThickHatchDiag,  fsThinStripeHor,
      fsThinStripeVert, fsThinStripeDiagDown, fsThinStripeDiagUp, fsThinHatchHor, fsThinHatchDiag, fsGray12,
      fsGray6};
  // The table is indexed by the pattern number itself; 0 and any number above 18 report not found.
  found = pattern >= 1 && pattern <= 18;
  return found ? Fills[pattern] : fsNoFill;
}

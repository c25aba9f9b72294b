#include "sheet/formats/biff/BIFFValues.h"

#include <cstring>

double DecodeRK(uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<int32_t>(rk) >> 2;
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if (rk & 1) value /= 100;
  return value;
}

std::string_view BIFFCodePageName(uint16_t value) {
  switch (value) {
    case 437: return "cp437";
    case 850: return "cp850";
    case 852: return "cp852";
    case 866: return "cp866";
    case 874: return "cp874";
    case 1200: return "ucs2le";
    case 1250: return "cp1250";
    case 1251: return "cp1251";
    case 1252: return "cp1252";
    case 1253: return "cp1253";
    case 1254: return "cp1254";
    case 1255: return "cp1255";
    case 1256: return "cp1256";
    case 1257: return "cp1257";
    case 1258: return "cp1258";
    case 0x8001: return "cp1252";
    default: return {};
  }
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
  found = pattern >= 1 && pattern <= 18;
  return found ? Fills[pattern] : fsNoFill;
}

#include "app/TextEncoding.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>

#include "app/SysUtils.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// Names the old file formats use that iconv spells differently.
std::string IconvName(std::string_view encoding) {
  if (SameText(encoding, "ucs2le")) return "UTF-16LE";
  if (SameText(encoding, "ucs2be")) return "UTF-16BE";
  if (SameText(encoding, "cpiso88592")) return "ISO-8859-2";
  if (SameText(encoding, "cpiso885915")) return "ISO-8859-15";
  // Mac Roman, by the name HTML charset labels are mapped to.
  if (SameText(encoding, "mactintosh")) return "MACINTOSH";
  return std::string(encoding);
}

}  // namespace

TEncodingConverter::TEncodingConverter(std::string_view encoding) {
  if (encoding.empty() || SameText(encoding, "UTF-8") || SameText(encoding, "utf8")) return;
  const std::string name = IconvName(encoding);
  FHandle = iconv_open("UTF-8", name.c_str());
  if (!Converts()) return;
  if (StartsText("UTF-16", name) || StartsText("UCS-2", name)) FUnitSize = 2;
  // Most code pages keep ASCII as it is; then pure ASCII text needs no
  // conversion call at all.
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
  std::string converted;
  AppendUtf8(ascii, converted);
  FAsciiCompatible = converted == ascii;
}

TEncodingConverter::~TEncodingConverter() {
  if (Converts()) iconv_close(FHandle);
}

size_t TEncodingConverter::AppendUtf8(std::string_view bytes, std::string& out) {
  if (!Converts()) {
    out.append(bytes);
    return 0;
  }
  if (FAsciiCompatible) {
    bool ascii = true;
    for (char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      out.append(bytes);
      return 0;
    }
  }
  size_t replaced = 0;
  iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* dest = buffer;
    size_t destLeft = sizeof buffer;
    const size_t r = iconv(FHandle, &in, &inLeft, &dest, &destLeft);
    out.append(buffer, dest - buffer);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // An undefined or cut-off sequence: mark it and go on after it.
    out.append(Replacement);
    ++replaced;
    const size_t skip = std::min(FUnitSize, inLeft);
    in += skip;
    inLeft -= skip;
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state.
  char* dest = buffer;
  size_t destLeft = sizeof buffer;
  iconv(FHandle, nullptr, nullptr, &dest, &destLeft);
  out.append(buffer, dest - buffer);
  return replaced;
}

std::string ConvertEncodingToUtf8(std::string_view encoding, std::string_view bytes) {
  TEncodingConverter converter(encoding);
  return converter.ToUtf8(bytes);
}

namespace {

// The bytes of the UTF-8 character a lead byte starts; 0 for a byte that
// starts none.
size_t Utf8LengthOfLead(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
}

}  // namespace

size_t Utf8SoundPrefixLength(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return bytes.size();
  // Text that is not UTF-8 throughout: found character by character.
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t n = Utf8LengthOfLead(bytes[i]);
    if (n == 0 || n > bytes.size() - i || !IsValidUtf8(bytes.substr(i, n))) break;
    i += n;
  }
  return i;
}

size_t Utf8CutTailLength(std::string_view bytes) {
  for (size_t k = 1; k <= std::min<size_t>(3, bytes.size()); ++k) {
    const char c = bytes[bytes.size() - k];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    return Utf8LengthOfLead(c) > k ? k : 0;
  }
  return 0;
}

std::string_view Utf16EncodingOf(std::string_view sample) {
  if (sample.starts_with("\xFF\xFE")) return "ucs2le";
  if (sample.starts_with("\xFE\xFF")) return "ucs2be";
  const size_t pairs = sample.size() / 2;
  size_t zeroHigh = 0, zeroLow = 0;  // pairs whose second or first byte alone is zero
  for (size_t i = 0; i < pairs; ++i) {
    const bool first = sample[2 * i] == 0, second = sample[2 * i + 1] == 0;
    if (second && !first) ++zeroHigh;
    else if (first && !second) ++zeroLow;
    // Text holds no control characters but tabs and line breaks: the
    // records of a binary file (09 00 04 00 ...) have the same shape.
    const auto other = static_cast<unsigned char>(first ? sample[2 * i + 1] : sample[2 * i]);
    if ((first || second) && other < 0x20 && other != '\t' && other != '\r' && other != '\n') return {};
  }
  if (zeroLow == 0 && zeroHigh > 0 && zeroHigh * 2 >= pairs) return "ucs2le";
  if (zeroHigh == 0 && zeroLow > 0 && zeroLow * 2 >= pairs) return "ucs2be";
  return {};
}

bool HoldsMultiByteUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0xC2) continue;
    const size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len != 0 && i + len <= bytes.size() && IsValidUtf8(bytes.substr(i, len))) return true;
  }
  return false;
}

std::string SystemAnsiCodePage() {
  const char* cs = nl_langinfo(CODESET);
  const std::string name = cs ? cs : "";
  if (name.empty() || SameText(name, "UTF-8") || SameText(name, "ANSI_X3.4-1968")) return "ISO-8859-1";
  return name;
}

std::string_view ConverterNameOfCodePage(std::string_view codePage) {
  return SameText(codePage, "ISO-8859-1") ? std::string_view("CP1252") : codePage;
}

std::string LocalBytesAsUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  if (HoldsMultiByteUtf8(bytes)) return RepairUtf8(bytes);
  // A code page the converter does not know passes the bytes unchanged.
  return RepairUtf8(ConvertEncodingToUtf8(ConverterNameOfCodePage(SystemAnsiCodePage()), bytes));
}

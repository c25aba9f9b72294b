/*
 * Turns UTF-16 text into UTF-8 for the text readers and says where it is damaged. StreamTextAsUtf8
 * takes the stream's remaining bytes and asks Utf16EncodingOf about the first EncodingSampleSize
 * of them. Any other bytes pass through as a view. For UTF-16 it drops a matching byte-order mark
 * and decodes with AppendUtf16AsUtf8. On damage it raises with the line that LineAtEnd counts in
 * the text decoded so far and the sentence that Utf16DamageText gives.
 */
#include "sheet/TextDecoding.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/TextLineErrors.h"

TUtf16Damage AppendUtf16AsUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  // The indexes of the low and high byte inside each two-byte unit; big-endian text puts the high
  // byte first.
  const int lo = bigEndian ? 1 : 0, hi = bigEndian ? 0 : 1;
  // The bytes of a line feed seen one byte off the character grid.
  const unsigned char lfFirst = bigEndian ? 0x00 : 0x0A, lfSecond = bigEndian ? 0x0A : 0x00;
  TUtf16Damage damage = TUtf16Damage::None;
  // Room for a block of units at a time (three bytes a unit at most, a pair
  // of units four), so that the text is not held three times over.
  constexpr size_t block = size_t{1} << 16;
  size_t blockEnd = 0;
  // p writes past the string's current end, into room made ahead one block at a time; the final
  // resize cuts the string back to what was written.
  char* p = out.data() + out.size();
  for (size_t i = 0; i < units; ++i) {
    if (i >= blockEnd) {
      const size_t used = static_cast<size_t>(p - out.data());
      blockEnd = std::min(units, i + block);
      // Each unit needs three bytes at most, and the extra three cover a surrogate pair whose
      // second half lies just past the block. For example, a block ending on a high surrogate
      // reserves 6 bytes and the pair writes 4.
      out.resize(used + (blockEnd - i) * 3 + 3);
      p = out.data() + used;
    }
    const unsigned char* u = b + 2 * i;
    // In little-endian text, a 0x0A high byte followed by a 0x00 low byte is a line feed read one
    // byte off the unit boundaries, so decoding stops there.
    if (u[1] == lfFirst && 2 * i + 2 < bytes.size() && u[2] == lfSecond) {
      damage = TUtf16Damage::Shifted;
      break;
    }
    uint32_t c = uint32_t{u[lo]} | uint32_t{u[hi]} << 8;
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    // A high surrogate (D800–DBFF) must be followed by a low one (DC00–DFFF). A low one first, or
    // a high one at the end (next is 0), is damage.
    if (c >= 0xD800 && c <= 0xDFFF) {
      const unsigned char* v = u + 2;
      const uint32_t next = i + 1 < units ? (uint32_t{v[lo]} | uint32_t{v[hi]} << 8) : 0;
      if (c > 0xDBFF || next < 0xDC00 || next > 0xDFFF) {
        damage = TUtf16Damage::LoneSurrogate;
        break;
      }
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four
      // bytes below.
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    }
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | c >> 12);
      *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | c >> 18);
      *p++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  // On damage the text keeps everything decoded before it, which is what LineAtEnd counts.
  out.resize(static_cast<size_t>(p - out.data()));
  // The units count ignores a trailing odd byte; it is reported only when nothing earlier was
  // damaged.
  if (damage == TUtf16Damage::None && bytes.size() % 2 != 0) damage = TUtf16Damage::OddLength;
  return damage;
}

std::string_view Utf16DamageText(TUtf16Damage damage) {
  switch (damage) {
    case TUtf16Damage::Shifted: return "holds a stray or missing byte: its UTF-16 text is out of step from there on";
    case TUtf16Damage::OddLength: return "ends in half a UTF-16 character (the file has an odd number of bytes)";
    case TUtf16Damage::LoneSurrogate: return "holds half of a UTF-16 surrogate pair";
    case TUtf16Damage::None: break;
  }
  return {};
}

int64_t LineAtEnd(std::string_view text) {
  int64_t line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
    else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++line;
  }
  return line;
}

std::string_view StreamTextAsUtf8(std::istream& stream, std::string& storage, const std::string& fileName,
                                  bool* fromUtf16) {
  const std::string_view bytes = StreamRemainder(stream, storage);
  const std::string_view utf16 = Utf16EncodingOf(bytes.substr(0, EncodingSampleSize));
  if (fromUtf16) *fromUtf16 = !utf16.empty();
  if (utf16.empty()) return bytes;
  // Any non-empty answer other than "ucs2le" is decoded as big-endian.
  const bool le = utf16 == "ucs2le";
  std::string_view units = bytes;
  // The mark is removed only when its byte order matches the order detected.
  if (units.starts_with(le ? "\xFF\xFE" : "\xFE\xFF")) units.remove_prefix(2);
  std::string text;
  const TUtf16Damage damage = AppendUtf16AsUtf8(units, !le, text);
  if (damage != TUtf16Damage::None)
    throw ESpreadsheetReadError(TextLineError(fileName, LineAtEnd(text), Utf16DamageText(damage)));
  // From here the returned view refers to the decoded text held in storage, not to the raw bytes.
  storage = std::move(text);
  return storage;
}

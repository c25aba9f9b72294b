#pragma once
// Conversion of text in a named encoding or code page ("cp1252", "cp850",
// "ucs2le", any name iconv knows) to UTF-8. An empty name means UTF-8: the
// bytes are taken as they are; so are the bytes of a name iconv does not know.
#include <string>
#include <string_view>

#include <iconv.h>

class TEncodingConverter {
public:
  explicit TEncodingConverter(std::string_view encoding);
  ~TEncodingConverter();
  TEncodingConverter(const TEncodingConverter&) = delete;
  TEncodingConverter& operator=(const TEncodingConverter&) = delete;

  // False when the bytes pass unchanged (empty or unknown encoding).
  bool Converts() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  // Appends the bytes as UTF-8; a byte sequence the encoding does not define
  // (or that the end cuts) becomes U+FFFD. Returns how many did.
  size_t AppendUtf8(std::string_view bytes, std::string& out);
  std::string ToUtf8(std::string_view bytes, size_t* replaced = nullptr) {
    std::string out;
    const size_t n = AppendUtf8(bytes, out);
    if (replaced) *replaced = n;
    return out;
  }

private:
  iconv_t FHandle = reinterpret_cast<iconv_t>(-1);
  bool FAsciiCompatible = false;  // ASCII bytes stand for themselves
  size_t FUnitSize = 1;           // bytes skipped past an undefined sequence
};

std::string ConvertEncodingToUtf8(std::string_view encoding, std::string_view bytes);

// Bytes from the start that are whole, valid UTF-8 characters: the offset of
// the first byte that is not (or of a character the end cuts).
size_t Utf8SoundPrefixLength(std::string_view bytes);
// Bytes at the end that start a UTF-8 character without all of its bytes (a
// lead byte and fewer continuation bytes than it needs): 0 to 3.
size_t Utf8CutTailLength(std::string_view bytes);

// UTF-16 by its byte-order mark, or without one by its shape: a zero byte
// in every pair at the same place (the high byte of Latin letters, digits,
// delimiters and line breaks), in at least half the pairs of the sample and
// never at the other place, and no control character but tabs and line
// breaks among them. "ucs2le", "ucs2be" or empty.
std::string_view Utf16EncodingOf(std::string_view sample);

// Whether the bytes hold a multi-byte UTF-8 character (valid as such):
// text in an 8-bit code page seldom does, so bytes that are not UTF-8 beside
// one are damaged UTF-8 rather than such text.
bool HoldsMultiByteUtf8(std::string_view bytes);

// The system's 8-bit code page for text that is not UTF-8: "ISO-8859-1"
// where the system's is UTF-8 or ASCII.
std::string SystemAnsiCodePage();
// The name the converter takes for a code page: bytes 0x80-0x9F of a text
// file in Latin-1 are the Windows code page's characters (the euro sign,
// quotes, dashes), never control characters.
std::string_view ConverterNameOfCodePage(std::string_view codePage);

// Bytes that may be text of the system's 8-bit code page (a file name an
// older system wrote: "caf\xE9.csv") as UTF-8: valid UTF-8 as it is; bytes
// beside a valid multi-byte UTF-8 character are damaged UTF-8 and each
// becomes U+FFFD; others are read in the system's code page (Windows
// Latin-1 where the system's is UTF-8), so that names that differ stay
// apart.
std::string LocalBytesAsUtf8(std::string_view bytes);

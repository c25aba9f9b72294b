#pragma once
// What the text readers (CSV, Excel 2003 XML, HTML, wiki tables) share about
// the encoding of a text file: UTF-16 told from its byte-order mark or its
// shape and turned into UTF-8 (damage refused, naming the line), damaged
// UTF-8 told from text in an 8-bit code page, and the system's code page.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "app/TextEncoding.h"  // Utf16EncodingOf

// Bytes from the start of a file the encoding is told from.
inline constexpr size_t EncodingSampleSize = 1000;

// What is wrong with UTF-16 text, if anything.
enum class TUtf16Damage { None, Shifted, OddLength, LoneSurrogate };

// Appends UTF-16 text (without its byte-order mark) as UTF-8 up to the first
// damage, which it names: a line break whose two bytes straddle two
// characters (a byte was lost or added before it, so everything from there
// on decodes to other characters), an odd byte count, or half of a
// surrogate pair.
TUtf16Damage AppendUtf16AsUtf8(std::string_view bytes, bool bigEndian, std::string& out);

// The end of a sentence naming the damage ("holds half of a UTF-16 surrogate pair").
std::string_view Utf16DamageText(TUtf16Damage damage);

// The line of text the end of the UTF-8 text stands on, from 1; CR, LF and
// CR LF each end a line.
int64_t LineAtEnd(std::string_view text);

// The stream from its position to its end as text: UTF-16 (told from its
// first bytes) turned into UTF-8, its byte-order mark dropped, a damaged
// one refused with ESpreadsheetReadError naming the line of the file;
// other bytes as they are (a view of storage, or of the stream's own
// memory). fromUtf16, when given, tells whether the text was UTF-16.
std::string_view StreamTextAsUtf8(std::istream& stream, std::string& storage, const std::string& fileName,
                                  bool* fromUtf16 = nullptr);

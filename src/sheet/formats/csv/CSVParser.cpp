#include "sheet/formats/csv/CSVParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "sheet/MemoryStream.h"

TCSVHandler::TCSVHandler() { UpdateQuoteSets(); }

void TCSVHandler::ChangeDelimiter(char delimiter) {
  FDelimiter = delimiter;
  UpdateQuoteSets();
}

void TCSVHandler::ChangeQuoteChar(char quote) {
  FQuoteChar = quote;
  UpdateQuoteSets();
}

void TCSVHandler::UpdateQuoteSets() {
  FQuoteSet = {'\r', '\n', FDelimiter, FQuoteChar};
  FDoubleQuote = std::string(2, FQuoteChar);
}

namespace {
// Bytes read from the source at a time.
constexpr size_t kPieceSize = size_t{1} << 18;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of each byte of the word that equals the byte b; bits above
// the lowest hit may be set falsely, the lowest one is exact.
inline uint64_t BytesEqual(uint64_t word, uint64_t b) {
  const uint64_t x = word ^ (b * kOnes);
  return (x - kOnes) & ~x & kHighs;
}

// The index of the first delimiter, CR or LF at or after from (the size
// when none), eight bytes at a time.
size_t FindFieldEnd(std::string_view data, size_t from, char delimiter) {
  const char* d = data.data();
  const size_t n = data.size();
  const auto delim = static_cast<unsigned char>(delimiter);
  size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, d + i, 8);
      const uint64_t hits = BytesEqual(w, delim) | BytesEqual(w, '\r') | BytesEqual(w, '\n');
      if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits) / 8);
    }
  }
  for (; i < n; ++i) {
    const char c = d[i];
    if (c == delimiter || c == '\r' || c == '\n') break;
  }
  return i;
}
}  // namespace

void TCSVParser::AttachSource(std::istream& stream, std::streampos start) {
  if (const auto* memory = dynamic_cast<const TsMemoryStream*>(&stream)) {
    const auto at = static_cast<size_t>(std::max<std::streamoff>(start, 0));
    AttachBytes(memory->Bytes().substr(std::min(at, memory->Bytes().size())));
    return;
  }
  FSource = &stream;
  FSourceStart = start;
  Restart();
}

void TCSVParser::AttachBytes(std::string_view bytes) {
  FSource = nullptr;
  FData = bytes;
  Restart();
}

void TCSVParser::Restart() {
  if (FSource) {
    FSource->clear();
    if (FSourceStart >= 0) FSource->seekg(FSourceStart);
    FSourceDone = false;
    FData = {};
  }
  FCellText = {};
  FBuffer.clear();
  FCurrentRow = 0;
  FCurrentCol = -1;
  FMaxColCount = 0;
  FLine = FCellLine = 1;
  FCellTooLong = false;
  FPos = 0;
  NextChar();
}

bool TCSVParser::Refill(size_t keep) {
  if (!FSource || FSourceDone) return false;
  // FData lies in FStorage, which may move as it grows.
  const size_t kept = FData.size() - std::min(keep, FData.size());
  const size_t from = kept > 0 ? static_cast<size_t>(FData.data() - FStorage.data()) + FData.size() - kept : 0;
  if (FStorage.size() < kept + kPieceSize) FStorage.resize(kept + kPieceSize);
  // A value longer than a piece is kept where it starts: moving it for each
  // piece would cost its length each time.
  if (kept > 0 && from > 0) std::memmove(FStorage.data(), FStorage.data() + from, kept);
  FPos -= std::min(keep, FPos);
  FSource->read(FStorage.data() + kept, static_cast<std::streamsize>(kPieceSize));
  const auto got = static_cast<size_t>(FSource->gcount());
  FData = std::string_view(FStorage.data(), kept + got);
  if (got == 0) FSourceDone = true;
  return got > 0;
}

void TCSVParser::SkipLineEnding(bool keep) {
  ++FLine;
  if (FCurChar == '\r') {
    if (keep) FBuffer += '\r';
    NextChar();
  }
  if (FCurChar == '\n' && !FEndOfSource) {
    if (keep) FBuffer += '\n';
    NextChar();
  }
}

bool TCSVParser::ReadNextCell() {
  if (FEndOfLine || FEndOfSource) FMaxColCount = std::max(FMaxColCount, FCurrentCol + 1);
  if (FEndOfSource) return false;
  if (FEndOfLine) {
    SkipLineEnding();
    if (FEndOfSource) return false;
    FCurrentCol = 0;
    ++FCurrentRow;
  } else {
    ++FCurrentCol;
  }
  if (FCurrentCol > 0 && FCurChar == FDelimiter && !FEndOfSource) NextChar();
  FCellLine = FLine;
  ParseCell();
  return true;
}

void TCSVParser::ParseCell() {
  FBuffer.clear();
  FCellText = {};
  if (TrimOuterBlanks)
    while (FCurChar == ' ' && !FEndOfSource) NextChar();
  if (FCurChar == FQuoteChar && !FEndOfSource) ParseQuoted();
  else ParseUnquoted(false);
}

void TCSVParser::ParseUnquoted(bool appendToBuffer) {
  if (FEndOfSource || FEndOfLine || FCurChar == FDelimiter) {
    if (appendToBuffer) FCellText = FBuffer;
    return;
  }
  // The current character and what follows it up to a delimiter or line
  // break, found in one scan of the bytes.
  size_t start = FPos - 1;
  size_t end = start;
  const char delim = FDelimiter;
  const size_t before = appendToBuffer ? FBuffer.size() : 0;
  for (;;) {
    end = FindFieldEnd(FData, end, delim);
    if (MaxCellSize != 0 && before + (end - start) > MaxCellSize) {
      StopAtLongCell();
      return;
    }
    const size_t n = FData.size();
    if (end < n || !FSource || FSourceDone) break;
    // The piece at hand ends inside the value: keep its bytes and read on.
    const bool more = Refill(start);
    end -= start;
    start = 0;
    if (!more) break;
  }
  std::string_view part = FData.substr(start, end - start);
  if (TrimOuterBlanks)
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  FPos = end;
  NextChar();
  if (appendToBuffer) {
    FBuffer.append(part);
    FCellText = FBuffer;
  } else {
    FCellText = part;
  }
}

void TCSVParser::ParseQuoted() {
  NextChar();  // the opening quote
  for (;;) {
    while (!FEndOfSource && FCurChar != FQuoteChar) {
      if (FEndOfLine) {
        FBuffer += LineEnding;
        SkipLineEnding(LineEnding.empty());
      } else {
        FBuffer += FCurChar;
        NextChar();
      }
      if (MaxCellSize != 0 && FBuffer.size() > MaxCellSize) {
        StopAtLongCell();
        return;
      }
    }
    if (FEndOfSource) break;
    NextChar();  // the closing quote
    if (FCurChar == FQuoteChar && !FEndOfSource) {
      FBuffer += FQuoteChar;
      NextChar();
      continue;
    }
    break;
  }
  // Whatever follows the closing quote up to the next delimiter or line
  // break belongs to the value too.
  ParseUnquoted(true);
}

void TCSVParser::StopAtLongCell() {
  FCellTooLong = true;
  FBuffer.resize(std::min(FBuffer.size(), MaxCellSize));
  FCellText = FBuffer;
  FEndOfSource = true;
  FEndOfLine = false;
  FSourceDone = true;
  FPos = FData.size() + 1;
}

#include "sheet/formats/csv/CSVParser.h"

#include <algorithm>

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

void TCSVParser::AttachSource(std::istream& stream) {
  stream.clear();
  stream.seekg(0);
  FStorage.clear();
  AttachBytes(StreamRemainder(stream, FStorage));
}

void TCSVParser::AttachBytes(std::string_view bytes) {
  FData = bytes;
  Restart();
}

void TCSVParser::Restart() {
  FCellText = {};
  FBuffer.clear();
  FCurrentRow = 0;
  FCurrentCol = -1;
  FMaxColCount = 0;
  FPos = 0;
  NextChar();
}

void TCSVParser::SkipLineEnding() {
  if (FCurChar == '\r') NextChar();
  if (FCurChar == '\n' && !FEndOfSource) NextChar();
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
  const size_t start = FPos - 1;
  size_t end = start;
  const char* d = FData.data();
  const size_t n = FData.size();
  const char delim = FDelimiter;
  while (end < n) {
    const char c = d[end];
    if (c == delim || c == '\r' || c == '\n') break;
    ++end;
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
        SkipLineEnding();
      } else {
        FBuffer += FCurChar;
        NextChar();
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

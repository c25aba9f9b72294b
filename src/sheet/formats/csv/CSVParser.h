#pragma once
// The streaming tokenizer of delimited text: cuts the bytes into cells one at
// a time (quotes, doubled quotes and line breaks inside quotes handled) with
// the row and column of each.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

class TCSVHandler {
public:
  TCSVHandler();
  virtual ~TCSVHandler() = default;
  char Delimiter() const { return FDelimiter; }
  char QuoteChar() const { return FQuoteChar; }
  void ChangeDelimiter(char delimiter);
  void ChangeQuoteChar(char quote);
  // The text a line break inside a quoted value becomes; empty: the line
  // break as written.
  std::string LineEnding = "\r\n";
  bool TrimOuterBlanks = false;
  bool QuoteOuterBlanks = true;  // writing only
  bool EqualColCountPerRow = true;
  // Bytes a cell may hold (0: any number). A longer cell is not read on: it
  // is the last one, cut, with CellTooLong set, so that no more of it than
  // this is ever held.
  size_t MaxCellSize = 0;

protected:
  void UpdateQuoteSets();
  char FDelimiter = ',';
  char FQuoteChar = '"';
  std::string FQuoteSet;         // characters that force quoting (writing)
  std::string FDoubleQuote;      // the quote character doubled (writing)
};

class TCSVParser : public TCSVHandler {
public:
  TCSVParser() = default;
  // Reads the stream from the given position (its start by default; -1:
  // where it stands, for a stream that cannot seek), which Restart returns
  // to. The stream is not owned; it is read piece by piece (a file of any
  // size needs one buffer of a few hundred kilobytes), a memory stream in
  // place. A read error ends the source; the caller sees it in the stream's
  // state.
  void AttachSource(std::istream& stream, std::streampos start = 0);
  // The bytes themselves; they must outlive the parser.
  void AttachBytes(std::string_view bytes);
  void Restart();
  // Cuts the next cell; false at the end of the source.
  bool ReadNextCell();
  int64_t CurrentRow() const { return FCurrentRow; }
  // The line of the source the current cell starts on, from 1 (rows and
  // lines differ after a line break inside quotes).
  int64_t CurrentLine() const { return FCellLine; }
  int64_t CurrentCol() const { return FCurrentCol; }
  // The current cell's bytes; valid until the next ReadNextCell.
  std::string_view CurrentCellText() const { return FCellText; }
  int64_t MaxColCount() const { return FMaxColCount; }
  bool CellTooLong() const { return FCellTooLong; }

private:
  void NextChar() {
    if (FPos < FData.size() || (FSource && Refill(FPos))) {
      FCurChar = FData[FPos++];
      FEndOfSource = false;
    } else {
      FCurChar = 0;
      FEndOfSource = true;
      FPos = FData.size() + 1;
    }
    FEndOfLine = FCurChar == '\r' || FCurChar == '\n';
  }
  // Drops the bytes before keep, moves the rest to the buffer's front and
  // appends what the source gives; false when it gave nothing.
  bool Refill(size_t keep);
  // Skips a CR, LF or CR LF; with keep, appends it to the buffer.
  void SkipLineEnding(bool keep = false);
  void ParseCell();
  void ParseUnquoted(bool appendToBuffer);
  void ParseQuoted();
  // Ends the source at a cell longer than MaxCellSize.
  void StopAtLongCell();

  std::istream* FSource = nullptr;  // read piece by piece; null for bytes in memory
  std::streampos FSourceStart = 0;
  bool FSourceDone = false;
  std::string FStorage;             // the piece of the source at hand
  std::string_view FData;
  size_t FPos = 0;  // index after the current character
  bool FEndOfSource = true;
  bool FEndOfLine = false;
  char FCurChar = 0;
  int64_t FCurrentRow = 0;
  int64_t FCurrentCol = -1;
  int64_t FMaxColCount = 0;
  int64_t FLine = 1;      // of the current character
  int64_t FCellLine = 1;  // where the current cell starts
  bool FCellTooLong = false;
  std::string_view FCellText;
  std::string FBuffer;
};

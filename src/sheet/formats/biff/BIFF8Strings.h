#pragma once
// Unicode strings of Excel 97-2003 records, which may run on into the CONTINUE
// records after their own, and the shared string table (SST) built of them.
//
// The reader keeps the count of bytes of the current record (or of its
// current CONTINUE record) not read yet: the record loop sets it to each
// record's length, and the string readers lower it and read the next
// CONTINUE header when a string runs past the end of its record.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formats/biff/BIFFStream.h"

// A rich-text run as stored: the character it starts at (1-based) and the
// file's font index.
struct TsBIFFRichTextRun {
  int FirstChar;
  int FontIndex;
};

struct TsBIFFSharedString {
  std::string Text;  // UTF-8
  std::vector<TsBIFFRichTextRun> Runs;
};

class TsBIFF8StringReader {
public:
  explicit TsBIFF8StringReader(TsBIFFStream& stream) : FStream(stream) {}

  // Bytes of the current record not read yet; the record loop sets it.
  int64_t Remaining = 0;

  // A string of count characters in the full form (option byte, run count,
  // extended-data size, characters, runs, extended data), appended to text
  // as UTF-16; its runs are appended to runs when given.
  void ReadWideString(uint32_t count, std::u16string& text, std::vector<TsBIFFRichTextRun>* runs);
  // The full form after its character count (1 byte or u16), runs dropped.
  std::u16string ReadWideString(bool countIsByte);
  // The short form of RSTRING: option byte and characters only.
  std::u16string ReadShortWideString(uint32_t count);

  // The SST record and its CONTINUE records, appended to the table. The
  // stream is after the SST header and Remaining is the SST's length.
  void ReadSST(std::vector<TsBIFFSharedString>& table);

private:
  enum class TForm { Full, Short, SST };
  void ReadWideString(uint32_t count, std::u16string& text, std::vector<TsBIFFRichTextRun>* runs, TForm form);
  // Reads the characters of a string whose option byte has been read,
  // going on into CONTINUE records (each starts with an option byte of its
  // own that may change the width).
  void ReadCharacters(uint32_t count, bool wide, std::u16string& text, TForm form);
  // Reads the next record header, which must be a CONTINUE record.
  void NextContinue(TForm form);
  // count bytes that may be split over CONTINUE records (runs, skipped data).
  void ReadContinued(unsigned char* dest, size_t count, TForm form);
  void SkipContinued(uint64_t count, TForm form);
  uint8_t ReadByteHere();
  uint16_t ReadWordHere();
  uint32_t ReadDWordHere();

  TsBIFFStream& FStream;
};

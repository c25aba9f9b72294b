#pragma once
// A text file that a writer fills: opened as every output of the program is
// (missing folders made, an existing file kept as name + ".bak", one
// generation, the encoding's byte-order mark), written in the encoding
// through a buffer, every failure raised as EInOutError naming the file.
// A writer that writes units (rows, statements) marks the end of each and
// learns how many reached the file whole, also after a failed write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTextOutputFile {
public:
  TTextOutputFile() = default;
  ~TTextOutputFile();  // closes without raising
  TTextOutputFile(const TTextOutputFile&) = delete;
  TTextOutputFile& operator=(const TTextOutputFile&) = delete;

  // Creates the file (see above); the unit count starts at 0.
  void Open(const std::string& fileName, const std::string& encoding);
  // Opens an existing file (created when missing) to write on at its end:
  // no ".bak", no byte-order mark.
  void OpenForAppend(const std::string& fileName, const std::string& encoding);
  // The text in the file's encoding; written out whenever the buffer is full.
  void Write(std::string_view text);
  // The text written so far ends a unit.
  void EndUnit();
  // Writes out what is buffered and closes the file.
  void Close();
  // Closes without writing out or raising (after a failure).
  void Abandon();

  bool IsOpen() const { return FFd >= 0; }
  const std::string& FileName() const { return FFileName; }
  // Units whose every byte reached the file since the last Open; kept after Close.
  int64_t UnitsInFile() const { return FUnitsInFile; }

private:
  void OpenWith(const std::string& fileName, const std::string& encoding, bool append);
  void Flush();
  [[noreturn]] void RaiseWriteFailure(int error);

  int FFd = -1;
  std::string FFileName;
  std::string FEncoding;
  bool FRaw = true;  // the text's bytes as they are (ANSI, UTF-8)
  std::string FBuffer;
  std::vector<size_t> FUnitEnds;  // ends of the units in the buffer
  int64_t FUnitsInFile = 0;
};

// The bytes of a UTF-8 text in an encoding ("ANSI" and "UTF-8..." unchanged,
// else UTF-16 little-endian, or big-endian for "Unicode Big Endian").
std::string EncodeText(std::string_view text, const std::string& encoding);
// The byte-order mark of an encoding ("" for "ANSI" and "UTF-8").
std::string_view ByteOrderMark(const std::string& encoding);

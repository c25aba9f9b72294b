#pragma once
// Text-file helpers shared by the file sources, the file writers and the
// windows: size texts, whole-file write and append, folder creation, the
// encoding of a text file, a line counter for very large files and a
// block-wise line reader. Whole-file reading and file-name helpers live in
// app/FileUtils.h (LoadFileText, TryCreateFile, ExtractFileNameNoExt,
// RemoveFileExt).
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "app/StringList.h"

// Encoding names of the file side.
inline constexpr const char* EncodingAnsi = "ANSI";
inline constexpr const char* EncodingUtf8 = "UTF-8";
inline constexpr const char* EncodingUtf8Bom = "UTF-8 + BOM";
inline constexpr const char* EncodingUnicode = "Unicode";                // UTF-16 little-endian
inline constexpr const char* EncodingUnicodeBE = "Unicode Big Endian";   // UTF-16 big-endian
inline constexpr const char* EncodingAutoDetect = "Auto Detect";

// "1023 Bytes", "1.000 KB", "1.000 MB", "   1.000 GB" (decimal separator of
// the process format settings). EInOutError when the file cannot be read.
std::string SizeText(const std::string& fileName);
// The same for a size in bytes.
std::string SizeTextOf(int64_t size);
// Creates or empties the file and writes the text; nothing for an empty name.
// EInOutError on failure.
void WriteTextFile(const std::string& text, const std::string& fileName);
// Appends the text, creating the file when missing; nothing for an empty name.
void AppendTextFile(const std::string& text, const std::string& fileName);
// Creates every missing folder of the path ("/" separated). EInOutError when
// a part cannot be created (for example a file stands where a folder should).
void CreateFolderPath(const std::string& path);
// "UTF-8", "Unicode" or "Unicode Big Endian" from the byte-order mark or the
// zero bytes of the first four bytes; never "ANSI".
std::string GetFileEncodingName(const std::string& fileName);

struct TCountLineResult {
  int64_t LineCount = 0;
  bool Estimated = false;  // extrapolated from the first 256 MiB
};

class TTxtFileLineCounter {
public:
  explicit TTxtFileLineCounter(std::string fileName) : FFileName(std::move(fileName)) {}
  TCountLineResult Count();

private:
  std::string FFileName;
};

// The lines of a file (exact for UTF-16 files and files up to 256 MiB).
TCountLineResult CountFileLines(const std::string& fileName);

// Hands out the lines of a text file of any size, decoded to UTF-8 block by
// block (4 MiB); files up to 100 MiB are read into memory at once.
class TBlockTextReader {
public:
  TBlockTextReader();
  ~TBlockTextReader();
  TBlockTextReader(const TBlockTextReader&) = delete;
  TBlockTextReader& operator=(const TBlockTextReader&) = delete;

  void SetFileName(const std::string& fileName);  // EInOutError when it cannot be opened
  // A name other than "" or "Auto Detect" is used as it is; else the mark decides.
  void SetEncodingName(const std::string& name);
  const std::string& GetEncodingName() const { return FEncodingName; }
  void SetStartPosition(int64_t position);
  bool HasNext();
  void Next();
  const std::string& CurrentLine() const { return FCurrentLine; }

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  std::string FEncodingName;
  std::string FCurrentLine;
};

// At most count lines of the file in that encoding, each without trailing
// characters below code 33.
void FirstLines(const std::string& fileName, int count, TStringList& list, const std::string& encodingName);
// FirstLines with the detected encoding, joined with line breaks.
std::string FirstLinesText(const std::string& fileName, int count);

// What the text viewer shows for a file: its caption and text (the first
// count lines and "..." when count is above 0 and below the line count, else
// the whole file).
struct TTextFileView {
  std::string Caption;
  std::string Text;
};
TTextFileView MakeTextFileView(const std::string& fileName, int count);

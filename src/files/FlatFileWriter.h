#pragma once
// A file writer that opens its file safely (an existing file becomes
// name + ".bak", one generation kept), writes the encoding's byte-order mark
// and writes text in the encoding.
#include <cstdio>
#include <string>
#include <string_view>

#include "files/FileWriter.h"

class TFlatFileWriter : public TFileWriter {
public:
  ~TFlatFileWriter() override;
  void AfterWork() override;  // closes the file (EInOutError when the data cannot be flushed)

  // Creates the folders, keeps the old file as ".bak", creates the file and
  // writes the byte-order mark. EInOutError on failure.
  void OpenFile();
  // Opens the existing file for appending without touching its ".bak".
  void ReopenForAppend();
  // The text in the file's encoding. EInOutError on a write failure.
  void WriteText(std::string_view text);
  bool IsOpen() const { return FFile != nullptr; }

protected:
  void CloseFile();

private:
  std::FILE* FFile = nullptr;
  std::string FBuffer;
};

// The bytes of a UTF-8 text in an encoding ("ANSI" and "UTF-8..." unchanged,
// else UTF-16 little-endian, or big-endian for "Unicode Big Endian").
std::string EncodeText(std::string_view text, const std::string& encoding);
// The byte-order mark of an encoding ("" for "ANSI" and "UTF-8").
std::string_view ByteOrderMark(const std::string& encoding);

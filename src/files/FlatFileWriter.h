#pragma once
// A file writer that opens its file safely (an existing file becomes
// name + ".bak", one generation kept), writes the encoding's byte-order mark
// and writes text in the encoding.
#include <string>
#include <string_view>

#include "engine/TextOutputFile.h"
#include "files/FileWriter.h"

class TFlatFileWriter : public TFileWriter {
public:
  ~TFlatFileWriter() override;
  void AfterWork() override;  // closes the file (EInOutError when the data cannot be written out)

  // Creates the folders, keeps the old file as ".bak", creates the file and
  // writes the byte-order mark. EInOutError on failure.
  void OpenFile();
  // Opens the existing file for appending without touching its ".bak".
  void ReopenForAppend();
  // The text in the file's encoding. EInOutError on a write failure.
  void WriteText(std::string_view text);
  bool IsOpen() const { return FFile.IsOpen(); }

protected:
  void CloseFile();

private:
  TTextOutputFile FFile;
};

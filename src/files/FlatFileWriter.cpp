/*
 * Writes text through one TTextOutputFile; OpenFile and ReopenForAppend close any open file before
 * opening, and AfterWork closes it.
 */
#include "files/FlatFileWriter.h"

#include "app/SysUtils.h"

TFlatFileWriter::~TFlatFileWriter() {
  try {
    FFile.Close();
  } catch (const EInOutError&) {
    // A destructor cannot report it; AfterWork is where a failure shows.
  }
}

void TFlatFileWriter::OpenFile() {
  CloseFile();
  CreateOutputFolder();
  FFile.Open(FFileName, FEncoding);
}

void TFlatFileWriter::ReopenForAppend() {
  CloseFile();
  FFile.OpenForAppend(FFileName, FEncoding);
}

void TFlatFileWriter::WriteText(std::string_view text) {
  // Writing before OpenFile or after AfterWork throws instead of losing the text.
  if (!FFile.IsOpen()) throw EInOutError(Format("The file \"%s\" is not open", FFileName));
  FFile.Write(text);
}

void TFlatFileWriter::CloseFile() { FFile.Close(); }

void TFlatFileWriter::AfterWork() { CloseFile(); }

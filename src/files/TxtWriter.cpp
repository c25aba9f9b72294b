#include "files/TxtWriter.h"

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!FWriteHeader) return;
  std::string header;
  for (int i = 0; i < FFieldNames.Count(); ++i) {
    if (i > 0) header += FDelimiter;
    header += FQuote + FFieldNames[i] + FQuote;
  }
  WriteText(header + "\r\n");
}

void TTxtWriter::BeginRow() { FLine.clear(); }

void TTxtWriter::SetValue(int columnIndex, const std::string& value) {
  FLine += FQuote;
  for (char c : value) {
    if (c == '"' && FQuote == "\"")
      FLine += "\"\"";
    else if (c == '\r')
      FLine += ' ';
    else if (c != '\n')
      FLine += c;
  }
  FLine += FQuote;
  if (columnIndex < FFieldNames.Count() - 1) FLine += FDelimiter;
}

void TTxtWriter::Write() {
  FLine += "\r\n";
  WriteText(FLine);
}

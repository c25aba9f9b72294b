/*
 * Writes delimited text rows: BeforeWork opens the file and writes the quoted header, then for
 * each row BeginRow clears FLine, SetValue appends each quoted value, and Write ends it with CR
 * LF.
 */
#include "files/TxtWriter.h"

void TTxtWriter::AppendQuoted(std::string& line, const std::string& value) const {
  line += FQuote;
  for (char c : value) {
    // A double quote is doubled only when it is also the quote character.
    if (c == '"' && FQuote == "\"")
      line += "\"\"";
    else if (FKeepLineBreaks || (c != '\r' && c != '\n'))
      line += c;
    else if (c == '\r')
      line += ' ';
  }
  line += FQuote;
}

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!FWriteHeader) return;
  // Names are values too: a name holding the delimiter or a quote must read back as itself.
  std::string header;
  for (int i = 0; i < FFieldNames.Count(); ++i) {
    if (i > 0) header += FDelimiter;
    AppendQuoted(header, FFieldNames[i]);
  }
  WriteText(header + "\r\n");
}

void TTxtWriter::BeginRow() { FLine.clear(); }

void TTxtWriter::SetValue(int columnIndex, const std::string& value) {
  AppendQuoted(FLine, value);
  // Values must arrive in column order: no delimiter follows the column at index
  // FFieldNames.Count() - 1.
  if (columnIndex < FFieldNames.Count() - 1) FLine += FDelimiter;
}

void TTxtWriter::Write() {
  FLine += "\r\n";
  WriteText(FLine);
}

#pragma once
// Delimited text rows: every value in the quote character (a double quote is
// doubled inside), CR made a blank and LF dropped unless line breaks are
// kept, rows ended by CR LF. The header line's names are quoted the same way.
#include <string>

#include "files/FlatFileWriter.h"

class TTxtWriter : public TFlatFileWriter {
public:
  void BeforeWork() override;  // OpenFile, then the header line when asked
  void BeginRow() override;
  void SetValue(int columnIndex, const std::string& value) override;
  void Write() override;

  void SetDelimiter(const std::string& text) { FDelimiter = text; }
  void SetQuoteChar(char c) { FQuote = std::string(1, c); }
  void SetWriteHeader(bool flag) { FWriteHeader = flag; }
  bool GetWriteHeader() const { return FWriteHeader; }
  void SetFieldTypeNames(const TStringList& names) { FFieldTypeNames = names; }
  // Values keep their CR and LF inside the quotes, as a CSV reader takes
  // them back, instead of being made one line.
  void SetKeepLineBreaks(bool flag) { FKeepLineBreaks = flag; }
  bool GetKeepLineBreaks() const { return FKeepLineBreaks; }

private:
  // The value in the quote character, as the options say.
  void AppendQuoted(std::string& line, const std::string& value) const;

  std::string FLine;
  std::string FDelimiter;
  std::string FQuote;
  bool FWriteHeader = false;
  bool FKeepLineBreaks = false;
};

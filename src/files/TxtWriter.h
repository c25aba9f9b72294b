#pragma once
// Delimited text rows: every value in the quote character (a double quote is
// doubled inside), CR made a blank and LF dropped, rows ended by CR LF.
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

private:
  std::string FLine;
  std::string FDelimiter;
  std::string FQuote;
  bool FWriteHeader = false;
};

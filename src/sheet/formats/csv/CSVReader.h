#pragma once
// Reader of delimited text files (.csv, .txt): one worksheet whose cells are
// typed (booleans, numbers, percentages, dates and times, currency amounts)
// through the worksheet's typed entry, unless the read's parameters turn
// that off (DetectContentTypeParam): then each cell holds its text as the
// file writes it.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/SpreadReader.h"

struct TsCSVParams {
  // What a line break inside a quoted value becomes. 0: the line break as
  // written (LF stays LF); 1: CR LF; 2: CR; 3: LF.
  int LineEnding = 0;
  char Delimiter = ';';
  char QuoteChar = '"';
  std::string Encoding;      // empty: guessed from the file's first bytes
  bool DetectContentType = true;
  std::string TrueText = "TRUE";
  std::string FalseText = "FALSE";
  TFormatSettings FormatSettings;  // every field unset (set up on first use)
  // Used only in writing.
  int SheetIndex = 0;
  std::string NumberFormat;
  bool AutoDetectNumberFormat = true;
};

// The one parameter record every CSV reader uses.
TsCSVParams& CSVParams();

// The encoding of a text file from its first bytes: "utf8bom", "ucs2le" or
// "ucs2be" (by the byte-order mark, or without one when every second byte
// of Latin text is zero), the name after a leading "{%encoding ", "utf8"
// for valid UTF-8 (a sample of 1000 bytes or more may end inside a
// character) and for UTF-8 damaged by bytes that are not (the sample holds
// valid multi-byte characters besides), else the system's 8-bit code page ("ISO-8859-1" where the
// system's is UTF-8; read as its superset, the Windows code page 1252);
// empty for no bytes.
std::string GuessEncoding(std::string_view sample);

class TsCSVReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TsCSVReader";
  // Not taken as plain text by the read path: a UTF-16 file holds NUL bytes.
  static constexpr bool ReadsText = false;
  // Not a ZIP package or OLE file, and either free of NUL bytes at its start
  // or UTF-16 (with or without its byte-order mark).
  static bool AcceptsStream(std::istream& stream);

  explicit TsCSVReader(TsWorkbook& workbook);

  void ReadFile(const std::string& fileName, std::string_view password, const TsStreamParams& params) override;
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;
  void ReadStrings(const TStringList& lines, const TsStreamParams& params) override;

private:
  std::string FWorksheetName = "Sheet1";
  std::string FFileName;  // named in a read error
  TFormatSettings FFormatSettings;
};

extern TsSpreadFormatID sfidCSV;
TsSpreadFormatID RegisterCSVFormat();

#pragma once
// Reader of simple wiki tables written with vertical bars (.wikitable_pipes):
// each line is a row, each "|" starts a cell, "||" makes it bold, a
// "{color:...}" block gives it a background and "[target|text]" keeps the
// target. One worksheet "Table" of text cells.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/SheetTypes.h"
#include "sheet/SpreadReader.h"

struct TWikiTableToken {
  TsColor BackgroundColor = scNotDefined;
  bool HasBackground = false;
  bool Bold = false;
  std::string Value;
};

class TWikiTableTokenizer {
public:
  // The cells of one line, in order; raises ESpreadsheetError "Wrong char!"
  // for anything but a blank between cells.
  void TokenizeString(std::string_view line);
  // The same, each cell handed over as it ends instead of kept.
  void Tokenize(std::string_view line, const std::function<void(TWikiTableToken&)>& onToken);
  // Appends a token with the value and no formatting.
  void AddToken(std::string_view value);
  const std::vector<TWikiTableToken>& Tokens() const { return FTokens; }

private:
  std::vector<TWikiTableToken> FTokens;
};

class TsWikiTableReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TsWikiTableReader";
  // Wiki markup is text: the read path never hands it binary content.
  static constexpr bool ReadsText = true;

  explicit TsWikiTableReader(TsWorkbook& workbook) : TsCustomSpreadReader(workbook) {}

  // Reads the stream line by line: a line or a cell above the read limits
  // is an error of the file, found before more of it is held.
  void ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) override;
  void ReadStrings(const TStringList& lines, const TsStreamParams& params) override;

protected:
  TsSpreadsheetFormat FSubFormat = sfUser;

private:
  void StartPipes();
  // Line number row + 1 of the file.
  void ReadPipesLine(uint32_t row, std::string_view line);
  // The line's first character other than a space, for a message ("\"x\"",
  // "the character U+FEFF").
  static std::string FirstCharacterText(std::string_view line);

  TsWorksheet* FSheet = nullptr;
  TWikiTableTokenizer FTokenizer;
};

class TsWikiTable_PipesReader : public TsWikiTableReader {
public:
  static constexpr std::string_view ClassName = "TsWikiTable_PipesReader";
  explicit TsWikiTable_PipesReader(TsWorkbook& workbook) : TsWikiTableReader(workbook) {
    FSubFormat = sfWikiTable_Pipes;
  }
};

extern TsSpreadFormatID sfidWikiTablePipes;
extern TsSpreadFormatID sfidWikiTableWikiMedia;
// Registers the pipes format (with its reader) and the WikiMedia format
// (which nothing reads).
void RegisterWikiTableFormats();

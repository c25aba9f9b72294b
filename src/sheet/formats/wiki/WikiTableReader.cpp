#include "sheet/formats/wiki/WikiTableReader.h"

#include "app/SysUtils.h"
#include "sheet/HtmlUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"

TsSpreadFormatID sfidWikiTablePipes = sfidUnknown;
TsSpreadFormatID sfidWikiTableWikiMedia = sfidUnknown;

void RegisterWikiTableFormats() {
  if (sfidWikiTablePipes == sfidUnknown || !FormatEntryOfId(sfidWikiTablePipes))
    sfidWikiTablePipes = RegisterSpreadFormat(sfWikiTable_Pipes, SpreadReaderClassOf<TsWikiTable_PipesReader>(), false,
                                              "WikiTable (Pipes)", "WIKITABLE_PIPES", {".wikitable_pipes"});
  if (sfidWikiTableWikiMedia == sfidUnknown || !FormatEntryOfId(sfidWikiTableWikiMedia))
    sfidWikiTableWikiMedia = RegisterSpreadFormat(sfWikiTable_WikiMedia, nullptr, false, "WikiTable (WikiMedia)",
                                                  "WIKITABLE_WIKIMEDIA", {".wikitable_wikimedia"});
}

namespace {

constexpr char CellMarker = '|';
constexpr char LinkOpen = '[';
constexpr char LinkClose = ']';
constexpr char StyleOpen = '{';
constexpr char StyleClose = '}';

// The text of a cell: entities decoded, bytes that are not UTF-8 repaired.
std::string CellValue(std::string_view raw) {
  std::string value = DecodeHtmlEntities(raw);
  if (!IsValidUtf8(value)) value = RepairUtf8(value);
  return value;
}

}  // namespace

void TWikiTableTokenizer::AddToken(std::string_view value) {
  TWikiTableToken& t = FTokens.emplace_back();
  t.Value = CellValue(value);
}

void TWikiTableTokenizer::TokenizeString(std::string_view line) {
  enum { BetweenCells, InCell, InLink, AfterLinkText, InStyle } state = BetweenCells;
  FTokens.clear();
  TWikiTableToken token;
  std::string value, style;
  auto endCell = [&] {
    token.Value = CellValue(value);
    FTokens.push_back(std::move(token));
    token = TWikiTableToken();
    value.clear();
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    switch (state) {
      case BetweenCells:
        if (c == CellMarker) {
          token = TWikiTableToken();
          value.clear();
          if (i + 1 < line.size() && line[i + 1] == CellMarker) {
            token.Bold = true;
            ++i;
          }
          state = InCell;
        } else if (c != ' ') {
          throw ESpreadsheetError("[TWikiTableTokenizer.TokenizeString] Wrong char!");
        }
        break;
      case InCell:
        if (c == CellMarker) {
          endCell();
          state = BetweenCells;
          --i;  // the bar starts the next cell
        } else if (c == LinkOpen) {
          state = InLink;
        } else if (c == StyleOpen) {
          state = InStyle;
        } else {
          value += c;
        }
        break;
      case InLink:
        // A link without a bar ("[target]") keeps its target as the text.
        if (c == CellMarker) state = AfterLinkText;
        else if (c == LinkClose) state = InCell;
        else value += c;
        break;
      case AfterLinkText:
        if (c == LinkClose) state = InCell;
        break;
      case InStyle:
        if (c == StyleClose) {
          state = InCell;
          style = LowerCase(Trim(style));
          if (style.starts_with("color:")) {
            // A colour that does not convert gives no background; it does
            // not fail the file.
            TsColor color = scNotDefined;
            try {
              color = ColorTextToColor(Trim(std::string_view(style).substr(6)));
            } catch (const Exception&) {
            }
            if (color != scNotDefined) {
              token.BackgroundColor = color;
              token.HasBackground = true;
            }
            style.clear();
          }
        } else {
          style += c;
        }
        break;
    }
  }
  if (!value.empty()) endCell();
}

void TsWikiTableReader::ReadStrings(const TStringList& lines, const TsStreamParams&) {
  if (FSubFormat == sfWikiTable_Pipes) ReadPipes(lines);
}

void TsWikiTableReader::ReadPipes(const TStringList& lines) {
  TsWorksheet* sheet = FWorkbook.AppendWorksheet("Table", false);
  TWikiTableTokenizer tokenizer;
  for (int row = 0; row < lines.Count(); ++row) {
    std::string_view line = lines[row];
    // A byte-order mark of a UTF-8 file is no character of the table.
    if (row == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    tokenizer.TokenizeString(line);
    const std::vector<TWikiTableToken>& tokens = tokenizer.Tokens();
    for (size_t col = 0; col < tokens.size(); ++col) {
      const TWikiTableToken& t = tokens[col];
      TCell* cell = sheet->SetCellTextAt(static_cast<uint32_t>(row), static_cast<uint32_t>(col), t.Value);
      if (t.Bold) sheet->SetCellFontStyle(cell, TsFontStyles{fssBold});
      if (t.HasBackground) sheet->SetCellBackgroundColor(cell, t.BackgroundColor);
    }
  }
}

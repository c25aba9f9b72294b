/*
 * Reads a wiki table written with vertical bars into one worksheet of text cells, and registers
 * that format and a WikiMedia one that has no reader class. The reader splits its input into lines
 * and hands each one, with its zero-based row, to ReadPipesLine. There the tokenizer's state
 * machine cuts the line into cells, passing each token to a callback that checks the read limits
 * and writes the cell with its bold and background. StartPipes must run before the first line,
 * since it creates the sheet that every line writes to.
 */
#include "sheet/formats/wiki/WikiTableReader.h"

#include <vector>

#include "app/SysUtils.h"
#include "sheet/HtmlUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/TextDecoding.h"
#include "sheet/Workbook.h"
#include "sheet/formats/TextLineErrors.h"

TsSpreadFormatID sfidWikiTablePipes = sfidUnknown;
TsSpreadFormatID sfidWikiTableWikiMedia = sfidUnknown;

void RegisterWikiTableFormats() {
  // The id is registered again when it is still unknown or no longer names an entry, so calling
  // this twice keeps one registration.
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
  // The new token keeps its default fields, so it has neither bold nor background.
  TWikiTableToken& t = FTokens.emplace_back();
  t.Value = CellValue(value);
}

void TWikiTableTokenizer::TokenizeString(std::string_view line) {
  FTokens.clear();
  // Tokenize resets its token after each callback, so moving out of it here leaves nothing that a
  // later cell reuses.
  Tokenize(line, [this](TWikiTableToken& token) { FTokens.push_back(std::move(token)); });
}

void TWikiTableTokenizer::Tokenize(std::string_view line, const std::function<void(TWikiTableToken&)>& onToken) {
  enum { BetweenCells, InCell, InLink, AfterLinkText, InStyle } state = BetweenCells;
  TWikiTableToken token;
  std::string value, style;
  auto endCell = [&] {
    token.Value = CellValue(value);
    onToken(token);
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
          // A doubled bar opens one bold cell, not an empty cell followed by another.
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
          // Stepping back hands this bar to BetweenCells, which opens the next cell with it: "| a
          // | b" gives the cells " a " and " b ", their blanks kept.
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
      // Whatever follows the link's bar up to "]" is dropped, so "[x|y]" gives the text "x".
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
              // The color text starts after the six characters of "color:".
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
  // A last cell without a closing bar still counts, but a cell left empty at the line's end is
  // dropped with its style: "| a |" yields one cell.
  if (!value.empty()) endCell();
}

void TsWikiTableReader::ReadFromStream(std::istream& stream, std::string_view password, const TsStreamParams& params) {
  if (FSubFormat != sfWikiTable_Pipes) return;
  // UTF-16 text is turned into UTF-8 as a whole first: its line breaks are
  // two bytes.
  if (StreamIsUtf16Text(stream)) {
    std::string storage;
    TsMemoryStream text(std::string(StreamTextAsUtf8(stream, storage, FWorkbook.FileName)));
    // Freeing the converted text before the recursive call leaves only the memory stream's copy
    // held.
    storage = std::string();
    ReadFromStream(text, password, params);
    return;
  }
  StartPipes();
  // Lines end at CR, LF or CR LF, as in a list of lines.
  std::string line;
  uint32_t row = 0;
  bool afterCR = false;
  std::vector<char> piece(size_t{1} << 16);
  // The last read fails when it fills less than the piece, but gcount still gives the bytes it
  // got.
  while (stream.read(piece.data(), static_cast<std::streamsize>(piece.size())) || stream.gcount() > 0) {
    std::string_view bytes(piece.data(), static_cast<size_t>(stream.gcount()));
    while (!bytes.empty()) {
      // A CR at the end of one piece and its LF at the start of the next still make one line end.
      if (afterCR && bytes.front() == '\n') bytes.remove_prefix(1);
      afterCR = false;
      const size_t end = bytes.find_first_of("\r\n");
      const std::string_view part = bytes.substr(0, end);
      // The check comes before the append, so a line over the limit is refused before it is held
      // whole.
      if (line.size() + part.size() > ReadLimits.MaxTextLineSize)
        throw ESpreadsheetReadLimitError(LineTooLongError(FWorkbook.FileName, int64_t{row} + 1, ReadLimits.MaxTextLineSize));
      line.append(part);
      // No line end in the rest of the piece means the line goes on in the next one.
      if (end == std::string_view::npos) break;
      afterCR = bytes[end] == '\r';
      bytes.remove_prefix(end + 1);
      // An empty line still takes a row, so sheet rows stay aligned with the file's lines.
      ReadPipesLine(row++, line);
      line.clear();
    }
  }
  if (stream.bad()) throw EInOutError("Cannot read the stream");
  // The last line needs no line end.
  if (!line.empty()) ReadPipesLine(row, line);
}

void TsWikiTableReader::ReadStrings(const TStringList& lines, const TsStreamParams&) {
  if (FSubFormat != sfWikiTable_Pipes) return;
  StartPipes();
  for (int row = 0; row < lines.Count(); ++row) {
    if (lines[row].size() > ReadLimits.MaxTextLineSize)
      throw ESpreadsheetReadLimitError(LineTooLongError(FWorkbook.FileName, int64_t{row} + 1, ReadLimits.MaxTextLineSize));
    ReadPipesLine(static_cast<uint32_t>(row), lines[row]);
  }
}

void TsWikiTableReader::StartPipes() {
  FSheet = FWorkbook.AppendWorksheet("Table", false);
  HoldSheetText(*FSheet);
  // Every cell is a text, whose decimal marks are noted as it comes.
  FSheet->ColumnMarks().SetComplete(true);
}

void TsWikiTableReader::ReadPipesLine(uint32_t row, std::string_view line) {
  // A byte-order mark of a UTF-8 file is no character of the table.
  if (row == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  if (!IsValidUtf8(line))
    throw ESpreadsheetReadError(
        TextLineError(FWorkbook.FileName, int64_t{row} + 1, "holds bytes that are not UTF-8 in a file of UTF-8 text"));
  uint32_t col = 0;
  try {
    FTokenizer.Tokenize(line, [&](TWikiTableToken& t) {
      if (t.Value.size() > ReadLimits.MaxTextCellSize)
        throw ESpreadsheetReadLimitError(CellTooLongError(FWorkbook.FileName, int64_t{row} + 1, ReadLimits.MaxTextCellSize));
      // Checked before the write, so col never exceeds MaxTextLineFields cells.
      if (col >= ReadLimits.MaxTextLineFields)
        throw ESpreadsheetReadLimitError(TooManyFieldsError(FWorkbook.FileName, int64_t{row} + 1, ReadLimits.MaxTextLineFields));
      // Cells of the line written before an error stay in the sheet.
      FSheet->ColumnMarks().Note(row, col, t.Value);
      TCell* cell = FSheet->SetCellTextAt(row, col++, t.Value);
      if (t.Bold) FSheet->SetCellFontStyle(cell, TsFontStyles{fssBold});
      if (t.HasBackground) FSheet->SetCellBackgroundColor(cell, t.BackgroundColor);
    });
  } catch (const ESpreadsheetReadLimitError&) {
    throw;
  } catch (const ESpreadsheetError&) {
    // The tokenizer refuses what stands before a row's first "|": the
    // file's line and that character say what is wrong.
    throw ESpreadsheetReadError(TextLineError(FWorkbook.FileName, int64_t{row} + 1,
                                              Format("is not a row of a wiki table: a row starts with \"|\", but this "
                                                     "one starts with %s",
                                                     FirstCharacterText(line))));
  }
}

std::string TsWikiTableReader::FirstCharacterText(std::string_view line) {
  const size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos) return "spaces alone";
  const std::string_view rest = line.substr(at);
  // The line is valid UTF-8 by now, so the first code point's bytes decode: a pair such as D83D
  // DE00 combines to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  const std::u16string units = Utf8ToUtf16(rest.substr(0, Utf8PrefixBytes(rest, 1)));
  uint32_t cp = units.empty() ? 0 : units[0];
  if (units.size() == 2) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[1] - 0xDC00);
  // Only printable ASCII other than a space is quoted; a tab comes out as "the character U+0009".
  if (cp > 0x20 && cp < 0x7F) return Format("\"%c\"", static_cast<char>(cp));
  return Format("the character U+%.4X", cp);
}

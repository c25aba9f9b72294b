// Types arbitrary text into a cell, with and without format detection and
// under a second locale picked by the first byte, and converts it as an HTML
// fragment. Checks: text that holds no formatting tag and is not recognised
// as a value is shown exactly as typed, and so is a text typed as a date or
// time into a cell without format; rich-text runs start inside the text and
// name fonts of the workbook; a plain decimal reads as the general number
// reader reads it.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/SysUtils.h"
#include "sheet/HtmlRichText.h"
#include "sheet/NumTextParsers.h"
#include "sheet/Workbook.h"

namespace {

void CheckRuns(const TsWorkbook& book, const std::string& plain, const TsRichTextParams& runs) {
  for (const auto& r : runs) {
    if (r.FirstIndex < 1 || static_cast<size_t>(r.FirstIndex) > Utf8Length(plain) + 1) std::abort();
    if (!book.FontAt(r.FontIndex)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool detect = data[0] & 1;
  const bool comma = data[0] & 2;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TsWorkbook book;
  if (comma) {
    book.FormatSettings().DecimalSeparator = ',';
    book.FormatSettings().ThousandSeparator = '.';
    book.FormatSettings().DateSeparator = '.';
    book.FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  }
  TsWorksheet* sheet = book.AppendWorksheet("Sheet1");
  sheet->Options.Set(soAutoDetectFormat, detect);
  TCell* cell = sheet->ObtainCell(0, 0);
  sheet->SetCellFromText(cell, text);
  const std::string shown = sheet->GetDisplayText(cell);
  if (cell->ContentKind == ckText && !HoldsRichTextTags(text)) {
    const std::string_view typed = text.starts_with('\'') ? std::string_view(text).substr(1) : std::string_view(text);
    if (shown != typed) std::abort();
  }
  if (detect && cell->ContentKind == ckDateTime && shown != text) std::abort();
  CheckRuns(book, shown, sheet->CellRichTextParams(*cell));
  // A plain decimal, which typed entry takes on a shortcut, is the number the
  // general reader reads from it, and keeps every digit.
  const char separator = book.FormatSettings().DecimalSeparator;
  double fast = 0, general = 0;
  if (TryPlainDecimalToNumber(text, separator, fast) &&
      (!TryStrToFloat(text, general, book.FormatSettings()) ||
       std::bit_cast<uint64_t>(fast) != std::bit_cast<uint64_t>(general) || NumberWouldLoseDigits(text, separator)))
    std::abort();

  std::string plain;
  TsRichTextParams runs;
  ConvertHtmlToRichText(&book, book.DefaultFontObject(), text, plain, runs, detect ? "html:" : "");
  CheckRuns(book, plain, runs);
  return 0;
}

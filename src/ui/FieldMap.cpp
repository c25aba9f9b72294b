/*
 * Reads and writes the column-map text, one entry per source column joined by '|', with fields
 * Include*Source*Dest*DateFormat*Flag joined by '*'. A backslash escapes '*', '|' or a backslash.
 * ParseFieldMap and FormatFieldMap convert between the text and items. ValidateFieldMap checks the
 * included entries. TFieldsMapper builds a default map from matching names, and
 * TFieldsMapStringTranslator loads a map into the source and destination options. The rest fills
 * and sizes the grids that show the map and preview rows.
 */
#include "ui/FieldMap.h"

#include "app/SysUtils.h"
#include "app/StringList.h"
#include "app/Utils.h"
#include "engine/DataReader.h"
#include "engine/DateFormatMatcher.h"
#include "engine/DateFormatParser.h"
#include "engine/DestOptions.h"
#include "engine/SourceOptions.h"
#include "ui/StringGrid.h"

namespace {
bool IsSpecial(char c) { return c == '*' || c == '|' || c == '\\'; }

// Splits at unescaped separators, removing the escapes.
std::vector<std::string> SplitEscaped(const std::string& text, char separator, bool unescape) {
  // Starts with one empty part, so text with no separator gives one part, and two separators in a
  // row give an empty part between them.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && IsSpecial(text[i + 1])) {
      // When unescape is false the backslash is kept, so the '|' split leaves '*' escapes for the
      // '*' split. Example: "1*a\|b*X" gives one entry "1*a|b*X" after the '|' split keeps "\|"
      // as... no: it keeps "1*a\|b*X" whole, and the '*' split then gives "1", "a|b" and "X".
      if (!unescape) parts.back() += c;
      parts.back() += text[++i];
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The first `count` code points of a UTF-8 text.
std::string FirstCodePoints(const std::string& text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < count; ++n) {
    // Steps past one lead byte, then past any UTF-8 continuation bytes (10xxxxxx), so a character
    // is never cut in half.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

bool ReadBool(const std::string& text) {
  bool value = false;
  // Text that does not parse as a boolean counts as false.
  return TryStrToBool(Trim(text), value) && value;
}
}  // namespace

std::string EscapeFieldMapName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // A backslash is escaped only when it is last or stands before a special character, so "a\b"
    // stays as it is. Example: "a\*" becomes "a\\\*", which SplitEscaped turns back into "a\*".
    bool escape = c == '*' || c == '|' || (c == '\\' && (i + 1 == name.size() || IsSpecial(name[i + 1])));
    if (escape) out += '\\';
    out += c;
  }
  return out;
}

std::vector<TFieldMapItem> ParseFieldMap(const std::string& text) {
  std::vector<TFieldMapItem> items;
  // Empty text gives no items; otherwise the split would give one empty entry.
  if (text.empty()) return items;
  for (const std::string& entry : SplitEscaped(text, '|', false)) {
    std::vector<std::string> parts = SplitEscaped(entry, '*', true);
    TFieldMapItem item;
    // Fields missing from a short entry keep the defaults of TFieldMapItem.
    item.Include = ReadBool(parts[0]);
    if (parts.size() > 1) item.Source = parts[1];
    if (parts.size() > 2) item.Dest = parts[2];
    if (parts.size() > 3) item.DateFormat = parts[3];
    if (parts.size() > 4) item.Flag = ReadBool(parts[4]);
    items.push_back(item);
  }
  return items;
}

std::string FormatFieldMap(const std::vector<TFieldMapItem>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    const TFieldMapItem& item = items[i];
    if (i > 0) text += '|';
    text += BoolToStr(item.Include) + "*" + EscapeFieldMapName(item.Source) + "*" + EscapeFieldMapName(item.Dest) +
            "*" + EscapeFieldMapName(item.DateFormat) + "*" + BoolToStr(item.Flag);
  }
  return text;
}

std::string ValidateFieldMap(const std::string& text) {
  std::vector<TFieldMapItem> items = ParseFieldMap(text);
  std::vector<size_t> included;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].Include) continue;
    // Field numbers in messages start at 1, counting all entries, not just the included ones.
    if (items[i].Dest.empty()) return "please config field #" + IntToStr(static_cast<int>(i) + 1);
    included.push_back(i);
  }
  if (included.empty()) return "please select fields";
  // Every ordered pair is checked, so a duplicate is reported when the later one is a. Example:
  // items 2 and 5 with the same Dest give "Destination field #2 should not same as destination
  // field #5".
  for (size_t a : included)
    for (size_t b : included)
      if (a != b && items[a].Dest == items[b].Dest)
        return "Destination field #" + IntToStr(static_cast<int>(b) + 1) + " should not same as destination field #" +
               IntToStr(static_cast<int>(a) + 1) + " please change it";
  return {};
}

void TFieldsMapper::BuildDefault() {
  // Names are matched without regard to case, but Dest takes the target's own spelling. A source
  // column with no match stays excluded with an empty Dest.
  TStringList fields = DestOptions->GetTargetFieldList();
  TStringList lower;
  for (const auto& f : fields) lower.Add(LowerCase(f));
  std::vector<TFieldMapItem> items;
  for (int i = 0; i < SourceOptions->OriginColumnNames.Count(); ++i) {
    TFieldMapItem item;
    item.Source = SourceOptions->ColumnTitle(i);
    int k = lower.IndexOf(LowerCase(item.Source));
    if (k >= 0) {
      item.Include = true;
      item.Dest = fields[k];
      if (TDateFormatMatcher* matcher = DestOptions->GetDateFormatMatcher())
        item.DateFormat = matcher->MatchColumnFormat(item.Dest, i, SourceOptions->SampleRows);
    }
    items.push_back(item);
  }
  FMapText = FormatFieldMap(items);
}

void TFieldsMapStringTranslator::Apply(const std::string& text) {
  // Both option sets are cleared first. Each entry's position is taken as its source column index,
  // so the entries must follow the source's column order.
  SourceOptions->ClearSelectedColumns();
  DestOptions->ClearDestItems();
  std::vector<TFieldMapItem> items = ParseFieldMap(text);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].Include) continue;
    SourceOptions->AddSelectedColumn(static_cast<int>(i), items[i].Source);
    DestOptions->AddLoadedDestItem(TDestItemInfo{items[i].Dest, items[i].DateFormat, "", items[i].Flag});
  }
}

std::string DateFormatRefusal(TDestOptions& dest, const std::string& field, const std::string& format) {
  TDateFormatMatcher* matcher = dest.GetDateFormatMatcher();
  TDateFormatParser* parser = matcher ? matcher->GetParser() : nullptr;
  // No refusal when there is no parser, the format is empty, or the field is not a date field.
  if (!parser || format.empty() || !matcher->IsDateField(field)) return {};
  std::string accepted, reason;
  if (parser->AcceptFieldFormat(format, matcher->IsTimeField(field), accepted, reason)) return {};
  return "The Date Format \"" + format + "\" of the field \"" + field + "\": " + reason;
}

void SetCheckColumn(TStringGrid& grid, int column, bool value) {
  // Starts at row 1 because row 0 holds the titles.
  for (int r = 1; r <= grid.RowCount(); ++r) grid.SetCell(column, r, value ? "1" : "0");
}

void SetDateFormatPickList(TStringGrid& grid, TDestOptions& dest, int column) {
  TStringList formats;
  if (TDateFormatMatcher* matcher = dest.GetDateFormatMatcher()) formats = matcher->GetDateFormats();
  // The Date Format column is hidden when the matcher offers no formats.
  grid.SetColHidden(column, formats.Empty());
  if (!formats.Empty()) grid.SetPickList(column, formats);
}

void FillGridFromOptions(TStringGrid& grid, TSourceOptions& source, TDestOptions& dest,
                         const TMapGridColumns& columns) {
  SetDateFormatPickList(grid, dest, columns.DateFormat);
  grid.SetRowCount(source.OriginColumnCount());
  for (int i = 0; i < source.OriginColumnCount(); ++i) {
    int row = i + 1;
    grid.SetCell(columns.SourceName, row, source.ColumnTitle(i));
    int k = source.IndexOfSelectedColumn(i);
    // A selected column counts only when its position k indexes an existing destination item.
    bool selected = k >= 0 && k < dest.DestFieldCount();
    grid.SetCell(columns.Include, row, selected ? "1" : "0");
    grid.SetCell(columns.DestField, row, selected ? dest.GetDestFieldName(k) : "");
    grid.SetCell(columns.DateFormat, row, selected ? dest.GetDestDateFormat(k) : "");
    // A column number of 0 means the grid has no such column.
    if (columns.NullIf) grid.SetCell(columns.NullIf, row, selected ? dest.GetDestNullIf(k) : "");
    if (columns.Flag) grid.SetCell(columns.Flag, row, selected && dest.IsDestItemFlagged(k) ? "1" : "0");
  }
}

void FitColumnToText(TStringGrid& grid, int column, const std::string& text) {
  int width = grid.ColWidth(column);
  // A width of 301 or more is set back to 300. Otherwise the column grows only when the text is
  // wider, and then to the width of the text plus "ok".
  if (width >= 301) {
    grid.SetColWidth(column, 300);
    return;
  }
  if (grid.TextWidth(text) > width) grid.SetColWidth(column, grid.TextWidth(text + "ok"));
}

void ShowRowPreview(TStringGrid& grid, TDataReader& reader, int maxRows) {
  int columns = reader.GetColumnCount();
  int rowCount = reader.GetRowCount();
  // A negative row count means the count is unknown, so up to maxRows rows are read.
  int rows = rowCount < 0 ? maxRows : std::min(maxRows, rowCount);
  grid.SetSize(columns, rows);
  for (int c = 0; c < columns; ++c) {
    grid.SetColWidth(c + 1, 64);
    if (!reader.HasHeader()) continue;
    std::string name = reader.GetColumnName(c);
    grid.SetCell(c + 1, 0, name);
    grid.SetColWidth(c + 1, std::max(grid.ColWidth(c + 1), grid.TextWidth(name + "good")));
  }
  int shown = 0;
  for (int r = 1; r <= rows && reader.HasNext(); ++r) {
    reader.Next();
    grid.SetCell(0, r, IntToStr(r));
    for (int c = 0; c < columns; ++c) {
      // Each shown value is cut to 600 characters before it is measured.
      std::string value = FirstCodePoints(reader.GetValue(c), 600);
      grid.SetCell(c + 1, r, value);
      FitColumnToText(grid, c + 1, value);
    }
    shown = r;
  }
  // If the reader ran out early, the grid shrinks to the rows actually shown.
  grid.SetRowCount(shown);
}

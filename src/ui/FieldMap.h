#pragma once
// Column maps as the wizard keeps and shows them: the one-line field map
// text, the default map by matching names, applying a map to a source and a
// destination, and the grid routines the pages share (check columns, grid
// fill from the options, date-format pick lists, row previews).
//
// Field map text: items joined by "|", each "include*source*destination
// [*date format[*flag]]", include and flag written "-1"/"0". A "*", "|" or a
// backslash that would read as an escape inside a name is written with a
// backslash before it, so such names survive; other names read as before.
#include <string>
#include <vector>

class TConvertSession;
class TDataReader;
class TDestOptions;
class TSourceOptions;
class TStringGrid;

struct TFieldMapItem {
  bool Include = false;
  std::string Source;
  std::string Dest;
  std::string DateFormat;
  bool Flag = false;
  bool operator==(const TFieldMapItem&) const = default;
};

std::vector<TFieldMapItem> ParseFieldMap(const std::string& text);
std::string FormatFieldMap(const std::vector<TFieldMapItem>& items);
// A name as it stands in the text, and back.
std::string EscapeFieldMapName(const std::string& name);
// The first finding that makes the map unusable; "" when usable.
std::string ValidateFieldMap(const std::string& text);

// The map of every source column to the destination field of the same name
// (letter case ignored), with the detected date format.
class TFieldsMapper {
public:
  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  void BuildDefault();
  const std::string& MapText() const { return FMapText; }

private:
  std::string FMapText;
};

// Sets the source's column selection and the destination's items from a map.
class TFieldsMapStringTranslator {
public:
  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  void Apply(const std::string& text);
};

// Why a date field of the destination would read its dates otherwise under
// the date format typed or chosen for it (TDateFormatParser::AcceptFieldFormat):
// the format, the field, what is wrong and a spelling that reads them; ""
// for a format it takes and for a field that holds no dates.
std::string DateFormatRefusal(TDestOptions& dest, const std::string& field, const std::string& format);

// "1" or "0" into a column of every data row.
void SetCheckColumn(TStringGrid& grid, int column, bool value);
// The destination's known date formats as the column's pick list; the
// column is hidden when there are none.
void SetDateFormatPickList(TStringGrid& grid, TDestOptions& dest, int column);
struct TMapGridColumns {
  int SourceName = 0, Include = 0, DestField = 0, DateFormat = 0;
  int NullIf = 0;  // 0: the grid has none
  int Flag = 0;    // 0: the grid has none
};
// One row per origin column of the session's current source, with the
// selection and the destination items.
void FillGridFromOptions(TStringGrid& grid, TSourceOptions& source, TDestOptions& dest,
                         const TMapGridColumns& columns);
// The first rows of an open reader, column widths fitted to the texts.
void ShowRowPreview(TStringGrid& grid, TDataReader& reader, int maxRows);
// Widens a column for a text: a column of 301 pixels or more becomes 300; a
// narrower one that is narrower than the text becomes text + "ok" wide.
void FitColumnToText(TStringGrid& grid, int column, const std::string& text);

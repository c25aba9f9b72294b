// What a table's styles and the settings member say about a worksheet as a
// whole: column widths and flags, direction, tab colour, the active table,
// cursor, zoom, frozen panes, grid lines and headers.
#include "app/SysUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/XmlUtils.h"
#include "sheet/formats/ods/OdsReader.h"

// Applies the first table style whose name matches; an empty name or no match leaves the sheet
// unchanged.
void TsSpreadOpenDocReader::ApplyTableStyle(std::string_view styleName) {
  if (styleName.empty()) return;
  for (const TTableStyleData& d : FTableStyles) {
    if (d.Name != styleName) continue;
    // Only a definite left-to-right or right-to-left mode is passed on, while the tab colour is
    // set whatever value the style holds.
    if (d.BiDiMode == bdLTR || d.BiDiMode == bdRTL) FSheet->ChangeBiDiMode(d.BiDiMode);
    FSheet->ChangeTabColor(d.TabColor);
    return;
  }
}

void TsSpreadOpenDocReader::ApplyColWidths() {
  const float defaultWidth = FSheet->GetDefaultColWidthInUnits(FWorkbook.Units());
  // Columns count up to the last one holding a cell, extended to any hidden or page-break column:
  // with cells up to column 4 and a hidden column 9, lastCol is 9 and a plain column 12 is
  // skipped.
  int64_t lastCol = FSheet->MaxCellColumnIndex();
  for (const TColumnData& d : FColumns)
    if (d.Hidden || d.PageBreak) lastCol = std::max<int64_t>(lastCol, d.Col);
  for (const TColumnData& d : FColumns) {
    if (d.Col > lastCol) continue;
    // ColStyleIndex must be a valid index into FColumnStyles, since it is used without a range
    // check.
    const TColumnStyleData& style = FColumnStyles[static_cast<size_t>(d.ColStyleIndex)];
    const float width = static_cast<float>(style.ColWidth);
    // A width of -1 marks a style without one; a width within 0.001 of the default is left as the
    // default, so only real differences become custom widths.
    if (style.ColWidth != -1 && std::abs(width - defaultWidth) > 0.001f)
      FSheet->SetColWidth(d.Col, width, FWorkbook.Units(), cwtCustom);
    if (d.Hidden) FSheet->MarkColumnHidden(static_cast<uint32_t>(d.Col));
    if (d.PageBreak) FSheet->MarkColPageBreak(static_cast<uint32_t>(d.Col));
  }
}

void TsSpreadOpenDocReader::ReadSettings(pugi::xml_node settings) {
  bool showGrid = true, showHeaders = true;
  int cursorCol = 0, cursorRow = 0;
  double zoom = 100;
  for (pugi::xml_node set = settings.first_child(); set; set = set.next_sibling()) {
    // Only the ooo:view-settings set holds the view items; other config sets are skipped.
    if (set.type() != pugi::node_element || XmlAttributeValue(set, "config:name") != "ooo:view-settings") continue;
    for (pugi::xml_node views = set.first_child(); views; views = views.next_sibling()) {
      if (std::string_view(views.name()) != "config:config-item-map-indexed" ||
          XmlAttributeValue(views, "config:name") != "Views")
        continue;
      for (pugi::xml_node view : views.children()) {
        for (pugi::xml_node item : view.children()) {
          const std::string_view kind = item.name();
          if (kind == "config:config-item") {
            // Names are lowered before comparison, so they match in any case; ActiveTable keeps
            // the table's name as text.
            const std::string name = LowerCase(XmlAttributeValue(item, "config:name"));
            if (name == "activetable") FActiveSheet = std::string(XmlNodeText(item));
            else if (name == "showgrid" && XmlNodeText(item) == "false") showGrid = false;
            else if (name == "hascolumnrowheaders" && XmlNodeText(item) == "false") showHeaders = false;
          } else if (kind == "config:config-item-map-named" && XmlAttributeValue(item, "config:name") == "Tables") {
            for (pugi::xml_node table = item.first_child(); table; table = table.next_sibling()) {
              if (table.type() != pugi::node_element) continue;
              const std::string_view tableName = XmlAttributeValue(table, "config:name");
              if (tableName.empty()) continue;
              TsWorksheet* sheet = SheetOfTable(tableName);
              // Tables that name no sheet of the workbook are skipped.
              if (!sheet) continue;
              int hMode = 0, vMode = 0;
              for (pugi::xml_node v = table.first_child(); v; v = v.next_sibling()) {
                if (v.type() != pugi::node_element) continue;
                const std::string_view n = XmlAttributeValue(v, "config:name");
                const std::string_view text = XmlNodeText(v);
                if (n == "CursorPositionX") cursorCol = StrToInt(text);
                else if (n == "CursorPositionY") cursorRow = StrToInt(text);
                else if (n == "VerticalSplitMode") vMode = StrToInt(text);
                else if (n == "HorizontalSplitMode") hMode = StrToInt(text);
                else if (n == "VerticalSplitPosition" || n == "HorizontalSplitPosition") StrToInt(text);
                else if (n == "ZoomValue") zoom = StrToFloat(text, FPointSettings);
              }
              // A split mode of 2 in either direction sets frozen panes; any other pair of modes
              // clears the option.
              sheet->Options.Set(soFrozenPanes, hMode == 2 || vMode == 2);
              // Negative cursor positions are clamped to 0, and SetActiveCell takes the row before
              // the column.
              sheet->SetActiveCell(static_cast<uint32_t>(std::max(cursorRow, 0)),
                                   static_cast<uint32_t>(std::max(cursorCol, 0)));
              // The zoom value is a percentage, so 150 becomes a factor of 1.5.
              sheet->ChangeZoomFactor(zoom / 100);
            }
          }
        }
      }
    }
  }
  // The grid and header flags come from the view items but go to every sheet of the workbook, and
  // they only ever remove these options, never add them.
  for (int i = 0; i < FWorkbook.SheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook.WorksheetAt(i);
    if (!showGrid) sheet->Options.Exclude(soGridLines);
    if (!showHeaders) sheet->Options.Exclude(soHeaders);
  }
}

// The Excel 2003 XML reader's styles, workbook settings and sheet settings.
#include <array>

#include "app/SysUtils.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/XmlScanner.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLShared.h"

namespace {

// By fill style: the pattern names of the file (0 never matches).
constexpr std::array<std::string_view, 19> FillPatternNames = {
    "",           "Solid",          "Gray75",         "Gray50",         "Gray25",
    "Gray125",    "Gray0625",       "HorzStripe",     "VertStripe",     "DiagStripe",
    "ReverseDiagStripe", "ThinHorzStripe", "ThinVertStripe", "ThinDiagStripe", "ThinReverseDiagStripe",
    "DiagCross",  "ThinDiagCross",  "ThickDiagCross", "ThinHorzCross"};

// Pairs each ss:Position value of a Border element with the cell side it sets.
struct TBorderPosition {
  std::string_view Name;
  TsCellBorder Side;
};
// Each Border child is matched by name against every entry, so the order of this table does not
// matter.
constexpr TBorderPosition BorderPositions[] = {{"Top", cbNorth},     {"Left", cbWest},
                                               {"Right", cbEast},    {"Bottom", cbSouth},
                                               {"DiagonalRight", cbDiagUp}, {"DiagonalLeft", cbDiagDown}};

// The line style of a border, or false to keep the one the record has.
bool BorderLineStyle(std::string_view lineStyle, std::string_view weight, TsLineStyle& out) {
  // Weight "2" selects the medium form of the dashed styles as well as of Continuous: LineStyle
  // "Dash" with Weight "2" gives lsMediumDash, while any other weight gives lsDashed.
  const bool medium = weight == "2";
  // Continuous lines take their thickness from the weight: "1" thin, "2" medium, "3" thick, no
  // weight hair; any other weight answers false.
  if (lineStyle == "Continuous") {
    if (weight == "1") out = lsThin;
    else if (medium) out = lsMedium;
    else if (weight == "3") out = lsThick;
    else if (weight.empty()) out = lsHair;
    else return false;
  } else if (lineStyle == "Double") out = lsDouble;
  else if (lineStyle == "Dot") out = lsDotted;
  else if (lineStyle == "Dash") out = medium ? lsMediumDash : lsDashed;
  else if (lineStyle == "DashDot") out = medium ? lsMediumDashDot : lsDashDot;
  else if (lineStyle == "DashDotDot") out = medium ? lsMediumDashDotDot : lsDashDotDot;
  else if (lineStyle == "SlantDashDot") out = lsSlantDashDot;
  else return false;
  // Reached only when out was assigned; every unknown style or Continuous weight returned false
  // above with out left untouched.
  return true;
}

// The number-format kind and text a format name of the file stands for;
// false for "General" and the names that set no format. Texts that are no
// name are format strings of their own.
bool NamedNumberFormat(std::string_view name, const TFormatSettings& fs, TsNumberFormat& kind,
                       std::string& format) {
  // One row of the named numeric formats; Decimals is passed unchanged to BuildNumberFormatString.
  struct TNumberName {
    std::string_view Name;
    TsNumberFormat Kind;
    int Decimals;
  };
  // Names whose format string is built from the workbook's format settings, so separators follow
  // that locale.
  static constexpr TNumberName numbers[] = {
      {"Standard", nfFixedTh, 2}, {"Fixed", nfFixed, 2}, {"Percent", nfPercentage, 2}, {"Scientific", nfExp, -1}};
  // Date and time names map to a kind only, and the format text is built from the settings.
  static constexpr std::pair<std::string_view, TsNumberFormat> dates[] = {
      {"Short Date", nfShortDate},      {"Short Time", nfShortTime},   {"General Date", nfShortDateTime},
      {"Long Date", nfLongDate},        {"Long Time", nfLongTime}};
  // Names that stand for fixed custom format strings, stored as nfCustom.
  static constexpr std::pair<std::string_view, std::string_view> texts[] = {
      {"Medium Date", "d-mmm-yy"},
      {"Medium Time", "h:mm AM/PM"},
      {"Yes/No", "\"Yes\";\"Yes\";\"No\""},
      {"True/False", "\"True\";\"True\";\"False\""},
      {"On/Off", "\"On\";\"On\";\"Off\""}};
  // False keeps whatever number format the style already has, for example the one copied from its
  // parent.
  if (name.empty() || name == "General" || name == "General Number") return false;
  for (const TNumberName& n : numbers) {
    if (name != n.Name) continue;
    kind = n.Kind;
    format = BuildNumberFormatString(kind, fs, n.Decimals);
    return true;
  }
  for (const auto& [text, k] : dates) {
    if (name != text) continue;
    kind = k;
    format = BuildDateTimeFormatSstring(kind, fs);
    return true;
  }
  // Both currency names build a two-decimal currency format and differ only in the symbol text
  // passed.
  if (name == "Currency" || name == "Euro Currency") {
    kind = nfCurrency;
    format = MakeCurrencyFormatString(kind, fs, 2, -1, -1, name == "Currency" ? "?" : "\xE2\x82\xAC");
    return true;
  }
  for (const auto& [text, f] : texts) {
    if (name != text) continue;
    kind = nfCustom;
    format = f;
    return true;
  }
  // Any other text is taken as a format string itself: "0.000" is registered as written, with kind
  // nfGeneral.
  kind = nfGeneral;
  format = name;
  return true;
}

// Answers fallback for any text TryStrToInt rejects, so callers keep their earlier value.
int32_t IntText(std::string_view text, int32_t fallback) {
  int v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

}  // namespace

// --- styles ---

void TsSpreadExcelXMLReader::ReadStyles(TXmlScanner& x) {
  // Children other than Style are skipped, so the scanner ends at the Styles end tag.
  XmlForEachChild(x, [&] {
    if (x.Name() == "Style") ReadStyle(x);
    else x.SkipElement();
  });
  // The name map is filled only after all styles are read; emplace keeps the first index when a
  // name appears twice.
  for (int i = 0; i < FStyles.Count(); ++i) FStyleByName.emplace(FStyles.ItemPointer(i)->Name, i);
  // Clears the one-entry lookup cache so that no index from before this read is reused.
  FLastStyleName.clear();
  FLastStyleIndex = -1;
}

// Builds one style from its parent and its children, then adds it to FStyles.
void TsSpreadExcelXMLReader::ReadStyle(TXmlScanner& x) {
  TsCellFormat fmt;
  const std::string_view parentName = x.AttributeValue("ss:Parent");
  // The parent is searched only among the styles already added, so it must appear earlier in the
  // file; a missing or unknown parent gives a reset format.
  const int parent = parentName.empty() ? -1 : FStyles.IndexOfFormatName(parentName);
  if (parent >= 0) fmt = *FStyles.ItemPointer(parent);
  else ResetCellFormat(fmt);
  // Set after the parent copy so that the style keeps its own ID, not its parent's.
  fmt.Name = x.AttributeValue("ss:ID");
  XmlForEachChild(x, [&] {
    const std::string_view name = x.Name();
    // ReadBorders walks its children to the Borders end tag itself, so it must not be followed by
    // SkipElement.
    if (name == "Borders") {
      ReadBorders(x, fmt);
      return;
    }
    if (name == "Alignment") ReadAlignment(x, fmt);
    else if (name == "Interior") ReadInterior(x, fmt);
    else if (name == "Font") ReadFont(x, fmt);
    else if (name == "NumberFormat") ReadNumberFormat(x, fmt);
    else if (name == "Protection") ReadCellProtection(x, fmt);
    // The other readers only look at attributes of the start tag, so the element's content is
    // skipped here.
    x.SkipElement();
  });
  // Added by AddUnique.
  FStyles.AddUnique(fmt);
}

void TsSpreadExcelXMLReader::ReadAlignment(const TXmlScanner& x, TsCellFormat& fmt) const {
  const std::string_view vert = x.AttributeValue("ss:Vertical");
  if (!vert.empty()) {
    if (vert == "Top") fmt.VertAlignment = vaTop;
    else if (vert == "Center") fmt.VertAlignment = vaCenter;
    else if (vert == "Bottom") fmt.VertAlignment = vaBottom;
    // Only the three known values set the flag; any other value clears it and leaves VertAlignment
    // as inherited.
    fmt.UsedFormattingFields.Set(uffVertAlign, vert == "Top" || vert == "Center" || vert == "Bottom");
  }
  const std::string_view hor = x.AttributeValue("ss:Horizontal");
  if (!hor.empty()) {
    if (hor == "Left") fmt.HorAlignment = haLeft;
    else if (hor == "Center") fmt.HorAlignment = haCenter;
    else if (hor == "Right") fmt.HorAlignment = haRight;
    // Same rule as the vertical alignment: an unknown value such as "Justify" clears uffHorAlign.
    fmt.UsedFormattingFields.Set(uffHorAlign, hor == "Left" || hor == "Center" || hor == "Right");
  }
  const std::string_view rotate = x.AttributeValue("ss:Rotate");
  // Only quarter turns are read; any other angle leaves the rotation as it was.
  if (rotate == "90" || rotate == "-90") {
    fmt.TextRotation = rotate == "90" ? rt90DegreeCounterClockwiseRotation : rt90DegreeClockwiseRotation;
    fmt.UsedFormattingFields.Include(uffTextRotation);
  }
  // Any non-empty VerticalText value gives stacked text and overrides a Rotate read just above.
  if (!x.AttributeValue("ss:VerticalText").empty()) {
    fmt.TextRotation = rtStacked;
    fmt.UsedFormattingFields.Include(uffTextRotation);
  }
  // Only "1" turns wrapping on; "0" does not remove wrapping inherited from a parent.
  if (x.AttributeValue("ss:WrapText") == "1") fmt.UsedFormattingFields.Include(uffWordWrap);
  const std::string_view order = x.AttributeValue("ss:ReadingOrder");
  // Any non-empty ReadingOrder includes uffBiDi, even an unknown value that leaves BiDiMode
  // unchanged.
  if (!order.empty()) {
    if (order == "RightToLeft") fmt.BiDiMode = bdRTL;
    else if (order == "LeftToRight") fmt.BiDiMode = bdLTR;
    fmt.UsedFormattingFields.Include(uffBiDi);
  }
}

// Each Border child adds one side; sides not named keep what the style already had.
void TsSpreadExcelXMLReader::ReadBorders(TXmlScanner& x, TsCellFormat& fmt) const {
  XmlForEachChild(x, [&] {
    if (x.Name() == "Border") {
      // Included for every Border element, even one whose position matches no entry.
      fmt.UsedFormattingFields.Include(uffBorder);
      const std::string_view position = x.AttributeValue("ss:Position");
      for (const TBorderPosition& p : BorderPositions) {
        if (position != p.Name) continue;
        fmt.Border.Include(p.Side);
        TsCellBorderStyle& style = fmt.BorderStyles[p.Side];
        const std::string_view color = x.AttributeValue("ss:Color");
        // Without ss:Color the side is black.
        style.Color = color.empty() ? scBlack : ColorTextToColor(color);
        // The result is ignored: an unknown line style keeps the side's previous line style.
        BorderLineStyle(x.AttributeValue("ss:LineStyle"), x.AttributeValue("ss:Weight"), style.LineStyle);
      }
    }
    // Every child, Border or not, is skipped to its end tag as XmlForEachChild requires.
    x.SkipElement();
  });
}

// Sets the fill from the Pattern name and its two colour attributes.
void TsSpreadExcelXMLReader::ReadInterior(const TXmlScanner& x, TsCellFormat& fmt) const {
  const std::string_view pattern = x.AttributeValue("ss:Pattern");
  // Without a pattern the colour attributes are not read at all.
  if (pattern.empty()) return;
  // Starts at 1 so that the empty entry never matches; the position is cast to TsFillStyle, so the
  // table must follow that enum's order.
  for (size_t i = 1; i < FillPatternNames.size(); ++i) {
    if (pattern == FillPatternNames[i]) {
      fmt.Background.Style = static_cast<TsFillStyle>(i);
      break;
    }
  }
  const std::string_view patternColor = x.AttributeValue("ss:PatternColor");
  const std::string_view color = x.AttributeValue("ss:Color");
  // Defaults are a black pattern on white; an unknown pattern name still applies these colours
  // with the style's previous fill style.
  TsColor fg = patternColor.empty() ? scBlack : ColorTextToColor(patternColor);
  TsColor bg = color.empty() ? scWhite : ColorTextToColor(color);
  // Pattern="Solid" with only Color="#FF0000" makes both colours red; with both attributes,
  // PatternColor wins.
  if (fmt.Background.Style == fsSolidFill) {
    // A solid fill shows one colour, whichever attribute gives it.
    if (!patternColor.empty()) bg = fg;
    else if (!color.empty()) fg = bg;
  }
  fmt.Background.FgColor = fg;
  fmt.Background.BgColor = bg;
  fmt.UsedFormattingFields.Include(uffBackground);
}

// Each Font element appends a font to the workbook and points the style at it.
void TsSpreadExcelXMLReader::ReadFont(const TXmlScanner& x, TsCellFormat& fmt) {
  // Missing attributes fall back to the workbook's default font.
  const TsFont* def = FWorkbook.DefaultFontObject();
  std::string_view name = x.AttributeValue("ss:FontName");
  if (name.empty()) name = def->FontName;
  float size = 0;
  // The size is read with FPointSettings; an absent or unreadable size takes the default font's
  // size.
  if (!XmlTryFloatAttr(x.AttributeValue("ss:Size"), size, FPointSettings)) size = def->Size;
  const std::string_view color = x.AttributeValue("ss:Color");
  TsFontStyles style;
  if (x.AttributeValue("ss:Bold") == "1") style.Include(fssBold);
  if (x.AttributeValue("ss:Italic") == "1") style.Include(fssItalic);
  // Any Underline value, such as "Single" or "Double", gives the one plain underline style.
  if (!x.AttributeValue("ss:Underline").empty()) style.Include(fssUnderline);
  if (x.AttributeValue("ss:StrikeThrough") == "1") style.Include(fssStrikeOut);
  fmt.FontIndex = FWorkbook.AppendFont(name, size, style,
                                       color.empty() ? def->Color : ColorTextToColor(color));
  fmt.UsedFormattingFields.Include(uffFont);
}

void TsSpreadExcelXMLReader::ReadNumberFormat(const TXmlScanner& x, TsCellFormat& fmt) {
  TsNumberFormat kind = nfGeneral;
  std::string format;
  // Returns for General names and when the builder yields empty text, so the style keeps its
  // number format.
  if (!NamedNumberFormat(x.AttributeValue("ss:Format"), FWorkbook.FormatSettings(), kind, format) || format.empty())
    return;
  // The workbook's index and the string are stored together on the format.
  fmt.NumberFormatIndex = FWorkbook.RegisterNumberFormat(format);
  fmt.NumberFormatStr = std::move(format);
  fmt.NumberFormat = kind;
  fmt.UsedFormattingFields.Include(uffNumberFormat);
}

void TsSpreadExcelXMLReader::ReadCellProtection(const TXmlScanner& x, TsCellFormat& fmt) const {
  // Only "0" unlocks; any other value keeps the lock from the reset or parent format.
  if (x.AttributeValue("ss:Protected") == "0") fmt.Protection.Exclude(cpLockCell);
  if (x.AttributeValue("x:HideFormula") == "1") fmt.Protection.Include(cpHideFormulas);
  // The flag is set only when the protection differs from locked-only: HideFormula="1" alone gives
  // lock plus hide and sets it.
  if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
}

// --- workbook settings ---

void TsSpreadExcelXMLReader::ReadExcelWorkbook(TXmlScanner& x) {
  // Only records the settings; ApplyExcelWorkbook uses them once the sheets exist.
  TWorkbookSettings& s = FSettings;
  s.Seen = true;
  XmlForEachChild(x, [&] {
    // The name is copied because ElementText then moves the scanner to the child's end tag.
    const std::string name(x.Name());
    const std::string_view text = x.ElementText();
    if (name == "ActiveSheet") {
      s.ActiveSheet = text;
      s.HasActiveSheet = true;
    } else if (name == "ProtectStructure") {
      s.ProtectStructure = text == "True";
    } else if (name == "ProtectWindows") {
      s.ProtectWindows = text == "True";
    } else if (name == "Date1904") {
      // Presence alone selects 1904 dates; the element's text is not checked.
      s.Date1904 = true;
    }
  });
}

// Does nothing when no ExcelWorkbook element was read.
void TsSpreadExcelXMLReader::ApplyExcelWorkbook() {
  const TWorkbookSettings& s = FSettings;
  if (!s.Seen) return;
  int index = 0;
  // ActiveSheet is an index text; a non-numeric value selects nothing.
  if (s.HasActiveSheet && TryStrToInt(s.ActiveSheet, index)) FWorkbook.SelectSheet(FWorkbook.WorksheetAt(index));
  if (s.ProtectStructure) FWorkbook.Protection.Include(bpLockStructure);
  if (s.ProtectWindows) FWorkbook.Protection.Include(bpLockWindows);
  if (s.Date1904) FDateMode = 1;
  // Uses the final FDateMode, so the Date1904 step must come first.
  FWorkbook.SetExcel1900Serials(FDateMode == edm1900);
}

// --- sheet settings ---

void TsSpreadExcelXMLReader::ReadWorksheetOptions(TXmlScanner& x, TsWorksheet& sheet) {
  // Reads one sheet's WorksheetOptions into its page layout, view and protection.
  TsPageLayout& layout = sheet.PageLayout();
  // FitToPage is finished after all children, since Print may come before or after it.
  bool fitToPage = false;
  XmlForEachChild(x, [&] {
    const std::string name(x.Name());
    // These readers walk to their element's end tag themselves.
    if (name == "PageSetup") return ReadPageSetup(x, layout);
    if (name == "Print") return ReadPrintOptions(x, layout);
    if (name == "Panes") {
      // Starts from the sheet's current active cell, so a Pane lacking ActiveRow or ActiveCol
      // keeps that coordinate.
      int64_t row = sheet.ActiveCellRow(), col = sheet.ActiveCellCol();
      XmlForEachChild(x, [&] {
        if (x.Name() != "Pane") return x.SkipElement();
        XmlForEachChild(x, [&] {
          const std::string child(x.Name());
          const std::string_view text = x.ElementText();
          // An unreadable number keeps the previous value through IntText's fallback.
          if (child == "ActiveRow") row = IntText(text, static_cast<int32_t>(row));
          else if (child == "ActiveCol") col = IntText(text, static_cast<int32_t>(col));
        });
      });
      if (row >= 0 && col >= 0) sheet.SetActiveCell(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
      return;
    }
    // Every remaining child is consumed through ElementText, including unknown ones, which are
    // then ignored.
    const std::string_view text = x.ElementText();
    if (name == "FitToPage") {
      fitToPage = true;
      layout.Options.Include(ploFitToPages);
    } else if (name == "Selected") {
      FWorkbook.SelectSheet(&sheet);
    } else if (name == "FreezePanes") {
      sheet.Options.Include(soFrozenPanes);
    } else if (name == "TopRowBottomPane") {
      // Negative or non-numeric values leave the pane size unchanged.
      if (const int32_t n = IntText(text, -1); n >= 0) sheet.TopPaneHeight = static_cast<uint32_t>(n);
    } else if (name == "LeftColumnRightPane") {
      if (const int32_t n = IntText(text, -1); n >= 0) sheet.LeftPaneWidth = static_cast<uint32_t>(n);
    } else if (name == "DoNotDisplayGridlines") {
      sheet.Options.Exclude(soGridLines);
    } else if (name == "DoNotDisplayHeadings") {
      sheet.Options.Exclude(soHeaders);
    } else if (name == "Zoom") {
      double zoom = 0;
      // The file gives percent: Zoom 150 becomes a factor of 1.5.
      if (TryStrToFloat(text, zoom, DefaultFormatSettings())) sheet.ChangeZoomFactor(zoom * 0.01);
    } else if (name == "Visible") {
      if (text == "SheetHidden") sheet.Options.Include(soHidden);
    } else if (name == "ProtectObjects") {
      sheet.Protection.Include(spObjects);
    } else if (name == "EnableSelection") {
      // NoSelection blocks both kinds of selection; Unlocked blocks only the selection of locked
      // cells.
      if (text == "NoSelection") sheet.Protection.Include(spSelectUnlockedCells);
      if (text == "NoSelection" || text == "Unlocked") sheet.Protection.Include(spSelectLockedCells);
    } else {
      // Each Allow element removes its bit from the sheet's protection.
      static constexpr std::pair<std::string_view, uint8_t> allows[] = {
          {"AllowFormatCells", spFormatCells},     {"AllowSizeCols", spFormatColumns},
          {"AllowSizeRows", spFormatRows},         {"AllowInsertCols", spInsertColumns},
          {"AllowInsertRows", spInsertRows},       {"AllowInsertHyperlinks", spInsertHyperlinks},
          {"AllowDeleteCols", spDeleteColumns},    {"AllowDeleteRows", spDeleteRows},
          {"AllowSort", spSort}};
      for (const auto& [allow, bit] : allows)
        if (name == allow) sheet.Protection.Exclude(bit);
    }
  });
  // Fitting forces a scale of 100, whatever Scale said, and turns fit counts of 0 into 1.
  if (fitToPage) {
    if (layout.ScalingFactor != 100) layout.ChangeScalingFactor(100);
    layout.Options.Include(ploFitToPages);
    if (layout.FitWidthToPages == 0) layout.FitWidthToPages = 1;
    if (layout.FitHeightToPages == 0) layout.FitHeightToPages = 1;
  }
}

// Reads orientation, centering, start page, header and footer texts and margins.
void TsSpreadExcelXMLReader::ReadPageSetup(TXmlScanner& x, TsPageLayout& layout) {
  auto margin = [&](std::string_view attr, double& out) {
    double inches = 0;
    // Margins are given in inches and stored in millimetres; an unreadable value keeps the current
    // margin.
    if (TryStrToFloat(x.AttributeValue(attr), inches, FPointSettings)) out = InToMM(inches);
  };
  XmlForEachChild(x, [&] {
    const std::string_view name = x.Name();
    if (name == "Layout") {
      if (x.AttributeValue("x:Orientation") == "Landscape") layout.Orientation = spoLandscape;
      if (x.AttributeValue("x:CenterHorizontal") == "1") layout.Options.Include(ploCenterHorizontally);
      if (x.AttributeValue("x:CenterVertical") == "1") layout.Options.Include(ploCenterVertically);
      int start = 0;
      if (TryStrToInt(x.AttributeValue("x:StartPageNumber"), start)) layout.ChangeStartPageNumber(start);
    } else if (name == "Header" || name == "Footer") {
      const bool header = name == "Header";
      margin("x:Margin", header ? layout.HeaderMargin : layout.FooterMargin);
      std::string_view data;
      if (x.FindAttribute("x:Data", data)) {
        // The one Data text is given to every header or footer kind.
        for (int kind = 0; kind < HeaderFooterKinds; ++kind) {
          if (header) layout.SetHeaderText(kind, std::string(data));
          else layout.SetFooterText(kind, std::string(data));
        }
      }
    } else if (name == "PageMargins") {
      margin("x:Bottom", layout.BottomMargin);
      margin("x:Top", layout.TopMargin);
      margin("x:Left", layout.LeftMargin);
      margin("x:Right", layout.RightMargin);
    }
    // Each child is read from its attributes only, so its content is skipped.
    x.SkipElement();
  });
}

// Each child's text is read once; most options are set by presence alone, whatever their text.
void TsSpreadExcelXMLReader::ReadPrintOptions(TXmlScanner& x, TsPageLayout& layout) {
  XmlForEachChild(x, [&] {
    const std::string name(x.Name());
    const std::string_view text = x.ElementText();
    int n = 0;
    const bool number = TryStrToInt(text, n);
    if (name == "PaperSizeIndex") {
      // Indexes outside the paper table are ignored; each row gives width then height.
      if (number && n >= 0 && n < static_cast<int>(PaperSizeTable.size())) {
        layout.PageWidth = PaperSizeTable[static_cast<size_t>(n)][0];
        layout.PageHeight = PaperSizeTable[static_cast<size_t>(n)][1];
      }
    } else if (name == "FitHeight") {
      if (number) layout.ChangeFitHeight(n);
    } else if (name == "FitWidth") {
      if (number) layout.ChangeFitWidth(n);
    } else if (name == "Scale") {
      if (number) layout.ChangeScalingFactor(n);
    } else if (name == "Gridlines") {
      layout.Options.Include(ploPrintGridLines);
    } else if (name == "BlackAndWhite") {
      layout.Options.Include(ploMonochrome);
    } else if (name == "DraftQuality") {
      layout.Options.Include(ploDraftQuality);
    } else if (name == "LeftToRight") {
      layout.Options.Include(ploPagesByRows);
    } else if (name == "RowColHeadings") {
      layout.Options.Include(ploPrintHeadings);
    } else if (name == "CommentsLayout") {
      if (text == "SheetEnd") layout.Options.Include(ploCommentsAtEnd);
      else if (text == "InPlace") layout.Options.Include(ploCommentsInPlace);
    }
  });
}

// Reads the sheet's Print_Area and Print_Titles names into its page layout; other names are
// skipped.
void TsSpreadExcelXMLReader::ReadNames(TXmlScanner& x, TsWorksheet& sheet) {
  TsPageLayout& layout = sheet.PageLayout();
  XmlForEachChild(x, [&] {
    if (x.Name() != "NamedRange") return x.SkipElement();
    const std::string_view name = x.AttributeValue("ss:Name");
    std::string_view refersTo = x.AttributeValue("ss:RefersTo");
    // The leading '=' of the formula form is dropped before parsing.
    if (refersTo.starts_with('=')) refersTo.remove_prefix(1);
    if (name == "Print_Area") {
      // Print_Area is a comma-separated list of ranges, each appended in order.
      for (size_t start = 0; start <= refersTo.size();) {
        size_t end = refersTo.find(',', start);
        if (end == std::string_view::npos) end = refersTo.size();
        std::string sheet1, sheet2;
        uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        TsRelFlags flags;
        if (!TryParseSheetCellRangeText(refersTo.substr(start, end - start), 0, 0, sheet1, sheet2, r1, c1, r2, c2,
                                        flags)) {
          FWorkbook.LogErrorText("Invalid print range.");
          // A part that fails to parse logs an error and stops the loop; ranges appended before it
          // stay.
          break;
        }
        // A single cell prints as itself.
        if (r2 == 0xFFFFFFFF) r2 = r1, c2 = c1;
        layout.AppendPrintRange(r1, c1, r2, c2);
        start = end + 1;
      }
    } else if (name == "Print_Titles") {
      // Print_Titles has at most a rows part and a columns part, split at the first comma.
      const size_t comma = refersTo.find(',');
      ReadPrintTitles(refersTo.substr(0, comma), layout);
      if (comma != std::string_view::npos) ReadPrintTitles(refersTo.substr(comma + 1), layout);
    }
    x.SkipElement();
  });
}

// Sets repeated rows or columns from one part such as "Sheet1!R1:R2".
void TsSpreadExcelXMLReader::ReadPrintTitles(std::string_view part, TsPageLayout& layout) const {
  // "Sheet1!R1:R2" or "Sheet1!C1:C3"; the kind of the last reference counts.
  bool rows = false;
  auto reference = [&rows](std::string_view ref) {
    if (const size_t bang = ref.find('!'); bang != std::string_view::npos) ref.remove_prefix(bang + 1);
    // The first letter after the '!' decides the kind: "Sheet1!R1:R2" gives rows 0 to 1.
    rows = !ref.empty() && (ref[0] == 'R' || ref[0] == 'r');
    if (!ref.empty()) ref.remove_prefix(1);
    int n = 0;
    // A number that cannot be read raises EConvertError, which leaves the reader.
    if (!TryStrToInt(ref, n)) throw EConvertError(Format("\"%s\" is an invalid integer", std::string(ref)));
    // The file counts from 1; the layout counts from 0.
    return n - 1;
  };
  const size_t colon = part.find(':');
  const int32_t first = reference(part.substr(0, colon));
  // Without a colon the single reference is both first and last.
  const int32_t last = colon == std::string_view::npos ? first : reference(part.substr(colon + 1));
  if (rows) layout.ChangeRepeatedRows(first, last);
  else layout.ChangeRepeatedCols(first, last);
}

// Reads RowBreaks and ColBreaks groups, each break holding Row or Column children with a number.
void TsSpreadExcelXMLReader::ReadPageBreaks(TXmlScanner& x, TsWorksheet& sheet) {
  XmlForEachChild(x, [&] {
    const std::string_view group = x.Name();
    if (group != "RowBreaks" && group != "ColBreaks") return x.SkipElement();
    XmlForEachChild(x, [&] {
      if (x.Name() != "RowBreak" && x.Name() != "ColBreak") return x.SkipElement();
      XmlForEachChild(x, [&] {
        const bool row = x.Name() == "Row";
        const bool col = x.Name() == "Column";
        int n = 0;
        // Non-numeric or negative numbers are skipped; ElementText has already moved past the
        // child.
        if (!TryStrToInt(x.ElementText(), n) || n < 0) return;
        // Breaks beyond the sheet's size are ignored.
        if (row && static_cast<uint32_t>(n) < MaxRows) sheet.MarkRowPageBreak(static_cast<uint32_t>(n));
        if (col && static_cast<uint32_t>(n) < MaxCols) sheet.MarkColPageBreak(static_cast<uint32_t>(n));
      });
    });
  });
}

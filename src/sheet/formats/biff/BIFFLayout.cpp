// Records of sheet layout, page setup, protection, palette and notes that the
// Excel record versions share.
#include <cmath>

#include "app/SysUtils.h"
#include "sheet/PageLayout.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/formats/biff/BIFFReader.h"

namespace {

// Width and height in millimetres of the Windows paper sizes 0 to 90 (0 x 0
// for the codes without a size).
constexpr double PaperSizes[91][2] = {
    {0, 0},           {215.9, 279.4},   {215.9, 279.4},   {279.4, 431.8},     {431.8, 279.4},   {215.9, 355.6},
    {139.7, 215.9},   {184.15, 266.7},  {297, 420},       {210, 297},         {210, 297},       {148, 210},
    {250, 354},       {182, 257},       {215.9, 330.2},   {215, 275},         {254, 355.6},     {279.4, 431.8},
    {215.9, 279.4},   {98.425, 225.425}, {104.775, 241.3}, {114.3, 263.525},  {120.65, 279.4},  {127, 292.1},
    {431.8, 558.8},   {558.8, 863.6},   {863.6, 1117.6},  {110, 220},         {162, 229},       {324, 458},
    {229, 324},       {114, 162},       {114, 229},       {250, 353},         {176, 250},       {176, 125},
    {110, 230},       {98.425, 190.5},  {92.075, 165.1},  {377.825, 279.4},   {215.9, 304.8},   {215.9, 330.2},
    {250, 353},       {100, 148},       {228.6, 279.4},   {254, 279.4},       {381, 279.4},     {220, 220},
    {0, 0},           {0, 0},           {241.3, 304.8},   {241.3, 381},       {296.926, 457.2}, {235.458, 322.326},
    {210.185, 279.4}, {210, 297},       {241.3, 304.8},   {227, 356},         {305, 487},       {215.9, 322.326},
    {210, 330},       {148, 210},       {182, 257},       {322, 445},         {174, 235},       {201, 276},
    {420, 594},       {297, 420},       {322, 445},       {200, 148},         {105, 148},       {0, 0},
    {0, 0},           {0, 0},           {0, 0},           {279.4, 215.9},     {420, 297},       {297, 210},
    {210, 148},       {364, 257},       {257, 182},       {148, 100},         {148, 200},       {148, 105},
    {0, 0},           {0, 0},           {0, 0},           {0, 0},             {128, 182},       {182, 128},
    {304.8, 279.4},
};

}  // namespace

// Palette references are kept in colour values until the palette is final:
// a flag byte no real colour has, and the index in the low bits.
TsColor TsSpreadBIFFReader::PaletteReference(uint32_t index) { return 0x80000000u | (index & 0xFFFF); }
// Only the top byte is tested. Colours taken from the PALETTE record are masked to 24 bits, so
// they never match, while a reference to index 0x12 becomes 0x80000012 and does.
bool TsSpreadBIFFReader::IsPaletteReference(TsColor color) { return (color & 0xFF000000u) == 0x80000000u; }

// Indices 0 to 7 resolve at once from the palette as it is now. 0x7FFF is the automatic font
// colour and gives black. Any other index stays a reference until FixPaletteColors runs, because a
// later PALETTE record can change it.
TsColor TsSpreadBIFFReader::FontColor(uint32_t index) const {
  if (index <= 7) return FPalette.ColorAt(static_cast<int>(index));
  if (index == 0x7FFF) return scBlack;
  return PaletteReference(index);
}

// Resets the palette to the built-in colours alone, with no custom colours appended.
void TsSpreadBIFFReader::PopulatePalette() {
  FPalette.RemoveAll();
  FPalette.AddBuiltinColors(false);
}

// Custom colours are appended after a fresh set of built-ins, so each reference's index addresses
// that combined list.
void TsSpreadBIFFReader::ReadPalette() {
  const uint16_t count = FStream->ReadWord();
  FPalette.RemoveAll();
  FPalette.AddBuiltinColors(false);
  // Each colour takes 4 bytes: a count beyond the record fails as a short read.
  for (uint16_t i = 0; i < count; ++i) FPalette.AppendColor(FStream->ReadDWord() & 0xFFFFFF);
  // Resolves the references left in fonts and formats read before this record, now that the
  // palette is final.
  FixPaletteColors();
}

// Walks the fonts read so far, the workbook's font list, and each format's border and fill
// colours, and replaces every colour that carries the reference flag with the palette entry at its
// low 16 bits.
void TsSpreadBIFFReader::FixPaletteColors() {
  const auto fix = [this](TsColor& color) {
    if (IsPaletteReference(color)) color = FPalette.ColorAt(static_cast<int>(color & 0xFFFF));
  };
  for (auto& font : FFonts)
    if (font) fix(font->Color);
  for (const auto& font : FWorkbook.FontList())
    if (font) fix(font->Color);
  for (TsCellFormat& format : FXFList) {
    for (TsCellBorderStyle& border : format.BorderStyles) fix(border.Color);
    fix(format.Background.FgColor);
    fix(format.Background.BgColor);
  }
}

// --- rows and columns ---

void TsSpreadBIFFReader::ReadRowInfo() {
  const uint32_t row = FStream->ReadWord();
  FStream->ReadWord();  // first column
  FStream->ReadWord();  // last column + 1
  const uint16_t height = FStream->ReadWord();
  FStream->ReadDWord();
  const uint32_t options = FStream->ReadDWord();
  TRow data;
  data.Row = row;
  // The height is stored in twips with its high bit masked off, so 300 gives 300 / 20 = 15 points,
  // which is then converted to the workbook's units.
  data.Height = static_cast<float>(FWorkbook.ConvertSizeUnits((height & 0x7FFF) / 20.0, suPoints, FWorkbook.Units()));
  // A height within 0.01 of the sheet default counts as default, so that unit rounding does not
  // create a record.
  const bool differs = std::fabs(data.Height - FWorksheet->GetDefaultRowHeightInUnits(FWorkbook.Units())) >= 0.01;
  data.RowHeightType = (options & 0x40) ? rhtCustom : rhtAuto;
  // The row's format index sits in bits 16 to 27 of the options.
  const uint32_t xf = (options >> 16) & 0xFFF;
  // The format applies only when bit 0x80 marks it as used, and XF 15 is treated as no format.
  data.FormatIndex = ((options & 0x80) && xf != 15) ? XFToCellFormatIndex(xf, row, -1) : 0;
  if (options & 0x20) data.Options.Include(crfHidden);
  // A page break marked earlier on this row would be lost when the record is replaced, so it is
  // carried over.
  if (const TRow* old = FWorksheet->LookupRow(row); old && old->Options.Contains(crfPageBreak))
    data.Options.Include(crfPageBreak);
  // A row that matches all defaults gets no record. A row with a page break always has options, so
  // it is rewritten.
  if (!differs && data.FormatIndex == 0 && data.Options.Empty()) return;
  FWorksheet->SetRowRecord(row, data);
}

void TsSpreadBIFFReader::ReadColInfo() {
  const uint32_t first = FStream->ReadWord();
  uint32_t last = FStream->ReadWord();
  const uint16_t width = FStream->ReadWord();
  const uint16_t xf = FStream->ReadWord();
  const uint16_t options = FStream->ReadWord();
  // The range is clamped to the column limit; if first then exceeds last, the loop does nothing.
  last = std::min(last, FLimits.MaxColCount - 1);
  TCol data;
  // The width is stored in 1/256 of a character, so 2560 gives 10 characters.
  data.Width = static_cast<float>(FWorkbook.ConvertSizeUnits(width / 256.0, suChars, FWorkbook.Units()));
  const bool isDefault = std::fabs(data.Width - FWorksheet->GetDefaultColWidthInUnits(FWorkbook.Units())) < 0.01;
  data.ColWidthType = isDefault ? cwtDefault : cwtCustom;
  data.FormatIndex = XFToCellFormatIndex(xf, -1, first);
  if (options & 1) data.Options.Include(crfHidden);
  // Default columns are skipped before the loop, so a wide default range writes no records.
  if (data.FormatIndex == 0 && isDefault && data.Options.Empty()) return;
  for (uint32_t col = first; col <= last; ++col) {
    // Each column gets its own copy so that one column's carried-over page break does not spread
    // to the columns after it.
    TCol record = data;
    record.Col = col;
    if (const TCol* old = FWorksheet->LookupCol(col); old && old->Options.Contains(crfPageBreak))
      record.Options.Include(crfPageBreak);
    FWorksheet->SetColRecord(col, record);
  }
}

// The record's word is taken as a width in characters.
void TsSpreadBIFFReader::ReadDefColWidth() { FWorksheet->SetDefaultColWidth(FStream->ReadWord(), suChars); }

// --- window, pane, selection, zoom ---

void TsSpreadBIFFReader::ReadWindow2() {
  const uint16_t options = FStream->ReadWord();
  FWorksheet->Options.Set(soGridLines, (options & 0x0002) != 0);
  FWorksheet->Options.Set(soHeaders, (options & 0x0004) != 0);
  FWorksheet->Options.Set(soFrozenPanes, (options & 0x0008) != 0);
  // Bit 0x0400 marks the sheet that was selected, and here that sheet becomes the workbook's
  // selected one.
  if (options & 0x0400) FWorkbook.SelectSheet(FWorksheet);
  if (options & 0x0040) FWorksheet->ChangeBiDiMode(bdRTL);
}

void TsSpreadBIFFReader::ReadPane() {
  const uint16_t horizontal = FStream->ReadWord();
  const uint16_t vertical = FStream->ReadWord();
  FStream->ReadWord();
  FStream->ReadWord();
  const uint8_t pane = FStream->ReadByte();
  // The model keeps no pane sizes; only whether panes are frozen.
  if (horizontal == 0 && vertical == 0) FWorksheet->Options.Exclude(soFrozenPanes);
  // The active pane is remembered so that ReadSelection keeps only that pane's selection, so this
  // record must come before the SELECTION records.
  FActivePane = pane;
}

void TsSpreadBIFFReader::ReadSelection() {
  const uint8_t pane = FStream->ReadByte();
  const uint16_t activeRow = FStream->ReadWord();
  const uint16_t activeCol = FStream->ReadWord();
  FStream->ReadWord();
  const uint16_t count = FStream->ReadWord();
  // Selections of the other panes are dropped before their ranges are read.
  if (pane != FActivePane) return;
  TsCellRangeArray ranges;
  // Each range takes 6 bytes, so capping the reservation by the bytes left keeps an oversized
  // count from allocating more than the record could hold.
  ranges.reserve(std::min<size_t>(count, FStream->Available() / 6));
  for (uint16_t i = 0; i < count; ++i) {
    TsCellRange r;
    r.Row1 = FStream->ReadWord();
    r.Row2 = FStream->ReadWord();
    r.Col1 = FStream->ReadByte();
    r.Col2 = FStream->ReadByte();
    ranges.push_back(r);
  }
  // An empty list leaves the existing selection in place, but the active cell is always set.
  if (!ranges.empty()) FWorksheet->SetSelectionRanges(ranges);
  FWorksheet->SetActiveCell(activeRow, activeCol);
}

void TsSpreadBIFFReader::ReadZoom() {
  const uint16_t numerator = FStream->ReadWord();
  const uint16_t denominator = FStream->ReadWord();
  // For example, 3/4 gives 0.75. A zero denominator leaves the zoom unchanged.
  if (denominator != 0) FWorksheet->ChangeZoomFactor(static_cast<double>(numerator) / denominator);
}

// --- page setup ---

void TsSpreadBIFFReader::ReadMargin(int side) {
  // Margins are stored in inches and kept in millimetres. Sides 0 to 2 are left, right and top,
  // and any other value is the bottom.
  const double value = FStream->ReadDouble() * 25.4;
  TsPageLayout& layout = FWorksheet->PageLayout();
  switch (side) {
    case 0: layout.LeftMargin = value; break;
    case 1: layout.RightMargin = value; break;
    case 2: layout.TopMargin = value; break;
    default: layout.BottomMargin = value; break;
  }
}

void TsSpreadBIFFReader::ReadPageSetup() {
  TsPageLayout& layout = FWorksheet->PageLayout();
  // The Change calls below may alter Options, so the flags set by earlier records are saved and
  // restored before this record's bits are added.
  const TsPageLayoutOptions before = layout.Options;
  const uint16_t paper = FStream->ReadWord();
  const uint16_t scale = FStream->ReadWord();
  const uint16_t startPage = FStream->ReadWord();
  const uint16_t fitWidth = FStream->ReadWord();
  const uint16_t fitHeight = FStream->ReadWord();
  const uint16_t options = FStream->ReadWord();
  // Codes above 90 leave the page size as it was. Codes with no size give 0 x 0.
  if (paper <= 90) {
    layout.PageWidth = PaperSizes[paper][0];
    layout.PageHeight = PaperSizes[paper][1];
  }
  layout.ChangeScalingFactor(scale);
  layout.ChangeStartPageNumber(startPage);
  layout.ChangeFitWidth(fitWidth);
  layout.ChangeFitHeight(fitHeight);
  layout.Options = before;
  if (options & 0x0001) layout.Options.Include(ploPagesByRows);
  // Bit 0x0002 set means portrait; clear means landscape.
  layout.Orientation = (options & 0x0002) ? spoPortrait : spoLandscape;
  constexpr std::pair<uint16_t, TsPageLayoutOption> flags[] = {
      {0x0008, ploMonochrome},          {0x0010, ploDraftQuality},       {0x0020, ploCommentsInPlace},
      {0x0040, ploDefaultOrientation},  {0x0080, ploUseStartPageNumber}, {0x0200, ploCommentsAtEnd}};
  for (const auto& [bit, option] : flags)
    if (options & bit) layout.Options.Include(option);
  // Two resolution words are skipped to reach the header and footer margins.
  FStream->ReadWord();  // resolutions
  FStream->ReadWord();
  // These are inches like the other margins, converted to millimetres.
  layout.HeaderMargin = FStream->ReadDouble() * 25.4;
  layout.FooterMargin = FStream->ReadDouble() * 25.4;
  layout.Copies = FStream->ReadWord();
}

void TsSpreadBIFFReader::ReadPrintGridLines() {
  // Only the value 1 sets the flag, and none of these four records ever clears one.
  if (FStream->ReadWord() == 1) FWorksheet->PageLayout().Options.Include(ploPrintGridLines);
}
void TsSpreadBIFFReader::ReadPrintHeaders() {
  if (FStream->ReadWord() == 1) FWorksheet->PageLayout().Options.Include(ploPrintHeadings);
}
void TsSpreadBIFFReader::ReadHCenter() {
  if (FStream->ReadWord() == 1) FWorksheet->PageLayout().Options.Include(ploCenterHorizontally);
}
void TsSpreadBIFFReader::ReadVCenter() {
  if (FStream->ReadWord() == 1) FWorksheet->PageLayout().Options.Include(ploCenterVertically);
}
void TsSpreadBIFFReader::ReadWsBool() {
  // Unlike the records above, this one sets or clears the flag from bit 0x0100.
  FWorksheet->PageLayout().Options.Set(ploFitToPages, (FStream->ReadWord() & 0x0100) != 0);
}

void TsSpreadBIFFReader::ReadRowPageBreaks() {
  const uint16_t count = FStream->ReadWord();
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t row = FStream->ReadWord();
    // Each break is a row followed by four more bytes that are skipped.
    FStream->ReadDWord();
    FWorksheet->MarkRowPageBreak(row);
  }
}

void TsSpreadBIFFReader::ReadColPageBreaks() {
  const uint16_t count = FStream->ReadWord();
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t col = FStream->ReadWord();
    FStream->ReadDWord();
    // Columns beyond the sheet's limit are ignored, while rows are not checked.
    if (col < FLimits.MaxColCount) FWorksheet->MarkColPageBreak(col);
  }
}

void TsSpreadBIFFReader::ReadHeaderFooter(bool isHeader) {
  // An empty record means there is no text, and the layout is left as it was.
  if (FRecordLength == 0) return;
  const uint8_t length = FStream->ReadByte();
  if (length == 0) return;
  // The bytes are in the workbook's code page.
  std::string text = ConvertBytes(FStream->ReadBytes(length));
  TsPageLayout& layout = FWorksheet->PageLayout();
  if (isHeader) {
    // The text goes to slot 1, slot 2 is emptied, and differing odd and even pages are switched
    // off below.
    layout.SetHeaderText(1, std::move(text));
    layout.SetHeaderText(2, "");
  } else {
    layout.SetFooterText(1, std::move(text));
    layout.SetFooterText(2, "");
  }
  layout.Options.Exclude(ploDifferentOddEven);
}

// --- protection ---

void TsSpreadBIFFReader::ReadProtect(bool inGlobals) {
  const uint16_t value = FStream->ReadWord();
  if (inGlobals) {
    // In the globals the value locks the workbook's structure. On a sheet, the value 1 turns
    // protection on and any other value turns it off.
    FWorkbook.Protection.Set(bpLockStructure, value == 1);
  } else {
    if (value == 1) FWorksheet->Protection.Include(8);
    FWorksheet->ChangeProtection(value == 1);
  }
}

void TsSpreadBIFFReader::ReadPassword(bool inGlobals) {
  const uint16_t hash = FStream->ReadWord();
  // A zero hash means no password, so any stored crypto info is kept.
  if (hash == 0) return;
  TsCryptoInfo& info = inGlobals ? FWorkbook.CryptoInfo : FWorksheet->CryptoInfo;
  info = TsCryptoInfo{};
  // The info is reset first, then the hash is stored as four lowercase hex digits, so 0x1A2
  // becomes "01a2".
  info.PasswordHash = Format("%.4x", hash);
  info.Algorithm = 1;  // Excel's hash
}

void TsSpreadBIFFReader::ReadWindowProtect() {
  // Any non-zero value locks the windows.
  FWorkbook.Protection.Set(bpLockWindows, FStream->ReadWord() != 0);
}

void TsSpreadBIFFReader::ReadObjectProtect() { FWorksheet->Protection.Set(10, FStream->ReadWord() != 0); }

// --- notes of Excel 2.1 and Excel 5 ---

std::string TsSpreadBIFFReader::NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CRLF pair is consumed as one break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 < text.size()) out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

void TsSpreadBIFFReader::ReadNote() {
  const uint16_t row = FStream->ReadWord();
  const uint16_t col = FStream->ReadWord();
  const uint16_t length = FStream->ReadWord();
  // The record's first 6 bytes are the row, column and length, so only the rest is note text. A
  // record shorter than 6 gives 0.
  const size_t inRecord = FRecordLength >= 6 ? FRecordLength - 6u : 0u;
  // Row 0xFFFF marks a continuation that appends to the pending note.
  if (row == 0xFFFF) {
    // A continuation without a note to complete is ignored.
    if (!FHasPendingNote) return;
    // The read is capped at the bytes actually in the record, so a length word larger than the
    // record cannot read past it.
    FPendingNote += FStream->ReadBytes(std::min<size_t>(length, inRecord));
    // Once the collected text reaches the announced length, it is cut to exactly that length and
    // stored. For example, a 3000-byte note with 2048 bytes in its first record completes when a
    // continuation supplies 952 more.
    if (FPendingNote.size() >= FPendingNoteLength) {
      FPendingNote.resize(FPendingNoteLength);
      TCell* cell = FWorksheet->ObtainCell(FPendingNoteRow, FPendingNoteCol);
      FWorksheet->SetCellComment(cell, ConvertBytes(NormalizeLineBreaks(FPendingNote)));
      FHasPendingNote = false;
      FPendingNote.clear();
      FPendingNoteLength = 0;
    }
  } else if (length > inRecord) {
    FHasPendingNote = true;
    FPendingNoteLength = length;
    FPendingNote.assign(FStream->ReadBytes(inRecord));
    FPendingNoteRow = row;
    FPendingNoteCol = col;
    // The cell is created now, at the note's first part.
    FWorksheet->ObtainCell(row, col);
  } else {
    // A complete note discards any unfinished earlier one.
    FHasPendingNote = false;
    FPendingNote.clear();
    FPendingNoteLength = 0;
    const std::string text = NormalizeLineBreaks(FStream->ReadBytes(length));
    FWorksheet->SetCellCommentAt(row, col, ConvertBytes(text));
  }
}

#pragma once
// A worksheet: its cells and the comments, hyperlinks, merged ranges and
// formulas beside them, row and column records, placed images, page layout
// and view settings. Change events fire only to handlers a user assigns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/CellTrees.h"
#include "sheet/ColumnMarks.h"
#include "sheet/SheetTypes.h"

class TsWorkbook;
class TsPageLayout;
struct TFormatSettings;

// The part of a worksheet that readers and the file source see without the
// rest of the model.
class TsBasicWorksheet {
public:
  TsBasicWorksheet() = default;
  TsBasicWorksheet(const TsBasicWorksheet&) = delete;
  TsBasicWorksheet& operator=(const TsBasicWorksheet&) = delete;
  virtual ~TsBasicWorksheet() = default;

  const std::string& Name() const { return FName; }
  virtual void ChangeName(const std::string& name) { FName = name; }
  // The name as the file writes it, where the sheet had to be named
  // otherwise ("[Brackets]" for "_Brackets_"); empty when it is Name().
  const std::string& NameInFile() const { return FNameInFile; }
  void SetNameInFile(std::string_view name) { FNameInFile = name == FName ? std::string() : std::string(name); }

  TsSheetOptions Options = TsSheetOptions::FromBits(0x43);  // grid lines, headers, format detection
  TsWorksheetProtections Protection = TsWorksheetProtections::FromBits(2047);

protected:
  std::string FName;
  std::string FNameInFile;
};

class TsWorksheet : public TsBasicWorksheet {
public:
  using TCellEvent = std::function<void(TsWorksheet&, uint32_t row, uint32_t col)>;
  using TIndexEvent = std::function<void(TsWorksheet&, uint32_t index)>;
  using TSheetEvent = std::function<void(TsWorksheet&)>;

  explicit TsWorksheet(TsWorkbook* workbook);
  ~TsWorksheet() override;

  TsWorkbook* Workbook() const { return FWorkbook; }
  TsCells& Cells() { return FCells; }
  const TsCells& Cells() const { return FCells; }
  TsComments& Comments() { return FComments; }
  TsMergedCells& MergedCells() { return FMergedCells; }
  TsHyperlinks& Hyperlinks() { return FHyperlinks; }
  TsFormulas& Formulas() { return FFormulas; }
  TsPageLayout& PageLayout() { return *FPageLayout; }

  // --- cells ---
  TCell* LookupCell(uint32_t row, uint32_t col) const { return FCells.FindCell(row, col); }
  TCell* ObtainCell(uint32_t row, uint32_t col);
  // A new empty cell; it takes the format of its row record, else of its
  // column record. The caller makes sure no cell is there yet.
  TCell* CreateCell(uint32_t row, uint32_t col);
  TCell* NextCellInRow(uint32_t row, uint32_t col) const;
  TCell* NextCellInColumn(uint32_t row, uint32_t col) const;
  // Stores the text of a cell in the workbook's text table and makes the
  // cell a text cell (the storage step under the cell writers).
  void StoreCellText(TCell& cell, std::string_view text);
  // As StoreCellText with a text already in the workbook's text table.
  void StoreCellTextRef(TCell& cell, TsTextRef ref) {
    cell.TextRef = ref;
    cell.ContentKind = ckText;
  }
  // The bytes of text the sheet's cells hold beyond what the file writes at
  // each: a text that cells share or repeat (a shared string, a repeated
  // cell, comment or link, a link over a range, a copied cell) counts at each
  // cell beyond the first, with its formatting runs. A text the file writes
  // at its own cell counts nothing, as its bytes are the file's. A read
  // holds them to a limit (TsReadLimits::MaxSheetTextBytes), as a small file
  // whose one large text stands for a million cells would be gigabytes on
  // the way to a database; past it, HoldCellText raises
  // ESpreadsheetReadLimitError naming the cell. No limit by default.
  uint64_t CellTextBytes() const { return FCellTextBytes; }
  void SetCellTextLimit(uint64_t limit) { FCellTextLimit = limit; }
  // Counts the bytes of a text about to be copied to the cell; the readers
  // call it where they repeat a text, before they store it.
  void HoldCellText(const TCell& cell, uint64_t bytes) { HoldCellTextAt(cell.Row, cell.Col, bytes); }
  // The same for the cell at (row, col), before it is made.
  void HoldCellTextAt(uint32_t row, uint32_t col, uint64_t bytes) {
    if (bytes > FCellTextLimit - FCellTextBytes) RefuseCellText(row, col);
    FCellTextBytes += bytes;
  }
  // As HoldCellText, for text the cell holds as a copy of its own rather
  // than at a place that cells share (an OpenDocument space element's
  // spaces, a comment or link copied to the cell, a link or tip over a
  // range): it counts toward the workbook's copies as well, which a read
  // holds to a limit of its own (TsWorkbook::HoldCopiedText), since every
  // sheet's stay in memory together.
  void HoldCellCopy(const TCell& cell, uint64_t bytes) { HoldCellCopyAt(cell.Row, cell.Col, bytes); }
  void HoldCellCopyAt(uint32_t row, uint32_t col, uint64_t bytes);
  // The bytes a text's formatting runs count as.
  static constexpr uint64_t RunBytes(size_t runs) { return runs * sizeof(TsRichTextParam); }
  const TsRichTextParams& CellRichTextParams(const TCell& cell) const { return FCells.RichTextParams(cell); }

  // Bounds of the used area; a sheet without cells and records has a last
  // row and column of 0 and a first row and column of -1.
  int64_t MaxRowIndex(bool recount = false);
  int64_t MaxColumnIndex(bool recount = false);
  int64_t MinRowIndex(bool recount = false);
  int64_t MinColumnIndex(bool recount = false);
  int64_t MaxCellColumnIndex() const;
  void RefreshIndexCaches();

  int GetEffectiveFormatIndex(const TCell* cell) const;
  TsCellFormat CellFormatOf(const TCell* cell) const;
  const TsFont* CellFontOf(const TCell* cell) const;

  // --- row and column records ---
  TRow* LookupRow(uint32_t row) const { return FRows.Find(row); }
  TCol* LookupCol(uint32_t col) const { return FCols.Find(col); }
  TRow* ObtainRow(uint32_t row);
  TCol* ObtainCol(uint32_t col);
  void RemoveRowRecord(uint32_t row);
  void RemoveColRecord(uint32_t col);
  void SetRowRecord(uint32_t row, const TRow& data);
  void SetColRecord(uint32_t col, const TCol& data);
  // Size in the given unit; ignored for index -1 and for a hidden record.
  void SetRowHeight(int64_t row, float height, TsSizeUnits units, TsRowHeightType heightType = rhtCustom);
  void SetColWidth(int64_t col, float width, TsSizeUnits units, TsColWidthType widthType = cwtCustom);
  void SetRowFormatIndex(int64_t row, int formatIndex);
  void SetColFormatIndex(int64_t col, int formatIndex);
  void MarkRowHidden(uint32_t row);
  void MarkColumnHidden(uint32_t col);
  void MarkRowPageBreak(uint32_t row);
  void MarkColPageBreak(uint32_t col);
  void SetDefaultRowHeight(float height, TsSizeUnits units);
  void SetDefaultColWidth(float width, TsSizeUnits units);
  float GetDefaultRowHeightInUnits(TsSizeUnits units) const;
  float GetDefaultColWidthInUnits(TsSizeUnits units) const;
  // Height of a row and width of a column as images are placed on them.
  double GetRowHeight(uint32_t row, TsSizeUnits units) const;
  double GetColWidth(uint32_t col, TsSizeUnits units) const;
  size_t RowRecordCount() const { return FRows.Count(); }
  size_t ColRecordCount() const { return FCols.Count(); }
  const TsIndexRecords<TRow>& RowRecords() const { return FRows; }
  const TsIndexRecords<TCol>& ColRecords() const { return FCols; }

  // --- comments, hyperlinks, merged ranges ---
  TCell* SetCellCommentAt(uint32_t row, uint32_t col, std::string_view text);
  void SetCellComment(TCell* cell, std::string_view text);
  void RemoveComment(TCell* cell);
  std::string ReadComment(const TCell* cell) const;

  TCell* SetCellHyperlinkAt(uint32_t row, uint32_t col, std::string_view target, std::string_view tooltip = {});
  // An empty cell shows the link's target as its text unless showsTarget is
  // false (see TsHyperlink::ShowsTarget).
  void SetCellHyperlink(TCell* cell, std::string_view target, std::string_view tooltip = {},
                        bool showsTarget = true);
  // Links every cell of a range the caller held to the sheet: the first
  // holds the link the file writes, each further one a copy, counted against
  // the sheet's text (see HoldCellText). A range of more than one cell gives
  // none of its cells a text.
  void SetRangeHyperlink(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, std::string_view target,
                         std::string_view tooltip = {});
  void RemoveHyperlink(TCell* cell);
  TsHyperlink ReadHyperlink(const TCell* cell) const;

  // A merged range is kept as a range: its top-left cell holds the value and
  // the cells it covers are not made, so a range of any size costs one record.
  void MergeCellRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2);
  void MergeCellRangeText(std::string_view rangeText);
  bool IsMergedAt(uint32_t row, uint32_t col) const { return FMergedCells.FindRangeWithCell(row, col) != nullptr; }
  bool IsCellMerged(const TCell* cell) const { return cell && IsMergedAt(cell->Row, cell->Col); }
  TCell* MergeBaseCell(const TCell* cell) const;
  bool FindMergedRange(const TCell* cell, uint32_t& row1, uint32_t& col1, uint32_t& row2, uint32_t& col2) const;

  // --- images ---
  int PlaceImage(uint32_t row, uint32_t col, int embeddedIndex, double offsetX = 0, double offsetY = 0,
                 double scaleX = 1, double scaleY = 1);
  const TsImage& ImageAt(int index) const { return FImages.at(static_cast<size_t>(index)); }
  TsImage& ImageAt(int index) { return FImages.at(static_cast<size_t>(index)); }
  int ImageCount() const { return static_cast<int>(FImages.size()); }
  // Anchor cell, offsets inside it and scale factors of an image of the
  // given position and size (workbook units); false for an unknown object.
  bool CalcImageAnchor(int embeddedIndex, double x, double y, double width, double height, uint32_t& row,
                       uint32_t& col, double& offsetX, double& offsetY, double& scaleX, double& scaleY) const;

  // --- cell values, formulas and display text (WorksheetValues.cpp) ---
  // Each writer does nothing for no cell; the "At" variants obtain the cell
  // first. Writing a value removes the cell's formula unless the workbook
  // holds formulas (HoldFormulas), as readers do around a cached result.
  // A NUL character of the text is left out, and the log names the cell:
  // it ends a text in C and in the databases' clients (SQLite keeps such a
  // text as a blob, PostgreSQL refuses the row).
  void SetCellText(TCell* cell, std::string_view text, const TsRichTextParams& runs = {});
  // The same for a text in the workbook's text table and runs that other
  // cells hold too (a shared string's): neither is copied, so that a sheet
  // of such cells holds the text once whatever it counts against its limit.
  void SetCellSharedText(TCell* cell, TsTextRef ref, const std::shared_ptr<const TsRichTextParams>& runs);
  // Logs that characters of the cell's text that no database keeps (NUL,
  // half a UTF-16 pair) were left out.
  void LogDroppedCharacters(const TCell& cell, bool nul, bool surrogate);
  TCell* SetCellTextAt(uint32_t row, uint32_t col, std::string_view text, const TsRichTextParams& runs = {});
  void SetCellNumber(TCell* cell, double value);
  TCell* SetCellNumberAt(uint32_t row, uint32_t col, double value);
  void SetCellNumberWithFormatKind(TCell* cell, double value, TsNumberFormat kind, int decimals = 2,
                                   int minIntDigits = 1);
  void SetCellNumberWithFormatString(TCell* cell, double value, TsNumberFormat kind, std::string_view formatString);
  void SetCellDateTime(TCell* cell, double value);
  TCell* SetCellDateTimeAt(uint32_t row, uint32_t col, double value);
  void SetCellDateTimeWithFormat(TCell* cell, double value, TsNumberFormat kind = nfGeneral,
                                 std::string_view formatString = {});
  void SetCellBoolean(TCell* cell, bool value);
  TCell* SetCellBooleanAt(uint32_t row, uint32_t col, bool value);
  void SetCellError(TCell* cell, TsErrorValue value);
  TCell* SetCellErrorAt(uint32_t row, uint32_t col, TsErrorValue value);
  void SetCellBlank(TCell* cell, bool keepFormula = false);
  TCell* SetCellBlankAt(uint32_t row, uint32_t col, bool keepFormula = false);
  void WriteCurrency(TCell* cell, double value, TsNumberFormat kind, std::string_view formatString);
  // decimals, codes -1 and the symbol "?" take the workbook's settings.
  void WriteCurrencyWithSymbol(TCell* cell, double value, TsNumberFormat kind, int decimals,
                               std::string_view symbol, int positiveCode = -1, int negativeCode = -1);
  void SetCellNumberFormat(TCell* cell, TsNumberFormat kind, std::string_view formatString = {});
  void SetCellFractionFormat(TCell* cell, bool mixed, int numeratorDigits, int denominatorDigits);
  void SetCellFontIndex(TCell* cell, int fontIndex);
  int SetCellFont(TCell* cell, std::string_view name, float size, TsFontStyles style, TsColor color,
                  int32_t position = fpNormal);
  int SetCellFontStyle(TCell* cell, TsFontStyles style);
  int SetCellFontStyleAt(uint32_t row, uint32_t col, TsFontStyles style);
  void SetCellBackground(TCell* cell, TsFillStyle style, TsColor fgColor, TsColor bgColor);
  void SetCellBackgroundColor(TCell* cell, TsColor color);
  TCell* SetCellBackgroundColorAt(uint32_t row, uint32_t col, TsColor color);
  void WriteCellFormat(TCell* cell, int formatIndex);
  void WriteCellFormat(TCell* cell, const TsCellFormat& format);
  // Typed entry: numbers, percentages, currency amounts, fractions, dates and
  // times are recognised, anything else is stored as text.
  void SetCellFromText(TCell* cell, std::string_view text);
  void SetCellFromText(TCell* cell, std::string_view text, const TFormatSettings& settings);
  // The date, time or both that the text writes, with a number format that
  // shows it as written: the kind's (nfCustom: none) when that does, else
  // one of the text's own layout. False, the cell untouched, for a text that
  // is no date or time the settings read for sure, or that no format shows
  // in full.
  bool SetCellDateTimeAsWritten(TCell* cell, std::string_view text, const TFormatSettings& settings,
                                TsNumberFormat kind = nfCustom);

  TCell* CloneCellAt(uint32_t srcRow, uint32_t srcCol, uint32_t destRow, uint32_t destCol,
                     TsWorksheet* srcSheet = nullptr);
  void CopyCellContents(const TCell* src, TCell* dest);
  void CopyCellFormat(const TCell* src, TCell* dest);

  void SetCellFormula(TCell* cell, std::string_view formula, bool alternativeDialect = false, bool r1c1 = false);
  TCell* SetCellFormulaAt(uint32_t row, uint32_t col, std::string_view formula, bool alternativeDialect = false,
                          bool r1c1 = false);
  void AttachFormula(TCell* cell, TsFormula* formula);
  void RemoveCellFormula(TCell* cell);
  void CopyCellFormula(const TCell* src, TCell* dest);
  TCell* CopyCellFormulaAt(const TCell* src, uint32_t row, uint32_t col);
  // The stored formula text of a cell, empty when it has none.
  std::string ReadFormula(const TCell* cell) const;

  std::string GetDisplayText(const TCell* cell) const;
  std::string GetDisplayTextUsing(const TCell* cell, const TFormatSettings& settings) const;
  // The display text without allocating per cell: a text cell's text is
  // returned in place, other texts are built in the caller's buffer (reused
  // from cell to cell). Valid until the buffer or the cell changes.
  std::string_view DisplayTextView(const TCell* cell, std::string& buffer) const;
  std::string_view DisplayTextViewUsing(const TCell* cell, const TFormatSettings& settings,
                                        std::string& buffer) const;

  // --- view settings ---
  void ChangeName(const std::string& name) override;
  void ChangeBiDiMode(TsBiDiMode mode);
  void ChangeTabColor(TsColor color);
  void ChangeProtection(bool protect);
  void SetActiveCell(uint32_t row, uint32_t col);
  void SetSelectionRanges(const TsCellRangeArray& ranges) { FSelection = ranges; }
  void ChangeZoomFactor(double factor);
  int64_t ActiveCellRow() const { return FActiveCellRow; }
  int64_t ActiveCellCol() const { return FActiveCellCol; }
  const TsCellRangeArray& SelectionRanges() const { return FSelection; }
  TsBiDiMode BiDiMode() const { return FBiDiMode; }
  TsColor TabColor() const { return FTabColor; }
  double ZoomFactor() const { return FZoomFactor; }
  float DefaultColWidth() const { return FDefaultColWidth; }  // millimetres
  float DefaultRowHeight() const { return FDefaultRowHeight; }  // millimetres
  TsCryptoInfo CryptoInfo;
  // Columns left of and rows above frozen panes.
  uint32_t LeftPaneWidth = 0;
  uint32_t TopPaneHeight = 0;

  // --- notifications ---
  void NotifyCellChanged(uint32_t row, uint32_t col);
  void NotifyRowChanged(uint32_t row);
  void NotifyColChanged(uint32_t col);
  void NotifyCellFontChanged(uint32_t row, uint32_t col);

  TCellEvent OnChangeCell;
  TCellEvent OnChangeFont;
  TIndexEvent OnChangeRow;
  TIndexEvent OnChangeCol;
  TCellEvent OnSelectCell;
  TSheetEvent OnZoom;

  // Bytes held by the cell store (blocks, row index and rich-text runs).
  size_t CellMemoryUsed() const { return FCells.MemoryUsed(); }
  // What the texts of each column show of their decimal marks, where a
  // reader of texts noted them as it stored them.
  TsColumnMarks& ColumnMarks() { return FColumnMarks; }
  const TsColumnMarks& ColumnMarks() const { return FColumnMarks; }
  // What the read says of the sheet's formulas that its workbook asks to be
  // calculated when it is opened (see TsStandInFormulas), for the log of a
  // load of this sheet alone; empty for a sheet without. A warning where
  // some keep the value the file holds for them.
  struct TCalculationNote {
    std::string Text;
    bool Warning = false;
  };
  const TCalculationNote& CalculationNote() const { return FCalculationNote; }
  void SetCalculationNote(TCalculationNote note) { FCalculationNote = std::move(note); }

private:
  friend class TsWorkbook;
  bool Reading() const;
  bool NotificationsActive() const;
  void SetActiveCellDirect(int64_t row, int64_t col);
  void GrowCaches(uint32_t row, uint32_t col);
  void RegisterFontIndex(TCell& cell, int fontIndex);
  void AttachNumberFormat(TCell& cell, std::string_view formatString, TsNumberFormat kind, bool setKindAndString);
  void ClearNumberFormat(TCell& cell, bool setKind = false);
  void TypedEntry(TCell& cell, std::string_view text, const TFormatSettings& settings);
  bool ShowDateTimeAsWritten(TCell& cell, std::string_view text, double value, const std::string& layout,
                             TsNumberFormat kind);
  void SetFormulaFlags(TCell& cell, const TsFormula& formula);
  [[noreturn]] void RefuseCellText(uint32_t row, uint32_t col) const;

  TsWorkbook* FWorkbook;
  TsCells FCells;
  TsComments FComments;
  TsMergedCells FMergedCells;
  TsHyperlinks FHyperlinks;
  TsFormulas FFormulas;
  std::vector<TsImage> FImages;
  TsIndexRecords<TRow> FRows;
  TsIndexRecords<TCol> FCols;
  // The row and column records that new cells take their format from, each
  // looked up once while a sheet's cells are added; forgotten whenever a
  // record is added or removed.
  const TRow* RowRecordOfNewCell(uint32_t row) {
    if (FKnownRow != int64_t{row}) {
      FKnownRowRecord = LookupRow(row);
      FKnownRow = row;
    }
    return FKnownRowRecord;
  }
  const TCol* ColRecordOfNewCell(uint32_t col) {
    if (FCols.Count() == 0) return nullptr;
    if (col < FKnownCols.size() && FKnownCols[col].Known) return FKnownCols[col].Record;
    return LearnColRecord(col);
  }
  const TCol* LearnColRecord(uint32_t col);
  struct TKnownCol {
    const TCol* Record = nullptr;
    bool Known = false;
  };
  int64_t FKnownRow = -1;
  const TRow* FKnownRowRecord = nullptr;
  std::vector<TKnownCol> FKnownCols;
  int64_t FActiveCellRow = -1;
  int64_t FActiveCellCol = -1;
  int64_t FFirstRowIndex = -1;
  int64_t FFirstColIndex = -1;
  int64_t FLastRowIndex = -1;
  int64_t FLastColIndex = -1;
  float FDefaultColWidth;
  float FDefaultRowHeight;
  TsBiDiMode FBiDiMode = bdDefault;
  TsCellRangeArray FSelection;
  std::unique_ptr<TsPageLayout> FPageLayout;
  double FZoomFactor = 1.0;
  TsColor FTabColor = scNotDefined;
  TsColumnMarks FColumnMarks;
  TCalculationNote FCalculationNote;
  uint64_t FCellTextBytes = 0;
  uint64_t FCellTextLimit = UINT64_MAX;
};

// The text a cell shows for a hyperlink target: a "file:" target as its file
// name (with "#" and the bookmark when there is one), else the location, or
// the bookmark when the location is empty.
std::string HyperlinkTargetToText(std::string_view target);

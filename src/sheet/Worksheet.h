#pragma once
// A worksheet: its cells and the comments, hyperlinks, merged ranges and
// formulas beside them, row and column records, placed images, page layout
// and view settings. Change events fire only to handlers a user assigns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/CellTrees.h"
#include "sheet/SheetTypes.h"

class TsWorkbook;
class TsPageLayout;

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

  TsSheetOptions Options = TsSheetOptions::FromBits(0x43);  // grid lines, headers, format detection
  TsWorksheetProtections Protection = TsWorksheetProtections::FromBits(2047);

protected:
  std::string FName;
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
  void StoreCellTextRef(TCell& cell, TsTextRef ref);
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

  // --- comments, hyperlinks, merged ranges ---
  TCell* SetCellCommentAt(uint32_t row, uint32_t col, std::string_view text);
  void SetCellComment(TCell* cell, std::string_view text);
  void RemoveComment(TCell* cell);
  std::string ReadComment(const TCell* cell) const;

  TCell* SetCellHyperlinkAt(uint32_t row, uint32_t col, std::string_view target, std::string_view tooltip = {});
  void SetCellHyperlink(TCell* cell, std::string_view target, std::string_view tooltip = {});
  void RemoveHyperlink(TCell* cell);
  TsHyperlink ReadHyperlink(const TCell* cell) const;

  void MergeCellRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2);
  void MergeCellRangeText(std::string_view rangeText);
  bool IsCellMerged(const TCell* cell) const { return cell && cell->Flags.Contains(flMerged); }
  TCell* MergeBaseCell(const TCell* cell) const;
  bool FindMergedRange(const TCell* cell, uint32_t& row1, uint32_t& col1, uint32_t& row2, uint32_t& col2) const;

  // --- images ---
  int PlaceImage(uint32_t row, uint32_t col, int embeddedIndex, double offsetX = 0, double offsetY = 0,
                 double scaleX = 1, double scaleY = 1);
  const TsImage& ImageAt(int index) const { return FImages.at(static_cast<size_t>(index)); }
  int ImageCount() const { return static_cast<int>(FImages.size()); }
  // Anchor cell, offsets inside it and scale factors of an image of the
  // given position and size (workbook units); false for an unknown object.
  bool CalcImageAnchor(int embeddedIndex, double x, double y, double width, double height, uint32_t& row,
                       uint32_t& col, double& offsetX, double& offsetY, double& scaleX, double& scaleY) const;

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

private:
  friend class TsWorkbook;
  bool Reading() const;
  bool NotificationsActive() const;
  void SetActiveCellDirect(int64_t row, int64_t col);
  void GrowCaches(uint32_t row, uint32_t col);
  void RegisterFontIndex(TCell& cell, int fontIndex);

  TsWorkbook* FWorkbook;
  TsCells FCells;
  TsComments FComments;
  TsMergedCells FMergedCells;
  TsHyperlinks FHyperlinks;
  TsFormulas FFormulas;
  std::vector<TsImage> FImages;
  TsIndexRecords<TRow> FRows;
  TsIndexRecords<TCol> FCols;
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
};

// The text a cell shows for a hyperlink target: a "file:" target as its file
// name (with "#" and the bookmark when there is one), else the location, or
// the bookmark when the location is empty.
std::string HyperlinkTargetToText(std::string_view target);

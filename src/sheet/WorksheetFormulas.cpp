// Formulas attached to cells, and copying cells within and across workbooks.
// Formulas are kept beside the values, never calculated: a formula never
// replaces the cached value a reader stored, since only that value reaches a
// database.
#include "app/ScopeExit.h"
#include "sheet/FormulaParser.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"

namespace {

TsFormulaParserFactory& ParserFactory() {
  static TsFormulaParserFactory factory;
  return factory;
}

const TsSpreadsheetParser* ParserOf(const TsFormula* formula) {
  return formula ? dynamic_cast<const TsSpreadsheetParser*>(formula->Parser.get()) : nullptr;
}

// The index of the sheet of that name in the workbook, appended when missing.
int32_t MapSheetIndex(const TsWorkbook& from, TsWorkbook& to, int32_t index) {
  const TsWorksheet* sheet = from.WorksheetAt(index);
  if (!sheet) return index;
  const int found = to.IndexOfWorksheetNamed(sheet->Name());
  if (found >= 0) return found;
  to.AppendWorksheet(sheet->Name());
  return to.SheetCount() - 1;
}

}  // namespace

void SetFormulaParserFactory(TsFormulaParserFactory factory) { ParserFactory() = std::move(factory); }

std::unique_ptr<TsSpreadsheetParser> CreateFormulaParser(TsWorksheet& sheet) {
  const auto& factory = ParserFactory();
  return factory ? factory(sheet) : nullptr;
}

void TsWorksheet::SetFormulaFlags(TCell& cell, const TsFormula& formula) {
  const TsSpreadsheetParser* parser = ParserOf(&formula);
  cell.Flags.Include(flFormula);
  cell.Flags.Set(flCrossSheetFormula, parser && parser->RefersToOtherSheet());
  // An empty cell shows the formula as no value; a cell that holds the
  // formula's cached result keeps it.
  if (cell.ContentKind == ckEmpty) cell.ContentKind = ckFormula;
}

void TsWorksheet::SetCellFormula(TCell* cell, std::string_view formula, bool alternativeDialect, bool r1c1) {
  if (!cell) return;
  if (formula.empty()) {
    RemoveCellFormula(cell);
    NotifyCellChanged(cell->Row, cell->Col);
    return;
  }
  if (!FWorkbook->Options.Contains(woIgnoreFormulas)) {
    if (formula.front() == '=') formula.remove_prefix(1);
    std::string text(formula);
    std::unique_ptr<TsSpreadsheetParser> parser = CreateFormulaParser(*this);
    if (parser) {
      try {
        if (alternativeDialect) parser->ParseDialect(formula, AlternativeFormulaDialect);
        else if (r1c1) parser->ParseR1C1(formula, cell->Row, cell->Col);
        else parser->ParseA1(formula);
        text = parser->CanonicalText();
      } catch (const std::exception& e) {
        if (!FWorkbook->Reading()) throw;
        FWorkbook->LogErrorFormatted("Formula error in cell \"%s!%s\": %s", Name(),
                                     FormatCellAddress(cell->Row, cell->Col, rfAllRel), std::string(e.what()));
        return;
      }
    }
    const TsFormula* record = FFormulas.StoreFormula(cell->Row, cell->Col, text, std::move(parser));
    SetFormulaFlags(*cell, *record);
  }
  NotifyCellChanged(cell->Row, cell->Col);
}

TCell* TsWorksheet::SetCellFormulaAt(uint32_t row, uint32_t col, std::string_view formula, bool alternativeDialect,
                                     bool r1c1) {
  TCell* cell = ObtainCell(row, col);
  SetCellFormula(cell, formula, alternativeDialect, r1c1);
  return cell;
}

void TsWorksheet::AttachFormula(TCell* cell, TsFormula* formula) {
  if (!cell) return;
  if (!formula) {
    RemoveCellFormula(cell);
    return;
  }
  // A record lives in its tree at its own cell: a record of another cell is
  // attached as a copy of its text.
  if (FFormulas.FormulaAt(cell->Row, cell->Col) != formula) {
    const bool crossSheet = ParserOf(formula) && ParserOf(formula)->RefersToOtherSheet();
    const std::string text = formula->Text;
    FFormulas.StoreFormula(cell->Row, cell->Col, text, nullptr);
    cell->Flags.Include(flFormula);
    cell->Flags.Set(flCrossSheetFormula, crossSheet);
    if (cell->ContentKind == ckEmpty) cell->ContentKind = ckFormula;
    return;
  }
  SetFormulaFlags(*cell, *formula);
}

void TsWorksheet::RemoveCellFormula(TCell* cell) {
  if (!cell || !cell->Flags.Contains(flFormula) || FWorkbook->FormulaHoldCount() > 0) return;
  FFormulas.DeleteFormula(cell);
  cell->Flags.Exclude(flFormula);
  cell->Flags.Exclude(flCrossSheetFormula);
}

std::string TsWorksheet::ReadFormula(const TCell* cell) const {
  if (!cell || !cell->Flags.Contains(flFormula)) return {};
  const TsFormula* f = FFormulas.FormulaOfCell(cell);
  return f ? f->Text : std::string();
}

void TsWorksheet::CopyCellFormula(const TCell* src, TCell* dest) {
  // A cell's formula copied onto the cell itself stays as it is.
  if (!dest || src == dest) return;
  RemoveCellFormula(dest);
  if (!src || !src->Flags.Contains(flFormula)) return;
  TsWorksheet* srcSheet = src->Worksheet();
  const TsFormula* srcFormula = srcSheet->FFormulas.FormulaOfCell(src);
  if (!srcFormula) return;
  std::string text = srcFormula->Text;
  std::unique_ptr<TsSpreadsheetParser> destParser;
  // Without the formula engine the text is kept as it is (references are
  // not shifted); the text is never calculated or shown.
  if (auto* srcParser = const_cast<TsSpreadsheetParser*>(ParserOf(srcFormula))) {
    destParser = CreateFormulaParser(*this);
    if (destParser) {
      srcParser->SetShift(src->Row, src->Col, dest->Row, dest->Col);
      TsFormulaTokens tokens = srcParser->ExportTokens();
      TsWorkbook& from = *srcSheet->Workbook();
      for (TsFormulaToken& t : tokens) {
        if (!t.Is3DReference) continue;
        const int32_t first = t.SheetIndex;
        t.SheetIndex = MapSheetIndex(from, *FWorkbook, first);
        if (t.SheetIndex2 != first && t.SheetIndex2 != -1)
          t.SheetIndex2 = MapSheetIndex(from, *FWorkbook, t.SheetIndex2);
        else if (t.SheetIndex2 == first) t.SheetIndex2 = t.SheetIndex;
      }
      destParser->ImportTokens(tokens);
      text = destParser->CanonicalText();
    }
  }
  TsFormula* record = FFormulas.StoreFormula(dest->Row, dest->Col, text, std::move(destParser));
  AttachFormula(dest, record);
  NotifyCellChanged(dest->Row, dest->Col);
}

TCell* TsWorksheet::CopyCellFormulaAt(const TCell* src, uint32_t row, uint32_t col) {
  TCell* dest = ObtainCell(row, col);
  CopyCellFormula(src, dest);
  return dest;
}

// --- copying ---

TCell* TsWorksheet::CloneCellAt(uint32_t srcRow, uint32_t srcCol, uint32_t destRow, uint32_t destCol,
                                TsWorksheet* srcSheet) {
  if (!srcSheet) srcSheet = this;
  TCell* dest = ObtainCell(destRow, destCol);
  CopyCellContents(srcSheet->LookupCell(srcRow, srcCol), dest);
  NotifyCellChanged(destRow, destCol);
  NotifyCellFontChanged(destRow, destCol);
  return dest;
}

void TsWorksheet::CopyCellFormat(const TCell* src, TCell* dest) {
  if (!src || !dest) return;
  const TsWorkbook* from = src->Worksheet()->Workbook();
  if (from == FWorkbook) {
    dest->FormatIndex = src->FormatIndex;
    return;
  }
  TsCellFormat fmt = from->CellFormatAt(src->FormatIndex);
  if (fmt.UsedFormattingFields.Contains(uffFont)) {
    if (const TsFont* f = from->FontAt(fmt.FontIndex)) {
      int index = FWorkbook->IndexOfFont(f->FontName, f->Size, f->Style, f->Color, f->Position);
      if (index < 0) index = FWorkbook->AppendFont(f->FontName, f->Size, f->Style, f->Color, f->Position);
      fmt.FontIndex = index;
    }
  }
  if (fmt.UsedFormattingFields.Contains(uffNumberFormat)) {
    const TsNumFormatParams* params = from->NumberFormatAt(fmt.NumberFormatIndex);
    fmt.NumberFormatIndex = params ? FWorkbook->RegisterNumberFormat(params->ComposeFormatString()) : -1;
  }
  WriteCellFormat(dest, fmt);
}

void TsWorksheet::CopyCellContents(const TCell* src, TCell* dest) {
  if (!src || !dest || src == dest) return;
  FWorkbook->SuspendNotifications();
  TScopeExit resume([this] { FWorkbook->ResumeNotifications(); });
  TsWorksheet* srcSheet = src->Worksheet();
  const bool sameBook = srcSheet->Workbook() == FWorkbook;

  // A copy's texts are held to the sheet's text limit, each counted before
  // it is stored; all but a text of the same workbook's table, which the
  // copy shares, are copies of their own.
  const std::string comment = srcSheet->ReadComment(src);
  const TsHyperlink link = src->Flags.Contains(flHyperlink) ? srcSheet->ReadHyperlink(src) : TsHyperlink{};
  TsRichTextParams runs;
  if (src->ContentKind == ckText) runs = srcSheet->CellRichTextParams(*src);
  const uint64_t text = src->ContentKind == ckText ? src->Text().size() : 0;
  if (sameBook) HoldCellText(*dest, text);
  HoldCellCopy(*dest, (sameBook ? 0 : text) + RunBytes(runs.size()) + comment.size() + link.Target.size() +
                          link.Tooltip.size());

  // The value; the flags of comment, hyperlink and formula follow their
  // copies below, and whether the destination is merged belongs to its place.
  RemoveCellFormula(dest);
  if (src->ContentKind == ckText) {
    if (sameBook) StoreCellTextRef(*dest, src->TextRef);
    else StoreCellText(*dest, src->Text());
  } else {
    dest->ContentKind = src->ContentKind;
    dest->NumberValue = src->NumberValue;
  }
  CopyCellFormula(src, dest);
  CopyCellFormat(src, dest);

  uint32_t r1, c1, r2, c2;
  if (srcSheet->FindMergedRange(src, r1, c1, r2, c2) && r1 == src->Row && c1 == src->Col)
    MergeCellRange(dest->Row, dest->Col, dest->Row + (r2 - r1), dest->Col + (c2 - c1));

  SetCellComment(dest, comment);
  if (src->Flags.Contains(flHyperlink)) {
    FHyperlinks.AddHyperlink(dest->Row, dest->Col, link.Target, link.Tooltip, link.ShowsTarget);
    dest->Flags.Include(flHyperlink);
  } else {
    RemoveHyperlink(dest);
  }

  const TsWorkbook* from = srcSheet->Workbook();
  for (TsRichTextParam& run : runs) {
    const TsFont* f = from->FontAt(run.FontIndex);
    if (!f) continue;
    int index = FWorkbook->IndexOfFont(f->FontName, f->Size, f->Style, f->Color, f->Position);
    if (index < 0) index = FWorkbook->AppendFont(f->FontName, f->Size, f->Style, f->Color, f->Position);
    run.FontIndex = index;
  }
  FCells.SetRichTextParams(*dest, std::move(runs));
  NotifyCellChanged(dest->Row, dest->Col);
  NotifyCellFontChanged(dest->Row, dest->Col);
}

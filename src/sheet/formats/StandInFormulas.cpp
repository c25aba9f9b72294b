#include "sheet/formats/StandInFormulas.h"

#include <algorithm>
#include <unordered_map>

#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/FormulaCalc.h"

void TsStandInFormulas::StoreFormula(TsWorksheet& sheet, TCell& cell, std::string_view formula) {
  // The text alone: its parser is made when it is calculated, and freed after.
  sheet.Formulas().StoreFormula(cell.Row, cell.Col, formula, nullptr);
  cell.Flags.Include(flFormula);
}

void TsStandInFormulas::Add(TsWorksheet& sheet, TCell& cell, std::string_view formula) {
  StoreFormula(sheet, cell, formula);
  Note(sheet, cell.Row, cell.Col);
}

void TsStandInFormulas::Note(TsWorksheet& sheet, uint32_t row, uint32_t col) {
  FPlaces.push_back({&sheet, row, col, {}});
}

void TsStandInFormulas::AddUnreadable(TsWorksheet& sheet, uint32_t row, uint32_t col, std::string_view reason) {
  FPlaces.push_back({&sheet, row, col, std::string(reason)});
}

void TsStandInFormulas::StoreNumberByFormat(TsWorksheet& sheet, TCell& cell) const {
  // The engine counts days as this program's date-times do (a date cell's
  // value, DATE's result), whatever the workbook's date system: a number
  // under a date or time format is that date-time.
  const TsCellFormat* format = FWorkbook.GetPointerToCellFormat(cell.FormatIndex);
  const TsNumFormatParams* params = FWorkbook.NumberFormatAt(format->NumberFormatIndex);
  if (format->NumberFormat == nfTimeInterval || IsDateTimeKind(format->NumberFormat) || IsDateOrTimeFormat(params) ||
      IsTimeIntervalFormat(params))
    sheet.SetCellDateTime(&cell, cell.NumberValue);
}

void TsStandInFormulas::Calculate() {
  if (FPlaces.empty()) return;
  std::vector<TsGivenFormula> given;
  std::vector<size_t> placeOf;
  given.reserve(FPlaces.size());
  for (size_t i = 0; i < FPlaces.size(); ++i) {
    TPlace& p = FPlaces[i];
    if (!p.Failure.empty()) continue;
    TsFormula* formula = p.Sheet->Formulas().FormulaAt(p.Row, p.Col);
    if (!formula) {
      p.Failure = "its formula could not be read";
      continue;
    }
    given.push_back({p.Sheet, formula, {}});
    placeOf.push_back(i);
  }
  CalcGivenFormulas(given, MaxRangeCells);
  for (size_t k = 0; k < given.size(); ++k) {
    TPlace& p = FPlaces[placeOf[k]];
    p.Failure = std::move(given[k].Failure);
    TCell* cell = p.Sheet->LookupCell(p.Row, p.Col);
    if (p.Failure.empty() && cell && cell->ContentKind == ckNumber) StoreNumberByFormat(*p.Sheet, *cell);
  }
  LogFailures();
  if (!FWorkbook.Options.Contains(woReadFormulas)) {
    // Formulas are kept only where the workbook reads them.
    for (const TPlace& p : FPlaces) {
      TCell* cell = p.Sheet->LookupCell(p.Row, p.Col);
      if (!cell) continue;
      p.Sheet->RemoveCellFormula(cell);
      if (cell->ContentKind == ckFormula) cell->ContentKind = ckEmpty;
    }
  }
  FPlaces.clear();
}

void TsStandInFormulas::LogFailures() const {
  struct TSummary {
    uint64_t Count = 0;
    const TPlace* First = nullptr;
  };
  std::unordered_map<const TsWorksheet*, TSummary> sheets;
  for (const TPlace& p : FPlaces) {
    if (p.Failure.empty()) continue;
    TSummary& s = sheets[p.Sheet];
    ++s.Count;
    if (!s.First || std::pair(p.Row, p.Col) < std::pair(s.First->Row, s.First->Col)) s.First = &p;
  }
  const std::string remedy = "open the file in a spreadsheet program that calculates formulas and save it there to "
                             "keep their values.";
  for (int i = 0; i < FWorkbook.SheetCount() && !sheets.empty(); ++i) {
    const auto found = sheets.find(FWorkbook.WorksheetAt(i));
    if (found == sheets.end()) continue;
    const TSummary& s = found->second;
    const std::string cell = FormatCellAddress(s.First->Row, s.First->Col, rfAllRel);
    if (s.Count == 1)
      FWorkbook.LogErrorFormatted("Sheet \"%s\": the workbook's formulas are to be calculated when it is opened, but "
                                  "the formula of cell %s cannot be calculated here (%s), so the cell keeps the value "
                                  "the file holds for it, which its writer did not calculate: %s",
                                  found->first->Name(), cell, s.First->Failure, remedy);
    else
      FWorkbook.LogErrorFormatted("Sheet \"%s\": the workbook's formulas are to be calculated when it is opened, but "
                                  "%s of them cannot be calculated here (the first %s: %s), so their cells keep the "
                                  "values the file holds for them, which its writer did not calculate: %s",
                                  found->first->Name(), std::to_string(s.Count), cell, s.First->Failure, remedy);
    sheets.erase(found);
  }
}

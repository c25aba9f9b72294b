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

void TsStandInFormulas::Note(TsWorksheet& sheet, uint32_t row, uint32_t col) { FPlaces.push_back({&sheet, row, col}); }

void TsStandInFormulas::AddUnreadable(TsWorksheet& sheet, uint32_t row, uint32_t col, std::string_view reason) {
  FFailures.push_back({{&sheet, row, col}, std::string(reason)});
}

void TsStandInFormulas::Calculate() {
  if (FPlaces.empty() && FFailures.empty()) return;
  std::vector<TsGivenFormula> given;
  given.reserve(FPlaces.size());
  for (const TPlace& p : FPlaces) {
    if (TsFormula* formula = p.Sheet->Formulas().FormulaAt(p.Row, p.Col))
      given.push_back({p.Sheet, formula});
    else
      FFailures.push_back({p, "its formula could not be read"});
  }
  for (const TsFormulaFailure& f : CalcGivenFormulas(given, MaxRangeCells)) {
    const TsGivenFormula& g = given[f.Index];
    FFailures.push_back({{g.Sheet, g.Formula->Row, g.Formula->Col}, f.Why});
  }
  LogFailures();
  if (!FWorkbook.Options.Contains(woReadFormulas)) {
    // Formulas are kept only where the workbook reads them: without, every
    // formula a sheet holds is a stand-in's, and they go all at once.
    for (const TPlace& p : FPlaces) {
      TCell* cell = p.Sheet->LookupCell(p.Row, p.Col);
      if (!cell) continue;
      cell->Flags.Exclude(flFormula);
      cell->Flags.Exclude(flCrossSheetFormula);
      if (cell->ContentKind == ckFormula) cell->ContentKind = ckEmpty;
    }
    for (int i = 0; i < FWorkbook.SheetCount(); ++i) FWorkbook.WorksheetAt(i)->Formulas().Clear();
  }
  FPlaces = {};
  FFailures.clear();
}

void TsStandInFormulas::LogFailures() const {
  struct TSummary {
    uint64_t Count = 0;
    const TFailure* First = nullptr;
  };
  std::unordered_map<const TsWorksheet*, TSummary> sheets;
  for (const TFailure& f : FFailures) {
    TSummary& s = sheets[f.Place.Sheet];
    ++s.Count;
    if (!s.First || std::pair(f.Place.Row, f.Place.Col) < std::pair(s.First->Place.Row, s.First->Place.Col))
      s.First = &f;
  }
  const std::string remedy = "open the file in a spreadsheet program that calculates formulas and save it there to "
                             "keep their values.";
  for (int i = 0; i < FWorkbook.SheetCount() && !sheets.empty(); ++i) {
    const auto found = sheets.find(FWorkbook.WorksheetAt(i));
    if (found == sheets.end()) continue;
    const TSummary& s = found->second;
    const std::string cell = FormatCellAddress(s.First->Place.Row, s.First->Place.Col, rfAllRel);
    if (s.Count == 1)
      FWorkbook.LogErrorFormatted("Sheet \"%s\": the workbook's formulas are to be calculated when it is opened, but "
                                  "the formula of cell %s cannot be calculated here (%s), so the cell keeps the value "
                                  "the file holds for it, which its writer did not calculate: %s",
                                  found->first->Name(), cell, s.First->Why, remedy);
    else
      FWorkbook.LogErrorFormatted("Sheet \"%s\": the workbook's formulas are to be calculated when it is opened, but "
                                  "%s of them cannot be calculated here (the first %s: %s), so their cells keep the "
                                  "values the file holds for them, which its writer did not calculate: %s",
                                  found->first->Name(), std::to_string(s.Count), cell, s.First->Why, remedy);
    sheets.erase(found);
  }
}

/*
 * Collects the cells whose formulas must be calculated on load, then calculates them and writes a
 * note for each sheet. Readers call Add, Note or AddUnreadable while reading. Calculate must come
 * after the last sheet: it looks up each noted cell's formula and hands all found ones to
 * CalcGivenFormulas together. It then turns every failure into a TFailure that NoteSheets counts.
 * Both lists are emptied at the end.
 */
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
  // With nothing noted, Calculate returns before touching any sheet, so no note is set and no
  // formula is removed.
  if (FPlaces.empty() && FFailures.empty()) return;
  std::vector<TsGivenFormula> given;
  given.reserve(FPlaces.size());
  for (const TPlace& p : FPlaces) {
    // A place whose cell holds no parsed formula becomes a failure with Placed set, so NoteSheets
    // counts it once, as a place, and not again as an extra formula.
    if (TsFormula* formula = p.Sheet->Formulas().FormulaAt(p.Row, p.Col))
      given.push_back({p.Sheet, formula});
    else
      FFailures.push_back({p, "a formula this program cannot read", true});
  }
  for (const TsFormulaFailure& f : CalcGivenFormulas(given, MaxWork)) {
    const TsGivenFormula& g = given[f.Index];
    // Each failure's Index points into given, so given must keep the order it was built in. The
    // place is rebuilt from the formula's own row and column.
    FFailures.push_back({{g.Sheet, g.Formula->Row, g.Formula->Col}, f.Why, true});
  }
  // The notes are written while FPlaces and FFailures still hold what they count.
  NoteSheets();
  if (!FWorkbook.Options.Contains(woReadFormulas)) {
    // Formulas are kept only where the workbook reads them: without, every
    // formula a sheet holds is a stand-in's, and they go all at once.
    for (const TPlace& p : FPlaces) {
      TCell* cell = p.Sheet->LookupCell(p.Row, p.Col);
      if (!cell) continue;
      cell->Flags.Exclude(flFormula);
      cell->Flags.Exclude(flCrossSheetFormula);
      // A cell whose content kind is no longer ckFormula keeps its content; only its flags are
      // cleared.
      if (cell->ContentKind == ckFormula) cell->ContentKind = ckEmpty;
    }
    for (int i = 0; i < FWorkbook.SheetCount(); ++i) FWorkbook.WorksheetAt(i)->Formulas().Clear();
  }
  FPlaces = {};
  FFailures.clear();
}

namespace {

// "1 formula", "3 formulas" and the like.
std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void TsStandInFormulas::NoteSheets() const {
  // Per sheet: the formulas noted, and those kept by reason (each reason
  // with its count and its first cell, the reasons in the order of their
  // first cells).
  struct TReason {
    uint64_t Count = 0;
    uint32_t Row = 0, Col = 0;
  };
  struct TSheet {
    uint64_t Formulas = 0, Kept = 0;
    std::unordered_map<std::string, TReason> Reasons;
  };
  std::unordered_map<const TsWorksheet*, TSheet> sheets;
  for (const TPlace& p : FPlaces) ++sheets[p.Sheet].Formulas;
  for (const TFailure& f : FFailures) {
    TSheet& s = sheets[f.Place.Sheet];
    // A formula that could not be read was not among the places.
    if (!f.Placed) ++s.Formulas;
    ++s.Kept;
    TReason& r = s.Reasons[f.Why];
    // Count++ == 0 takes the first failure's cell. Later failures replace it only when they come
    // earlier in row-major order, so (2,5) beats (3,0).
    if (r.Count++ == 0 || std::pair(f.Place.Row, f.Place.Col) < std::pair(r.Row, r.Col)) {
      r.Row = f.Place.Row;
      r.Col = f.Place.Col;
    }
  }
  constexpr size_t ShownReasons = 10;
  for (int i = 0; i < FWorkbook.SheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook.WorksheetAt(i);
    const auto found = sheets.find(sheet);
    if (found == sheets.end()) continue;
    const TSheet& s = found->second;
    // Unplaced failures were added to Formulas above, so Kept never exceeds Formulas. Five places,
    // two unreadable cells and one failed calculation give 7 formulas, 3 kept and 4 calculated.
    const uint64_t calculated = s.Formulas - s.Kept;
    std::string text = "Sheet \"" + sheet->Name() + "\": the workbook asks for its formulas to be calculated when it "
                       "is opened";
    if (s.Kept == 0) {
      text += calculated == 1 ? ", and its formula was calculated here."
                              : ", and its " + std::to_string(calculated) + " formulas were calculated here.";
      sheet->SetCalculationNote({std::move(text), false});
      continue;
    }
    text += ": " + (calculated == 0 ? std::string("none") : std::to_string(calculated)) +
            (calculated == 1 ? " was" : " were") + " calculated here, and " + std::to_string(s.Kept) +
            (s.Kept == 1 ? " keeps the value the file holds for it: " : " keep the values the file holds for them: ");
    std::vector<std::pair<std::string, TReason>> reasons(s.Reasons.begin(), s.Reasons.end());
    std::sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) {
      return std::pair(a.second.Row, a.second.Col) < std::pair(b.second.Row, b.second.Col);
    });
    uint64_t others = 0, otherReasons = 0;
    // Reasons after the tenth, ordered by first cell, are only summed. Twelve reasons give ten
    // named ones plus "and N formulas for 2 other reasons".
    for (size_t k = 0; k < reasons.size(); ++k) {
      const auto& [why, r] = reasons[k];
      if (k >= ShownReasons) {
        others += r.Count;
        ++otherReasons;
        continue;
      }
      const std::string cell = FormatCellAddress(r.Row, r.Col, rfAllRel);
      text += (k ? "; " : "") + why +
              (r.Count == 1 ? " (cell " + cell + ")"
                            : " (" + Counted(r.Count, "formula", "formulas") + ", the first in cell " + cell + ")");
    }
    if (otherReasons)
      text += "; and " + Counted(others, "formula", "formulas") + " for " + Counted(otherReasons, "other reason",
                                                                                   "other reasons");
    text += s.Kept == 1 ? ". To load its calculated value, open the file in a spreadsheet program and save it there."
                        : ". To load their calculated values, open the file in a spreadsheet program and save it there.";
    sheet->SetCalculationNote({std::move(text), true});
  }
}

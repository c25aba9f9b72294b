// The formula records of the Excel record readers: token arrays of formula
// cells, shared formulas, built-in defined names and the print ranges and
// titles made from them. Formulas are kept beside the cached values, which
// alone reach a database: a token array that cannot be read is logged and
// leaves the cell's value as it is.
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/biff/BIFFReader.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaCalc.h"

namespace {

constexpr uint32_t NoIndex = 0xFFFFFFFF;
constexpr char PrintAreaCode = 6;
constexpr char PrintTitlesCode = 7;

TsCellRange CellBase(const TCell* cell) { return {cell->Row, cell->Col, cell->Row, cell->Col}; }

std::string UnsupportedFormulaText(const TCell* cell) {
  return Format("The formula in cell %s is not supported by this file format: %s",
                FormatCellAddress(cell->Row, cell->Col, rfAllRel), std::string(".xls"));
}

// The ranges of the 3-D references of a name's formula; a cell gives no
// second corner.
std::vector<TsCellRange> RangesOf3DReferences(const TsRPNFormula& formula) {
  std::vector<TsCellRange> ranges;
  for (const TsFormulaElement& e : formula) {
    if (e.Kind == ekCell3D || e.Kind == ekCellRef3D)
      ranges.push_back({e.Row, e.Col, NoIndex, NoIndex});
    else if (e.Kind == ekCellRange3D)
      ranges.push_back({e.Row, e.Col, e.Row2, e.Col2});
  }
  return ranges;
}

}  // namespace

std::unique_ptr<TsBiffFormulaTokenReader> TsSpreadBIFFReader::CreateTokenReader() {
  return std::make_unique<TsBiffFormulaTokenReader>(TsBiffTokenLayout::Biff5);
}

void TsSpreadBIFFReader::ReadRPNSheetIndex(TsBiffFormulaTokenReader&, std::string& book, int32_t& first,
                                           int32_t& last) {
  book.clear();
  first = last = -1;
}

bool TsSpreadBIFFReader::ParseRPNTokens(std::string_view bytes, TsRPNFormula& formula, const TsCellRange* base,
                                        const TsCellRange* sharedBase) {
  if (!FTokenReader) {
    FTokenReader = CreateTokenReader();
    FTokenReader->ConvertCodePage = [this](std::string_view b) { return ConvertBytes(b); };
    // A stand-in's formula read without the option tells its failure as
    // the stand-in's.
    FTokenReader->LogError = [this](std::string_view text) {
      if (!FQuietTokens) FWorkbook.LogErrorText(text);
    };
    FTokenReader->SheetIndexReader = [this](TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first,
                                            int32_t& last) { ReadRPNSheetIndex(reader, book, first, last); };
  }
  return FTokenReader->ReadRPNTokens(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), formula,
                                     base, sharedBase);
}

bool TsSpreadBIFFReader::ReadRPNTokens(size_t n, TsRPNFormula& formula, const TsCellRange* base,
                                       const TsCellRange* sharedBase) {
  std::string joined;
  const std::string_view bytes = ReadContinuedBytes(n, joined);
  // Tokens cut short would read as a shorter formula.
  if (bytes.size() < n) return false;
  return ParseRPNTokens(bytes, formula, base, sharedBase);
}

bool TsSpreadBIFFReader::ReadRPNTokenArray(TCell* cell) {
  if (FStream->Position() >= RecordEnd()) return false;
  size_t n = 0;
  try {
    n = ReadRPNTokenArraySize();
  } catch (const EBIFFShortRecord&) {
    return false;  // a size cut by the record's end is no array
  }
  if (n == 0) return false;
  TsRPNFormula formula;
  const TsCellRange base = CellBase(cell);
  if (!ReadRPNTokens(n, formula, &base, nullptr)) return false;
  // A parser's failure is that cell's logged formula error.
  if (!formula.empty()) {
    StoreCellFormula(cell, formula);
    return true;
  }
  uint32_t row, col;
  if (!FTokenReader->ReferredToShared(row, col)) return true;
  // The cell's formula is a shared one: the first cell's record comes
  // before the SHRFMLA record, the others after it.
  const uint64_t key = SharedFormulaKey(row, col);
  if (const auto shared = FSharedFormulas.find(key); shared != FSharedFormulas.end())
    return StoreSharedFormula(cell, row, col, shared->second);
  FWaitingForShared[key].push_back({cell->Row, cell->Col});
  return true;
}

bool TsSpreadBIFFReader::StoreSharedFormula(TCell* cell, uint32_t row1, uint32_t col1, const TSharedFormula& shared) {
  // A cell outside the range refers to no formula of it.
  if (cell->Row < row1 || cell->Row > shared.Row2 || cell->Col < col1 || cell->Col > shared.Col2) return true;
  // Relative references resolve against the cell itself: the formula is the
  // first cell's, moved to this one.
  const TsCellRange at = CellBase(cell);
  TsRPNFormula formula;
  // A stand-in's copy, kept as text, counts against the sheet's text limit
  // as a shared string's does.
  if (!FWorkbook.Options.Contains(woReadFormulas)) FWorksheet->HoldCellText(*cell, shared.Tokens.size());
  if (!shared.Readable || !ParseRPNTokens(shared.Tokens, formula, &at, &at)) return false;
  if (!formula.empty()) StoreCellFormula(cell, formula);
  return true;
}

bool TsSpreadBIFFReader::StoreCellFormula(TCell* cell, const TsRPNFormula& formula) {
  if (FWorkbook.Options.Contains(woReadFormulas)) return StoreCellRpnFormula(*FWorksheet, cell, formula);
  // A stand-in's: kept as text until it is calculated.
  TsExpressionParser parser(FWorksheet);
  try {
    parser.ImportRpnFormula(formula);
    TsStandInFormulas::StoreFormula(*FWorksheet, *cell, parser.CanonicalText());
  } catch (const Exception& e) {
    FStandInFailure = NotCalculatedWhy(e);
    return false;
  }
  return true;
}

void TsSpreadBIFFReader::ReadStandInTokenArray(TCell* cell) {
  if (!cell) return;
  if (!FStandIns) FStandIns = std::make_unique<TsStandInFormulas>(FWorkbook);
  if (FWorkbook.Options.Contains(woReadFormulas)) {
    ReadCellTokenArray(cell);
    return FStandIns->Note(*FWorksheet, cell->Row, cell->Col);
  }
  FStandInFailure.clear();
  bool read = false;
  if (FTokenReader) FTokenReader->Unsupported.clear();
  {
    FQuietTokens = true;
    TScopeExit loud([this] { FQuietTokens = false; });
    read = ReadRPNTokenArray(cell);
  }
  if (!read)
    FStandIns->AddUnreadable(*FWorksheet, cell->Row, cell->Col,
                             FTokenReader && !FTokenReader->Unsupported.empty() ? FTokenReader->Unsupported
                                                                                : "a formula this program cannot read");
  else if (!FStandInFailure.empty())
    FStandIns->AddUnreadable(*FWorksheet, cell->Row, cell->Col, FStandInFailure);
  else
    FStandIns->Note(*FWorksheet, cell->Row, cell->Col);
}

void TsSpreadBIFFReader::FormulaNotSupported(const TCell* cell) {
  // Without formulas read, only a stand-in's formula is, which says so itself.
  if (!FWorkbook.Options.Contains(woReadFormulas)) return;
  const std::string text = UnsupportedFormulaText(cell);
  if (FWorkbook.Options.Contains(woAbortOnFormulaError)) throw ESpreadsheetReadError(text);
  FWorkbook.LogErrorText(text);
}

void TsSpreadBIFFReader::ReadCellTokenArray(TCell* cell) {
  if (!FWorkbook.Options.Contains(woReadFormulas) || !cell) return;
  if (!ReadRPNTokenArray(cell)) FormulaNotSupported(cell);
}

void TsSpreadBIFFReader::ReadSharedFormula() {
  // Only the formula cells that refer to a shared formula get it, when
  // formulas are read at all (those of stand-in results are): its range
  // makes no cells of its own.
  if (!FWorkbook.Options.Contains(woReadFormulas) && !FStandIns) return;
  const uint32_t row1 = FStream->ReadWord();
  TSharedFormula shared;
  shared.Row2 = FStream->ReadWord();
  const uint32_t col1 = FStream->ReadByte();
  shared.Col2 = FStream->ReadByte();
  FStream->ReadWord();  // reserved, use count
  size_t n = 0;
  try {
    n = FStream->Position() < RecordEnd() ? ReadRPNTokenArraySize() : 0;
  } catch (const EBIFFShortRecord&) {
    n = 0;
  }
  std::string joined;
  shared.Tokens = ReadContinuedBytes(n, joined);
  shared.Readable = n > 0 && shared.Tokens.size() == n;
  const uint64_t key = SharedFormulaKey(row1, col1);
  const TSharedFormula& stored = FSharedFormulas.insert_or_assign(key, std::move(shared)).first->second;
  const auto waiting = FWaitingForShared.find(key);
  if (waiting == FWaitingForShared.end()) return;
  const std::vector<std::pair<uint32_t, uint32_t>> cells = std::move(waiting->second);
  FWaitingForShared.erase(waiting);
  FQuietTokens = !FWorkbook.Options.Contains(woReadFormulas);
  TScopeExit loud([this] { FQuietTokens = false; });
  for (const auto& [row, col] : cells)
    if (TCell* cell = FWorksheet->LookupCell(row, col); cell && !StoreSharedFormula(cell, row1, col1, stored))
      FormulaNotSupported(cell);
}

TsSpreadBIFFReader::TNameHeader TsSpreadBIFFReader::ReadNameHeader() {
  TNameHeader h;
  h.BuiltIn = (FStream->ReadWord() & 0x20) != 0;
  FStream->ReadByte();  // keyboard shortcut
  h.NameLength = FStream->ReadByte();
  h.FormulaSize = FStream->ReadWord();
  FStream->ReadWord();  // external sheet index
  h.SheetNumber = FStream->ReadWord();
  FStream->ReadDWord();  // lengths of menu, description, help and status texts
  return h;
}

void TsSpreadBIFFReader::AppendDefinedName(std::string name, const TNameHeader& header) {
  TsBIFFDefinedName defined;
  if (!ReadRPNTokens(header.FormulaSize, defined.Formula, nullptr, nullptr)) return;
  defined.Name = std::move(name);
  defined.SheetIndex = static_cast<int32_t>(header.SheetNumber) - 1;
  FDefinedNames.push_back(std::move(defined));
}

void TsSpreadBIFFReader::ApplyPrintNames() {
  for (int i = 0; i < FWorkbook.SheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook.WorksheetAt(i);
    const auto find = [&](char code) -> const TsBIFFDefinedName* {
      for (const TsBIFFDefinedName& n : FDefinedNames)
        if (n.SheetIndex == i && n.Name.size() == 1 && n.Name[0] == code) return &n;
      return nullptr;
    };
    if (const TsBIFFDefinedName* area = find(PrintAreaCode))
      for (const TsCellRange& r : RangesOf3DReferences(area->Formula))
        sheet->PageLayout().AppendPrintRange(r.Row1, r.Col1, r.Row2, r.Col2);
    if (const TsBIFFDefinedName* titles = find(PrintTitlesCode))
      for (const TsCellRange& r : RangesOf3DReferences(titles->Formula)) {
        if (r.Col2 != NoIndex)
          sheet->PageLayout().ChangeRepeatedCols(static_cast<int32_t>(r.Col1), static_cast<int32_t>(r.Col2));
        else if (r.Row2 != NoIndex)
          sheet->PageLayout().ChangeRepeatedRows(static_cast<int32_t>(r.Row1), static_cast<int32_t>(r.Row2));
      }
  }
}

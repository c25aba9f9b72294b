#include "files/WorkbookExcelObject.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include <sys/stat.h>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Cell.h"
#include "sheet/NumFormat.h"
#include "sheet/NumFormatRender.h"
#include "sheet/Worksheet.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/SpreadReader.h"

namespace {
// Size and modification time of a file; false when it cannot be read.
bool StatFile(const std::string& path, int64_t& size, int64_t& mtimeNs) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<int64_t>(st.st_size);
  mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// A cell holds a value unless it is empty (formatting alone) or an empty
// text.
bool HoldsValue(const TCell& cell) {
  return cell.ContentKind != ckEmpty && (cell.ContentKind != ckText || !cell.Text().empty());
}

// The rows and columns a load delivers end at the last cell that holds a
// value: row records, column records and formatted empty cells below or
// right of the data make no rows or columns. -1 when no cell holds a value.
int64_t LastValueRow(const TsWorksheet& sheet) {
  const auto& store = sheet.Cells().StoreView();
  for (ptrdiff_t r = store.RowEntryCount() - 1; r >= 0; --r)
    for (ptrdiff_t i = store.RowCount(r) - 1; i >= 0; --i)
      if (HoldsValue(store.At(r, i))) return store.RowOfEntry(r);
  return -1;
}

int64_t LastValueColumn(const TsWorksheet& sheet) {
  const auto& store = sheet.Cells().StoreView();
  int64_t last = -1;
  for (ptrdiff_t r = 0; r < store.RowEntryCount(); ++r) {
    for (ptrdiff_t i = store.RowCount(r) - 1; i >= 0 && int64_t{store.At(r, i).Col} > last; --i) {
      if (HoldsValue(store.At(r, i))) {
        last = store.At(r, i).Col;
        break;
      }
    }
  }
  return last;
}

// The order of the parts of a date as a number format section shows them;
// Unknown unless it shows the day of the month, the month and the year.
TDateOrder OrderOfSection(const TsNumFormatSection& section, bool& hasTime) {
  int day = -1, month = -1, year = -1;
  hasTime = false;
  for (int i = 0; i < static_cast<int>(section.Elements.size()); ++i) {
    const TsNumFormatElement& e = section.Elements[static_cast<size_t>(i)];
    switch (e.Kind) {
      case feDay:
        // "ddd" and "dddd" name the weekday.
        if (day < 0 && e.IntValue <= 2) day = i;
        break;
      case feMonth:
        if (month < 0) month = i;
        break;
      case feYear:
        if (year < 0) year = i;
        break;
      case feHour: case feMinute: case feSecond:
        hasTime = true;
        break;
      default:
        break;
    }
  }
  if (day < 0 || month < 0 || year < 0) return TDateOrder::Unknown;
  if (year < day && year < month) return TDateOrder::YearMonthDay;
  return day < month ? TDateOrder::DayMonthYear : TDateOrder::MonthDayYear;
}

}  // namespace

TWorkbookExcelObject::TWorkbookExcelObject() : FWorkbook(std::make_unique<TsWorkbook>()) {}

TWorkbookExcelObject::~TWorkbookExcelObject() = default;

void TWorkbookExcelObject::LoadWorkbook() {
  int64_t size = -1, mtime = -1;
  bool known = StatFile(FFileName, size, mtime);
  if (known && FFileName == FLoadedPath && size == FLoadedSize && mtime == FLoadedMTimeNs) {
    SetSheetIndex(FCurrentSheetIndex);
    return;
  }
  // Until this read succeeds the workbook matches no file.
  FLoadedPath.clear();
  FSheet = nullptr;
  // A text file (CSV, HTML) has no number formats: its fields load as the
  // file writes them, and each field's type reads the texts it takes.
  TsStreamParams params;
  params.Values.emplace_back(DetectContentTypeParam, "0");
  FWorkbook->LoadFromFileAutoDetect(FFileName, {}, params);
  ++FParseCount;
  if (known) {
    FLoadedPath = FFileName;
    FLoadedSize = size;
    FLoadedMTimeNs = mtime;
  }
  SetSheetIndex(FCurrentSheetIndex);
}

const TStringList& TWorkbookExcelObject::GetReadProblems() const { return FWorkbook->ErrorMsg(); }

std::string TWorkbookExcelObject::SheetCalculationNote(int index, bool& warning) const {
  const TsWorksheet* sheet = FWorkbook->WorksheetAt(index);
  warning = sheet && sheet->CalculationNote().Warning;
  return sheet ? sheet->CalculationNote().Text : std::string();
}

// A sheet without values stays listed: chosen by name, it reads no row.
bool TWorkbookExcelObject::IsEmptySheet(int) { return false; }

void TWorkbookExcelObject::LoadSheetNames() {
  for (int i = 0; i < FWorkbook->SheetCount(); ++i) FSheetNames.Add(FWorkbook->WorksheetAt(i)->Name());
}

int TWorkbookExcelObject::GetSheetRowCount(int index) {
  // A sheet without values (the empty Sheet2 of a new workbook) holds no
  // row: not even one of empty values.
  return static_cast<int>(LastValueRow(*FWorkbook->WorksheetAt(index)) + 1);
}

TStringList TWorkbookExcelObject::GetSheetFirstRow(int index) {
  TsWorksheet* sheet = FWorkbook->WorksheetAt(index);
  TStringList row;
  // No column either where no cell holds a value.
  const int64_t last = LastValueColumn(*sheet);
  row.Items().reserve(static_cast<size_t>(last + 1));
  for (int64_t col = 0; col <= last; ++col) {
    const TCell* cell = sheet->LookupCell(0, static_cast<uint32_t>(col));
    row.Add(cell ? std::string(sheet->DisplayTextView(cell, FBuffer)) : std::string());
  }
  return row;
}

void TWorkbookExcelObject::SetSheetIndex(int index) {
  FCurrentSheetIndex = index;
  FPrefetchedEntry = -1;
  FSheet = FWorkbook->WorksheetAt(index);
}

std::string TWorkbookExcelObject::GetCellValue(int row, int column) { return GetCellText(row, column); }

std::string TWorkbookExcelObject::GetCellText(int row, int column) {
  return std::string(CellTextView(row, column, FBuffer));
}

std::string_view TWorkbookExcelObject::CellTextView(int row, int column, std::string& buffer) {
  if (!FSheet || row < 1 || column < 1) return {};
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell) return {};
  return FSheet->DisplayTextView(cell, buffer);
}

TDateLayout TWorkbookExcelObject::CellDateLayout(int row, int column) const {
  TDateLayout layout;
  if (!FSheet || row < 1 || column < 1) return layout;
  const TCell* cell = FSheet->LookupCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell || (cell->ContentKind != ckDateTime && cell->ContentKind != ckNumber)) return layout;
  const double value = cell->NumberValue;
  if (std::isnan(value)) return layout;
  const TsCellFormat* format = FWorkbook->GetPointerToCellFormat(cell->FormatIndex);
  const TsNumFormatParams* params = FWorkbook->NumberFormatAt(format->NumberFormatIndex);
  // A time alone, or an elapsed time, shows no date.
  if (cell->ContentKind == ckDateTime && ((value >= 0 && value < 1) || IsTimeIntervalFormat(params))) {
    layout.TimeAlone = true;
    return layout;
  }
  // A number below 0 that is no date cell shows through another section, or none.
  if (value < 1 && cell->ContentKind != ckDateTime) return layout;
  if (!params) {
    if (cell->ContentKind != ckDateTime) return layout;
    // Shown as the workbook's settings write a short date, with a time when it has one.
    TShortDatePart parts[3];
    ShortDateOrder(FWorkbook->FormatSettings().ShortDateFormat, parts);
    layout.Order = parts[0] == TShortDatePart::Year    ? TDateOrder::YearMonthDay
                   : parts[0] == TShortDatePart::Day   ? TDateOrder::DayMonthYear
                                                       : TDateOrder::MonthDayYear;
    layout.HasTime = value != std::trunc(value);
    return layout;
  }
  if (!IsDateOrTimeFormat(params) || params->Sections.empty()) return layout;
  layout.Order = OrderOfSection(params->Sections.front(), layout.HasTime);
  if (layout.Order == TDateOrder::Unknown) layout.HasTime = false;
  return layout;
}

namespace {
// 0001-01-01 and 10000-01-01 as days since 1899-12-30.
constexpr double FirstDay = 1 - DateDelta;
constexpr double EndDay = 2958466;
}  // namespace

namespace {
// A section a number may take shows a date or a clock time (not an elapsed time).
bool ShowsDatesOrTimes(const TsNumFormatParams* params) {
  if (!params) return false;
  for (const TsNumFormatSection& section : params->Sections) {
    if (section.Kinds.Contains(skText)) break;
    if (section.Kinds.Contains(skDate) || (section.Kinds.Contains(skTime) && !section.Kinds.Contains(skTimeInterval)))
      return true;
  }
  return false;
}
}  // namespace

bool TWorkbookExcelObject::CellDateTime(int row, int column, double& value) {
  if (!FSheet || row < 1 || column < 1) return false;
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell || (cell->ContentKind != ckDateTime && cell->ContentKind != ckNumber)) return false;
  double v = cell->NumberValue;
  const TsNumFormatParams* params =
      FWorkbook->NumberFormatAt(FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex);
  if (cell->ContentKind == ckNumber) {
    // A number under a format that shows dates is the date of its serial,
    // whatever section shows it ('[<45000]0.00;yyyy-mm-dd' of 45000.5 is
    // 2023-03-15 12:00).
    if (!ShowsDatesOrTimes(params) || !std::isfinite(v)) return false;
    v = FWorkbook->DateTimeOfSerial(v, params);
  } else if (IsTimeIntervalFormat(params)) {
    // An elapsed time holds its serial: from 1 on it is a day of the
    // calendar ('[h]:mm:ss' of 23464.04 is 1964-03-28 01:00); below 0 it is
    // a length of time and no date.
    if (!(v >= 1)) return false;
    v = FWorkbook->DateTimeOfSerial(v, params);
  }
  if (!(v >= FirstDay && v < EndDay) || (v >= 0 && v < 1)) return false;
  value = v;
  return true;
}

bool TWorkbookExcelObject::CellTime(int row, int column, double& value, bool& duration) {
  if (!FSheet || row < 1 || column < 1) return false;
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell || cell->ContentKind != ckDateTime || !std::isfinite(cell->NumberValue)) return false;
  duration = IsTimeIntervalFormat(
      FWorkbook->NumberFormatAt(FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex));
  if (!duration && !(cell->NumberValue >= FirstDay && cell->NumberValue < EndDay)) return false;
  value = cell->NumberValue;
  return true;
}

TValueKind TWorkbookExcelObject::CellValueKind(int row, int column) {
  if (!FSheet || row < 1 || column < 1) return TValueKind::Empty;
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell) return TValueKind::Empty;
  double value = 0;
  switch (cell->ContentKind) {
    case ckText:
      return cell->Text().empty() ? TValueKind::Empty : TValueKind::Text;
    case ckBoolean:
      return TValueKind::Text;
    case ckNumber:
      return CellNumber(row, column, value) ? TValueKind::Number : TValueKind::Other;
    case ckDateTime:
      // A column of elapsed times is no column of dates, though a date field
      // takes the day of one from its first day on.
      if (IsTimeIntervalFormat(
              FWorkbook->NumberFormatAt(FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex)))
        return TValueKind::Other;
      return CellDateTime(row, column, value) ? TValueKind::Date : TValueKind::Other;
    default:
      // No value: empty, an error, a formula without a result.
      return TValueKind::Empty;
  }
}

TNumberShow TWorkbookExcelObject::CellNumberShow(int row, int column) {
  double value = 0;
  if (!CellNumber(row, column, value)) return TNumberShow::Unknown;
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  const TsNumFormatParams* params =
      FWorkbook->NumberFormatAt(FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex);
  if (!params || params->Sections.empty()) return TNumberShow::Plain;
  const TsNumFormatSections& sections = params->Sections;
  // The section a number takes: the second for one below 0, the third for 0.
  const size_t at = value < 0 && sections.size() >= 2 ? 1 : value == 0 && sections.size() >= 3 ? 2 : 0;
  const TsNumFormatSection& section = sections[at];
  if (section.NumFormat == nfGeneral) return TNumberShow::Plain;
  for (const TsNumFormatElement& e : section.Elements)
    if (e.Kind != feIntOptional && e.Kind != feIntZero && e.Kind != feGeneral && e.Kind != feColor)
      return TNumberShow::Dressed;
  return section.MinIntDigits >= 2 ? TNumberShow::ZeroPadded : TNumberShow::Plain;
}

bool TWorkbookExcelObject::FirstRowNamesValueColumns() {
  if (!FSheet || FCurrentSheetIndex < 0 || FCurrentSheetIndex >= FSheetNames.Count()) return false;
  const TStringList& first = GetCurrentFirstRow();
  if (first.Empty()) return false;
  // A text file's fields are read as the file writes them, all texts: one
  // that reads as a number or a date counts as such a cell.
  const int32_t format = FWorkbook->FormatID;
  const bool textFile = format == sfCSV || format == sfHTML || format == sfWikiTable_Pipes ||
                        format == sfWikiTable_WikiMedia;
  const TFormatSettings& settings = FWorkbook->FormatSettings();
  auto readsAsValue = [&](const TCell* cell) {
    if (!textFile || cell->ContentKind != ckText) return false;
    const std::string text = Trim(cell->Text());
    double number = 0;
    TDateTime date = 0;
    return !text.empty() && (TryStrToFloat(text, number, settings) || TryStrToDateTime(text, date, settings));
  };
  std::unordered_set<std::string> names;
  for (int c = 0; c < first.Count(); ++c) {
    const TCell* cell = FSheet->LookupCell(0, static_cast<uint32_t>(c));
    if (!cell || cell->ContentKind != ckText || Trim(first[c]).empty() || readsAsValue(cell)) return false;
    if (!names.insert(LowerCase(first[c])).second) return false;
  }
  constexpr uint32_t RowsLookedAt = 10;
  const int rows = GetCurrentRowCount();
  for (uint32_t r = 1; r <= RowsLookedAt && static_cast<int>(r) < rows; ++r)
    for (int c = 0; c < first.Count(); ++c) {
      const TCell* cell = FSheet->LookupCell(r, static_cast<uint32_t>(c));
      if (cell && (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime || readsAsValue(cell)))
        return true;
    }
  return false;
}

bool TWorkbookExcelObject::CellNumber(int row, int column, double& value) {
  if (!FSheet || row < 1 || column < 1) return false;
  const TCell* cell = FindCell(static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
  if (!cell || !std::isfinite(cell->NumberValue)) return false;
  if (cell->ContentKind == ckNumber) {
    value = cell->NumberValue;
    return true;
  }
  if (cell->ContentKind != ckDateTime) return false;
  // A date cell whose format shows its serial as a number ('yyyy-mm-dd;0.00'
  // of -1234.5678, '[h]:mm;0' of -7.25) holds that number.
  const TsNumFormatParams* params =
      FWorkbook->NumberFormatAt(FWorkbook->GetPointerToCellFormat(cell->FormatIndex)->NumberFormatIndex);
  if (!params) return false;
  const double serial = FWorkbook->SerialOfDateTime(cell->NumberValue, params);
  if (TakesDateOrTimeSection(serial, params)) return false;
  value = serial;
  return true;
}

// LookupCell for the row loop, which reads a row's cells one after the other
// and then the next row's: a row filled from its first column has the cell
// of a column at that index, and on a row's first read the texts of the next
// row are asked for ahead (they lie anywhere in the text table).
const TCell* TWorkbookExcelObject::FindCell(uint32_t row, uint32_t col) {
  const auto& store = FSheet->Cells().StoreView();
  const ptrdiff_t r = store.LowerRowNear(row);
  if (r >= store.RowEntryCount() || store.RowOfEntry(r) != row) return nullptr;
  if (r != FPrefetchedEntry && r + 1 < store.RowEntryCount()) {
    FPrefetchedEntry = r;
    // A few cells' worth: a load may read only some columns of a wide row.
    const ptrdiff_t ahead = std::min<ptrdiff_t>(store.RowCount(r + 1), 64);
    for (ptrdiff_t i = 0; i < ahead; ++i)
      if (const char* text = store.At(r + 1, i).TextLocation()) __builtin_prefetch(text);
  }
  const ptrdiff_t count = store.RowCount(r);
  if (static_cast<ptrdiff_t>(col) < count && store.At(r, static_cast<ptrdiff_t>(col)).Col == col)
    return &store.At(r, static_cast<ptrdiff_t>(col));
  const ptrdiff_t i = store.LowerCol(r, col);
  return i < count && store.At(r, i).Col == col ? &store.At(r, i) : nullptr;
}

std::string TWorkbookExcelObject::GetCellString(int row, int column) { return GetCellText(row, column); }

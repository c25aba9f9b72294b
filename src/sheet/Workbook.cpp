/*
 * Keeps a workbook's worksheets, fonts, cell and number formats, embedded objects and date
 * settings, and resets them for a read. Sheet names match without case. FSheetNameCounts counts
 * each lower-cased name, so WorksheetNamed can turn away an absent name without scanning the
 * sheets. BeginReading marks the workbook as reading and suspends notifications. EndReading
 * refreshes the index caches on success, releases the chunks the stores prepared ahead, and
 * resumes notifications. PrepareBeforeReading clears whatever an earlier file left behind.
 */
#include "sheet/Workbook.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "sheet/NumFormatRender.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"

namespace {

// Sheet names compare without case across all scripts ("Ä" equals "ä"), by
// the simple case mapping of the C.UTF-8 locale, which glibc always has.
locale_t Utf8CaseLocale() {
  // Made once on the first call and shared by every later comparison; if C.UTF-8 cannot be made,
  // it falls back to the "C" locale.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

bool SameTextUnicode(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // ASCII names (nearly all) compare without conversion.
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) return SameText(a, b);
  // Names are compared unit by unit in UTF-16, so names of different unit counts never match.
  const std::u16string ua = Utf8ToUtf16(a), ub = Utf8ToUtf16(b);
  if (ua.size() != ub.size()) return false;
  const locale_t loc = Utf8CaseLocale();
  for (size_t i = 0; i < ua.size(); ++i) {
    if (ua[i] == ub[i]) continue;
    // For example, "Ä" (U+00C4) and "ä" (U+00E4) both lower to U+00E4 and so match.
    if (towlower_l(static_cast<wint_t>(ua[i]), loc) != towlower_l(static_cast<wint_t>(ub[i]), loc)) return false;
  }
  return true;
}

// A sheet name with each character in lower case, as SameTextUnicode
// compares them.
std::u16string FoldedSheetName(std::string_view name) {
  // Lowers each UTF-16 unit with the same locale and function that SameTextUnicode uses; the
  // result is the key of FSheetNameCounts.
  std::u16string folded = Utf8ToUtf16(name);
  const locale_t loc = Utf8CaseLocale();
  for (char16_t& c : folded) c = static_cast<char16_t>(towlower_l(static_cast<wint_t>(c), loc));
  return folded;
}

}  // namespace

TsBasicWorkbook::TsBasicWorkbook() : FFormatSettings(DefaultFormatSettings()) {}

TsWorkbook::TsWorkbook() : FNumFormatList(FFormatSettings, true) {
  // The built-in fonts come first, and the default cell format takes index 0, the index that
  // GetPointerToCellFormat falls back to.
  AddBuiltinFonts("Arial", 10);
  FCellFormatList.AddUnique(TsCellFormat());
}

TsWorkbook::~TsWorkbook() {
  SuspendNotifications();
  RemoveAllWorksheets();
  ResumeNotifications();
}

// --- worksheets ---

bool TsWorkbook::ValidWorksheetName(std::string& name, bool allowCorrection) const {
  // An empty name or a forbidden character is invalid even when correction is allowed.
  if (name.empty() || name.find_first_of(InvalidSheetNameChars) != std::string::npos) return false;
  if (!WorksheetNamed(name)) return true;
  if (!allowCorrection) return false;
  // Correction appends the first free number. For example, with "Data" and "Data1" taken (in any
  // letter case), the name becomes "Data2".
  for (int n = 1;; ++n) {
    std::string candidate = name + std::to_string(n);
    if (!WorksheetNamed(candidate)) {
      name = std::move(candidate);
      return true;
    }
  }
}

TsWorksheet* TsWorkbook::AppendWorksheet(std::string name, bool allowCorrection) {
  // Without correction, a duplicate raises its own message before the general validity check.
  if (!allowCorrection && WorksheetNamed(name))
    throw ESpreadsheetError(Format("Duplicate worksheet \"%s\".", name));
  if (!ValidWorksheetName(name, allowCorrection))
    throw ESpreadsheetError(Format("\"%s\" is not a valid worksheet name.", name));
  // The sheet is appended before it is named. The locks keep ChangeName from sending notifications
  // or rebuilding formulas, and TScopeExit undoes them even if ChangeName raises.
  FWorksheets.push_back(std::make_unique<TsWorksheet>(this));
  TsWorksheet* sheet = FWorksheets.back().get();
  sheet->SetActiveCellDirect(0, 0);
  {
    ++FNotificationLock;
    ++FRebuildFormulasLock;
    TScopeExit done([this] {
      --FRebuildFormulasLock;
      --FNotificationLock;
    });
    sheet->ChangeName(name);
  }
  if (NotificationsActive() && OnAddWorksheet) OnAddWorksheet(*this, sheet);
  // The first sheet appended becomes the active one.
  if (!FActiveWorksheet) SelectSheet(sheet);
  return sheet;
}

TsWorksheet* TsWorkbook::WorksheetAt(int index) const {
  // An index outside the list gives nullptr rather than raising.
  if (index < 0 || index >= SheetCount()) return nullptr;
  return FWorksheets[static_cast<size_t>(index)].get();
}

// Counts each lower-cased name, so sheets that differ only in letter case share one entry. An
// entry is dropped once its count reaches zero, and empty names are not counted.
void TsWorkbook::CountSheetName(std::string_view name, int delta) {
  if (name.empty()) return;
  auto it = FSheetNameCounts.try_emplace(FoldedSheetName(name), 0).first;
  if ((it->second += delta) <= 0) FSheetNameCounts.erase(it);
}

TsWorksheet* TsWorkbook::WorksheetNamed(std::string_view name) const {
  // An absent key answers at once; otherwise the first sheet matching without case is returned.
  if (!FSheetNameCounts.contains(FoldedSheetName(name))) return nullptr;
  for (const auto& s : FWorksheets)
    if (SameTextUnicode(s->Name(), name)) return s.get();
  return nullptr;
}

int TsWorkbook::IndexOfWorksheetNamed(std::string_view name) const {
  // Compares with SameText and returns the first match, or -1 when no sheet matches.
  for (size_t i = 0; i < FWorksheets.size(); ++i)
    if (SameText(FWorksheets[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

int TsWorkbook::IndexOfWorksheet(const TsWorksheet* sheet) const {
  for (size_t i = 0; i < FWorksheets.size(); ++i)
    if (FWorksheets[i].get() == sheet) return static_cast<int>(i);
  return -1;
}

void TsWorkbook::SelectSheet(TsWorksheet* sheet) {
  // A null sheet is allowed and clears the active sheet. The event is not fired while reading.
  if (sheet && IndexOfWorksheet(sheet) < 0)
    throw ESpreadsheetError("[TsWorkbook.SelectSheet] Worksheet does not belong to the workbook");
  FActiveWorksheet = sheet;
  if (!Reading() && OnSelectWorksheet) OnSelectWorksheet(*this, sheet);
}

void TsWorkbook::HoldCopiedText(const TsWorksheet& sheet, uint32_t row, uint32_t col, uint64_t bytes) {
  // The check subtracts rather than adds, so it cannot overflow. For example, with a limit of 100
  // and 90 held, 11 bytes raise, while 10 bytes pass and leave 100 held.
  if (bytes > FCopiedTextLimit - FCopiedTextBytes)
    throw ESpreadsheetReadLimitError(
        Format("The sheets hold more than %d bytes of text that the file repeats or makes from a few bytes of its "
               "own, the read limit, once cell %s of sheet \"%s\" is read.",
               FCopiedTextLimit, FormatCellAddress(row, col, rfAllRel), sheet.Name()));
  FCopiedTextBytes += bytes;
}

void TsWorkbook::RemoveAllWorksheets() {
  FActiveWorksheet = nullptr;
  FWorksheets.clear();
  FSheetNameCounts.clear();
  // The index -1 tells the handler that every sheet was removed.
  if (FNotificationLock == 0 && OnRemoveWorksheet) OnRemoveWorksheet(*this, -1);
}

// --- fonts ---

void TsWorkbook::AddBuiltinFonts(std::string_view name, float size) {
  // Fixed order: index 0 is the default font, 1 the hyperlink font, 2 bold and 3 italic;
  // FBuiltinFontCount records how many there are.
  AppendFont(name, size, {}, scBlack);                     // default font
  AppendFont(name, size, {fssUnderline}, scBlue);          // hyperlinks
  AppendFont(name, size, {fssBold}, scBlack);
  AppendFont(name, size, {fssItalic}, scBlack);
  FBuiltinFontCount = FontCount();
}

int TsWorkbook::AppendFont(std::string_view name, float size, TsFontStyles style, TsColor color,
                           int32_t position) {
  FFontList.push_back(std::make_unique<TsFont>(std::string(name), size, style, color, position));
  return FontCount() - 1;
}

int TsWorkbook::IndexOfFont(std::string_view name, float size, TsFontStyles style, TsColor color,
                            int32_t position) const {
  // The search starts after the built-in fonts, so it never returns one of their indexes.
  return FFontFinder.Find(FFontList, static_cast<size_t>(std::max(FBuiltinFontCount, 0)), name, size, style, color,
                          position);
}

void TsWorkbook::OverwriteFont(int index, std::string_view name, float size, TsFontStyles style, TsColor color,
                               int32_t position) {
  // Only built-in fonts can be overwritten; any other index is silently ignored.
  if (index < 0 || index >= FBuiltinFontCount || index >= FontCount()) return;
  *FFontList[static_cast<size_t>(index)] = TsFont(std::string(name), size, style, color, position);
}

void TsWorkbook::ChangeDefaultFont(std::string_view name, float size) {
  // With no fonts at all, the default font is appended instead.
  if (FFontList.empty()) {
    AppendFont(name, size, {}, scBlack);
    return;
  }
  // Built-in fonts get the new name and size but keep their styles and colours.
  for (int i = 0; i < FBuiltinFontCount && i < FontCount(); ++i) {
    if (i == 4) continue;
    FFontList[static_cast<size_t>(i)]->FontName = std::string(name);
    FFontList[static_cast<size_t>(i)]->Size = size;
  }
}

TsFont* TsWorkbook::FontAt(int index) const {
  if (index < 0 || index >= FontCount()) return nullptr;
  return FFontList[static_cast<size_t>(index)].get();
}

// --- cell and number formats ---

TsCellFormat* TsWorkbook::GetPointerToCellFormat(int index) const {
  if (FCellFormatList.Count() == 0) throw Exception("[TsWorkbook.GetPointerToCellFormat]: No format items.");
  // An out-of-range index falls back to the default format at 0; an empty list raises instead.
  if (index < 0 || index >= FCellFormatList.Count()) index = 0;
  return FCellFormatList.ItemPointer(index);
}

void TsWorkbook::RemoveAllCellFormats(bool keepDefault) {
  if (!keepDefault) {
    FCellFormatList.Clear();
    return;
  }
  // Deletes from the end down to index 1, which keeps the default format at 0.
  for (int i = FCellFormatList.Count() - 1; i > 0; --i) FCellFormatList.Delete(i);
}

int TsWorkbook::RegisterNumberFormat(std::string_view formatString) {
  // An empty format string is not registered and gives -1.
  if (formatString.empty()) return -1;
  return FNumFormatList.AddFormatString(formatString);
}

// --- dates ---

namespace {
// The first section of the format shows a date (not a time alone).
bool ShowsDate(const TsNumFormatParams* params) { return IsDateOrTimeFormat(params) && !IsTimeOnlyFormat(params); }
}  // namespace

double TsWorkbook::DateTimeOfSerial(double serial, const TsNumFormatParams* params) const {
  // A serial in [0, 1) is a time alone and stays unshifted, unless a date shift is set and the
  // format shows a date. Every other serial gets DateShiftOfSerial added.
  if (serial >= 0 && serial < 1 && !(FDateShift != 0 && ShowsDate(params))) return serial;
  return serial + DateShiftOfSerial(serial);
}

double TsWorkbook::SerialOfDateTime(double value, const TsNumFormatParams* params) const {
  // Time intervals, and times alone in [0, 1), stay as they are. With FExcel1900Serials, a shifted
  // serial in [2, 61) moves down one: for example, 30 becomes 29.
  if (IsTimeIntervalFormat(params) || (value >= 0 && value < 1 && !ShowsDate(params))) return value;
  const double serial = value - FDateShift;
  return FExcel1900Serials && serial >= 2 && serial < 61 ? serial - 1 : serial;
}

bool TsWorkbook::KeepsSerialAsNumber(double serial, const TsNumFormatParams* params) const {
  // True only with a format given, when either a date shift is set or a 1900 serial lies in [1,
  // 61), and the format does not pick a date or time section for the serial.
  return params && (FDateShift != 0 || (FExcel1900Serials && serial >= 1 && serial < 61)) &&
         !TakesDateOrTimeSection(serial, params);
}

// --- embedded objects ---

int TsWorkbook::AddEmbeddedObject(std::unique_ptr<TsEmbeddedObj> object) {
  FEmbeddedObjList.push_back(std::move(object));
  // The index of an object is its position in the list.
  return GetEmbeddedObjCount() - 1;
}

int TsWorkbook::AppendEmbeddedObject(std::istream& stream, std::string_view fileName) {
  auto object = std::make_unique<TsEmbeddedObj>();
  // An image format that cannot be loaded is logged and gives -1, and nothing is added. Sizes are
  // converted from inches to the workbook's units.
  if (!object->LoadFromStream(stream, fileName)) {
    LogErrorText("Image format not supported.");
    return -1;
  }
  object->ImageWidth = ConvertSizeUnits(object->ImageWidth, suInches, FUnits);
  object->ImageHeight = ConvertSizeUnits(object->ImageHeight, suInches, FUnits);
  return AddEmbeddedObject(std::move(object));
}

int TsWorkbook::IndexOfEmbeddedObject(std::string_view fileName) const {
  for (size_t i = 0; i < FEmbeddedObjList.size(); ++i)
    if (FEmbeddedObjList[i]->FileName == fileName) return static_cast<int>(i);
  return -1;
}

TsEmbeddedObj* TsWorkbook::GetEmbeddedObj(int index) const {
  if (index < 0 || index >= GetEmbeddedObjCount()) return nullptr;
  return FEmbeddedObjList[static_cast<size_t>(index)].get();
}

// --- units ---

double TsWorkbook::ConvertSizeUnits(double value, TsSizeUnits from, TsSizeUnits to) const {
  if (from == to) return value;
  const TsFont* f = DefaultFontObject();
  // Conversion goes through millimetres. Chars and lines depend on the default font's size, which
  // is 10 when there is no font. For example, 2 lines at size 10 are (2 + 0.3) * 10 = 23 points.
  const double fontSize = f ? f->Size : 10.0;
  double mm;
  switch (from) {
    case suChars: mm = PtsToMM(value * fontSize * 0.5484375); break;
    case suLines: mm = PtsToMM((value + 0.3) * fontSize); break;
    case suMillimeters: mm = value; break;
    case suCentimeters: mm = value * 10; break;
    case suPoints: mm = PtsToMM(value); break;
    case suInches: mm = InToMM(value); break;
    default: throw ESpreadsheetError("Unit not supported.");
  }
  switch (to) {
    case suChars: return mmToPts(mm) / (fontSize * 0.5484375);
    case suLines: return mmToPts(mm) / fontSize - 0.3;
    case suMillimeters: return mm;
    case suCentimeters: return mm / 10;
    case suPoints: return mmToPts(mm);
    case suInches: return MMToIn(mm);
    default: throw ESpreadsheetError("Unit not supported.");
  }
}

// --- state ---

void TsWorkbook::RefreshIndexCaches() {
  for (const auto& s : FWorksheets) s->RefreshIndexCaches();
}

void TsWorkbook::NotifyWorksheetChanged(TsWorksheet* sheet) {
  // Fired only outside a read and while notifications are on.
  if (!Reading() && NotificationsActive() && OnChangeWorksheet) OnChangeWorksheet(*this, sheet);
}

void TsWorkbook::BeginReading() {
  FReadWriteFlag = rwsReading;
  SuspendNotifications();
}

void TsWorkbook::EndReading(bool succeeded) {
  // Caches are refreshed only on success, but the spare chunks are released either way.
  if (succeeded) RefreshIndexCaches();
  // A read's stores stop growing here: what they prepared ahead goes back.
  for (const auto& s : FWorksheets) s->Cells().ReleaseSpare();
  FSharedStrings.ReleaseSpare();
  FReadWriteFlag = rwsNormal;
  ResumeNotifications();
}

void TsWorkbook::PrepareBeforeReading() {
  // Fonts: the built-in ones again, with the current default name and size.
  const TsFont* f = DefaultFontObject();
  // The name and size are copied before FFontList.clear(), because f points into that list.
  const std::string name = f ? f->FontName : std::string("Arial");
  const float size = f ? f->Size : 10.0f;
  FFontList.clear();
  FFontFinder.Clear();
  FBuiltinFontCount = 0;
  AddBuiltinFonts(name, size);
  RemoveAllWorksheets();
  RemoveAllCellFormats(true);
  // The default format is added back in case the list was left empty by an earlier
  // RemoveAllCellFormats(false).
  if (FCellFormatList.Count() == 0) FCellFormatList.AddUnique(TsCellFormat());
  RemoveAllNumberFormats();
  FEmbeddedObjList.clear();
  FDateShift = 0;
  FExcel1900Serials = false;
  ClearCryptoInfo(CryptoInfo);
  FErrorMsg.Clear();
  // No sheet refers to a text any more.
  FSharedStrings.Clear();
  // The budget of repeated text starts again from zero for each read.
  FCopiedTextBytes = 0;
  // Virtual mode requires OnReadCellData; this check raises only after the workbook has already
  // been reset.
  if (Options.Contains(woVirtualMode) && !OnReadCellData)
    throw ESpreadsheetError(
        "[TsWorkbook.PrepareBeforeReading] Event handler \"OnReadCellData\" required for virtual mode.");
}

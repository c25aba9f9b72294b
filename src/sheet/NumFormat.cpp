/*
 * Keeps the workbook's distinct parsed number formats and classifies them. AddFormatString first
 * consults a per-string scan cache, then parses. A rejected format falls back to General. The
 * sections are then deduplicated through FindSections, which compares them element by element with
 * HasSameSections, before a new entry is made by the item factory. The cache also remembers each
 * string's entry index. It is dropped whenever entries are deleted or the registered currency
 * count changes. The free functions judge a format by its first section only.
 */
#include "sheet/NumFormat.h"

#include <algorithm>

#include "sheet/CurrencyRegistry.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatStrings.h"

TsNumberFormat TsNumFormatParams::DetectedKind() const {
  if (Sections.empty()) return nfGeneral;
  TsNumberFormat first = Sections[0].NumFormat;
  if (Sections.size() == 1) return first;
  // Two or three sections of one currency kind keep that kind. For example, nfCurrency and
  // nfCurrencyRed together give nfCustom, and so do four sections.
  if (Sections.size() <= 3 && IsCurrencyKind(first)) {
    for (const auto& s : Sections)
      if (s.NumFormat != first) return nfCustom;
    return first;
  }
  return nfCustom;
}

std::string TsNumFormatParams::ComposeFormatString() const { return ComposeSectionsFormatString(Sections); }

namespace {
// The caller has already matched the kinds. This picks the fields that matter for each kind: text
// for literal tokens, the count for digit and date runs.
bool SameElement(const TsNumFormatElement& a, const TsNumFormatElement& b) {
  switch (a.Kind) {
    case feText: case feGroupSep: case feDecimalSep: case feAmPm: case feDateTimeSep: case feSign:
    case feSignBracket: case feExpChar: case feExpSign: case fePercent: case feFractionBar: case feCurrency:
    case feLocale: case feSpace: case feEscaped: case feFill: case feCharWidth: case feTextAt:
      return a.TextValue == b.TextValue;
    case feYear: case feMonth: case feDay: case feMilliseconds: case feMonthOrMinute:
    case feIntOptional: case feIntZero: case feIntSpace: case feDecZero: case feDecOptional:
    case feDecSpace: case feNumOptional: case feNumSpace: case feNumZero: case feDenOptional: case feDenSpace:
    case feDenZero: case feExpDigits: case feScale: case feColor:
      return a.IntValue == b.IntValue;
    case feHour: case feMinute: case feSecond: case feEra: case feWeekday:
      return a.IntValue == b.IntValue;
    case feEraYear:
      return a.IntValue == b.IntValue && a.TextValue == b.TextValue;
    case feIntGrouped:
      // Zeros and placeholders: '#,##0' and '##,##0' step an exponent differently.
      return a.IntValue == b.IntValue && a.FloatValue == b.FloatValue;
    case feCondition:
      // The operator decides which values the section takes.
      return a.FloatValue == b.FloatValue && a.TextValue == b.TextValue;
    case feGeneral: case feDenFixed:
      return true;
  }
  return true;
}

bool SameSectionFields(const TsNumFormatSection& a, const TsNumFormatSection& b) {
  return a.NumFormat == b.NumFormat && a.Decimals == b.Decimals && a.FracInt == b.FracInt &&
         a.FracNumerator == b.FracNumerator && a.FracDenominator == b.FracDenominator &&
         a.CurrencySymbol == b.CurrencySymbol && a.Color == b.Color;
}
}  // namespace

bool TsNumFormatParams::HasSameSections(const TsNumFormatSections& sections) const {
  if (Sections.size() != sections.size()) return false;
  for (size_t i = 0; i < sections.size(); ++i) {
    const auto& a = Sections[i];
    const auto& b = sections[i];
    if (a.Elements.size() != b.Elements.size()) return false;
    for (size_t j = 0; j < a.Elements.size(); ++j) {
      // The section-level fields are compared for every element pair, so any differing field
      // rejects the match.
      if (a.Elements[j].Kind != b.Elements[j].Kind || !SameSectionFields(a, b) ||
          !SameElement(a.Elements[j], b.Elements[j]))
        return false;
    }
  }
  return true;
}

namespace {
TsNumFormatParams* NewParams() { return new TsNumFormatParams; }
}  // namespace

TsNumFormatList::TsNumFormatList(const TFormatSettings& settings, bool ownsItems)
    : FFormatSettings(settings), FOwnsItems(ownsItems), FItemClass(NewParams) {}

TsNumFormatList::~TsNumFormatList() { Clear(); }

TsNumFormatList::TScanResult& TsNumFormatList::CachedScan(std::string_view formatString) {
  const size_t currencies = RegisteredCurrencyCount();
  // The scan result depends on the registered currency symbols, so a change in their count clears
  // every cached scan and index.
  if (currencies != FScannedCurrencies) {
    FScans.clear();
    FScannedCurrencies = currencies;
  }
  if (auto it = FScans.find(formatString); it != FScans.end()) return it->second;
  TScanResult scan;
  {
    TsNumFormatParser parser(formatString, FFormatSettings);
    scan.Valid = parser.Status() == psOK;
    scan.HasDateTimeSection = parser.HasDateTimeSection();
    scan.DetectedKind = parser.DetectedKind();
  }
  // Returns a reference into the map, which stays valid across later insertions. Only clearing the
  // map invalidates it, and AddFormatString relies on this while AddSections runs.
  return FScans.emplace(std::string(formatString), scan).first->second;
}

const TsNumFormatList::TScanResult& TsNumFormatList::ScanFormatString(std::string_view formatString) {
  return CachedScan(formatString);
}

void TsNumFormatList::ForgetScans() { FScans.clear(); }

int TsNumFormatList::AddFormatString(std::string_view formatString) {
  TScanResult& scan = CachedScan(formatString);
  // A string already registered returns its entry without parsing again.
  if (scan.Index >= 0) return scan.Index;
  TsNumFormatSections sections;
  {
    TsNumFormatParser parser(formatString, FFormatSettings);
    // What a rejected format scanned before its error could show a number
    // empty or cut ('[Purple]General', a bracket word it does not know):
    // such cells show General, so no value is lost on its way to a table.
    if (parser.Status() == psOK) {
      sections = parser.Sections();
    } else {
      TsNumFormatParser general("General", FFormatSettings);
      sections = general.Sections();
    }
  }
  // The index is cached under the original string, so a rejected string maps straight to its
  // General entry.
  scan.Index = AddSections(sections);
  return scan.Index;
}

int TsNumFormatList::AddSections(const TsNumFormatSections& sections) {
  int index = FindSections(sections);
  if (index >= 0) return index;
  TsNumFormatParams* item = FItemClass();
  item->Sections = sections;
  FItems.push_back(item);
  // Once set, the flag stays until Clear. A format with four or more sections counts even if no
  // section has skText.
  FHasTextSections = FHasTextSections || sections.size() >= 4 ||
                     std::any_of(sections.begin(), sections.end(),
                                 [](const TsNumFormatSection& s) { return s.Kinds.Contains(skText); });
  return Count() - 1;
}

int TsNumFormatList::FindSections(const TsNumFormatSections& sections) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->HasSameSections(sections)) return i;
  return -1;
}

void TsNumFormatList::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
  FHasTextSections = false;
  ForgetScans();
}

void TsNumFormatList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Only an owning list frees the entry. Otherwise the caller keeps ownership.
  if (FOwnsItems) delete FItems[static_cast<size_t>(index)];
  FItems.erase(FItems.begin() + index);
  // Later entries moved down a place.
  ForgetScans();
}

// A null factory restores the default one, which makes plain TsNumFormatParams.
void TsNumFormatList::SetItemClass(TsNumFormatParamsClass itemClass) { FItemClass = itemClass ? itemClass : NewParams; }

namespace {
const TsNumFormatSection* FirstSection(const TsNumFormatParams* params) {
  // The shared guard: null params or no sections make every test below false.
  return params && !params->Sections.empty() ? &params->Sections[0] : nullptr;
}
}  // namespace

bool IsDateOrTimeFormat(const TsNumFormatParams* params) {
  auto s = FirstSection(params);
  return s && (s->Kinds.Contains(skDate) || s->Kinds.Contains(skTime));
}

bool IsTimeOnlyFormat(const TsNumFormatParams* params) {
  auto s = FirstSection(params);
  return s && s->Kinds.Contains(skTime) && !s->Kinds.Contains(skDate);
}

bool IsTimeIntervalFormat(const TsNumFormatParams* params) {
  auto s = FirstSection(params);
  return s && s->Kinds.Contains(skTimeInterval);
}

bool IsTextFormat(const TsNumFormatParams* params) {
  auto s = FirstSection(params);
  return s && s->Kinds == TsNumFormatKinds{skText};
}

bool IsPlainTextFormat(const TsNumFormatParams* params) {
  return params && params->Sections.size() == 1 && params->Sections[0].Elements.size() == 1 &&
         params->Sections[0].Elements[0].Kind == feTextAt;
}

bool IsDateTimeFormatString(std::string_view formatString) {
  TsNumFormatParser parser(formatString, DefaultFormatSettings());
  return parser.HasDateTimeSection();
}

bool IsCurrencyKind(TsNumberFormat kind) { return kind == nfCurrency || kind == nfCurrencyRed; }
// Relies on every date and time kind being declared between nfShortDateTime and nfTimeInterval in
// the enum.
bool IsDateTimeKind(TsNumberFormat kind) { return kind >= nfShortDateTime && kind <= nfTimeInterval; }

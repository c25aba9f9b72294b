#pragma once
// Parsed number formats: the elements and sections a format string is split
// into (the kinds, TsNumberFormat, are in SheetTypes.h), one parsed format
// (TsNumFormatParams) and the workbook's list of distinct parsed formats,
// whose index is the number-format index a cell format stores.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FormatSettings.h"
#include "sheet/SheetTypes.h"

// Kinds of the tokens of a format section, in declaration order.
enum TsNumFormatToken : uint8_t {
  feGeneral, feText, feGroupSep, feDecimalSep,
  feYear, feMonth, feDay, feHour, feMinute, feSecond, feMilliseconds, feAmPm, feMonthOrMinute,
  feDateTimeSep, feSign, feSignBracket,
  feIntOptional, feIntZero, feIntSpace, feIntGrouped,
  feDecZero, feDecOptional, feDecSpace,
  feExpChar, feExpSign, feExpDigits,
  fePercent, feScale, feFractionBar,
  feNumOptional, feNumSpace, feNumZero,
  feDenOptional, feDenSpace, feDenZero, feDenFixed,
  feCurrency, feLocale, feColor, feCondition,
  feSpace, feEscaped, feFill, feCharWidth, feTextAt,
  // East Asian calendars: the era ('g', 'gg', 'ggg') and the year in it
  // ('e', 'ee'; 'bb' and 'bbbb' the Buddhist year, text "b").
  feEra, feEraYear,
  // The weekday of Japanese formats ('aaa' short, 'aaaa' long): run length.
  feWeekday
};

// One token of a section.
struct TsNumFormatElement {
  TsNumFormatToken Kind = feGeneral;
  int32_t IntValue = 0;    // run length, digit count, colour, fixed denominator
  double FloatValue = 0;   // scale factor, condition value
  std::string TextValue;   // UTF-8

  TsNumFormatElement() = default;
  TsNumFormatElement(TsNumFormatToken kind, int32_t intValue, std::string text = {}, double floatValue = 0)
      : Kind(kind), IntValue(intValue), FloatValue(floatValue), TextValue(std::move(text)) {}
};
using TsNumFormatElements = std::vector<TsNumFormatElement>;

// What a section contains (bit order fixed).
enum TsNumFormatKind : uint8_t {
  skPercent, skExponent, skCurrency, skFraction, skDate, skTime, skTimeInterval, skText, skColor,
  skThousands, skScale
};

using TsNumFormatKinds = TsSet<TsNumFormatKind, uint32_t>;

// One ';'-separated part of a format; a value record (copies copy the elements).
struct TsNumFormatSection {
  TsNumFormatElements Elements;
  TsNumFormatKinds Kinds;
  TsNumberFormat NumFormat = nfGeneral;
  uint8_t Decimals = 0;
  uint8_t MinIntDigits = 0;
  double Factor = 0;          // scale factor of ',' scaling
  int32_t FracInt = 0;        // integer digits before a fraction
  int32_t FracNumerator = 0;  // numerator digit count
  int32_t FracDenominator = 0;  // denominator digit count, or minus a fixed denominator
  std::string CurrencySymbol;
  TsColor Color = 0;
};
using TsNumFormatSections = std::vector<TsNumFormatSection>;

// One parsed number format. One section serves all values; two: non-negative
// and negative; three: positive, negative and zero; later ones are kept but
// never chosen.
class TsNumFormatParams {
public:
  TsNumFormatParams() = default;
  virtual ~TsNumFormatParams() = default;

  TsNumFormatSections Sections;

  // The kind of the whole format: a single section's kind, or a currency kind
  // every section agrees on; otherwise nfCustom (nfGeneral without sections).
  virtual TsNumberFormat DetectedKind() const;
  // The sections' format texts joined by ';'.
  virtual std::string ComposeFormatString() const;
  // Same sections element by element (the comparison the list's lookup uses).
  bool HasSameSections(const TsNumFormatSections& sections) const;
};

// Makes the entries of a TsNumFormatList (a subclass of TsNumFormatParams).
using TsNumFormatParamsClass = TsNumFormatParams* (*)();

// The workbook's list of distinct parsed formats. Entries are only appended,
// so an index stays valid until the list is cleared.
class TsNumFormatList {
public:
  TsNumFormatList(const TFormatSettings& settings, bool ownsItems);
  ~TsNumFormatList();
  TsNumFormatList(const TsNumFormatList&) = delete;
  TsNumFormatList& operator=(const TsNumFormatList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // The entry at an index; none when out of range.
  TsNumFormatParams* Items(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)] : nullptr;
  }
  TsNumFormatParams* operator[](int index) const { return Items(index); }

  // What scanning a format string with the list's settings gives.
  struct TScanResult {
    bool Valid = false;              // the scanner's status is psOK
    bool HasDateTimeSection = false;
    TsNumberFormat DetectedKind = nfGeneral;
    int Index = -1;                  // its entry, -1 until registered
  };

  // Parses with the list's settings (whatever the status) and registers the sections.
  int AddFormatString(std::string_view formatString);
  // The scan of a format string without registering it. Each distinct string
  // is scanned once: a column of a million dates asks for the same format a
  // million times.
  const TScanResult& ScanFormatString(std::string_view formatString);
  // Index of equal sections, appended as a new entry when absent.
  int AddSections(const TsNumFormatSections& sections);
  // Index of the first entry with the same sections, or -1.
  int FindSections(const TsNumFormatSections& sections) const;
  // Deletes every entry, the last first.
  void Clear();
  // Frees the entry when the list owns its items, then removes the slot.
  void Delete(int index);

  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
  bool OwnsItems() const { return FOwnsItems; }
  // Some entry has a text section ('@', or a fourth section): text cells
  // need to look at their format only then.
  bool HasTextSections() const { return FHasTextSections; }
  void SetItemClass(TsNumFormatParamsClass itemClass);

private:
  struct TStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  TScanResult& CachedScan(std::string_view formatString);
  void ForgetScans();

  std::vector<TsNumFormatParams*> FItems;
  // Format strings seen, with their scans and entries. The scanner also
  // reads the process's currency symbols, so a new symbol voids the cache.
  std::unordered_map<std::string, TScanResult, TStringHash, std::equal_to<>> FScans;
  size_t FScannedCurrencies = 0;
  TFormatSettings FFormatSettings;
  bool FOwnsItems;
  bool FHasTextSections = false;
  TsNumFormatParamsClass FItemClass;
};

// The first section has skDate or skTime (false without params).
bool IsDateOrTimeFormat(const TsNumFormatParams* params);
// The first section has skTime and not skDate.
bool IsTimeOnlyFormat(const TsNumFormatParams* params);
// The first section has skTimeInterval.
bool IsTimeIntervalFormat(const TsNumFormatParams* params);
// The first section's kinds are exactly {skText}.
bool IsTextFormat(const TsNumFormatParams* params);
// The format is '@' alone: it shows a text as it is, and a number stored
// under it is kept as the text it shows.
bool IsPlainTextFormat(const TsNumFormatParams* params);
// Parses with the process's default settings: any date or time section.
bool IsDateTimeFormatString(std::string_view formatString);
bool IsCurrencyKind(TsNumberFormat kind);
bool IsDateTimeKind(TsNumberFormat kind);

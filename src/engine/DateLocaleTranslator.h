#pragma once
// Local AM/PM words and short month names (taken from the format settings)
// and their replacement by English words or month numbers.
#include <string>

#include "app/FormatSettings.h"
#include "app/StringList.h"

class TDateLocaleTranslator {
public:
  explicit TDateLocaleTranslator(const TFormatSettings& fs = DefaultFormatSettings());

  // The value contains the local AM word or the local PM word.
  bool HasLocalAmPm(const std::string& value) const;
  // The first local AM word becomes "AM", then the first local PM word "PM".
  std::string TranslateAmPm(const std::string& value) const;
  bool HasLocalMonthName(const std::string& value) const;
  // For each month in order, its first local name becomes the English abbreviation.
  std::string TranslateMonthNames(const std::string& value) const;
  // TranslateMonthNames, then lower-cased with the first English abbreviation
  // of each month replaced by its number ("jan" gives "1", "dec" gives "12").
  std::string MonthNamesToNumbers(const std::string& value) const;

  const TStringList& GetLocalAmPm() const { return FLocalAmPm; }            // AM first
  const TStringList& GetLocalMonthNames() const { return FLocalMonthNames; }  // January first
  const TStringList& GetEnglishMonthNames() const { return FEnglishMonthNames; }

private:
  TStringList FLocalAmPm;
  TStringList FLocalMonthNames;
  TStringList FEnglishMonthNames;
};

/*
 * Reads the settings' AM/PM words and short month names once, at construction, and swaps them in
 * value texts for the English words or for month numbers. Each replacement changes only the first
 * place a word appears, and an empty local word changes nothing.
 */
#include "engine/DateLocaleTranslator.h"

#include "app/DateUtils.h"
#include "app/SysUtils.h"

namespace {
// An empty local word (locales without AM/PM words) never matches.
bool ContainsWord(const std::string& value, const std::string& word) {
  return !word.empty() && value.find(word) != std::string::npos;
}

std::string ReplaceFirstWord(const std::string& value, const std::string& word, const std::string& by) {
  return word.empty() ? value : ReplaceFirst(value, word, by);
}
}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator(const TFormatSettings& fs) {
  // Formatting 11:00 and 13:00 gives the local AM and PM words, so index 0 holds AM and index 1
  // holds PM, as HasLocalAmPm and TranslateAmPm expect.
  FLocalAmPm.Add(FormatDateTime("ampm", EncodeTime(11, 0, 0, 0), fs));
  FLocalAmPm.Add(FormatDateTime("ampm", EncodeTime(13, 0, 0, 0), fs));
  for (int month = 1; month <= 12; ++month) FLocalMonthNames.Add(FormatDateTime("mmm", EncodeDate(2014, month, 1), fs));
  FEnglishMonthNames = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
}

bool TDateLocaleTranslator::HasLocalAmPm(const std::string& value) const {
  return ContainsWord(value, FLocalAmPm[0]) || ContainsWord(value, FLocalAmPm[1]);
}

std::string TDateLocaleTranslator::TranslateAmPm(const std::string& value) const {
  std::string result = ReplaceFirstWord(value, FLocalAmPm[0], "AM");
  return ReplaceFirstWord(result, FLocalAmPm[1], "PM");
}

bool TDateLocaleTranslator::HasLocalMonthName(const std::string& value) const {
  for (const std::string& name : FLocalMonthNames)
    if (ContainsWord(value, name)) return true;
  return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(const std::string& value) const {
  std::string result = value;
  for (int i = 0; i < 12; ++i) result = ReplaceFirstWord(result, FLocalMonthNames[i], FEnglishMonthNames[i]);
  return result;
}

std::string TDateLocaleTranslator::MonthNamesToNumbers(const std::string& value) const {
  std::string result = LowerCase(TranslateMonthNames(value));
  // The text is lower-cased first so that the lower-case English abbreviations match whatever case
  // the value used: "05-Mar-2024" becomes "05-mar-2024", then "05-3-2024".
  for (int i = 0; i < 12; ++i) result = ReplaceFirst(result, FEnglishMonthNames[i], IntToStr(i + 1));
  return result;
}

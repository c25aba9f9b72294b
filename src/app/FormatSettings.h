#pragma once
// Locale format settings: what every number, date and currency conversion
// takes. The process default is made once at start-up from the process locale.
#include <array>
#include <cstdint>
#include <string>

struct TFormatSettings {
  uint8_t CurrencyFormat = 0;     // 0..3
  uint8_t NegCurrFormat = 1;      // 0..15
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  uint8_t CurrencyDecimals = 2;
  char DateSeparator = '-';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string CurrencyString = "$";
  std::string ShortDateFormat = "yyyy/mm/dd";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
  uint16_t TwoDigitYearCenturyWindow = 50;

  // The fixed ISO set used under the C/POSIX locale (built on first use, then
  // shared: taking it per value costs nothing).
  static const TFormatSettings& Iso();
};

// The process default (built by InitDefaultFormatSettings, else the ISO set).
const TFormatSettings& DefaultFormatSettings();
// Builds the default from the process locale (LC_NUMERIC, LC_MONETARY, LC_TIME);
// under C or POSIX it is the ISO set. Called once by main after setlocale.
void InitDefaultFormatSettings();
// Builds settings from a named locale without changing the process locale;
// false when the locale is not installed.
bool FormatSettingsFromLocale(const std::string& localeName, TFormatSettings& out);
// Replaces the process default (tests and start-up only).
void SetDefaultFormatSettings(const TFormatSettings& fs);

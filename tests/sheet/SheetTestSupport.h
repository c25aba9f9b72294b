#pragma once
// Helpers the workbook-model tests share.
#include <cstdint>
#include <exception>
#include <string>

#include "app/FormatSettings.h"

// The message of what f raises, or "(no error)".
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Locale settings spelled out for a test: separators, date and time
// patterns and the currency, on top of the English names of the ISO set.
struct TTestLocale {
  char Decimal, Thousand, Date;
  const char* ShortDate;
  const char* ShortTime;
  const char* LongTime;
  const char* Currency;
  uint8_t CurrencyFormat, NegCurrFormat;
};

inline TFormatSettings MakeTestSettings(const TTestLocale& l) {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DecimalSeparator = l.Decimal;
  fs.ThousandSeparator = l.Thousand;
  fs.DateSeparator = l.Date;
  fs.TimeSeparator = ':';
  fs.ShortDateFormat = l.ShortDate;
  fs.LongDateFormat = "dddd, mmmm d, yyyy";
  fs.ShortTimeFormat = l.ShortTime;
  fs.LongTimeFormat = l.LongTime;
  fs.CurrencyString = l.Currency;
  fs.CurrencyFormat = l.CurrencyFormat;
  fs.NegCurrFormat = l.NegCurrFormat;
  fs.CurrencyDecimals = 2;
  return fs;
}

#pragma once
// Shared pieces of the date-handling tests.
#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "engine/DateFormatParser.h"

// Local words of a German-style locale, with a non-ASCII month name.
inline TFormatSettings GermanStyleSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  fs.ShortMonthNames = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  return fs;
}

// A database kind whose format syntax is the upper-cased generic name.
class TUpperParser : public TDateFormatParser {
public:
  std::string TranslateFormat(const std::string& format) override { return UpperCase(format); }
};

/*
 * Formats elapsed milliseconds as a clock text, estimates the remaining time from the share done
 * so far, fills date-time placeholders in templates, and writes fixed timestamps. Those timestamps
 * use ISO format settings, so the separators do not follow the locale.
 */
#include "engine/TimeTexts.h"

#include <cmath>

#include "app/SysUtils.h"

namespace {
constexpr double MsPerHour = 3600000.0;
constexpr double MsPerMinute = 60000.0;

// Fixed patterns: the separators are literal, whatever the locale.
std::string FormatFixed(std::string_view pattern, TDateTime at) {
  return FormatDateTime(pattern, at, TFormatSettings::Iso());
}
}  // namespace

std::string FormatElapsedTime(double milliseconds, bool withMilliseconds) {
  // NaN, infinity and negative values all become 0.
  double rest = std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0;
  long long hours = 0;
  long long minutes = 0;
  // Whole hours and then whole minutes are taken off, leaving a rest below one minute.
  if (rest >= MsPerHour) {
    hours = static_cast<long long>(std::floor(rest / MsPerHour));
    rest -= static_cast<double>(hours) * MsPerHour;
  }
  if (rest >= MsPerMinute) {
    minutes = static_cast<long long>(std::floor(rest / MsPerMinute));
    rest -= static_cast<double>(minutes) * MsPerMinute;
  }
  long long seconds = 0;
  long long millis = 0;
  if (withMilliseconds) {
    seconds = static_cast<long long>(std::floor(rest / 1000.0));
    millis = static_cast<long long>(std::nearbyint(rest - static_cast<double>(seconds) * 1000.0));
    // For example, a rest of 59999.6 gives 59 seconds and 1000 milliseconds, which becomes 60
    // seconds and 0 milliseconds; the step below then carries it into a minute.
    if (millis >= 1000) {
      millis -= 1000;
      ++seconds;
    }
  } else {
    // For example, 59500 ms gives 59.5, which rounds to 60 and is carried into a minute.
    seconds = static_cast<long long>(std::nearbyint(rest / 1000.0));  // halves to even
  }
  // A rest that rounds up to a whole minute carries over, so the text keeps
  // its clock form.
  if (seconds >= 60) {
    seconds -= 60;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  // The "%.2d" pattern pads to at least two digits, so 125 hours prints as "125".
  if (withMilliseconds) return Format("%.2d:%.2d:%.2d.%.3d", hours, minutes, seconds, millis);
  return Format("%.2d:%.2d:%.2d", hours, minutes, seconds);
}

double EstimateRemainingTime(double elapsed, double done, double total) {
  if (done == 0 || total == 0) return 0;
  // For example, 30000 ms elapsed with 25 of 100 done gives 30000 / 0.25 - 30000 = 90000 ms still
  // to go.
  double remaining = elapsed / (done / total) - elapsed;
  return remaining > 0 ? remaining : 0;
}

std::string ExpandDateTimeTemplate(std::string_view text) {
  if (text.find('#') == std::string_view::npos) return std::string(text);
  // Now() is read only when the text has a "#", so plain names never query the clock.
  return ExpandDateTimeTemplate(text, Now());
}

std::string ExpandDateTimeTemplate(std::string_view text, TDateTime at) {
  if (text.find('#') == std::string_view::npos) return std::string(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDateTime(at, year, month, day, hour, minute, second, msec);
  std::string result(text);
  result = ReplaceAll(result, "#yyyy#", Format("%.4d", year), true);
  result = ReplaceAll(result, "#mm#", Format("%.2d", month), true);
  result = ReplaceAll(result, "#dd#", Format("%.2d", day), true);
  result = ReplaceAll(result, "#hh#", Format("%.2d", hour), true);
  // "#mm#" is the month and "#mi#" is the minute.
  result = ReplaceAll(result, "#mi#", Format("%.2d", minute), true);
  result = ReplaceAll(result, "#ss#", Format("%.2d", second), true);
  return result;
}

// The quoted separators are literal, and "nn" is the minute.
std::string FormatFileTimeStamp(TDateTime at) { return FormatFixed("yyyy\"_\"mm\"_\"dd\"_\"hh\"_\"nn\"_\"ss", at); }
std::string FormatDateText(TDateTime at) { return FormatFixed("yyyy\"-\"mm\"-\"dd", at); }
std::string FormatTimeText(TDateTime at) { return FormatFixed("hh\":\"nn\":\"ss", at); }
std::string FormatDateTimeText(TDateTime at) { return FormatFixed("yyyy\"-\"mm\"-\"dd hh\":\"nn\":\"ss", at); }

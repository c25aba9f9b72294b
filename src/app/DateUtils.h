#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction is the time of day.
#include <cstdint>
#include <string>
#include <string_view>

#include "FormatSettings.h"

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;
// Days between 0001-01-01 and 1899-12-30.
constexpr int DateDelta = 693594;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, any year.
int64_t DaysFromCivil(int64_t y, int m, int d);
// The date of a day count from 1970-01-01 (arithmetic only: safe in a signal handler).
void CivilFromDays(int64_t z, int& y, int& m, int& d);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError on a bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out);
// Whether the value is a calendar date-time, 0001-01-01 00:00:00.000 to
// 9999-12-31 23:59:59.999 after rounding to the millisecond: what the Decode
// functions take apart (outside it they give zeros).
bool IsDateTimeInRange(TDateTime dt);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// The proleptic Gregorian date of a day number (days since 1899-12-30), in
// any year (after 9999 too, where DecodeDate gives zeros).
void DecodeDayNumber(int64_t dayNumber, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
// Local wall-clock time.
TDateTime Now();
TDateTime Date();
// Milliseconds from a monotonic clock (the classic tick count).
uint64_t GetTickCount64();

// Classic tokens: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh,
// n nn, s ss, z zzz, t tt, am/pm, a/p, ampm, c, '/' ':' as the settings'
// separators, "quoted" and 'quoted' text.
std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs = DefaultFormatSettings());
std::string DateToStr(TDateTime dt, const TFormatSettings& fs = DefaultFormatSettings());
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs = DefaultFormatSettings());
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs = DefaultFormatSettings());

enum class TShortDatePart { Year, Month, Day };
// The order of year, month and day in a short date pattern, quoted text
// skipped (month, day, year for a pattern that lacks one of them); the
// length of its year's run of "y" (0 for none).
int ShortDateOrder(std::string_view pattern, TShortDatePart order[3]);

// A two-digit year in the settings' century window (50: within 50 years of now).
int ExpandTwoDigitYear(int year, const TFormatSettings& fs);
// The non-negative value in decimal, zero-padded to width digits, appended to out.
void AppendZeroPadded(std::string& out, int value, int width);

// Text in the settings' short date order and separators, with optional time.
bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs = DefaultFormatSettings());  // EConvertError

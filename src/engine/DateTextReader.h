#pragma once
// The program's own reading of a date text for a date column that names no
// date format. Only what reads one way is a date: a date written year first
// with four digits, one in the running settings' own layout of day, month
// and year, or one whose month is named. A text whose order of day and
// month would have to be guessed, or whose first field of one or two digits
// would have to be a year, is no date here: it is never handed to a
// database to read its own way.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/DateUtils.h"
#include "app/FormatSettings.h"
#include "engine/DateLayout.h"

// What a date text reads as.
struct TDateTextValue {
  TDateTime Value = 0;
  bool HasDate = false;
  bool HasTime = false;
};

// Reads text (blanks around it are no part of it) as:
// - year first: yyyy-mm-dd, yyyy/mm/dd or yyyy.mm.dd, or the eight digits
//   yyyymmdd (19.. or 20..), then optionally a blank or "T" and a time
//   hh:mm[:ss[.fraction]] and a zone ("Z", "+01:00");
// - the settings' short date layout, when it does not put the year first,
//   with the settings' own date separator ("01.03.2024" under German
//   settings, "3/1/2024" under American ones), a time after it or not;
// - in place of the settings' layout, where order names the order the
//   source writes the text's day, month and year in (a spreadsheet's date
//   cell by its number format): three numbers in that order, with "-", "/",
//   "." or the settings' date separator between them, a year of four digits
//   or of two (in the settings' century window), a time after them or not;
// - a date whose month is named ("Mar 1, 2024", "1 March 2024",
//   "01-Mar-24", "Fri, 01 Mar 2024 13:45:00"), in English or the settings'
//   month names;
// - a time alone (hh:mm[:ss[.fraction]], AM/PM words, a zone), only when timeAlone.
// text: what a database reads one way, "yyyy-mm-dd", "yyyy-mm-dd
// hh:nn:ss" with the fraction and zone as written, or "hh:nn:ss" (with
// them) for a time alone. False for any other text (text is then left as it was).
bool ReadDateText(std::string_view text, const TFormatSettings& fs, bool timeAlone, std::string& out,
                  TDateTextValue* value = nullptr, TDateOrder order = TDateOrder::Unknown);

// The reason a text is no date the program reads, for the field: it names
// the text, the field, and the ways a date is read ("2024-03-05" and the
// settings' short date of the same day as examples).
std::string NoDateText(std::string_view text, const std::string& fieldName, const TFormatSettings& fs);

// The reason a time without a date (a time cell, or a text that reads as a
// time alone) is no value of a date field: it names the text and the
// field, and says it is a time of day (or, duration, an elapsed time)
// without a date, which loads into a time field.
std::string TimeWithoutDateText(std::string_view text, const std::string& fieldName, bool duration);

// An elapsed time of more than a day, or below 0: [-]h:mm:ss[.fraction]
// with any number of hours (and, past 23 hours, nothing after it). False
// for a time of day and any other text.
struct TDuration {
  bool Negative = false;
  int64_t Hours = 0;
  int Minutes = 0, Seconds = 0;
  std::string_view Fraction;  // the digits as written
};
bool ReadDurationText(std::string_view text, TDuration& duration);

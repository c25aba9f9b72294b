#pragma once
// The codes a field's date format is written in: yyyy, yy, mm (the month),
// mon, dd, dy, hh24, hh (the hour of a 12-hour clock, with AM), mi, ss, a
// run of f (one per digit of a fraction), AM, TZR, the letters T, Z, GMT
// and UTC as written, and the separators - / . : _ , and blank. The codes
// are read in any letter case. Each database's conversion reads a format
// of these codes as they mean; a format written otherwise (a spreadsheet's
// d.m.yyyy, hh:mm:ss) it reads its own way (d the day of the week, mm the
// month where the minutes were meant), so such a format is refused.
#include <string>
#include <string_view>
#include <vector>

// What a code stands for.
enum class TDateCodeKind {
  Literal,    // a separator or a literal letter, Text as written
  Year4,      // yyyy
  Year2,      // yy
  Month,      // mm
  MonthName,  // mon
  Day,        // dd
  Weekday,    // dy
  Hour24,     // hh24
  Hour12,     // hh
  Minute,     // mi
  Second,     // ss
  Fraction,   // a run of f, Digits long
  AmPm,       // AM
  Zone        // TZR
};

struct TDateCode {
  TDateCodeKind Kind = TDateCodeKind::Literal;
  std::string Text;  // the code's own spelling ("yyyy", "AM", "fff", "-")
  int Digits = 0;    // of a fraction
};

// A format read as codes.
struct TDateFormatCodes {
  bool Valid = false;
  std::vector<TDateCode> Codes;
  // The format in the codes' own spelling ("DD.MM.YYYY": "dd.mm.yyyy"), where valid.
  std::string Spelling;
  // Why the format is none of the codes, where not valid: a sentence such
  // as "\"d\" is no code of a date format".
  std::string Problem;
};
TDateFormatCodes ReadDateFormatCodes(std::string_view format);

// What a format means where it is written as a spreadsheet writes date
// formats (d.m.yyyy, hh:mm:ss, AM/PM, mmm), with a time library's letters
// (nn, zzz) or a database's own (%d.%m.%Y, HH12, MS, US), spelled in the
// codes ("dd.mm.yyyy", "hh24:mi:ss"); "" where it means nothing the codes
// can say.
std::string DateFormatInCodes(std::string_view format);

// The refusal of a date format that is none of the codes: what is wrong
// with it, that its dates would be read otherwise, and the spelling in the
// codes that reads them (or the codes, where none can be told). It follows
// a text that names the format and the field, after ": ".
std::string DateFormatProblemText(std::string_view format, const TDateFormatCodes& codes);

// The format of the codes that a conversion reads the field's dates by:
// the format on to what the field holds, where the format stops short of it
// at its end (a date without a time of day, a time without seconds, or
// without a fraction where the field keeps one): time codes are added
// after the format's last code ("dd.mm.yyyy" of a timestamp field:
// "dd.mm.yyyy hh24:mi:ss.ffffff"). A format ending in anything else (AM, a
// zone, a literal) stays as it is. withTime: the field holds a time of day
// beside its date; fraction: the field keeps a fraction of a second;
// timeAlone: the field holds a time alone.
// A format ending in a month right after its year (yyyy-mm, yyyymm) reads
// the first day of that month: it goes on with its day ("yyyy-mm-dd").
std::string WidenedDateFormat(const std::string& codes, bool withTime, bool fraction, bool timeAlone);
// The day a format that ends in a month right after its year goes on with
// ("-dd", "dd"); "" for any other.
std::string MonthFormatDay(const std::vector<TDateCode>& codes);

// Why a format of the codes is none for a field of dates (a day with or
// without a time of day): it has no date at all (a time field takes it),
// or no year, month or day, which a conversion would make up (a month
// right after its year is its first day); a sentence with a spelling to
// write, or "".
std::string DateFormatDatesProblem(const TDateFormatCodes& codes);

#pragma once
// Front end of date handling: detects the format of a value and of a column
// of sample rows, offers the formats a user may pick, cleans and normalises a
// value text before the database converts it, and supplies the format mask
// the database's string-to-date conversion receives. The base class speaks
// the detector's own format names; each database kind has a subclass that
// translates them into its syntax.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DateUtils.h"
#include "app/FieldTypes.h"
#include "app/FormatSettings.h"
#include "app/StringList.h"
#include "engine/DateFormatDetector.h"
#include "engine/DateLocaleTranslator.h"
#include "engine/SampleRows.h"

// The parts of a date text read through its format's expression. A part the
// format lacks keeps its default and its Has flag stays false.
struct TDateParts {
  int Year = 1900;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  std::string Fraction;  // the fraction digits as written
  bool HasYear = false, HasMonth = false, HasDay = false;
  bool HasHour = false, HasMinute = false, HasSecond = false;
};

// A date value (days since 1899-12-30, a spreadsheet's date cell) as the
// program writes a date of its own, which reads back the same under any
// settings: "yyyy-mm-dd", with " hh:nn:ss" where it has a time of day and
// ".zzz" where it has milliseconds (unless dateOnly). False before the year
// 1 or after 9999.
bool YearFirstDateText(TDateTime value, bool dateOnly, std::string& text);
// A time value (a spreadsheet's date or time cell) as the program writes a
// time of its own, which reads back the same under any settings: its time
// of day as "hh:nn:ss", with ".zzz" where it has milliseconds; an elapsed
// time (duration) as its hours, minutes and seconds ("25:30:00",
// "-01:30:00"). False for a date out of the years 1 to 9999.
bool TimeValueText(TDateTime value, bool duration, std::string& text);

class TDateFormatParser {
public:
  explicit TDateFormatParser(const TFormatSettings& fs = DefaultFormatSettings());
  virtual ~TDateFormatParser();
  TDateFormatParser(const TDateFormatParser&) = delete;
  TDateFormatParser& operator=(const TDateFormatParser&) = delete;

  // --- virtual operations, in order ---
  // Adds the kind's own formats whose values must be rewritten (to FDatabaseFormats).
  virtual void AddDatabaseFormats();
  // Rewrites ValueText for a value whose resolved format is a database format.
  virtual void ConvertValueText();
  // The kind's chain of cleaning steps on ValueText.
  virtual void CleanValueText();
  // A generic format name in the kind's syntax (base: unchanged).
  virtual std::string TranslateFormat(const std::string& format);
  // One value's format in the kind's syntax; the default format when nothing matches.
  virtual std::string DetectFormat(const std::string& value);
  // The mask, or an expression holding "ParamName", for the string-to-date conversion.
  virtual std::string GetSqlDateFormat(const std::string& format, TFieldType fieldType);

  // ClearTranslationCache, then the detector's answer (no translation).
  std::string DetectValueFormat(const std::string& value);
  // The format of the column's last usable sample in the kind's syntax; never
  // empty. Where the source knows the layout of the column's dates (its date
  // cells' number format), that layout decides (FormatOfLayout). Otherwise,
  // where the sample's layout leaves the order of day and month open, the
  // column's samples settle it, else the running settings' order; what no
  // one settles, and a layout that would read a two-digit first field as a
  // year, gives the default format (the program then reads each value
  // itself, PrepareDateValue).
  std::string DetectColumnDatabaseFormat(const TSampleRows& rows, int column);
  // The format a column is offered with: DetectColumnDatabaseFormat, but
  // empty where the samples leave the order of their day and month open
  // (neither they nor the running settings settle it, or a two-digit first
  // field could be the year or the day): the default format would read
  // none of them. orderOpen tells that case.
  std::string ProposeColumnFormat(const TSampleRows& rows, int column, bool& orderOpen);
  // The raw format name of the column's last non-empty sample, "Cannot Detect",
  // or "CANNOT DETECT" when there is nothing to detect; where the source
  // knows the layout of the column's dates, the format that layout gives
  // (FormatOfLayout). A later text with a time of day may add the time
  // (WithLaterTime), here and in DetectColumnDatabaseFormat.
  std::string DetectColumnFormat(const TSampleRows& rows, int column);
  // The value prepared for the database's conversion under the given format
  // (the parser's value text: valid until its next call).
  const std::string& NormalizeDateText(const std::string& value, const std::string& format);
  // "ISODATE" handling, then TranslateFormat.
  std::string TranslateFormatName(const std::string& format);
  // "Auto Detect", then every detector format in the kind's syntax.
  const TStringList& GetOfferedFormats();
  // Empties the month-name and AM/PM caches.
  void ClearTranslationCache();
  // The date-time a value gives under a format name; 1900-01-01 when it does not match.
  TDateTime DecodeDateValue(const std::string& value, const std::string& formatName);
  // The parts a value gives under a format name's expression; false when it does not match.
  bool DecodeDateParts(const std::string& value, const std::string& formatName, TDateParts& parts);
  // Whether the value is already the text its parts give when written back
  // year first ("yyyy-mm-dd hh:nn:ss.f", as the kinds that keep dates as
  // text write them): the format is "yyyy-mm-dd", "yyyy-mm-dd hh24:mi",
  // "yyyy-mm-dd hh24:mi:ss" or that with 3, 6, 7 or 9 fraction digits, and
  // the value has its plain shape ("2024-03-05 10:11:12"). Such a value
  // needs no rewriting.
  bool IsSortableDateText(const std::string& value, const std::string& formatName);

  // The text a date value of a column goes to the database as: a column
  // without a format (or whose "auto detect" found nothing) takes the dates
  // ReadDateText reads under the running settings, as the year-first text
  // it gives; a column with a format takes the values of that format
  // (FitsFormat), normalised (NormalizeDateText), and, where the format is
  // written year first, also the dates ReadDateText reads. Anything else
  // raises EConvertError naming the value and the field: the database never
  // reads it its own way. timeColumn: a time alone is a value too. order:
  // the order the source writes the column's dates in where it knows it
  // (ReadDateText reads by it then).
  const std::string& PrepareDateValue(const std::string& value, const std::string& format, bool timeColumn,
                                      const std::string& fieldName, TDateOrder order = TDateOrder::Unknown);
  // What PrepareDateValue needs to know of the field a text goes to.
  struct TDateField {
    bool TimeAlone = false;  // a time field: a time alone is a value too
    bool DayAlone = false;   // a date field: it holds the day alone
    // The statement converts the text by the format's mask (the database's
    // string-to-date function); false where the database takes the text as
    // it is (SQLite, ODBC), so that a format the program reads no date by
    // reads nothing at all.
    bool ConvertsByFormat = true;
    // The field's type, where known: the statement converts its texts by
    // ConversionFormat(format, Type), and a date the program reads itself
    // goes in that format's layout.
    TFieldType Type = ftUnknown;
  };
  // The same for such a field. A value of a year-first format read past
  // the format (a later row's time of day) goes year first, the day alone
  // for a field that holds no more where the format's mask converts it; on
  // a target that converts by no mask, a value under a format the program
  // reads no date by (a mask of a database's own) is read only where it
  // reads one way under any settings (year first, or with its month
  // named), else refused. Under any other format the program reads, a
  // date written year first (as a date cell goes, CellDateText) is read as
  // well, and so is a time alone in a time field: where a mask converts
  // the field's texts and its type is known, such a date goes written in
  // the layout of ConversionFormat, which its mask reads; else year first.
  const std::string& PrepareDateValue(const std::string& value, const std::string& format, const TDateField& field,
                                      const std::string& fieldName, TDateOrder order = TDateOrder::Unknown);
  // The format a statement converts a field's texts by (in the kind's
  // syntax): where the field's format (or the layout a spreadsheet serial
  // format's mask reads) stops short of what the field holds at its end (a
  // date without a time of a date-time field, no seconds, no fraction of a
  // field that keeps one, a month without its day), the same layout on to
  // what the field holds (WidenedDateFormat), so that a date the program
  // reads itself (PrepareDateValue) keeps its time; the format itself
  // otherwise. Its values read the same under both: the one is the
  // beginning of the other.
  std::string ConversionFormat(const std::string& format, TFieldType fieldType);
  // Whether a field of the type keeps a fraction of a second that its
  // conversion format goes on to (a timestamp, a time; the kind may keep
  // one in more).
  virtual bool KeepsFraction(TFieldType fieldType) const;
  // A date value written in a column's format: year first ("yyyy-mm-dd",
  // "yyyy-mm-dd hh:nn:ss", milliseconds where there are any; the date alone
  // for dateOnly) for a column without a format, "auto detect" or "detect
  // per record"; the value written in the column's format where it is one
  // of the codes or a spreadsheet serial format, as much of it as the
  // format holds (CellDateText tells where that is all of it). False for a
  // format the program does not write: a mask of the database's own, or
  // one that names a time zone, which the value does not have.
  bool DateValueText(TDateTime value, const std::string& format, bool dateOnly, std::string& text);
  // The text a date cell (its value) goes to a field of the format as,
  // so that the field loads that very date: written in the format where
  // that holds the whole of it (the time of day where the field keeps one,
  // to the millisecond; a two-digit year of 2000 to 2069, which every
  // target reads back so), as a serial under a spreadsheet serial format,
  // as an ISODate literal under ISODate; else year first (YearFirstDateText),
  // which PrepareDateValue reads under every format. False for a date out
  // of the years 1 to 9999.
  bool CellDateText(TDateTime value, const std::string& format, bool dateOnly, std::string& text);
  // The text a time or date cell goes to a time field of the format as: its
  // time of day written in the format where that holds the whole of it,
  // else as the program writes a time (the free TimeValueText), which
  // PrepareDateValue reads under every format; an elapsed time as its
  // hours, minutes and seconds.
  bool CellTimeText(TDateTime value, bool duration, const std::string& format, std::string& text);
  // Whether a field's date format is one its target reads as the codes of
  // the format mean (DateFormatCodes): "", "auto detect", "detect per
  // record", the spreadsheet serial formats and "ISODate" in any letter
  // case, one of the detector's formats or the kind's spelling of one (the
  // masks the window offers), and any format of the codes; accepted is then
  // the format to load by (a format of the codes in their own spelling).
  // False for any other, with the reason: what is wrong, and the spelling
  // in the codes that reads the format's dates (DateFormatProblemText);
  // unless timeField, also for a format without a date, or without a year,
  // month or day (DateFormatDatesProblem).
  bool AcceptFieldFormat(const std::string& format, bool timeField, std::string& accepted, std::string& reason);
  // A date value of a column of the format as the program writes a date
  // of its own, year first ("yyyy-mm-dd", with the time, its fraction and
  // zone as the value has them), read as PrepareDateValue reads it: so that
  // the text reads back the same without the format and under any
  // settings. False for a value the program reads as no date of the column
  // (a mask of the database's own reads none): it stays as written.
  bool YearFirstValueText(const std::string& value, const std::string& format, TDateOrder order,
                          std::string& text);
  // Whether a value is a date of a column's format, read by the program
  // itself: the format as the column keeps it (a detector format name, or
  // its translation in the kind's syntax, in any letter case), the value
  // matching that format's layout with a day that the month has. A format
  // that names a layout of none of the detector's formats (a mask of the
  // database's own), a spreadsheet serial format or "detect per record"
  // of a value the detector reads, is Unknown: such values are left to the
  // conversion that follows.
  enum class TFormatFit { Fits, DoesNotFit, Unknown };
  TFormatFit FitsFormat(const std::string& value, const std::string& format);
  // DateValueText of any date-time of the years 1 to 9999, a time alone too.
  bool WriteDateValue(TDateTime value, const std::string& format, bool dateOnly, std::string& text);
  // A word the kind's conversion turns into the current time ("sysdate" for
  // Oracle): no date the program reads, yet no error. Base: none.
  virtual bool IsCurrentTimeWord(std::string_view value) const;

  // --- cleaning steps, each on ValueText guided by ResolvedFormat ---
  // A spreadsheet serial number as "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" or "hh:nn:ss".
  void ExcelSerialToText();
  void TranslateAmPmIfNeeded();
  void TranslateMonthNamesIfNeeded();
  void MonthNamesToNumbers();
  void UnwrapIsoDateLiteral();
  void RemoveTimeZoneSuffix();
  void RemoveTrailingZ();
  void RemoveFractionSuffix();
  void ReplaceTSeparator();
  void RemoveWeekdayPrefix();

  // --- state and tables ---
  const std::string& GetFormat() const { return FFormat; }
  const std::string& GetResolvedFormat() const { return FResolvedFormat; }
  const std::string& GetValueText() const { return FValueText; }
  // Token expression=token name ("(\d{4})=YEAR_4_REG" ...).
  static const TStringList& GetTokenTable();
  // Format name=detector expression.
  static const TStringList& GetFormatExpressions();
  // Database format (translated name)=format name.
  const TStringList& GetDatabaseFormatMap();
  const TStringList& GetDatabaseFormats();

protected:
  TStringList FDatabaseFormats;  // filled by AddDatabaseFormats
  std::string FFormat;           // the format a value came with
  std::string FResolvedFormat;   // the format name it resolved to
  std::string FValueText;        // the value being normalised

private:
  // The raw format name detected from the column's samples, or the one of
  // its later text with a time of day (LaterTimeText) where that one is the
  // samples' with a time added: the column's format then reads both.
  std::string WithLaterTime(const TSampleRows& rows, int column, const std::string& format);
  // DetectColumnDatabaseFormat; orderOpen set where its default format
  // stands for an order of day and month that nothing settled.
  std::string ColumnDatabaseFormat(const TSampleRows& rows, int column, bool& orderOpen);
  // The detected layout of a column, with the order of day and month
  // settled (DetectColumnDatabaseFormat); the default format, with
  // orderOpen set, when open.
  std::string SettleDayMonthOrder(const TSampleRows& rows, int column, const std::string& format, bool& orderOpen);
  // The format name a column's dates have by the layout the source knows:
  // the detected format, else the first of the detector's, that puts day,
  // month and year in the layout's order (any order where the month is
  // named), holds a time as the layout does, and reads every usable sample
  // of the column. The default format when none does: the program then
  // reads each value in the layout's order.
  std::string FormatOfLayout(const TSampleRows& rows, int column, const std::string& format, const TDateLayout& layout);
  // The lists that ask the kind's virtual operations are built on first use,
  // once the subclass is complete.
  void EnsureFormatLists();

  // What NormalizeDateText knows of the last format it was given.
  struct TFormatResolution {
    bool Valid = false;
    std::string Format;      // as given
    bool PerRecord = false;  // each value's own format is detected
    std::string Name;        // the format name a fixed format resolves to
    // Of the resolved name (per value when PerRecord).
    bool IsDatabaseFormat = false;
    bool IsExcel = false;
  };
  // Resolves the format into FResolution (and FResolvedFormat when fixed).
  void ResolveFormat(const std::string& format);
  // FResolution's flags for FResolvedFormat.
  void ClassifyResolvedFormat();

  TStringList FDatabaseFormatMap;
  TStringList FMonthNameCache;
  TStringList FAmPmCache;
  TDateFormatDetector FDetector;
  TDateLocaleTranslator FTranslator;
  // Whether the resolved format holds "AM" and, in any case, "MON": looked
  // up once per format, not for every value.
  void CheckFormatWords();
  std::string FWordsFormat;
  bool FWordsChecked = false;
  bool FFormatHasAm = false;
  bool FFormatHasMonth = false;
  // The detector row of the format name DecodeDateParts was last given: a
  // column's values all come with the same one.
  int DecodeFormatRow(const std::string& formatName);
  std::string FDecodeFormatName;
  int FDecodeFormatRow = -1;
  TStringList FOfferedFormats;
  bool FFormatListsBuilt = false;
  TFormatResolution FResolution;
  std::string FReadText;  // PrepareDateValue's text when ReadDateText made it
  std::string FTrimmedValue;  // the value it was given without blanks around it
  // What a format of the codes holds of a date, for CellDateText.
  struct TFormatHolds {
    bool Writable = false;  // no zone, which a cell's date has none of
    bool Year4 = false, Year2 = false, Month = false, Day = false;
    bool Hour = false, Minute = false, Second = false;
    int Fraction = 0;    // digits
    bool Dated = false;  // a year, a month or a day
  };
  // What FitsFormat knows of each format it was given.
  struct TFitResolution {
    std::string Format;
    std::string Name;  // the format name; empty when Unknown
    int Row = -1;      // the detector's row of that name, or the row of a format of the codes beyond its own
    bool PerRecord = false;
    std::string Excel;  // the spreadsheet serial format it names ("Excel Date" ...), if any
    bool IsoDate = false;  // it names ISODate
    TFormatHolds Holds;    // of Name
    // The layout of the codes its conversion reads: Name, or the layout a
    // spreadsheet serial or ISODate format's mask reads; empty when Unknown.
    std::string Layout;
  };
  // The resolution of a format, made once per format.
  const TFitResolution& FitResolution(const std::string& format);
  std::vector<TFitResolution> FFitResolutions;
  size_t FLastFit = 0;  // the resolution FitsFormat used last
  // DecodeDateParts by the detector row of the format.
  bool DecodeDatePartsOfRow(const std::string& value, int row, TDateParts& parts);
  // A format of the codes that is none of the detector's rows is read by
  // an expression built from its codes the same way: each is a row after
  // the detector's, made once.
  struct TCodesRow;
  std::vector<std::unique_ptr<TCodesRow>> FCodesRows;
  // The row of such a format (its codes' own spelling); made where it is
  // new; -1 for a text that is no format of the codes.
  int CodesRow(const std::string& name);
  // The value (a text ReadDateText gave: year first, or a time alone) in the
  // layout of the format the statement converts the field's texts by, as
  // the kind's conversion takes it (NormalizeDateText); false for a value
  // with a UTC offset, which goes as it is.
  bool ConversionText(const std::string& read, const TFitResolution& resolution, const TDateField& field,
                      const std::string& format);
};

// The parser of a database kind. The database layer registers its maker; an
// empty kind, no registered maker, or a maker that answers null gives the base parser.
using TDateFormatParserMaker = std::function<std::unique_ptr<TDateFormatParser>(const std::string& dbType)>;
void RegisterDateFormatParserMaker(TDateFormatParserMaker maker);
std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& dbType);

#include "engine/DateFormatParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/SysUtils.h"
#include "app/Regex.h"
#include "engine/DateFormatCodes.h"
#include "engine/DateTextReader.h"

namespace {
// The date part a capture group of a detector expression reads.
enum class TDatePart { None, Century, Year4, Year2, Month, MonthName, Day, Hour, Minute, Second, Fraction };

struct TTokenRow {
  const char* Expression;
  const char* Name;
  TDatePart Part;
};
const TTokenRow TokenRows[] = {
    {R"((\d{4}))", "YEAR_4_REG", TDatePart::Year4},
    {R"((\d{2}))", "YEAR_2_REG", TDatePart::Year2},
    {"(1[0-2]|0?[0-9])", "MONTH_D_REG", TDatePart::Month},
    {"(1[0-2]|0[0-9])", "MONTH_D_2_REG", TDatePart::Month},
    {R"(([^\d\s\-\\]*))", "MONTH_W_REG", TDatePart::MonthName},
    {"([1|2][0-9]|3[0-1]|0?[0-9])", "DAY_REG", TDatePart::Day},
    {"([1|2][0-9]|3[0-1]|0[0-9])", "DAY_2_REG", TDatePart::Day},
    {"(2[0-4]|1[0-9]|0?[0-9])", "HOUR_REG", TDatePart::Hour},
    {"([0-5]?[0-9])", "MINUTE_REG", TDatePart::Minute},
    {"(0?[0-9]|[1-5][0-9])", "SECOND_REG", TDatePart::Second},
    {R"((\d{3}))", "F3_REG", TDatePart::Fraction},
    {R"((\d{6}))", "F6_REG", TDatePart::Fraction},
    {R"((\d{7}))", "F7_REG", TDatePart::Fraction},
    {R"((\d{9}))", "F9_REG", TDatePart::Fraction},
};

// The century group of the compact eight- and six-digit layouts.
constexpr const char* CenturyGroup = "(19|20)";

TDatePart PartOfGroup(const std::string& group) {
  if (group == CenturyGroup) return TDatePart::Century;
  for (const TTokenRow& row : TokenRows)
    if (group == row.Expression) return row.Part;
  return TDatePart::None;
}

// The text of every capture group of an expression, in capture order.
std::vector<std::string> CaptureGroupTexts(const std::string& expression) {
  std::vector<std::string> groups;
  std::vector<size_t> open;  // index into groups of each open group
  std::vector<size_t> starts;
  bool inClass = false;
  for (size_t i = 0; i < expression.size(); ++i) {
    char c = expression[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (inClass) {
      if (c == ']') inClass = false;
      continue;
    }
    if (c == '[') {
      inClass = true;
    } else if (c == '(') {
      open.push_back(groups.size());
      starts.push_back(i);
      groups.emplace_back();
    } else if (c == ')' && !open.empty()) {
      groups[open.back()] = expression.substr(starts.back(), i - starts.back() + 1);
      open.pop_back();
      starts.pop_back();
    }
  }
  return groups;
}

// The parts each detector row's capture groups read, in capture order; the
// same for every detector, so worked out once.
const std::vector<std::vector<TDatePart>>& RowParts() {
  static const std::vector<std::vector<TDatePart>> rows = [] {
    const TDateFormatDetector detector;
    std::vector<std::vector<TDatePart>> list(static_cast<size_t>(detector.Count()));
    for (int row = 0; row < detector.Count(); ++row)
      for (const std::string& group : CaptureGroupTexts(detector.GetExpression(row)))
        list[static_cast<size_t>(row)].push_back(PartOfGroup(group));
    return list;
  }();
  return rows;
}

// Patterns of the cleaning steps, compiled once.
const TRegex& TimeZoneSuffixPattern() {
  static const TRegex p(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)", TRegexMode::Bytes);
  return p;
}
const TRegex& FractionSuffixPattern() {
  static const TRegex p(R"(([\:|\.]\d{1,9})\s?[A|a|P|p]?[M|m]?$)", TRegexMode::Bytes);
  return p;
}

std::string RemoveFirstMatch(const TRegex& pattern, const std::string& text) {
  thread_local TRegexMatch match;
  if (!pattern.Search(text, 0, match)) return text;
  return text.substr(0, match.Start()) + text.substr(match.End());
}

bool IsExcelFormat(const std::string& format) {
  return format == "Excel DateTime" || format == "Excel Date" || format == "Excel Time";
}

// Whether a layout is year first with "-", then maybe a time of ":" and
// "." after a blank: the layout the program writes a date in itself.
bool IsPlainYearFirst(const std::string& layout) {
  for (const char* plain : {"yyyy-mm-dd", "yyyy-mm-dd hh24:mi", "yyyy-mm-dd hh24:mi:ss"})
    if (layout == plain) return true;
  const std::string_view seconds = "yyyy-mm-dd hh24:mi:ss.";
  return layout.size() > seconds.size() && StartsStr(seconds, layout) &&
         layout.find_first_not_of('f', seconds.size()) == std::string::npos;
}

// Whether a format name reads a date: a day, a month or a year (a
// spreadsheet's serial of a date).
bool FormatHasDate(const std::string& name) {
  if (name == "Excel Time") return false;
  const TDateFormatCodes codes = ReadDateFormatCodes(name);
  if (!codes.Valid) return true;
  for (const TDateCode& code : codes.Codes)
    if (code.Kind == TDateCodeKind::Year4 || code.Kind == TDateCodeKind::Year2 || code.Kind == TDateCodeKind::Month ||
        code.Kind == TDateCodeKind::MonthName || code.Kind == TDateCodeKind::Day)
      return true;
  return false;
}

TDateFormatParserMaker& ParserMaker() {
  static TDateFormatParserMaker maker;
  return maker;
}
}  // namespace

// A format of the codes beyond the detector's rows: its expression, built
// by the detector's token rule, and the part each of its groups reads.
struct TDateFormatParser::TCodesRow {
  std::string Name;
  TRegex Pattern;
  std::vector<TDatePart> Parts;
};

namespace {
// The parts the groups of a format's expression read, from its codes.
std::vector<TDatePart> PartsOfCodes(const std::vector<TDateCode>& codes) {
  using K = TDateCodeKind;
  std::vector<TDatePart> parts;
  for (const TDateCode& code : codes) {
    switch (code.Kind) {
      case K::Year4: parts.push_back(TDatePart::Year4); break;
      case K::Year2: parts.push_back(TDatePart::Year2); break;
      case K::Month: parts.push_back(TDatePart::Month); break;
      case K::MonthName: parts.push_back(TDatePart::MonthName); break;
      case K::Day: parts.push_back(TDatePart::Day); break;
      case K::Hour24: case K::Hour12: parts.push_back(TDatePart::Hour); break;
      case K::Minute: parts.push_back(TDatePart::Minute); break;
      case K::Second: parts.push_back(TDatePart::Second); break;
      case K::Fraction: parts.push_back(TDatePart::Fraction); break;
      case K::AmPm: parts.push_back(TDatePart::None); break;
      case K::Zone: parts.insert(parts.end(), {TDatePart::None, TDatePart::None}); break;
      case K::Weekday: break;
      case K::Literal:
        if (code.Text == "GMT" || code.Text == "UTC") parts.push_back(TDatePart::None);
        break;
    }
  }
  return parts;
}
}  // namespace

TDateFormatParser::TDateFormatParser(const TFormatSettings& fs)
    : FTranslator(fs) {}

int TDateFormatParser::CodesRow(const std::string& name) {
  const int detectorRows = FDetector.Count();
  for (size_t k = 0; k < FCodesRows.size(); ++k)
    if (FCodesRows[k]->Name == name) return detectorRows + static_cast<int>(k);
  const TDateFormatCodes codes = ReadDateFormatCodes(name);
  if (!codes.Valid || codes.Spelling != name) return -1;
  FCodesRows.push_back(std::make_unique<TCodesRow>(TCodesRow{
      name, TRegex(TDateFormatDetector::MatchedExpression(TDateFormatDetector::BuildExpression(name)), TRegexMode::Bytes),
      PartsOfCodes(codes.Codes)}));
  return detectorRows + static_cast<int>(FCodesRows.size()) - 1;
}

const TStringList& TDateFormatParser::GetTokenTable() {
  static const TStringList table = [] {
    TStringList list;
    for (const TTokenRow& row : TokenRows) list.Add(std::string(row.Expression) + "=" + row.Name);
    return list;
  }();
  return table;
}

const TStringList& TDateFormatParser::GetFormatExpressions() {
  static const TStringList expressions = [] {
    const TDateFormatDetector detector;
    TStringList list;
    for (int i = 0; i < detector.Count(); ++i) list.Add(detector.GetFormatName(i) + "=" + detector.GetExpression(i));
    return list;
  }();
  return expressions;
}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::EnsureFormatLists() {
  if (FFormatListsBuilt) return;
  FFormatListsBuilt = true;
  for (int i = 0; i < FDetector.Count(); ++i) {
    std::string name = FDetector.GetFormatName(i);
    FDatabaseFormatMap.SetValue(TranslateFormat(name), name);
  }
  AddDatabaseFormats();
  FOfferedFormats.Add(AutoDetectFormatName);
  for (int i = 0; i < FDatabaseFormatMap.Count(); ++i) FOfferedFormats.Add(FDatabaseFormatMap.Names(i));
}

const TStringList& TDateFormatParser::GetDatabaseFormatMap() {
  EnsureFormatLists();
  return FDatabaseFormatMap;
}

const TStringList& TDateFormatParser::GetDatabaseFormats() {
  EnsureFormatLists();
  return FDatabaseFormats;
}

const TStringList& TDateFormatParser::GetOfferedFormats() {
  EnsureFormatLists();
  return FOfferedFormats;
}

void TDateFormatParser::AddDatabaseFormats() {}
void TDateFormatParser::ConvertValueText() {}
void TDateFormatParser::CleanValueText() {}
std::string TDateFormatParser::TranslateFormat(const std::string& format) { return format; }

std::string TDateFormatParser::DetectFormat(const std::string& value) {
  std::string result = TranslateFormat(DetectValueFormat(value));
  if (UpperCase(result) == CannotDetectColumn) result = TranslateFormat(DefaultDateFormat);
  return result;
}

std::string TDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) { return format; }

std::string TDateFormatParser::DetectValueFormat(const std::string& value) {
  ClearTranslationCache();
  return FDetector.Detect(value);
}

std::string TDateFormatParser::WithLaterTime(const TSampleRows& rows, int column, const std::string& format) {
  const std::string* later = LaterTimeText(rows, column);
  if (!later) return format;
  const std::string timed = DetectValueFormat(*later);
  return timed.size() > format.size() && StartsStr(format, timed) && timed[format.size()] == ' ' ? timed : format;
}

std::string TDateFormatParser::DetectColumnDatabaseFormat(const TSampleRows& rows, int column) {
  bool orderOpen = false;
  return ColumnDatabaseFormat(rows, column, orderOpen);
}

std::string TDateFormatParser::ProposeColumnFormat(const TSampleRows& rows, int column, bool& orderOpen) {
  orderOpen = false;
  std::string format = ColumnDatabaseFormat(rows, column, orderOpen);
  return orderOpen ? std::string() : format;
}

std::string TDateFormatParser::ColumnDatabaseFormat(const TSampleRows& rows, int column, bool& orderOpen) {
  const std::string fallback = TranslateFormat(DefaultDateFormat);
  std::string result = fallback;
  if (!SampleColumnExists(rows, column)) return result;
  // The last usable sample decides.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const std::string& text = SampleText(*row, column);
    if (IsUsableSampleText(text)) {
      result = WithLaterTime(rows, column, DetectValueFormat(text));
      break;
    }
  }
  const TDateLayout layout = SampleDateLayout(rows, column);
  if (SameText(result, CannotDetectColumn)) result = fallback;
  else if (layout.Order != TDateOrder::Unknown) result = FormatOfLayout(rows, column, result, layout);
  else result = SettleDayMonthOrder(rows, column, result, orderOpen);
  if (result != fallback) result = TranslateFormat(result);
  return result;
}

namespace {
// Layouts the detector tells apart only by its row order: the day first,
// or the month first, with the same separators.
constexpr std::pair<const char*, const char*> DayMonthPairs[] = {
    {"dd/mm/yyyy", "mm/dd/yyyy"},
    {"dd-mm-yyyy", "mm-dd-yyyy"},
    {"dd/mm/yy", "mm/dd/yy"},
    {"dd-mm-yy", "mm-dd-yy"},
    {"dd/mm/yyyy hh:mi:ss AM", "mm/dd/yyyy hh:mi:ss AM"},
};
// Layouts that would read a first field of two digits as a year.
constexpr const char* TwoDigitYearFirst[] = {"yy.mm.dd", "yy/mm/dd", "yymmdd"};

// The first two numbers of a text, each of one or two digits, with one
// character between them.
bool FirstTwoNumbers(std::string_view text, int& first, int& second) {
  size_t pos = 0;
  auto number = [&](int& value) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < 2 && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0');
    return pos > start;
  };
  text = TrimView(text);
  if (!number(first) || pos >= text.size()) return false;
  ++pos;
  return number(second);
}
}  // namespace

std::string TDateFormatParser::SettleDayMonthOrder(const TSampleRows& rows, int column, const std::string& format,
                                                   bool& orderOpen) {
  for (const char* yearFirst : TwoDigitYearFirst)
    if (format == yearFirst) {
      orderOpen = true;
      return DefaultDateFormat;
    }
  const std::pair<const char*, const char*>* pair = nullptr;
  for (const auto& p : DayMonthPairs)
    if (format == p.first || format == p.second) pair = &p;
  if (!pair) return format;
  // A sample whose first number is above 12 puts the day first; one whose
  // second is, the month. The samples of the column decide together.
  bool dayFirst = false, monthFirst = false;
  auto look = [&](const std::string& text) {
    if (!IsUsableSampleText(text)) return;
    const std::string detected = FDetector.Detect(text);
    if (detected != pair->first && detected != pair->second) return;
    int first = 0, second = 0;
    if (!FirstTwoNumbers(text, first, second)) return;
    dayFirst = dayFirst || first > 12;
    monthFirst = monthFirst || second > 12;
  };
  for (const TSampleRow& row : rows) look(SampleText(row, column));
  // A read of every row may have met what the samples do not show.
  if (const TDayMonthTexts* later = LaterDayMonthTexts(rows, column)) {
    look(later->DayFirst);
    look(later->MonthFirst);
  }
  if (dayFirst != monthFirst) return dayFirst ? pair->first : pair->second;
  if (dayFirst) return format;  // the column holds both: the last sample's layout
  // Nothing in the samples tells: the running settings' own order does,
  // where they write day and month before the year; otherwise it is open.
  TShortDatePart order[3];
  ShortDateOrder(DefaultFormatSettings().ShortDateFormat, order);
  if (order[0] == TShortDatePart::Day) return pair->first;
  if (order[0] == TShortDatePart::Month) return pair->second;
  orderOpen = true;
  return DefaultDateFormat;
}

std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& rows, int column) {
  if (SampleColumnExists(rows, column)) {
    const TDateLayout layout = SampleDateLayout(rows, column);
    // The last non-empty sample decides.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      const std::string& text = SampleText(*row, column);
      if (text.empty()) continue;
      const std::string format = WithLaterTime(rows, column, DetectValueFormat(text));
      return layout.Order == TDateOrder::Unknown ? format : FormatOfLayout(rows, column, format, layout);
    }
  }
  return CannotDetectColumn;
}

namespace {
// The order of day, month and year in a format name; Unknown when it
// lacks one of them.
TDateOrder OrderOfFormat(const std::string& format) {
  const size_t day = format.find("dd"), year = format.find("yy");
  size_t month = format.find("mm");
  if (month == std::string::npos) month = format.find("mon");
  if (day == std::string::npos || month == std::string::npos || year == std::string::npos) return TDateOrder::Unknown;
  if (year < day && year < month) return TDateOrder::YearMonthDay;
  return day < month ? TDateOrder::DayMonthYear : TDateOrder::MonthDayYear;
}
}  // namespace

std::string TDateFormatParser::FormatOfLayout(const TSampleRows& rows, int column, const std::string& format,
                                              const TDateLayout& layout) {
  auto readsColumn = [&](const std::string& candidate) {
    const TDateOrder order = OrderOfFormat(candidate);
    if (order == TDateOrder::Unknown) return false;
    if (order != layout.Order && candidate.find("mon") == std::string::npos) return false;
    if ((candidate.find("hh") != std::string::npos) != layout.HasTime) return false;
    bool any = false;
    for (const TSampleRow& row : rows) {
      const std::string& text = SampleText(row, column);
      if (!IsUsableSampleText(text)) continue;
      if (FitsFormat(text, candidate) != TFormatFit::Fits) return false;
      any = true;
    }
    return any;
  };
  // The formats tried here stay out of what FitsFormat keeps for the
  // formats of a load's columns, which it looks through for every value.
  const size_t kept = FFitResolutions.size();
  std::string result = DefaultDateFormat;
  if (readsColumn(format)) {
    result = format;
  } else {
    // The detector's first layout for the texts may put day and month the
    // other way round, or read a year first as a day: the first of its
    // layouts that reads them as the source wrote them.
    for (int i = 0; i < FDetector.Count(); ++i) {
      const std::string name = FDetector.GetFormatName(i);
      if (name != format && readsColumn(name)) {
        result = name;
        break;
      }
    }
  }
  FFitResolutions.erase(FFitResolutions.begin() + static_cast<ptrdiff_t>(kept), FFitResolutions.end());
  if (FLastFit >= kept) FLastFit = 0;
  return result;
}

const std::string& TDateFormatParser::NormalizeDateText(const std::string& value, const std::string& format) {
  FValueText = value;
  if (value.empty()) return FValueText;
  FFormat = format;
  // The values of a column come with one format: it is resolved once.
  if (!FResolution.Valid || FResolution.Format != format) ResolveFormat(format);
  if (FResolution.PerRecord) {
    FResolvedFormat = FDetector.Detect(value);
    ClassifyResolvedFormat();
  } else {
    FResolvedFormat = FResolution.Name;
  }
  if (FResolution.IsDatabaseFormat)
    ConvertValueText();
  else if (FResolution.IsExcel)
    ExcelSerialToText();
  CleanValueText();
  return FValueText;
}

void TDateFormatParser::ResolveFormat(const std::string& format) {
  EnsureFormatLists();
  FResolution.Valid = true;
  FResolution.Format = format;
  FResolution.PerRecord = LowerCase(format) == DetectPerRecordFormat;
  if (FResolution.PerRecord) return;
  int mapped = FDatabaseFormatMap.IndexOfName(format);
  FResolvedFormat = mapped >= 0 ? FDatabaseFormatMap.ValueFromIndex(mapped) : format;
  FResolution.Name = FResolvedFormat;
  ClassifyResolvedFormat();
}

void TDateFormatParser::ClassifyResolvedFormat() {
  FResolution.IsDatabaseFormat = FDatabaseFormats.IndexOf(FResolvedFormat) >= 0;
  FResolution.IsExcel = IsExcelFormat(FResolvedFormat);
}

std::string TDateFormatParser::TranslateFormatName(const std::string& format) {
  std::string name = ContainsText(format, "ISODATE") ? std::string("yyyy-mm-ddThh24:mi:ss.fffTZR") : format;
  return TranslateFormat(name);
}

void TDateFormatParser::ClearTranslationCache() {
  FMonthNameCache.Clear();
  FAmPmCache.Clear();
}

namespace {
// Whether the text holds "PM" and whether "AM", in any case, in one pass:
// every date value of a load is looked through.
void FindMeridiem(std::string_view text, bool& pm, bool& am) {
  for (size_t i = 1; i < text.size(); ++i) {
    if ((text[i] | 0x20) != 'm') continue;
    char before = static_cast<char>(text[i - 1] | 0x20);
    if (before == 'p') pm = true;
    if (before == 'a') am = true;
  }
}

// A date part's number: the digits the expressions match read directly,
// anything else as StrToInt reads it.
int PartNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return StrToInt(text);
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return StrToInt(text);
    n = n * 10 + (c - '0');
  }
  return n;
}
}  // namespace

int TDateFormatParser::DecodeFormatRow(const std::string& formatName) {
  if (FDecodeFormatRow < 0 || FDecodeFormatName != formatName) {
    FDecodeFormatRow = FDetector.IndexOfFormat(formatName);
    if (FDecodeFormatRow < 0) FDecodeFormatRow = CodesRow(formatName);
    FDecodeFormatName = formatName;
  }
  return FDecodeFormatRow;
}

namespace {
// The rows whose parts, written back year first with "-", a blank, ":" and
// "." as the database kinds that keep dates as text write them, give the
// format's own plain shape again.
const std::vector<bool>& SortableRows() {
  static const std::vector<bool> rows = [] {
    const TDateFormatDetector detector;
    using P = TDatePart;
    const std::pair<const char*, std::vector<P>> sortable[] = {
        {"yyyy-mm-dd", {P::Year4, P::Month, P::Day}},
        {"yyyy-mm-dd hh24:mi", {P::Year4, P::Month, P::Day, P::Hour, P::Minute}},
        {"yyyy-mm-dd hh24:mi:ss", {P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second}},
        {"yyyy-mm-dd hh24:mi:ss.fff", {P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second, P::Fraction}},
        {"yyyy-mm-dd hh24:mi:ss.ffffff", {P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second, P::Fraction}},
        {"yyyy-mm-dd hh24:mi:ss.fffffff", {P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second, P::Fraction}},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", {P::Year4, P::Month, P::Day, P::Hour, P::Minute, P::Second, P::Fraction}},
    };
    std::vector<bool> list(static_cast<size_t>(detector.Count()));
    for (const auto& [name, parts] : sortable) {
      int row = detector.IndexOfFormat(name);
      if (row >= 0 && RowParts()[static_cast<size_t>(row)] == parts) list[static_cast<size_t>(row)] = true;
    }
    return list;
  }();
  return rows;
}
}  // namespace

bool TDateFormatParser::IsSortableDateText(const std::string& value, const std::string& formatName) {
  int row = DecodeFormatRow(formatName);
  if (row < 0 || row >= FDetector.Count() || !SortableRows()[static_cast<size_t>(row)]) return false;
  return FDetector.MatchPlainRow(row, value);
}

bool TDateFormatParser::DecodeDateParts(const std::string& value, const std::string& formatName, TDateParts& parts) {
  return DecodeDatePartsOfRow(value, DecodeFormatRow(formatName), parts);
}

bool TDateFormatParser::DecodeDatePartsOfRow(const std::string& value, int row, TDateParts& parts) {
  parts = TDateParts();
  if (row < 0) return false;
  const int detectorRows = FDetector.Count();
  const TCodesRow* codes = row >= detectorRows ? FCodesRows.at(static_cast<size_t>(row - detectorRows)).get() : nullptr;
  // Most values of a load come in their format's plain shape: read without the expression.
  std::string_view fixed[TDateFormatDetector::MaxPlainGroups];
  int fixedCount = 0;
  const bool plain = !codes && FDetector.MatchPlainRow(row, value, fixed, &fixedCount);
  thread_local TRegexMatch match;
  if (!plain && !(codes ? codes->Pattern.Search(value, 0, match) : FDetector.MatchRow(row, value, match))) return false;
  const size_t groupCount = static_cast<size_t>(plain ? fixedCount : match.GroupCount());
  const std::vector<TDatePart>& groups = codes ? codes->Parts : RowParts()[static_cast<size_t>(row)];
  std::string_view century;
  for (size_t g = 0; g < groups.size() && g < groupCount; ++g) {
    std::string_view text = plain ? fixed[g] : match.GroupView(static_cast<int>(g) + 1);
    TDatePart part = groups[g];
    if (part == TDatePart::Century) {
      century = text;
      continue;
    }
    if (text.empty() || part == TDatePart::None) continue;
    bool year = part == TDatePart::Year4 || part == TDatePart::Year2;
    // Only the first year, hour and minute count: a two-digit fraction and a
    // zone offset use the same expressions.
    if (year && !parts.HasYear) {
      std::string year(text);
      if (part == TDatePart::Year2) year.insert(0, century.empty() ? std::string_view("20") : century);
      parts.Year = PartNumber(year);
      parts.HasYear = true;
    } else if (year || part == TDatePart::Fraction) {
      if (parts.Fraction.empty()) parts.Fraction = std::string(text);
    } else if (part == TDatePart::Month) {
      parts.Month = PartNumber(text), parts.HasMonth = true;
    } else if (part == TDatePart::MonthName) {
      parts.Month = StrToInt(FTranslator.MonthNamesToNumbers(std::string(text))), parts.HasMonth = true;
    } else if (part == TDatePart::Day) {
      parts.Day = PartNumber(text), parts.HasDay = true;
    } else if (part == TDatePart::Hour && !parts.HasHour) {
      parts.Hour = PartNumber(text), parts.HasHour = true;
    } else if (part == TDatePart::Minute && !parts.HasMinute) {
      parts.Minute = PartNumber(text), parts.HasMinute = true;
    } else if (part == TDatePart::Second) {
      parts.Second = PartNumber(text), parts.HasSecond = true;
    }
  }
  // The 12-hour clock: 12 AM is midnight, 12 PM is noon.
  bool pm = false, am = false;
  FindMeridiem(value, pm, am);
  if (pm) {
    if (parts.Hour < 12) parts.Hour += 12;
  } else if (am && parts.Hour == 12) {
    parts.Hour = 0;
  }
  return true;
}

bool TDateFormatParser::IsCurrentTimeWord(std::string_view) const { return false; }

const std::string& TDateFormatParser::PrepareDateValue(const std::string& given, const std::string& format,
                                                       bool timeColumn, const std::string& fieldName,
                                                       TDateOrder order) {
  TDateField field;
  field.TimeAlone = timeColumn;
  return PrepareDateValue(given, format, field, fieldName, order);
}

std::string TDateFormatParser::ConversionFormat(const std::string& format, TFieldType fieldType) {
  const bool withTime = fieldType == ftDateTime || fieldType == ftTimeStamp, timeAlone = fieldType == ftTime;
  if (!withTime && !timeAlone && fieldType != ftDate) return format;
  const std::string layout = FitResolution(format).Layout;
  if (layout.empty()) return format;
  const std::string widened = WidenedDateFormat(layout, withTime, KeepsFraction(fieldType), timeAlone);
  return widened == layout ? format : TranslateFormat(widened);
}

bool TDateFormatParser::KeepsFraction(TFieldType fieldType) const {
  return fieldType == ftTimeStamp || fieldType == ftTime;
}

const std::string& TDateFormatParser::PrepareDateValue(const std::string& given, const std::string& format,
                                                       const TDateField& field, const std::string& fieldName,
                                                       TDateOrder order) {
  const TFormatSettings& fs = DefaultFormatSettings();
  // Blanks around a value are no part of it (most values have none: no copy then).
  const std::string_view trimmed = TrimView(given);
  if (trimmed.size() != given.size()) FTrimmedValue.assign(trimmed);
  const std::string& value = trimmed.size() != given.size() ? FTrimmedValue : given;
  if (IsCurrentTimeWord(value)) return NormalizeDateText(value, format);
  if (format.empty() || SameText(format, AutoDetectFormatName)) {
    if (ReadDateText(value, fs, field.TimeAlone, FReadText, nullptr, order)) return FReadText;
    throw EConvertError(NoDateText(value, fieldName, fs));
  }
  const TFormatFit fit = FitsFormat(value, format);
  const TFitResolution& resolution = FFitResolutions[FLastFit];
  // A time of a format without a date is no date of a field of dates: a
  // conversion would make up its day.
  if (!field.TimeAlone && fit != TFormatFit::DoesNotFit &&
      (resolution.Excel == "Excel Time" || (!resolution.Name.empty() && !resolution.Holds.Dated) ||
       (resolution.PerRecord && fit == TFormatFit::Fits && !FormatHasDate(FDetector.Detect(value)))))
    throw EConvertError(TimeWithoutDateText(value, fieldName, false));
  if (fit == TFormatFit::Fits) return NormalizeDateText(value, format);
  // A date written year first as the program writes one (a date cell goes
  // so where its format does not hold it whole), and a time alone in a time
  // field, is read under every format the program knows the layout of; a
  // format without a date takes no date.
  TDateTextValue read;
  const TFormatHolds& holds = resolution.Holds;
  const bool yearFirstFormat = StartsStr("yyyy-mm-dd", resolution.Name);
  if (!yearFirstFormat && !resolution.Layout.empty() &&
      ((value.size() > 4 && IsDigit(value[0]) && IsDigit(value[1]) && IsDigit(value[2]) && IsDigit(value[3]) &&
        !IsDigit(value[4]) && (field.TimeAlone || holds.Dated) &&
        ReadDateText(value, fs, field.TimeAlone, FReadText, &read, order)) ||
       (field.TimeAlone && ReadDateText(value, fs, true, FReadText, &read, order) && !read.HasDate))) {
    // The statement's mask reads it in its own layout.
    if (field.ConvertsByFormat && field.Type != ftUnknown && ConversionText(FReadText, resolution, field, format))
      return FValueText;
    if (!field.ConvertsByFormat) return FReadText;
  }
  if (fit == TFormatFit::Unknown) {
    // A mask of the database's own is read by its conversion, and a
    // spreadsheet serial by the program; where no conversion reads by the
    // mask, the database would take the text as it is, or read it its own
    // way: only a date that reads one way under any settings loads.
    if (field.ConvertsByFormat || !resolution.Excel.empty() || resolution.PerRecord)
      return NormalizeDateText(value, format);
    // An ISODate("...") literal is the date inside it.
    NormalizeDateText(value, format);
    UnwrapIsoDateLiteral();
    if (ReadDateText(FValueText, TFormatSettings::Iso(), field.TimeAlone, FReadText, nullptr, order)) return FReadText;
    throw EConvertError("'" + value + "' is not a date for the field " + fieldName + ": its date format " + format +
                        " is none the program reads dates by, and the database converts by no date format, so only "
                        "a date written year first (2024-03-05) or with its month named (5 Mar 2024) loads. Choose "
                        "one of the date formats offered for the field to read dates written otherwise.");
  }
  // A year-first format (the one detection falls back to among them) reads
  // the year-first text of any date the program reads as the database does.
  if (yearFirstFormat && ReadDateText(value, fs, field.TimeAlone, FReadText, &read, order)) {
    // The program's text of a date is the plain layout's own (the mask goes
    // on to what the field holds); any other layout's mask, and a time
    // alone, takes the layout of the mask.
    if (field.ConvertsByFormat && field.Type != ftUnknown &&
        (!IsPlainYearFirst(resolution.Layout) || !read.HasDate) && ConversionText(FReadText, resolution, field, format))
      return FValueText;
    // A field of the day alone takes the day of a date-time: its format's
    // mask would refuse the rest, or cut it.
    if (field.DayAlone && field.ConvertsByFormat && FReadText.size() > 10 && FReadText[4] == '-' &&
        (FReadText[10] == ' ' || FReadText[10] == 'T'))
      FReadText.resize(10);
    return FReadText;
  }
  std::string reason = "'" + value + "' is not a date of the format " + format + " of the field " + fieldName + ".";
  // A time of day after a date of the format (a later row's): the format
  // that reads it too.
  const std::string own = FDetector.Detect(value);
  if (!resolution.Name.empty() && own.size() > resolution.Name.size() + 1 && StartsStr(resolution.Name + " ", own) &&
      own.find("hh", resolution.Name.size()) != std::string::npos)
    reason += " It holds a time of day, which that format does not read; the format " + TranslateFormat(own) +
              " reads it.";
  throw EConvertError(reason);
}

bool TDateFormatParser::YearFirstValueText(const std::string& given, const std::string& format, TDateOrder order,
                                           std::string& text) {
  const TFormatSettings& fs = DefaultFormatSettings();
  const std::string value(TrimView(given));
  if (value.empty()) return false;
  auto readDate = [&] {
    TDateTextValue read;
    return ReadDateText(value, fs, false, text, &read, order) && read.HasDate;
  };
  if (format.empty() || SameText(format, AutoDetectFormatName)) return readDate();
  const TFormatFit fit = FitsFormat(value, format);
  const TFitResolution& resolution = FFitResolutions[FLastFit];
  if (fit == TFormatFit::Fits) {
    const std::string name = resolution.PerRecord ? FDetector.Detect(value) : resolution.Name;
    TDateParts parts;
    try {
      if (!DecodeDateParts(value, name, parts) || !parts.HasYear || !parts.HasMonth || !parts.HasDay) return false;
    } catch (const EConvertError&) {
      return false;
    }
    text = Format("%04d-%02d-%02d", parts.Year, parts.Month, parts.Day);
    if (parts.HasHour) {
      text += Format(" %02d:%02d:%02d", parts.Hour, parts.Minute, parts.Second);
      if (!parts.Fraction.empty()) text += "." + parts.Fraction;
    }
    return true;
  }
  if (fit == TFormatFit::Unknown) {
    // A spreadsheet serial number is the date it counts; a mask of the
    // database's own reads nothing here.
    double serial = 0;
    if (resolution.Excel.empty() || !TryStrToFloat(value, serial, TFormatSettings::Iso())) return false;
    return YearFirstDateText(serial, false, text);
  }
  // A year-first format reads the dates ReadDateText reads too.
  return StartsStr("yyyy-mm-dd", resolution.Name) && readDate();
}

namespace {
// A date value's parts, rounded to the millisecond (the finest a date text
// of the program carries).
struct TValueParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Msec = 0;
  int Weekday = 1;  // 1 = Sunday
  int64_t Days = 0;
  int MsOfDay = 0;
};

TValueParts ValuePartsOf(TDateTime value) {
  TValueParts p;
  const double ms = std::round(value * 86400000.0);
  const double days = std::floor(ms / 86400000.0);
  p.Days = static_cast<int64_t>(days);
  p.MsOfDay = static_cast<int>(ms - days * 86400000.0);
  DecodeDate(days, p.Year, p.Month, p.Day);
  p.Weekday = DayOfWeek(days);
  p.Hour = p.MsOfDay / 3600000;
  p.Minute = p.MsOfDay / 60000 % 60;
  p.Second = p.MsOfDay / 1000 % 60;
  p.Msec = p.MsOfDay % 1000;
  return p;
}

bool StartsAt(const std::string& s, size_t i, std::string_view token) { return s.compare(i, token.size(), token) == 0; }

void AppendNumber(std::string& text, int n, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, n);
  text += buffer;
}

// The parts a date is written in a format with.
struct TWriteParts {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
  int Weekday = 7;  // 1 = Sunday
  std::string Fraction;  // the digits of the second's fraction, as many as known
};

TWriteParts WritePartsOf(const TValueParts& p) {
  TWriteParts w{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.Weekday, std::string()};
  AppendNumber(w.Fraction, p.Msec, 3);
  return w;
}

// Whether the code at i of a format name is one of digits (a year, a
// month's number, a day, a clock part, a fraction).
bool DigitCodeAt(const std::string& name, size_t i) {
  for (const char* code : {"yy", "mm", "dd", "hh", "mi", "ss"})
    if (StartsAt(name, i, code)) return true;
  return i < name.size() && name[i] == 'f';
}

// The value written in a format name, token by token as the detector
// reads the name; false for a name that holds a time zone, unless zones:
// then a zone goes as "+00:00", GMT and UTC as themselves, and a trailing
// "Z" is left out, so that a conversion that keeps the time as written
// reads it. fullYear: a two-digit year not followed by digits of the next
// code goes with all four (a conversion by the format reads them).
bool WriteInFormat(const TWriteParts& p, const std::string& name, std::string& text, bool zones = false,
                   bool fullYear = false) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  text.clear();
  size_t i = 0;
  while (i < name.size()) {
    if (StartsAt(name, i, "yyyy")) {
      AppendNumber(text, p.Year, 4), i += 4;
    } else if (StartsAt(name, i, "yy")) {
      if (fullYear && !DigitCodeAt(name, i + 2))
        AppendNumber(text, p.Year, 4);
      else
        AppendNumber(text, p.Year % 100, 2);
      i += 2;
    } else if (StartsAt(name, i, "mon")) {
      text += months[p.Month - 1], i += 3;
    } else if (StartsAt(name, i, "mm")) {
      AppendNumber(text, p.Month, 2), i += 2;
    } else if (StartsAt(name, i, "dd")) {
      AppendNumber(text, p.Day, 2), i += 2;
    } else if (StartsAt(name, i, "dy")) {
      text += weekdays[p.Weekday - 1], i += 2;
    } else if (StartsAt(name, i, "hh24")) {
      AppendNumber(text, p.Hour, 2), i += 4;
    } else if (StartsAt(name, i, "hh")) {
      AppendNumber(text, p.Hour % 12 == 0 ? 12 : p.Hour % 12, 2), i += 2;
    } else if (StartsAt(name, i, "mi")) {
      AppendNumber(text, p.Minute, 2), i += 2;
    } else if (StartsAt(name, i, "ss")) {
      AppendNumber(text, p.Second, 2), i += 2;
    } else if (name[i] == 'f') {
      size_t n = 0;
      while (i + n < name.size() && name[i + n] == 'f') ++n;
      std::string digits = p.Fraction;
      digits.resize(std::max(n, digits.size()), '0');
      // Written for a conversion, a fraction keeps every digit it has:
      // the kinds' masks of a run read the digits there are.
      text.append(digits, 0, zones ? std::max(n, p.Fraction.size()) : n);
      i += n;
    } else if (StartsAt(name, i, "AM")) {
      text += p.Hour < 12 ? "AM" : "PM", i += 2;
    } else if (StartsAt(name, i, "TZR") || StartsAt(name, i, "GMT") || StartsAt(name, i, "UTC") ||
               (name[i] == 'Z' && i + 1 == name.size())) {
      if (!zones) return false;
      if (name[i] != 'Z') text += StartsAt(name, i, "TZR") ? "+00:00" : name.substr(i, 3);
      i += name[i] == 'Z' ? 1 : 3;
    } else {
      text += name[i], i += 1;
    }
  }
  return true;
}
}  // namespace

namespace {
void WriteYearFirst(const TValueParts& p, bool dateOnly, std::string& text) {
  text.clear();
  AppendNumber(text, p.Year, 4), text += '-', AppendNumber(text, p.Month, 2), text += '-';
  AppendNumber(text, p.Day, 2);
  if (dateOnly || p.MsOfDay == 0) return;
  text += ' ', AppendNumber(text, p.Hour, 2), text += ':', AppendNumber(text, p.Minute, 2), text += ':';
  AppendNumber(text, p.Second, 2);
  if (p.Msec != 0) text += '.', AppendNumber(text, p.Msec, 3);
}
}  // namespace

namespace {
// Whether the value is a date-time of the years 1 to 9999.
bool InDateRange(TDateTime value) { return value >= 1 - DateDelta && value < 2958466; }
// Whether it is a date: in those years, and not a time alone (below 1 from 0).
bool IsDateValue(TDateTime value) { return InDateRange(value) && !(value >= 0 && value < 1); }
}  // namespace

bool YearFirstDateText(TDateTime value, bool dateOnly, std::string& text) {
  if (!IsDateValue(value)) return false;
  WriteYearFirst(ValuePartsOf(value), dateOnly, text);
  return true;
}

bool TDateFormatParser::DateValueText(TDateTime value, const std::string& format, bool dateOnly, std::string& text) {
  return IsDateValue(value) && WriteDateValue(value, format, dateOnly, text);
}

bool TDateFormatParser::WriteDateValue(TDateTime value, const std::string& format, bool dateOnly, std::string& text) {
  const TValueParts p = ValuePartsOf(value);
  if (format.empty() || SameText(format, AutoDetectFormatName) || LowerCase(format) == DetectPerRecordFormat) {
    WriteYearFirst(p, dateOnly, text);
    return true;
  }
  const TFitResolution& fit = FitResolution(format);
  if (!fit.Excel.empty()) {
    // Serial numbers as the spreadsheet writes them: whole days, then the
    // time as a fraction of the day.
    std::string fraction;
    if (p.MsOfDay != 0) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.9f", p.MsOfDay / 86400000.0);
      fraction = buffer + 1;  // ".xxxxxxxxx"
      while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
    }
    if (fit.Excel == "Excel Date")
      text = std::to_string(p.Days);
    else if (fit.Excel == "Excel Time")
      text = "0" + (fraction.empty() ? std::string(".0") : fraction);
    else
      text = std::to_string(p.Days) + (fraction.empty() ? std::string(".0") : fraction);
    return true;
  }
  if (fit.Name.empty()) return false;
  return WriteInFormat(WritePartsOf(p), fit.Name, text);
}

bool TimeValueText(TDateTime value, bool duration, std::string& text) {
  if (duration) {
    // Hours past a day, as the servers whose time fields hold them write them.
    if (!std::isfinite(value) || std::fabs(value) >= 1e7) return false;
    const int64_t ms = std::llround(std::fabs(value) * 86400000.0);
    text = value < 0 && ms != 0 ? "-" : "";
    const int64_t hours = ms / 3600000;
    if (hours < 10) text += '0';
    text += std::to_string(hours);
    text += ':', AppendNumber(text, static_cast<int>(ms / 60000 % 60), 2), text += ':';
    AppendNumber(text, static_cast<int>(ms / 1000 % 60), 2);
    if (ms % 1000 != 0) text += '.', AppendNumber(text, static_cast<int>(ms % 1000), 3);
    return true;
  }
  if (!InDateRange(value)) return false;
  const TValueParts p = ValuePartsOf(value);
  text.clear();
  AppendNumber(text, p.Hour, 2), text += ':', AppendNumber(text, p.Minute, 2), text += ':';
  AppendNumber(text, p.Second, 2);
  if (p.Msec != 0) text += '.', AppendNumber(text, p.Msec, 3);
  return true;
}

bool TDateFormatParser::CellDateText(TDateTime value, const std::string& format, bool dateOnly, std::string& text) {
  if (!IsDateValue(value)) return false;
  const TValueParts p = ValuePartsOf(value);
  if (format.empty() || SameText(format, AutoDetectFormatName) || LowerCase(format) == DetectPerRecordFormat) {
    WriteYearFirst(p, dateOnly, text);
    return true;
  }
  const TFitResolution& fit = FitResolution(format);
  // Written in the format where it holds the whole date: most cells of a
  // load, whose format is their column's own.
  const TFormatHolds& h = fit.Holds;
  const bool year = h.Year4 || (h.Year2 && p.Year >= 2000 && p.Year <= 2069);
  const bool time = dateOnly || p.MsOfDay == 0 ||
                    (h.Hour && (h.Minute || p.MsOfDay % 3600000 == 0) && (h.Second || p.MsOfDay % 60000 == 0) &&
                     (h.Fraction >= 3 || p.Msec == 0));
  if (!fit.Name.empty() && h.Writable && year && h.Month && h.Day && time)
    return WriteInFormat(WritePartsOf(p), fit.Name, text);
  WriteYearFirst(p, dateOnly, text);
  return true;
}

bool TDateFormatParser::CellTimeText(TDateTime value, bool duration, const std::string& format, std::string& text) {
  // The format of a time of day does not read an elapsed time.
  if (duration || format.empty() || SameText(format, AutoDetectFormatName) ||
      LowerCase(format) == DetectPerRecordFormat)
    return ::TimeValueText(value, duration, text);
  if (!InDateRange(value)) return false;
  const TDateTime clock = value - std::floor(std::round(value * 86400000.0) / 86400000.0);
  const TFitResolution& fit = FitResolution(format);
  const TValueParts p = ValuePartsOf(clock);
  const TFormatHolds& h = fit.Holds;
  if (!fit.Name.empty() && h.Writable && h.Hour && (h.Minute || p.MsOfDay % 3600000 == 0) &&
      (h.Second || p.MsOfDay % 60000 == 0) && (h.Fraction >= 3 || p.Msec == 0))
    return WriteInFormat(WritePartsOf(p), fit.Name, text);
  return ::TimeValueText(value, false, text);
}

bool TDateFormatParser::ConversionText(const std::string& read, const TFitResolution& resolution,
                                       const TDateField& field, const std::string& format) {
  // read: "yyyy-mm-dd", then " hh:nn:ss" and a fraction, or a time alone.
  TWriteParts w;
  auto number = [&](size_t at, size_t n) { return PartNumber(std::string_view(read).substr(at, n)); };
  size_t pos = 0;
  if (read.size() >= 10 && read[4] == '-' && read[7] == '-') {
    w.Year = number(0, 4), w.Month = number(5, 2), w.Day = number(8, 2);
    pos = 10;
    if (pos < read.size() && read[pos++] != ' ') return false;
  }
  if (pos < read.size()) {
    if (read.size() < pos + 8 || read[pos + 2] != ':' || read[pos + 5] != ':') return false;
    w.Hour = number(pos, 2), w.Minute = number(pos + 3, 2), w.Second = number(pos + 6, 2);
    pos += 8;
    if (pos < read.size() && read[pos] == '.') {
      const size_t start = ++pos;
      while (pos < read.size() && IsDigit(read[pos])) ++pos;
      w.Fraction = read.substr(start, pos - start);
    }
    // A UTC offset goes as it is, to the field's check of it.
    if (pos != read.size()) return false;
  }
  TDateTime day = 0;
  if (!TryEncodeDate(w.Year, w.Month, w.Day, day)) return false;
  w.Weekday = DayOfWeek(day);
  const std::string layout = WidenedDateFormat(resolution.Layout, field.Type == ftDateTime || field.Type == ftTimeStamp,
                                               KeepsFraction(field.Type), field.Type == ftTime);
  std::string text;
  if (!WriteInFormat(w, layout, text, true, true)) return false;
  // The kind's conversion of the format takes month names, AM/PM words
  // and zones its own way; a serial or ISODate format's mask reads the
  // layout as it is.
  if (resolution.Name.empty())
    FValueText = std::move(text);
  else
    NormalizeDateText(text, format);
  return true;
}

bool TDateFormatParser::AcceptFieldFormat(const std::string& format, bool timeField, std::string& accepted,
                                          std::string& reason) {
  accepted = format;
  reason.clear();
  if (format.empty()) return true;
  if (SameText(format, "Excel Time") && !timeField) {
    reason = "it reads a time without a date, which a field of dates does not take (a time field does). Give it the "
             "day, month and year of the field's texts, such as \"yyyy-mm-dd hh24:mi:ss\".";
    return false;
  }
  for (const char* name : {AutoDetectFormatName, DetectPerRecordFormat, "ISODate", "Excel Date", "Excel Time",
                           "Excel DateTime"})
    if (SameText(format, name)) return true;
  // The kind's spelling of a format of the detector, as the window offers
  // and proposes it (its syntax may tell formats apart by letter case alone).
  EnsureFormatLists();
  std::string name;
  for (int i = 0; i < FDetector.Count() && name.empty(); ++i)
    if (TranslateFormat(FDetector.GetFormatName(i)) == format) name = FDetector.GetFormatName(i);
  for (int i = 0; i < FDatabaseFormatMap.Count() && name.empty(); ++i)
    if (FDatabaseFormatMap.Names(i) == format) name = FDatabaseFormatMap.ValueFromIndex(i);
  const TDateFormatCodes codes = ReadDateFormatCodes(name.empty() ? format : name);
  if (!codes.Valid) {
    reason = DateFormatProblemText(format, codes);
    return false;
  }
  if (!timeField && !(reason = DateFormatDatesProblem(codes)).empty()) return false;
  if (name.empty()) accepted = codes.Spelling;
  return true;
}

const TDateFormatParser::TFitResolution& TDateFormatParser::FitResolution(const std::string& format) {
  // A table's date columns come each with one format, and the statement
  // builder asks for them in turn: each format is resolved once.
  for (const TFitResolution& known : FFitResolutions)
    if (known.Format == format) return known;
  EnsureFormatLists();
  TFitResolution resolved;
  resolved.Format = format;
  resolved.PerRecord = LowerCase(format) == DetectPerRecordFormat;
  // The format whose translation is the text itself first: the kind's
  // syntax may tell formats apart by letter case alone ("%Y", "%y").
  std::string name;
  for (int i = 0; i < FDetector.Count() && name.empty(); ++i)
    if (TranslateFormat(FDetector.GetFormatName(i)) == format) name = FDetector.GetFormatName(i);
  if (name.empty()) {
    int mapped = FDatabaseFormatMap.IndexOfName(format);
    name = mapped >= 0 ? FDatabaseFormatMap.ValueFromIndex(mapped) : format;
  }
  bool readable = FDetector.IndexOfFormat(name) >= 0 && !IsExcelFormat(name) && name != "ISODate";
  int row = readable ? FDetector.IndexOfFormat(name) : -1;
  if (!readable && !resolved.PerRecord && !IsExcelFormat(name) && !SameText(name, "ISODate")) {
    // A format of the codes, in any letter case, is read by the codes.
    const TDateFormatCodes codes = ReadDateFormatCodes(format);
    if (codes.Valid) {
      name = codes.Spelling;
      row = FDetector.IndexOfFormat(name);
      if (row < 0) row = CodesRow(name);
      readable = row >= 0;
    }
  }
  resolved.Excel = !resolved.PerRecord && IsExcelFormat(name) ? name : std::string();
  resolved.IsoDate = !resolved.PerRecord && SameText(name, "ISODate");
  resolved.Name = resolved.PerRecord || !readable ? std::string() : name;
  resolved.Row = resolved.Name.empty() ? -1 : row;
  // The layout of the codes the format's conversion reads.
  resolved.Layout = !resolved.Name.empty()          ? resolved.Name
                    : resolved.Excel == "Excel Date" ? "yyyy-mm-dd"
                    : resolved.Excel == "Excel Time" ? "hh24:mi:ss"
                    : !resolved.Excel.empty()        ? "yyyy-mm-dd hh24:mi:ss"
                    : resolved.IsoDate               ? "yyyy-mm-ddThh24:mi:ss.fff"
                                                     : "";
  if (!resolved.Layout.empty()) {
    using K = TDateCodeKind;
    TFormatHolds& holds = resolved.Holds;
    // A serial's or ISODate's layout is read, never written.
    holds.Writable = !resolved.Name.empty();
    for (const TDateCode& code : ReadDateFormatCodes(resolved.Layout).Codes) {
      switch (code.Kind) {
        case K::Year4: holds.Year4 = true; break;
        case K::Year2: holds.Year2 = true; break;
        case K::Month: case K::MonthName: holds.Month = true; break;
        case K::Day: holds.Day = true; break;
        case K::Hour24: case K::Hour12: holds.Hour = true; break;
        case K::Minute: holds.Minute = true; break;
        case K::Second: holds.Second = true; break;
        case K::Fraction: holds.Fraction = code.Digits; break;
        case K::Zone: holds.Writable = false; break;
        case K::Literal:
          if (code.Text == "GMT" || code.Text == "UTC" || code.Text == "Z") holds.Writable = false;
          break;
        default: break;
      }
    }
    holds.Dated = holds.Year4 || holds.Year2 || holds.Month || holds.Day;
  }
  FFitResolutions.push_back(std::move(resolved));
  return FFitResolutions.back();
}

TDateFormatParser::TFormatFit TDateFormatParser::FitsFormat(const std::string& value, const std::string& format) {
  const TFitResolution* fit = &FitResolution(format);
  FLastFit = static_cast<size_t>(fit - FFitResolutions.data());
  int row = fit->Row;
  if (fit->PerRecord) {
    const std::string detected = FDetector.Detect(value);
    if (SameText(detected, CannotDetectColumn)) return TFormatFit::DoesNotFit;
    if (IsExcelFormat(detected) || detected == "ISODate") return TFormatFit::Unknown;
    row = FDetector.IndexOfFormat(detected);
  } else if (fit->Name.empty()) {
    return TFormatFit::Unknown;
  }
  // Most values of a load come in the plain shape of a year-first format:
  // read straight from the digits, as every date value of a load passes here.
  std::string_view fixed[TDateFormatDetector::MaxPlainGroups];
  int fixedCount = 0;
  if (row >= 0 && row < FDetector.Count() && SortableRows()[static_cast<size_t>(row)] &&
      FDetector.MatchPlainRow(row, value, fixed, &fixedCount)) {
    auto number = [&](int group) { return group < fixedCount ? PartNumber(fixed[group]) : 0; };
    const int month = number(1), day = number(2);
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInAMonth(number(0), month) && number(3) <= 23 &&
                   number(4) <= 59 && number(5) <= 59
               ? TFormatFit::Fits
               : TFormatFit::DoesNotFit;
  }
  TDateParts parts;
  try {
    if (!DecodeDatePartsOfRow(value, row, parts)) return TFormatFit::DoesNotFit;
  } catch (const EConvertError&) {
    return TFormatFit::DoesNotFit;  // a month name that is none
  }
  // The expressions take any day up to 31 and month 0: the calendar decides.
  if (parts.HasMonth && (parts.Month < 1 || parts.Month > 12)) return TFormatFit::DoesNotFit;
  if (parts.HasDay && (parts.Day < 1 || parts.Day > DaysInAMonth(parts.HasYear ? parts.Year : 2000,
                                                                 parts.HasMonth ? parts.Month : 1)))
    return TFormatFit::DoesNotFit;
  if (parts.Hour > 23 || parts.Minute > 59 || parts.Second > 59) return TFormatFit::DoesNotFit;
  return TFormatFit::Fits;
}

TDateTime TDateFormatParser::DecodeDateValue(const std::string& value, const std::string& formatName) {
  TDateParts parts;
  if (!DecodeDateParts(value, formatName, parts)) return EncodeDate(1900, 1, 1);
  int msec = 0;
  if (!parts.Fraction.empty()) msec = StrToInt((parts.Fraction + "00").substr(0, 3));
  TDateTime result = 0;
  if (!TryEncodeDateTime(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second, msec, result))
    throw EConvertError(Format("'%s' is not a valid date and time", value));
  return result;
}

void TDateFormatParser::ExcelSerialToText() {
  // Serial numbers are always written with "." whatever the locale.
  const TFormatSettings& dot = TFormatSettings::Iso();
  double serial = 0;
  if (!TryStrToFloat(FValueText, serial, dot) || !IsDateTimeInRange(serial))
    throw EConvertError(Format("'%s' is not a valid date and time", FValueText));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (serial < 1) {
    DecodeTime(serial, hour, minute, second, msec);
    FValueText = Format("%02d:%02d:%02d", hour, minute, second);
  } else if (FValueText.find('.') == std::string::npos) {
    DecodeDate(serial, year, month, day);
    FValueText = Format("%04d-%02d-%02d", year, month, day);
  } else {
    DecodeDateTime(serial, year, month, day, hour, minute, second, msec);
    FValueText = Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  }
}

void TDateFormatParser::CheckFormatWords() {
  if (FWordsChecked && FWordsFormat == FResolvedFormat) return;
  FWordsChecked = true;
  FWordsFormat = FResolvedFormat;
  FFormatHasAm = FResolvedFormat.find("AM") != std::string::npos;
  FFormatHasMonth = ContainsText(FResolvedFormat, "MON");
}

void TDateFormatParser::TranslateAmPmIfNeeded() {
  CheckFormatWords();
  bool needed = !FAmPmCache.Empty() && FAmPmCache.IndexOf(FResolvedFormat) >= 0;
  if (!needed && FFormatHasAm && FTranslator.HasLocalAmPm(FValueText)) {
    FAmPmCache.Add(FResolvedFormat);
    needed = true;
  }
  if (needed) FValueText = FTranslator.TranslateAmPm(FValueText);
}

void TDateFormatParser::TranslateMonthNamesIfNeeded() {
  CheckFormatWords();
  bool needed = !FMonthNameCache.Empty() && FMonthNameCache.IndexOf(FResolvedFormat) >= 0;
  if (!needed && FFormatHasMonth && FTranslator.HasLocalMonthName(FValueText)) {
    FMonthNameCache.Add(FResolvedFormat);
    needed = true;
  }
  if (needed) FValueText = FTranslator.TranslateMonthNames(FValueText);
}

void TDateFormatParser::MonthNamesToNumbers() {
  CheckFormatWords();
  if (FFormatHasMonth)
    FValueText = FTranslator.MonthNamesToNumbers(FValueText);
}

void TDateFormatParser::UnwrapIsoDateLiteral() {
  if (FResolvedFormat.find("ISODate") == std::string::npos) return;
  static const std::string opening = "ISODate(\"";
  size_t start = UpperCase(FValueText).find(UpperCase(opening));
  if (start == std::string::npos) return;
  start += opening.size();
  size_t end = FValueText.find("\")", start);
  if (end == std::string::npos) return;
  FValueText = FValueText.substr(start, end - start);
}

void TDateFormatParser::RemoveTimeZoneSuffix() {
  if (FResolvedFormat.find("TZR") == std::string::npos && FResolvedFormat.find("ISODate") == std::string::npos) return;
  FValueText = RemoveFirstMatch(TimeZoneSuffixPattern(), FValueText);
  for (const char* zone : {"GMT", "UTC"}) {
    if (EndsStr(zone, FValueText)) {
      FValueText = FValueText.substr(0, FValueText.find(zone));
      break;
    }
  }
}

void TDateFormatParser::RemoveTrailingZ() {
  if (EndsStr("Z", FValueText)) FValueText.pop_back();
}

void TDateFormatParser::RemoveFractionSuffix() {
  if (FResolvedFormat.find('f') == std::string::npos && FResolvedFormat.find("ISODate") == std::string::npos) return;
  FValueText = RemoveFirstMatch(FractionSuffixPattern(), FValueText);
}

void TDateFormatParser::ReplaceTSeparator() { FValueText = ReplaceFirst(FValueText, "T", " "); }

void TDateFormatParser::RemoveWeekdayPrefix() {
  if (FResolvedFormat.find("dy") == std::string::npos) return;
  const char* separator = FResolvedFormat.find("dy,") != std::string::npos ? "," : " ";
  size_t at = FValueText.find(separator);
  // A value without the separator is left as it is.
  if (at != std::string::npos) FValueText = Trim(FValueText.substr(at + 1));
}

void RegisterDateFormatParserMaker(TDateFormatParserMaker maker) { ParserMaker() = std::move(maker); }

std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& dbType) {
  if (!dbType.empty() && ParserMaker()) {
    if (std::unique_ptr<TDateFormatParser> parser = ParserMaker()(dbType)) return parser;
  }
  return std::make_unique<TDateFormatParser>();
}

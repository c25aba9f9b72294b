#pragma once
// Names the date format of one text: an ordered table of anchored regular
// expressions, the first that matches names the format.
#include <string>
#include <string_view>
#include <vector>

class TRegex;
class TRegexMatch;

// Format names the detection answers besides the token formats.
inline constexpr const char* CannotDetectFormat = "Cannot Detect";   // one value matched nothing
inline constexpr const char* CannotDetectColumn = "CANNOT DETECT";   // nothing to detect in a column
inline constexpr const char* AutoDetectFormatName = "Auto Detect";   // first entry of every offered list
inline constexpr const char* DetectPerRecordFormat = "detect per record";
// Used wherever detection fails.
inline constexpr const char* DefaultDateFormat = "yyyy-mm-dd hh24:mi:ss";

class TDateFormatDetector {
public:
  TDateFormatDetector();  // builds and compiles the table
  ~TDateFormatDetector();
  TDateFormatDetector(const TDateFormatDetector&) = delete;
  TDateFormatDetector& operator=(const TDateFormatDetector&) = delete;

  // The format name of the value (trimmed, upper-cased, quotes removed), or "Cannot Detect".
  std::string Detect(const std::string& value) const;

  // The table in order: each row's expression and format name.
  int Count() const;
  const std::string& GetExpression(int row) const;
  // The form of the row's expression that is matched: the same matches and
  // groups, rewritten where the plain form would take time quadratic in the
  // length of a text of many blanks.
  std::string GetMatchedExpression(int row) const;
  const std::string& GetFormatName(int row) const { return FormatNames().at(static_cast<size_t>(row)); }
  // The row of a format name (ignoring case), -1 when absent.
  int IndexOfFormat(const std::string& formatName) const;
  // Runs one row's expression on the text as given; the match holds the capture groups.
  bool MatchRow(int row, const std::string& text, TRegexMatch& match) const;
  // The same answer as MatchRow, without the expression, for a text of the
  // row's plain shape: its digit groups at full width (four digits for a
  // year, two for a month ...) between single literal characters, a blank
  // for a run of blanks ("2024-03-05 10:11:12"). True, with the groups'
  // texts and their number where asked for (groups: room for
  // MaxPlainGroups); false for any other text (and on most rows, which have
  // no plain shape), which MatchRow then decides.
  static constexpr int MaxPlainGroups = 16;
  bool MatchPlainRow(int row, std::string_view text, std::string_view* groups = nullptr, int* count = nullptr) const;

  // The expression a format name gives by the token rule ("^" ... "$").
  static std::string BuildExpression(const std::string& formatName);
  // An expression as it is matched (GetMatchedExpression): the same
  // matches and groups, in time linear in the text.
  static std::string MatchedExpression(const std::string& expression);
  // The 88 format names in table order.
  static const std::vector<std::string>& FormatNames();

private:
  // The compiled expressions in table order, matched byte-wise (date texts
  // may hold local month names in any encoding); built once and shared by
  // every detector, since they never change.
  const std::vector<TRegex>& FPatterns;
};

#include "engine/DateFormatDetector.h"

#include "app/SysUtils.h"
#include "app/Regex.h"

namespace {
// Rows whose expression does not follow the token rule.
struct TSpecialRow {
  const char* Name;
  const char* Expression;
};
const TSpecialRow SpecialRows[] = {
    {"ISODate", "^ISODATE"},
    {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
    {"yyyymm", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])$)"},
    {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
    // The dots of the date part are left unescaped, so each stands for any character.
    {"yyyy.mm.dd hh24:mi:ss.fff",
     R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},
    {"Excel Time", R"(^0\.(\d*)$)"},
    {"Excel Date", R"(^(\d{1,5})$)"},
    {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},
};

const char* SpecialExpression(const std::string& name) {
  for (const TSpecialRow& row : SpecialRows)
    if (name == row.Name) return row.Expression;
  return nullptr;
}

bool StartsAt(const std::string& s, size_t i, const char* token) { return s.compare(i, std::char_traits<char>::length(token), token) == 0; }
}  // namespace

const std::vector<std::string>& TDateFormatDetector::FormatNames() {
  static const std::vector<std::string> names = {
      "ISODate", "mm/dd/yyyy", "yyyy.mm.dd", "dd/mm/yyyy", "dd.mm.yyyy", "dd-mm-yyyy", "dd mon yyyy",
      "mon dd, yyyy", "mm-dd-yyyy", "yyyy/mm/dd", "yyyymmdd", "mm/dd/yy", "yy.mm.dd", "dd/mm/yy", "dd.mm.yy",
      "dd-mm-yy", "dd mon yy", "mon dd, yy", "mm-dd-yy", "yy/mm/dd", "yymmdd", "yyyy-mm-dd", "dd-mon-yy",
      "dy, dd mon yyyy", "dd.mm.yyyy.", "yyyy:mm:dd", "yyyymm", "yyyy-mm", "hh24:mi:ss", "yyyymmddhh24miss",
      "yyyy-mm-dd hh24:mi:ss", "yyyy-mm-dd hh24:mi", "yyyymmdd hh24:mi:ss", "yyyy mm dd hh24:mi:ss",
      "dd/mm/yyyy hh24:mi:ss", "mm.dd.yyyy hh24.mi.ss", "yyyy/mm/dd hh24:mi", "dd/mm/yyyy hh24:mi",
      "yyyy-mm-ddThh24:mi:ss", "dd.mm.yyyy. hh24:mi:ss", "dd.mm.yyyy hh24:mi:ss", "yyyy/mm/dd hh24:mi:ss",
      "mm/dd/yy hh24:mi:ss", "dd-mm-yy hh24:mi", "dd/mm/yyyy hh24.mi", "yyyy_mm_dd_hh24:mi:ss",
      "yyyy_mm_dd hh24:mi:ss", "yyyy_mm_dd hh24_mi_ss", "yyyy:mm:dd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss.f",
      "yyyy-mm-dd hh24:mi:ss.ff", "dd mon yyyy hh24:mi:ss:fff", "hh24:mi:ss:fff", "yyyy-mm-dd hh24:mi:ss.fff",
      "yyyy-mm-ddThh24:mi:ss.fff", "yyyy.mm.dd hh24:mi:ss.fff", "yyyy-mm-ddThh24:mi:ss.ffffff",
      "yyyy-mm-dd-hh24.mi.ss.ffffff", "yyyy-mm-dd hh24:mi:ss.ffffff", "yyyy-mm-dd hh24:mi:ss.fffffff",
      "yyyy-mm-dd hh24:mi:ss.fffffffff", "mm/dd/yy hh:mi:ss AM", "hh24:mi:ss AM", "mon dd yyyy hh:miAM",
      "mon dd yyyy hh:mi:ss:fffAM", "yyyy/mm/dd AM hh:mi:ss", "yyyy-mm-dd AM hh:mi:ss", "mm/dd/yyyy hh:mi:ss AM",
      "dd/mm/yyyy hh:mi:ss AM", "mm/dd/yy hh:mi AM", "yyyy-mm-dd hh24:mi:ssZ", "yyyy-mm-ddThh24:mi:ssZ",
      "yyyy-mm-ddThh24:mi:ss.fffZ", "yyyy-mm-ddThh24:mi:ss.ffffffZ", "dd/mon/yyyy:hh24:mi:ss TZR",
      "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "dy, dd mon yyyy hh24:mi:ss TZR",
      "dy mon dd yyyy hh24:mi:ss GMTTZR", "dy mon dd hh24:mi:ss TZR yyyy", "yyyy-mm-dd hh24:mi:ssTZR",
      "yyyy-mm-ddThh24:mi:ssTZR", "yyyy-mm-ddThh24:mi:ss.fffTZR", "yyyy:mm:dd hh24:mi:ssTZR",
      "yyyy-mm-dd hh24:mi:ss UTC", "Excel Time", "Excel Date", "Excel DateTime"};
  return names;
}

std::string TDateFormatDetector::BuildExpression(const std::string& name) {
  if (const char* special = SpecialExpression(name)) return special;
  std::string expr = "^";
  // The previous token when it stands for digits and nothing separates it from the next one.
  std::string digitsBefore;
  size_t i = 0;
  while (i < name.size()) {
    std::string token;
    std::string part;
    if (StartsAt(name, i, "yyyy")) {
      token = "yyyy", part = R"((\d{4}))";
    } else if (StartsAt(name, i, "yy")) {
      token = "yy", part = R"((\d{2}))";
    } else if (StartsAt(name, i, "mon")) {
      token = "mon", part = R"(([^\d\s\-\\]*))";
    } else if (StartsAt(name, i, "mm")) {
      token = "mm";
      part = digitsBefore.empty() ? "(1[0-2]|0?[0-9])" : "(1[0-2]|0[0-9])";
    } else if (StartsAt(name, i, "dd")) {
      token = "dd";
      part = digitsBefore == "mm" ? "([1|2][0-9]|3[0-1]|0[0-9])" : "([1|2][0-9]|3[0-1]|0?[0-9])";
    } else if (StartsAt(name, i, "dy")) {
      token = "dy", part = R"(\w{3})";
    } else if (StartsAt(name, i, "hh24") || StartsAt(name, i, "hh")) {
      token = StartsAt(name, i, "hh24") ? "hh24" : "hh";
      part = "(2[0-4]|1[0-9]|0?[0-9])";
    } else if (StartsAt(name, i, "mi")) {
      token = "mi", part = "([0-5]?[0-9])";
    } else if (StartsAt(name, i, "ss")) {
      token = "ss", part = "(0?[0-9]|[1-5][0-9])";
    } else if (name[i] == 'f') {
      size_t n = 0;
      while (i + n < name.size() && name[i + n] == 'f') ++n;
      token.assign(n, 'f');
      part = n == 1 ? R"((\d))" : Format(R"((\d{%d}))", int(n));
    } else if (StartsAt(name, i, "AM")) {
      token = "AM", part = R"(([^\d\s]*))";
    } else if (StartsAt(name, i, "TZR")) {
      token = "TZR", part = R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)";
    } else if (StartsAt(name, i, "GMT") || StartsAt(name, i, "UTC")) {
      token = name.substr(i, 3), part = "(" + token + ")";
    } else {
      token = name.substr(i, 1);
      part = token == " " ? R"(\s+)" : token == "." ? R"(\.)" : token;
      expr += part;
      i += 1;
      digitsBefore.clear();
      continue;
    }
    expr += part;
    i += token.size();
    bool digits = token != "mon" && token != "dy" && token != "AM" && token != "TZR" && token != "GMT" && token != "UTC";
    digitsBefore = digits ? token : std::string();
  }
  return expr + "$";
}

namespace {
const std::vector<std::string>& SharedExpressions() {
  static const std::vector<std::string> expressions = [] {
    std::vector<std::string> list;
    list.reserve(TDateFormatDetector::FormatNames().size());
    for (const std::string& name : TDateFormatDetector::FormatNames())
      list.push_back(TDateFormatDetector::BuildExpression(name));
    return list;
  }();
  return expressions;
}

// The expression as it is matched: the same matches and groups, in time
// linear in the text. Between two runs of blanks, a word that may be empty
// (a month name, AM/PM) lets a long run of blanks split in every way
// before a mismatch shows; taken apart here, the word is either not empty
// (then the first run ends where it starts) or empty (then the two runs are
// one of at least two blanks), and each case has one way only. The branch
// reset keeps the word's group number.
std::string MatchedForm(std::string expression) {
  for (const char* word : {R"([^\d\s\-\\])", R"([^\d\s])"}) {
    std::string from = std::string(R"(\s+()") + word + R"(*)\s+)";
    std::string to = std::string(R"((?|(?>\s+)()") + word + R"(+)|\s()(?=\s))\s+)";
    expression = ReplaceAll(expression, from, to);
  }
  return expression;
}

const std::vector<TRegex>& SharedPatterns() {
  static const std::vector<TRegex> patterns = [] {
    std::vector<TRegex> list;
    list.reserve(SharedExpressions().size());
    for (const std::string& expression : SharedExpressions())
      list.emplace_back(MatchedForm(expression), TRegexMode::Bytes);
    return list;
  }();
  return patterns;
}

// A row's expression read as fixed-width digit groups between single literal
// characters ("yyyy-mm-dd hh24:mi:ss" and the like). A text of exactly that
// shape, each group within what its expression takes, is matched by the
// expression with the same groups: the literals are no digits, so each group
// is the whole run of digits between two of them. Such a text is read
// without running the expression; anything else still goes through it.
struct TFixedItem {
  char Literal = 0;  // a literal character, or 0 for a group
  int Width = 0;     // a group's digits
  int Max = -1;      // the highest value the group takes; -1: any digits
};
struct TFixedLayout {
  std::vector<TFixedItem> Items;
  size_t Length = 0;
  int Groups = 0;
  bool Usable = false;
};

// The digit groups a fixed layout reads, with their width there and the
// highest value their expression takes at that width.
struct TFixedGroup {
  const char* Expression;
  int Width;
  int Max;
};
const TFixedGroup FixedGroups[] = {
    {R"((\d{4}))", 4, -1},
    {R"((\d{2}))", 2, -1},
    {R"((\d))", 1, -1},
    {R"((\d{3}))", 3, -1},
    {R"((\d{6}))", 6, -1},
    {R"((\d{7}))", 7, -1},
    {R"((\d{9}))", 9, -1},
    {"(1[0-2]|0?[0-9])", 2, 12},
    {"(1[0-2]|0[0-9])", 2, 12},
    {"([1|2][0-9]|3[0-1]|0?[0-9])", 2, 31},
    {"([1|2][0-9]|3[0-1]|0[0-9])", 2, 31},
    {"(2[0-4]|1[0-9]|0?[0-9])", 2, 24},
    {"([0-5]?[0-9])", 2, 59},
    {"(0?[0-9]|[1-5][0-9])", 2, 59},
};
// Literal characters of the expressions that stand for themselves; a blank
// run ("\s+") is read as one blank.
constexpr std::string_view FixedLiterals = "-/:_,TZ";

TFixedLayout FixedLayoutOf(const std::string& expression) {
  TFixedLayout layout;
  if (expression.size() < 2 || expression.front() != '^' || expression.back() != '$') return layout;
  const std::string_view body = std::string_view(expression).substr(1, expression.size() - 2);
  bool groupBefore = false;
  for (size_t i = 0; i < body.size();) {
    TFixedItem item;
    if (body[i] == '(') {
      size_t close = body.find(')', i);
      if (close == std::string_view::npos || groupBefore) return layout;
      std::string_view group = body.substr(i, close - i + 1);
      const TFixedGroup* known = nullptr;
      for (const TFixedGroup& g : FixedGroups)
        if (group == g.Expression) known = &g;
      if (!known) return layout;
      item.Width = known->Width;
      item.Max = known->Max;
      i = close + 1;
      groupBefore = true;
      ++layout.Groups;
    } else {
      if (body.compare(i, 3, R"(\s+)") == 0) {
        item.Literal = ' ';
        i += 3;
      } else if (body.compare(i, 2, R"(\.)") == 0) {
        item.Literal = '.';
        i += 2;
      } else if (FixedLiterals.find(body[i]) != std::string_view::npos) {
        item.Literal = body[i];
        i += 1;
      } else {
        return layout;
      }
      groupBefore = false;
    }
    layout.Length += item.Literal ? 1 : static_cast<size_t>(item.Width);
    layout.Items.push_back(item);
  }
  layout.Usable = layout.Groups > 0 && layout.Groups <= TDateFormatDetector::MaxPlainGroups;
  return layout;
}

// The fixed layout of each row (unusable for most).
const std::vector<TFixedLayout>& FixedLayouts() {
  static const std::vector<TFixedLayout> layouts = [] {
    std::vector<TFixedLayout> list;
    for (const std::string& expression : SharedExpressions()) list.push_back(FixedLayoutOf(expression));
    return list;
  }();
  return layouts;
}

// The groups of a text of the layout's exact shape (when groups is given);
// false for any other text.
bool ReadFixedLayout(const TFixedLayout& layout, std::string_view text, std::string_view* groups) {
  if (!layout.Usable || text.size() != layout.Length) return false;
  size_t at = 0;
  int g = 0;
  for (const TFixedItem& item : layout.Items) {
    if (item.Literal) {
      if (text[at++] != item.Literal) return false;
      continue;
    }
    int value = 0;
    for (int k = 0; k < item.Width; ++k) {
      char c = text[at + static_cast<size_t>(k)];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (item.Max >= 0 && value > item.Max) return false;
    if (groups) groups[g++] = text.substr(at, static_cast<size_t>(item.Width));
    at += static_cast<size_t>(item.Width);
  }
  return true;
}

}  // namespace

std::string TDateFormatDetector::MatchedExpression(const std::string& expression) { return MatchedForm(expression); }

TDateFormatDetector::TDateFormatDetector() : FPatterns(SharedPatterns()) {}

TDateFormatDetector::~TDateFormatDetector() = default;

std::string TDateFormatDetector::Detect(const std::string& value) const {
  std::string text = UpperCase(Trim(value));
  std::erase(text, '"');
  std::erase(text, '\'');
  for (size_t row = 0; row < FPatterns.size(); ++row)
    if (FPatterns[row].Contains(text)) return FormatNames()[row];
  return CannotDetectFormat;
}

int TDateFormatDetector::Count() const { return static_cast<int>(FPatterns.size()); }

const std::string& TDateFormatDetector::GetExpression(int row) const {
  return SharedExpressions().at(static_cast<size_t>(row));
}

std::string TDateFormatDetector::GetMatchedExpression(int row) const {
  return FPatterns.at(static_cast<size_t>(row)).Pattern();
}

int TDateFormatDetector::IndexOfFormat(const std::string& formatName) const {
  const std::vector<std::string>& names = FormatNames();
  for (size_t row = 0; row < names.size(); ++row)
    if (SameText(names[row], formatName)) return static_cast<int>(row);
  return -1;
}

bool TDateFormatDetector::MatchRow(int row, const std::string& text, TRegexMatch& match) const {
  return FPatterns.at(static_cast<size_t>(row)).Search(text, 0, match);
}

bool TDateFormatDetector::MatchPlainRow(int row, std::string_view text, std::string_view* groups, int* count) const {
  const TFixedLayout& layout = FixedLayouts().at(static_cast<size_t>(row));
  if (!ReadFixedLayout(layout, text, groups)) return false;
  if (count) *count = layout.Groups;
  return true;
}

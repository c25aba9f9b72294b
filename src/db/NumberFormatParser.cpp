#include "db/NumberFormatParser.h"

#include <charconv>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBImportSettings.h"

namespace {
constexpr std::string_view CjkYes = "\xE6\x98\xAF";  // U+662F
constexpr std::string_view CjkNo = "\xE5\x90\xA6";   // U+5426

bool IsUpperHexText(std::string_view text) {
  if (text.empty()) return false;
  bool letter = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'F')
      letter = true;
    else if (c < '0' || c > '9')
      return false;
  }
  return letter;
}

std::string RemoveChar(std::string_view text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char x : text)
    if (x != c) result += x;
  return result;
}

std::string ReplaceChar(std::string_view text, char from, char to) {
  std::string result(text);
  for (char& x : result)
    if (x == from) x = to;
  return result;
}
}  // namespace

std::string NumberFormatName(TNumberFormat format) {
  static const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                                      "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  return names[static_cast<int>(format)];
}

TNumberFormatParser::TNumberFormatParser()
    : TNumberFormatParser(GetLocaleDecimalSeparator(), TDBImportSettings::DecimalSeparator()) {}

TNumberFormatParser::TNumberFormatParser(char systemSeparator, char importSeparator)
    : FSystemSeparator(systemSeparator), FImportSeparator(importSeparator) {}

TNumberFormat TNumberFormatParser::GetNumberFormat(std::string_view text) const {
  std::string trimmed = Trim(text);
  // A dollar amount writes its thousands with "," whatever the locale.
  if (StartsStr("$", trimmed) || StartsStr("US$", trimmed)) return nfDollar;
  // A decimal comma, or a trailing minus sign.
  if (EndsStr("-", text)) return nfNethedland;
  size_t comma = text.find(',');
  // A comma followed by a point is a thousands separator ("1,234.56").
  if (comma != std::string_view::npos && comma + 1 < text.size() &&
      text.find('.', comma) == std::string_view::npos) {
    std::string_view after = text.substr(comma + 1);
    // Three digits after a comma read as a thousands group, unless the number
    // starts with "0," or the system writes decimals with a comma.
    if (after.size() == 3) {
      if (text.substr(0, comma) == "0" || FSystemSeparator == ',') return nfNethedland;
    } else if (after.find(',') == std::string_view::npos) {
      return nfNethedland;
    }
  }
  std::string word = LowerCase(Trim(text));
  if (word == "true" || word == "false" || word == "y" || word == "n" || word == "yes" || word == "no" ||
      text == CjkYes || text == CjkNo)
    return nfBoolean;
  if (IsUpperHexText(text)) return nfHex;
  if (StartsStr("NumberInt", trimmed)) return nfNumberInt;
  if (StartsStr("NumberLong", trimmed)) return nfNumberLong;
  return nfNormal;
}

std::string TNumberFormatParser::ToNumberText(std::string_view text, TNumberFormat format,
                                              std::string_view target) const {
  const bool toDB = target == "DB";
  std::string result;
  // A number with a point as decimal mark and no thousands separators,
  // written in the notation the target reads.
  auto pointNumber = [&](std::string number) {
    if (toDB && FSystemSeparator != '.' && FSystemSeparator != ' ') number = ReplaceChar(number, '.', FSystemSeparator);
    return number;
  };
  switch (format) {
    case nfBoolean: {
      std::string word = LowerCase(Trim(text));
      result = (word == "true" || word == "y" || word == "yes" || text == CjkYes) ? "1" : "0";
      break;
    }
    case nfHex: {
      // Every digit is kept: the value is written from the integer, not through a double.
      uint64_t value = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
      if (error != std::errc() || end != text.data() + text.size())
        throw EConvertError(Format("'%s' is not a valid hexadecimal number", std::string(text)));
      char buffer[24];
      auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
      result.assign(buffer, written.ptr);
      break;
    }
    case nfDollar:
      // A dollar amount writes its thousands with "," and its cents with ".".
      result = pointNumber(RemoveChar(text.substr(text.find('$') + 1), ','));
      break;
    case nfNumberInt:
    case nfNumberLong: {
      std::string_view opening = format == nfNumberInt ? "NumberInt(" : "NumberLong(";
      size_t at = text.find(opening);
      std::string_view inner = at == std::string_view::npos ? text : text.substr(at + opening.size());
      if (EndsStr(")", inner)) inner.remove_suffix(1);
      result = std::string(inner);
      break;
    }
    case nfNethedland:
      if (toDB && FSystemSeparator == ',') {
        result = std::string(text);
      } else {
        std::string number(text);
        if (EndsStr("-", number)) number = "-" + number.substr(0, number.find('-'));
        result = ReplaceChar(RemoveChar(number, '.'), ',', '.');
      }
      break;
    default:
      if (toDB) {
        if (FSystemSeparator == ',')
          result = ReplaceChar(text, '.', ',');
        else if (FSystemSeparator == '.')
          result = FImportSeparator == ',' ? ReplaceChar(text, ',', '.') : RemoveChar(text, ',');
        else
          result = FSystemSeparator == ' ' ? RemoveChar(text, ',')
                                           : ReplaceChar(RemoveChar(text, ','), '.', FSystemSeparator);
      } else {
        result = FImportSeparator == ',' ? ReplaceChar(text, ',', '.') : RemoveChar(text, ',');
      }
      break;
  }
  return Trim(RemoveChar(RemoveChar(result, '\''), '"'));
}

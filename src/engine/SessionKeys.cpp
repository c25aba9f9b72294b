#include "engine/SessionKeys.h"

#include "app/IniFile.h"

namespace {
// The accepted values as the refusal lists them: each value, then the
// further texts standing for them ("Append, Replace (in any letter case),
// or 0, 1").
std::string AcceptedText(const std::vector<TKeyChoice>& choices) {
  std::vector<std::string> values, aliases;
  for (const TKeyChoice& choice : choices) {
    if (!choice.Value.empty()) values.push_back(choice.Value);
    aliases.insert(aliases.end(), choice.Aliases.begin(), choice.Aliases.end());
  }
  std::string text = JoinStrings(values, ", ") + " (in any letter case)";
  if (!aliases.empty()) text += ", or " + JoinStrings(aliases, ", ");
  return text;
}
}  // namespace

std::string UnknownKeyValueText(const std::string& key, const std::string& value, const std::string& accepted) {
  return "Unknown value \"" + value + "\" of the session key \"" + key + "\". The accepted values are: " + accepted +
         ".";
}

std::string ReadChoiceKey(const TCustomIniFile& ini, const std::string& section, const std::string& key,
                          const std::vector<TKeyChoice>& choices, const std::string& missing, bool emptyAllowed) {
  if (!ini.ValueExists(section, key)) return missing;
  const std::string text = ini.ReadString(section, key, "");
  if (text.empty() && emptyAllowed) return text;
  for (const TKeyChoice& choice : choices) {
    if (SameText(text, choice.Value)) return choice.Value;
    for (const std::string& alias : choice.Aliases)
      if (SameText(text, alias)) return choice.Value;
  }
  throw ESessionKeyError(UnknownKeyValueText(key, text, AcceptedText(choices)));
}

bool ReadBoolKey(const TCustomIniFile& ini, const std::string& section, const std::string& key, bool missing) {
  if (!ini.ValueExists(section, key)) return missing;
  const std::string text = ini.ReadString(section, key, "");
  // 1 and 0 (and -1, the true of some older writers), True/False and
  // Yes/No; any other number is no answer ("Header=2").
  const std::string_view word = TrimView(text);
  if (word == "1" || word == "-1") return true;
  if (word == "0") return false;
  if (SameText(word, "True")) return true;
  if (SameText(word, "False")) return false;
  if (SameText(word, "Yes")) return true;
  if (SameText(word, "No")) return false;
  throw ESessionKeyError(
      UnknownKeyValueText(key, text, "1 or 0, True or False, Yes or No (in any letter case)"));
}

int ReadCountKey(const TCustomIniFile& ini, const std::string& section, const std::string& key, int missing,
                 const std::string& accepted) {
  if (!ini.ValueExists(section, key)) return missing;
  const std::string text = ini.ReadString(section, key, "");
  const std::string_view digits = TrimView(text);
  int value = 0;
  // Digits alone: a sign, a fraction or a hexadecimal "$10" is no count.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
      !TryStrToInt(digits, value))
    throw ESessionKeyError(UnknownKeyValueText(key, text, accepted));
  return value;
}

/*
 * Masks each problem line into a kind. The first firstFew lines of each kind pass unchanged, and
 * one count line for each overflowing kind follows all of them.
 */
#include "engine/ReadProblems.h"

#include <unordered_map>

#include "app/SysUtils.h"

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

std::string ProblemKind(std::string_view line) {
  std::string kind;
  kind.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == '"') {
      size_t close = line.find('"', i + 1);
      kind += "\"\"";
      // An unclosed quote masks the rest of the line, so x "abc becomes x "".
      i = close == std::string_view::npos ? line.size() : close + 1;
      continue;
    }
    if (IsLetter(c) && (i == 0 || !IsLetter(line[i - 1]))) {
      // A cell reference: up to three letters right before a number.
      size_t j = i;
      while (j < line.size() && j - i < 4 && IsLetter(line[j])) ++j;
      if (j - i <= 3 && j < line.size() && IsDigit(line[j])) {
        while (j < line.size() && IsDigit(line[j])) ++j;
        // A letter after the digits means a word, so B7x falls through and becomes B#x.
        if (j == line.size() || !IsLetter(line[j])) {
          kind += '#';
          i = j;
          continue;
        }
      }
    }
    if (IsDigit(c)) {
      while (i < line.size() && IsDigit(line[i])) ++i;
      kind += '#';
      continue;
    }
    kind += c;
    ++i;
  }
  return kind;
}

std::vector<std::string> SummarizeProblems(const std::vector<std::string>& lines, size_t firstFew) {
  struct TKind {
    size_t Count = 0;
    std::string First;
  };
  std::vector<std::string> kinds;  // in order of first appearance
  std::unordered_map<std::string, TKind> seen;
  std::vector<std::string> report;
  for (const std::string& line : lines) {
    std::string kind = ProblemKind(line);
    TKind& k = seen[kind];
    if (k.Count == 0) {
      kinds.push_back(kind);
      k.First = line;
    }
    if (++k.Count <= firstFew) report.push_back(line);
  }
  for (const std::string& kind : kinds) {
    const TKind& k = seen[kind];
    // With five lines of one kind and firstFew 2, lines one and two are reported, then "3 more
    // like: " followed by the first line.
    if (k.Count > firstFew) report.push_back(std::to_string(k.Count - firstFew) + " more like: " + k.First);
  }
  return report;
}

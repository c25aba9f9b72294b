#pragma once
// What reading a source met and dropped, made short enough for the run's
// log: the first few lines of each kind as they are, then one line that
// counts the rest of that kind. Lines are of one kind when they differ only
// in numbers, cell references and quoted texts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The kind of a line: numbers and cell references made "#", quoted texts "".
std::string ProblemKind(std::string_view line);
// The lines to report, in the order their kinds first appear: at most
// firstFew of each kind, then "<n> more like: <first line of the kind>".
std::vector<std::string> SummarizeProblems(const std::vector<std::string>& lines, size_t firstFew);

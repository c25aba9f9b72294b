#pragma once
// Date texts in every layout of the detector's table: for each format name
// texts built from its tokens with ordinary, highest, zero, out-of-range and
// one-digit parts, and the same texts bent slightly (blanks, tabs, a line
// break, case, stray characters), for comparing a quick reading of a layout
// with the general one.
#include <iterator>
#include <string>
#include <vector>

#include "engine/DateFormatDetector.h"

inline std::vector<std::string> DateLayoutSamples() {
  struct TParts {
    const char *Year4, *Year2, *Month, *Day, *Hour, *Minute, *Second, *Fraction;
  };
  const TParts sets[] = {
      {"2024", "24", "03", "05", "10", "11", "12", "123456789"},
      {"9999", "99", "12", "31", "24", "59", "59", "999999999"},
      {"0000", "00", "00", "00", "00", "00", "00", "000000000"},
      {"2024", "24", "13", "32", "25", "60", "60", "123456789"},
      {"2024", "24", "3", "5", "1", "2", "3", "1"},
      {"20245", "245", "003", "005", "010", "011", "012", "1234567890"},
  };
  auto starts = [](const std::string& s, size_t i, const char* token) {
    return s.compare(i, std::string(token).size(), token) == 0;
  };
  std::vector<std::string> samples;
  for (const std::string& name : TDateFormatDetector::FormatNames()) {
    for (const TParts& p : sets) {
      std::string text;
      for (size_t i = 0; i < name.size();) {
        if (starts(name, i, "yyyy")) text += p.Year4, i += 4;
        else if (starts(name, i, "yy")) text += p.Year2, i += 2;
        else if (starts(name, i, "mon")) text += "Mar", i += 3;
        else if (starts(name, i, "mm")) text += p.Month, i += 2;
        else if (starts(name, i, "dd")) text += p.Day, i += 2;
        else if (starts(name, i, "dy")) text += "Tue", i += 2;
        else if (starts(name, i, "hh24")) text += p.Hour, i += 4;
        else if (starts(name, i, "hh")) text += p.Hour, i += 2;
        else if (starts(name, i, "mi")) text += p.Minute, i += 2;
        else if (starts(name, i, "ss")) text += p.Second, i += 2;
        else if (starts(name, i, "AM")) text += "PM", i += 2;
        else if (starts(name, i, "TZR")) text += "+01:00", i += 3;
        else if (name[i] == 'f') {
          size_t n = 0;
          while (i + n < name.size() && name[i + n] == 'f') ++n;
          text += std::string(p.Fraction).substr(0, n);
          i += n;
        } else {
          text += name[i++];
        }
      }
      samples.push_back(text);
    }
    // The ordinary text bent.
    const std::string plain = samples[samples.size() - std::size(sets)];
    auto replaced = [&](char from, const std::string& to) {
      std::string s = plain;
      size_t at = s.find(from);
      if (at != std::string::npos) s.replace(at, 1, to);
      return s;
    };
    for (const std::string& s :
         {replaced(' ', "  "), replaced(' ', "\t"), plain + "\n", " " + plain, plain + " ", replaced('T', "t"),
          replaced('-', "|"), replaced('0', "|"), replaced('2', "\xEF\xBC\x92"), replaced(':', "."),
          replaced('.', ":"), plain + "0", plain.substr(0, plain.size() - 1)})
      samples.push_back(s);
  }
  return samples;
}

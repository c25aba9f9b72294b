#pragma once
// Excel's built-in number formats by index, shared by the Excel record readers
// and the XML readers, whose files refer to them by the same indexes.
#include <cstdint>
#include <string>
#include <vector>

#include "app/FormatSettings.h"

// Replaces list with the texts of format indexes 0 to 49 (the currency
// formats, the short date and the short date with time built from the
// settings, the others fixed codes), then empty texts up to
// lastIndex (so the list holds lastIndex + 1 entries, at least 50).
void AddBuiltInBiffFormats(std::vector<std::string>& list, const TFormatSettings& settings, int lastIndex);

// The languages whose Excel saves some of its formats by id alone, with no
// code: ids 27-36 and 50-58 (dates and times) for Chinese, Japanese and
// Korean, 59-81 (numbers, dates and times) for Thai.
enum class TImpliedFormatLanguage : uint8_t { None, ChineseTraditional, ChineseSimplified, Japanese, Korean, Thai };

// The language of a Windows code page (932 Japanese, 936 and 950 Chinese,
// 949 Korean, 874 Thai); None for any other.
TImpliedFormatLanguage ImpliedFormatLanguageOfCodePage(int codePage);
// The language of a Windows country code (81 Japan, 82 Korea, 86 China,
// 886 Taiwan, 66 Thailand); None for any other.
TImpliedFormatLanguage ImpliedFormatLanguageOfCountry(int country);

// The code of an implied format id: the language's own definition, or
// without a language the settings' short date, time or date and time (and
// the Thai numbers without their Thai digits). Empty for an id that is no
// implied format.
std::string ImpliedBuiltInFormat(int id, TImpliedFormatLanguage language, const TFormatSettings& settings);

#include "sheet/NumTextParsers.h"

bool TryTextToNumberWithKind(std::string_view, bool, const TFormatSettings&, double&, TsNumberFormat&, int&,
                             std::string&, std::string&) {
  return false;
}
bool TryTextToFloatAutoSeparators(std::string_view, double&, char&, char&, std::string&) { return false; }
bool TryFractionTextToNumber(std::string_view, double&, bool&, int&) { return false; }
bool TryTextToCurrency(std::string_view, const TFormatSettings&, double&, std::string&) { return false; }
bool RemoveCurrencySymbol(std::string_view, std::string&) { return false; }
bool TakeNegativeMarks(std::string&) { return false; }
bool TryTextToDateTimeKind(std::string_view, const TFormatSettings&, double&, TsNumberFormat&) { return false; }
bool TryTextToBoolean(std::string_view, std::string_view, std::string_view, bool&) { return false; }
bool OccursTwice(std::string_view, char) { return false; }

#include "sheet/NumFormatStrings.h"

std::string ComposeSectionFormatString(const TsNumFormatSection&) { return {}; }
std::string BuildNumberFormatString(TsNumberFormat, const TFormatSettings&, int, int) { return {}; }
std::string BuildDateTimeFormatSstring(TsNumberFormat, const TFormatSettings&, std::string_view) { return {}; }
std::string MakeCurrencyFormatString(TsNumberFormat, const TFormatSettings&, int, int, int, std::string_view, bool) {
  return {};
}
std::string MakeFractionFormatString(bool, int, int) { return {}; }
std::string StripAmPmMarkers(std::string_view) { return {}; }
std::string AppendAmPmMarker(std::string_view) { return {}; }
std::string BracketLeadingTimePart(std::string_view) { return {}; }
void ResetFormatSettingsToUnset(TFormatSettings&) {}
void MergeUnsetFormatSettings(TFormatSettings&, const TFormatSettings&) {}

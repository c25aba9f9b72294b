/*
 * Maps TFieldType values to their enumerator names and back through one table indexed by the
 * enum's value. The table must therefore list every enumerator from ftUnknown to ftSingle in
 * declaration order. Name lookup is a linear, exact, case-sensitive match, and unmatched names
 * fall back to ftUnknown.
 */
#include "FieldTypes.h"

#include <array>

namespace {
constexpr std::array<std::string_view, ftSingle + 1> kNames = {
  "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
  "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
  "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
  "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
  "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo",
  "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended", "ftConnection",
  "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};
}

std::string FieldTypeName(TFieldType t) {
  auto i = static_cast<size_t>(t);
  // For example, ftInteger is 3, so the result is kNames[3], "ftInteger". Any value from 52 (past
  // ftSingle) up gives "ftUnknown", and so does a negative one, which becomes huge as size_t.
  return i < kNames.size() ? std::string(kNames[i]) : std::string("ftUnknown");
}

TFieldType FieldTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<TFieldType>(i);
  return ftUnknown;
}

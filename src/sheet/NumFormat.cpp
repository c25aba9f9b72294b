#include "sheet/NumFormat.h"

TsNumberFormat TsNumFormatParams::DetectedKind() const { return nfGeneral; }
std::string TsNumFormatParams::ComposeFormatString() const { return {}; }
bool TsNumFormatParams::HasSameSections(const TsNumFormatSections&) const { return false; }

namespace {
TsNumFormatParams* NewParams() { return new TsNumFormatParams; }
}  // namespace

TsNumFormatList::TsNumFormatList(const TFormatSettings& settings, bool ownsItems)
    : FFormatSettings(settings), FOwnsItems(ownsItems), FItemClass(NewParams) {}
TsNumFormatList::~TsNumFormatList() { Clear(); }
int TsNumFormatList::AddFormatString(std::string_view) { return -1; }
int TsNumFormatList::AddSections(const TsNumFormatSections&) { return -1; }
int TsNumFormatList::FindSections(const TsNumFormatSections&) const { return -1; }
void TsNumFormatList::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
}
void TsNumFormatList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  if (FOwnsItems) delete FItems[static_cast<size_t>(index)];
  FItems.erase(FItems.begin() + index);
}
void TsNumFormatList::SetItemClass(TsNumFormatParamsClass itemClass) { FItemClass = itemClass ? itemClass : NewParams; }

bool IsDateOrTimeFormat(const TsNumFormatParams*) { return false; }
bool IsTimeOnlyFormat(const TsNumFormatParams*) { return false; }
bool IsTimeIntervalFormat(const TsNumFormatParams*) { return false; }
bool IsTextFormat(const TsNumFormatParams*) { return false; }
bool IsDateTimeFormatString(std::string_view) { return false; }
bool IsCurrencyKind(TsNumberFormat kind) { return kind == nfCurrency || kind == nfCurrencyRed; }
bool IsDateTimeKind(TsNumberFormat kind) { return kind >= nfShortDateTime && kind <= nfTimeInterval; }

/*
 * Implements what selecting item i means for each kind of item map. 1 To 1 and N To 1 pass the
 * index straight to the source set; N To 1 also marks the destination's mode and first/last flags,
 * and lets a set of items refuse an item met before the table's columns. N To N counts only the
 * selected rows of FItems, maps the index-th selected row back to its position, finds that row's
 * source item by name and takes its destination from the destination translator, writing the name
 * back into the row. Only N To N keeps keys, those of its two translators.
 */
#include "engine/ItemMapOptions.h"

#include <typeinfo>

#include "app/SysUtils.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestOptions.h"
#include "engine/DestSetOptions.h"
#include "engine/SourceSetOptions.h"

int TItemMapOptions::GetItemCount() { return FSourceSet->GetItemCount(); }

bool TKeylessItemMapOptions::IsEqual(const TDataConvertModel& other) const {
  // Compares dynamic types only: two T1To1 options are always equal, a T1To1 and a TNTo1 never.
  return typeid(other) == typeid(*this);
}

void T1To1ItemMapOptions::SelectItem(int index) { FSourceSet->SelectItem(index); }

void TNTo1ItemMapOptions::SelectItem(int index) {
  FSourceSet->SelectItem(index);
  TDestOptions* dest = FDestSet->GetDestOptions();
  dest->IsNTo1Mode = true;
  dest->IsFirstItem = index == 0;
  // With 3 items, index 0 is first and index 2 is last (3 == 2 + 1); with a single item both flags
  // are true.
  dest->IsLastItem = GetItemCount() == index + 1;
  // A stray file before the data files (a README under the mask "*.*")
  // would set the load's columns for all of them: it fails alone instead.
  if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(FSourceSet))
    set->RefuseItemBeforeTableColumns(
        index, [dest](const std::string& name) { return dest->FieldNamed(name); }, dest->GetDestShortName());
}

bool TItemMapItem::IsEqual(const TItemMapItem& other) const {
  // The other row's destination is ignored when this one's is empty, so the test is one-sided:
  // {true, "a", ""} equals {true, "a", "b"}, not the reverse.
  return Selected == other.Selected && SourceName == other.SourceName &&
         (DestName.empty() || DestName == other.DestName);
}

void FillItemMapItems(std::vector<TItemMapItem>& items, const TStringList& names) {
  items.clear();
  // The destination stays empty until SelectItem fills it.
  for (const auto& name : names) items.push_back(TItemMapItem{true, name, std::string()});
}

TNToNItemMapOptions::TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& options)
    : FSourceTranslator(factory.NewSourceItemTranslator(GetSetItemType(options.SourceType))),
      FDestTranslator(factory.NewDestItemTranslator(GetSetItemType(options.DestType))) {}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

int TNToNItemMapOptions::GetItemCount() {
  int count = 0;
  // Unselected rows are not counted, so the indexes SelectItem gets run over selected rows only.
  for (const auto& item : FItems) count += item.Selected ? 1 : 0;
  return count;
}

int TNToNItemMapOptions::GetOriginIndex(int index) const {
  int seen = -1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // Seen grows only on selected rows: with Selected {true, false, true} and index 1, seen is 0
    // at i = 0 and 1 at i = 2, which is returned.
    if (FItems[i].Selected && ++seen == index) return static_cast<int>(i);
  }
  // Reached by a negative index or one not below the selected count.
  throw Exception(Format("TNToNItemMapOptions.GetOriginIndex(%d)", index));
}

void TNToNItemMapOptions::SelectItem(int index) {
  TItemMapItem& item = FItems[static_cast<size_t>(GetOriginIndex(index))];
  auto* sourceSet = dynamic_cast<TNItemSourceSetOptions*>(FSourceSet);
  if (!sourceSet) throw Exception("TNToNItemMapOptions.SelectItem: the source is not a set of items.");
  // The row's position in FItems is not the set's index: the item is found by its name.
  int sourceIndex = sourceSet->IndexOfSourceItem(item.SourceName);
  if (sourceIndex < 0)
    throw Exception(Format("TNToNItemMapOptions.SelectItem: source item not found: %s", item.SourceName));
  sourceSet->SelectItem(sourceIndex);
  std::string destName = FDestTranslator->Translate(item.SourceName);
  // The name that asks for a new destination is replaced by the source item's short name.
  if (SameText(destName, ToBeCreatedDestName)) destName = sourceSet->GetItemShortName(item.SourceName);
  FDestSet->SelectDestItem(item.SourceName, destName);
  FDestSet->GetDestOptions()->IsNToNMode = true;
  // Kept so the row shows the destination actually used.
  item.DestName = destName;
}

void TNToNItemMapOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Both translators write into the same section.
  FSourceTranslator->SaveToFile(fileName, section);
  FDestTranslator->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSourceTranslator->LoadFromFile(fileName, section);
  FDestTranslator->LoadFromFile(fileName, section);
}

bool TNToNItemMapOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TNToNItemMapOptions*>(&other);
  // The rows in FItems take no part: only the translators' keys decide.
  return o && FSourceTranslator->IsEqual(*o->FSourceTranslator) && FDestTranslator->IsEqual(*o->FDestTranslator);
}

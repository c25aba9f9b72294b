/*
 * Builds a session's destination set on top of destination options that the base constructor gets
 * from the factory for the item type. The one-destination form forwards its text, keys and
 * equality to those options. The per-item form forwards them to a destination item list, which
 * also comes from the factory. In that form the options serve only as the target that
 * SelectDestItem points at a chosen item.
 */
#include "engine/DestSetOptions.h"

#include <typeinfo>

#include "engine/ConvertSessionObjectFactory.h"

// FItemType is declared before FDestOptions, so it is set first; the options are built from the
// parameter, not from the field.
TDestSetOptions::TDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType)
    : FItemType(itemType), FDestOptions(factory.NewDestOptions(itemType)) {}

TDestSetOptions::~TDestSetOptions() = default;

// ---- one destination ----

std::string T1ItemDestSetOptions::GetDestText() { return FDestOptions->GetDestText(); }

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  FDestOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // AfterLoad runs only after every key has been read, so the options settle on the complete
  // loaded state.
  FDestOptions->LoadFromFile(fileName, section);
  FDestOptions->AfterLoad();
}

bool T1ItemDestSetOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const T1ItemDestSetOptions*>(&other);
  // dynamic_cast lets subclasses through, and the typeid test then demands the exact same
  // most-derived type before the options are compared.
  return o && typeid(*o) == typeid(*this) && FDestOptions->IsEqual(*o->FDestOptions);
}

// ---- one destination per item ----

TNItemDestSetOptions::TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType)
    : TDestSetOptions(factory, itemType), FDestItemSet(factory.NewDestItemSetObject(itemType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SelectDestItem(const std::string& sourceItem, const std::string& destItem) {
  // The two names become one pair, which the item list uses to point the shared options at a
  // destination; AfterLoad then settles them for that item.
  FDestItemSet->SelectDestItem(TReferableItems{sourceItem, destItem}, FDestOptions.get());
  FDestOptions->AfterLoad();
}

std::string TNItemDestSetOptions::GetDestText() { return FDestItemSet->GetDestText(); }

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  FDestItemSet->SaveToFile(fileName, section);
}

// Only the item list reads keys here; the destination options get no AfterLoad until
// SelectDestItem is next called.
void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FDestItemSet->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TNItemDestSetOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && FDestItemSet->IsEqual(*o->FDestItemSet);
}

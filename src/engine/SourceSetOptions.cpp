#include "engine/SourceSetOptions.h"

#include <typeinfo>

#include "app/FileUtils.h"
#include "engine/ConvertSessionObjectFactory.h"

TSourceSetOptions::TSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType)
    : FItemType(itemType), FSourceOptions(factory.NewSourceOptions(itemType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

// ---- one item ----

std::string T1ItemSourceSetOptions::GetSourceText() { return FSourceOptions->GetSourceText(); }

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  FSourceOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSourceOptions->LoadFromFile(fileName, section);
  FSourceOptions->AfterLoad();
}

bool T1ItemSourceSetOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && FSourceOptions->IsEqual(*o->FSourceOptions);
}

// ---- a set of items ----

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType,
                                               const std::string& setType)
    : TSourceSetOptions(factory, itemType), FSetType(setType) {
  FSourceOptions->SetType = setType;
  FChoiceOptions = factory.NewSourceSetChoiceOptions(itemType);
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::AfterLoad() { FChoiceOptions->AfterLoad(); }

int TNItemSourceSetOptions::GetItemCount() { return FChoiceOptions->GetItemCount(); }

std::string TNItemSourceSetOptions::GetSourceText() { return FChoiceOptions->GetRootText(); }

void TNItemSourceSetOptions::ProcessConvertedItems(const TStringList& items) {
  FChoiceOptions->ProcessConvertedItems(items);
}

void TNItemSourceSetOptions::SelectItem(int index) {
  FChoiceOptions->ConfigSourceItem(FSourceOptions.get(), index);
  if (FSetType == SetTypeNToN) FSourceOptions->ClearSelectionUnlessMapped();
  FPreviousColumnNames.Assign(FSourceOptions->OriginColumnNames);
  FSourceOptions->AfterLoad();
  if (FSetType == SetTypeNTo1 && FSourceOptions->OriginColumnNames.Text() != FPreviousColumnNames.Text())
    FSourceOptions->SelectAllColumns();
}

int TNItemSourceSetOptions::IndexOfSourceItem(const std::string& item) { return FChoiceOptions->IndexOfItem(item); }

TStringList TNItemSourceSetOptions::GetSourceItemNames() { return FChoiceOptions->GetItems(); }

std::string TNItemSourceSetOptions::GetItemShortName(const std::string& item) {
  return FChoiceOptions->ToShortName(item);
}

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  FChoiceOptions->SaveToFile(fileName, section);
  FSourceOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FChoiceOptions->LoadFromFile(fileName, section);
  // An N To N session keeps a column selection only when it saved one.
  if (FSetType == SetTypeNTo1 || LoadFileText(fileName).find("MapColumns=") != std::string::npos)
    FSourceOptions->LoadFromFile(fileName, section);
  FSourceOptions->SetSourceItem(FChoiceOptions->GetFirstItem());
  FSourceOptions->AfterLoad();
  if (FSetType == SetTypeNTo1) FSourceOptions->ResolveSelectedColumns();
}

bool TNItemSourceSetOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TNItemSourceSetOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && FChoiceOptions->IsEqual(*o->FChoiceOptions) &&
         FSourceOptions->IsEqualItemSettings(*o->FSourceOptions);
}

#include "engine/SourceSetOptions.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "app/FileUtils.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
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

TStringList TNItemSourceSetOptions::ProcessConvertedItems(const TStringList& items) {
  return FChoiceOptions->ProcessConvertedItems(items);
}

void TNItemSourceSetOptions::SelectItem(int index) {
  FChoiceOptions->ConfigSourceItem(FSourceOptions.get(), index);
  if (FSetType == SetTypeNToN) FSourceOptions->ClearSelectionUnlessMapped();
  FPreviousColumnNames.Assign(FSourceOptions->OriginColumnNames);
  FSourceOptions->AfterLoad();
  // Files with a header row keep the selection by its names, whatever order
  // their columns come in; without one, the columns are taken by position.
  if (FSetType == SetTypeNTo1 && !FSourceOptions->HasHeader() &&
      FSourceOptions->OriginColumnNames.Text() != FPreviousColumnNames.Text())
    FSourceOptions->SelectAllColumns();
}

void TNItemSourceSetOptions::RefuseItemBeforeTableColumns(
    int index, const std::function<std::string(const std::string&)>& fieldNamed, const std::string& table) {
  if (FSetType != SetTypeNTo1 || !FSourceOptions->HasHeader() || !FSourceOptions->Columns.Empty() ||
      !FSourceOptions->SelectedColumnNames.Empty())
    return;
  // The names of the columns the file holds itself (not its file-name column).
  auto heldNames = [this] {
    std::vector<std::string> names;
    for (int c = 0; c < FSourceOptions->OriginColumnCount(); ++c)
      if (FSourceOptions->HoldsColumn(c)) names.push_back(FSourceOptions->OriginColumnNames[c]);
    return names;
  };
  auto namesAField = [&](const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return !fieldNamed(name).empty(); });
  };
  const std::vector<std::string> names = heldNames();
  if (names.empty() || namesAField(names)) return;
  const std::string item = FSourceOptions->GetSourceText();
  // The first later file whose first row names a field, among the next few:
  // a folder whose files all name their columns otherwise (loaded by place)
  // is not read through once more. One that cannot be read fails in its turn.
  constexpr int LookedAhead = 20;
  std::string columnsFrom;
  const int count = std::min(GetItemCount(), index + 1 + LookedAhead);
  for (int i = index + 1; i < count && columnsFrom.empty(); ++i) {
    try {
      FChoiceOptions->ConfigSourceItem(FSourceOptions.get(), i);
      FSourceOptions->AfterLoad();
      if (namesAField(heldNames())) columnsFrom = FSourceOptions->GetSourceText();
    } catch (const std::exception&) {
    }
  }
  // The source options point at the item again, as read.
  const TStringList previous = FPreviousColumnNames;
  SelectItem(index);
  FPreviousColumnNames.Assign(previous);
  if (columnsFrom.empty()) return;
  constexpr size_t NamedColumns = 5;
  std::vector<std::string> quoted;
  for (size_t c = 0; c < names.size() && c < NamedColumns; ++c)
    quoted.push_back("\"" + ReadableText(names[c], 100) + "\"");
  throw Exception("The first row of " + item + " names no field of table " + table + " (" +
                  ShortList(quoted, NamedColumns, names.size()) +
                  "): it is not loaded. The load takes its columns from " + columnsFrom +
                  ", the first file whose first row names the table's fields.");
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
  FChoiceOptions->ConfigSourceOptions(FSourceOptions.get());
  ReadFirstReadableItem();
  if (FSetType == SetTypeNTo1) FSourceOptions->ResolveSelectedColumns();
}

void TNItemSourceSetOptions::ReadFirstReadableItem() {
  // The columns and samples come from the first file that reads; a file
  // that does not fails its own item when the load reaches it.
  TStringList candidates;
  if (!FChoiceOptions->GetFirstItem().empty()) candidates.Add(FChoiceOptions->GetFirstItem());
  for (const std::string& item : FChoiceOptions->GetItems()) {
    std::string path = FChoiceOptions->ToFullPath(item);
    if (candidates.Items().end() == std::find(candidates.begin(), candidates.end(), path)) candidates.Add(path);
  }
  if (candidates.Empty()) {
    // Reading no file at all would only say that a file of no name is missing.
    try {
      FSourceOptions->SetSourceItem(FChoiceOptions->GetFirstItem());
      FSourceOptions->AfterLoad();
    } catch (const std::exception&) {
      throw Exception(FChoiceOptions->NoItemsText());
    }
    return;
  }
  std::vector<std::string> failures;
  for (const std::string& path : candidates) {
    FSourceOptions->SetSourceItem(path);
    try {
      FSourceOptions->AfterLoad();
      return;
    } catch (const std::exception& e) {
      failures.push_back(path + ": " + ErrorReason(e));
    }
  }
  throw Exception("No file of " + FChoiceOptions->GetRootText() + " can be read:\r\n" + JoinStrings(failures, "\r\n"));
}

bool TNItemSourceSetOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TNItemSourceSetOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && FChoiceOptions->IsEqual(*o->FChoiceOptions) &&
         FSourceOptions->IsEqualItemSettings(*o->FSourceOptions);
}

#pragma once
// How many items a run has and what selecting item i means: 1 To 1, N To 1
// (every item into one destination) or N To N (each item into its own).
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "engine/DataConvertModel.h"

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;

// The destination name that asks for a new destination named after the source item.
inline constexpr const char* ToBeCreatedDestName = "To Be Created";

class TItemMapOptions : public TDataConvertModel {
public:
  TSourceSetOptions* GetSourceSet() const { return FSourceSet; }
  TDestSetOptions* GetDestSet() const { return FDestSet; }

  virtual void SetSourceSetOptions(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
  virtual void SetDestSetOptions(TDestSetOptions* destSet) { FDestSet = destSet; }
  // The source set's item count.
  virtual int GetItemCount();
  virtual void SelectItem(int index) = 0;
  virtual void AfterConvertItem(int) {}

protected:
  TSourceSetOptions* FSourceSet = nullptr;  // the session's
  TDestSetOptions* FDestSet = nullptr;      // the session's
};

// Map options that write and read no keys and are equal to any other of their class.
class TKeylessItemMapOptions : public TItemMapOptions {
public:
  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string&, const std::string&) override {}
  bool IsEqual(const TDataConvertModel& other) const override;
};

class T1To1ItemMapOptions : public TKeylessItemMapOptions {
public:
  void SelectItem(int index) override;
};

// Every item into the one destination, which is opened before the first item
// and closed after the last.
class TNTo1ItemMapOptions : public TKeylessItemMapOptions {
public:
  // Selects the source item and sets the destination's N To 1 and first/last flags.
  void SelectItem(int index) override;
};

// One row of an N To N map.
struct TItemMapItem {
  bool Selected = false;
  std::string SourceName;
  std::string DestName;  // "To Be Created" asks for a new destination

  // Selected and source equal, and the destination too when this one names one.
  bool IsEqual(const TItemMapItem& other) const;
};

// Empties the list and appends a selected item with an empty destination per name.
void FillItemMapItems(std::vector<TItemMapItem>& items, const TStringList& names);

// Turns an item name of one side into the name the other side uses; its keys
// are part of the session file.
class TItemTranslator : public TDataConvertModel {
public:
  virtual std::string Translate(const std::string& itemName) = 0;
};

// Each selected item into its own destination.
class TNToNItemMapOptions : public TItemMapOptions {
public:
  // The translators come from the factory for the source and destination types.
  TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& options);
  ~TNToNItemMapOptions() override;

  std::vector<TItemMapItem>& Items() { return FItems; }
  TItemTranslator* GetSourceTranslator() const { return FSourceTranslator.get(); }
  TItemTranslator* GetDestTranslator() const { return FDestTranslator.get(); }

  // The selected items.
  int GetItemCount() override;
  // The position of the index-th selected item; fails with
  // "TNToNItemMapOptions.GetOriginIndex(<index>)" when there are fewer.
  int GetOriginIndex(int index) const;
  void SelectItem(int index) override;

  // The keys of the two translators.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  std::vector<TItemMapItem> FItems;
  std::unique_ptr<TItemTranslator> FSourceTranslator;
  std::unique_ptr<TItemTranslator> FDestTranslator;
};

#pragma once
// The destinations of a session: one destination (1 To 1 and N To 1), or one
// per item (N To N), and which destination options are current.
#include <memory>
#include <string>

#include "engine/DataConvertModel.h"
#include "engine/DestOptions.h"

class TConvertSessionObjectFactory;

// A pair of item names: a source item and the destination item it goes to.
struct TReferableItems {
  std::string SourceName;
  std::string DestName;
};

// The destination item list of an N To N destination set; its text, keys and
// equality are those of the set.
class TDestItemSetObject : public TDataConvertModel {
public:
  // Points the destination options at the destination item of the pair.
  virtual void SelectDestItem(const TReferableItems& items, TDestOptions* destOptions) = 0;
  virtual std::string GetDestText() = 0;
};

class TDestSetOptions : public TDataConvertModel {
public:
  // The destination options come from the factory's NewDestOptions (item type).
  TDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType);
  ~TDestSetOptions() override;

  const std::string& GetItemType() const { return FItemType; }
  TDestOptions* GetDestOptions() const { return FDestOptions.get(); }

  virtual void SelectDestItem(const std::string& sourceItem, const std::string& destItem) = 0;
  virtual std::string GetDestText() = 0;

protected:
  std::string FItemType;
  std::unique_ptr<TDestOptions> FDestOptions;
};

// One destination for every item.
class T1ItemDestSetOptions : public TDestSetOptions {
public:
  using TDestSetOptions::TDestSetOptions;

  void SelectDestItem(const std::string&, const std::string&) override {}
  std::string GetDestText() override;
  // The destination options' keys; loading ends with their AfterLoad.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

// One destination per item (N To N).
class TNItemDestSetOptions : public TDestSetOptions {
public:
  // The destination item list comes from the factory's NewDestItemSetObject (item type).
  TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType);
  ~TNItemDestSetOptions() override;

  TDestItemSetObject* GetDestItemSet() const { return FDestItemSet.get(); }

  void SelectDestItem(const std::string& sourceItem, const std::string& destItem) override;
  std::string GetDestText() override;
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  std::unique_ptr<TDestItemSetObject> FDestItemSet;
};

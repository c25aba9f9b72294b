#pragma once
// The sources of a session: one item (1 To 1) or every item of a set (a
// folder: N To 1 or N To N), and which one the source options point at.
#include <functional>
#include <memory>
#include <string>

#include "app/StringList.h"
#include "engine/DataConvertModel.h"
#include "engine/SourceOptions.h"
#include "engine/SourceSetChoiceOptions.h"

class TConvertSessionObjectFactory;

inline constexpr const char* SetType1To1 = "SetType1To1";
inline constexpr const char* SetTypeNTo1 = "SetTypeNTo1";
inline constexpr const char* SetTypeNToN = "SetTypeNToN";

class TSourceSetOptions : public TDataConvertModel {
public:
  // The source options of one item come from the factory's NewSourceOptions (item type).
  TSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType);
  ~TSourceSetOptions() override;

  const std::string& GetItemType() const { return FItemType; }
  // The current item's source options.
  TSourceOptions* GetSourceOptions() const { return FSourceOptions.get(); }

  // The items that converted without error (files of a set: their paths);
  // one line for each that could not be processed (moved), saying why.
  virtual TStringList ProcessConvertedItems(const TStringList&) { return {}; }
  // Finds the set's items again, as they are when a run starts (the files
  // of a folder: a run before may have moved some, others may have come).
  virtual void ScanItemsAgain() {}
  // A line for each thing the last finding of items left out on purpose
  // (an office program's owner file beside the workbooks), saying why.
  virtual TStringList GetLeftOutItems() { return {}; }
  virtual void SelectItem(int index) = 0;
  virtual int GetItemCount() = 0;
  virtual std::string GetSourceText() = 0;

protected:
  std::string FItemType;
  std::unique_ptr<TSourceOptions> FSourceOptions;
};

// One source item.
class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
  using TSourceSetOptions::TSourceSetOptions;

  void SelectItem(int) override {}
  int GetItemCount() override { return 1; }
  std::string GetSourceText() override;
  // The source options' keys; loading ends with their AfterLoad.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

// A set of items found by the choice options (the files of a folder).
class TNItemSourceSetOptions : public TSourceSetOptions {
public:
  // setType: "SetTypeNTo1" or "SetTypeNToN".
  TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType,
                         const std::string& setType);
  ~TNItemSourceSetOptions() override;

  const std::string& GetSetType() const { return FSetType; }
  TSourceSetChoiceOptions* GetChoiceOptions() const { return FChoiceOptions.get(); }
  const TStringList& GetPreviousColumnNames() const { return FPreviousColumnNames; }

  // The choice options scan (the folder).
  void AfterLoad() override;
  int GetItemCount() override;
  // The text of the whole set (the folder), not of an item.
  std::string GetSourceText() override;
  TStringList ProcessConvertedItems(const TStringList& items) override;
  void ScanItemsAgain() override { FChoiceOptions->ScanItemsAgain(); }
  TStringList GetLeftOutItems() override { return FChoiceOptions->GetLeftOutItems(); }
  // Points the source options at item `index` and reads its columns; in N To 1
  // the selection holds by its names for every item with a header row, and an
  // item without one whose first row differs from the previous loads all its
  // columns.
  void SelectItem(int index) override;
  // In N To 1 with a header row, before any item gave the load its columns
  // (none are selected): an item whose first row names none of the table's
  // fields (fieldNamed finds none; a note, a README beside the data files)
  // is refused, naming itself and the first later item whose first row does
  // name one, which then gives the columns. Nothing when none of the next
  // 20 items' does.
  void RefuseItemBeforeTableColumns(int index, const std::function<std::string(const std::string&)>& fieldNamed,
                                    const std::string& table);
  int IndexOfSourceItem(const std::string& item);
  TStringList GetSourceItemNames();
  std::string GetItemShortName(const std::string& item);

  // The choice options' keys, then the source options' keys, in one section.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // The choice options, and the settings of the source options that hold for
  // every item (column selection, sheet, header ...), so that editing only
  // those counts as a change of the session.
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  // Points the source options at the first item that can be read (its
  // columns and samples); raises naming every item when none can.
  void ReadFirstReadableItem();

  std::string FSetType;
  std::unique_ptr<TSourceSetChoiceOptions> FChoiceOptions;
  TStringList FPreviousColumnNames;
};

#pragma once
// Finds the items of a set of sources (the files of a folder) and points a
// source options object at one of them.
#include <string>

#include "app/StringList.h"
#include "engine/DataConvertModel.h"

class TSourceOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
public:
  // The item name stored in lists for a full path (identity in the base).
  virtual std::string ToItemName(const std::string& fullPath) const { return fullPath; }
  virtual std::string ToFullPath(const std::string& itemName) const { return itemName; }
  virtual std::string GetFirstItem() = 0;
  virtual int GetItemCount() = 0;
  // Points the source options at item `index` (after ConfigSourceOptions).
  virtual void ConfigSourceItem(TSourceOptions* sourceOptions, int index) = 0;
  // Gives the source options what every item of the set shares (the file
  // name as a column), so that the columns read match the saved selection.
  virtual void ConfigSourceOptions(TSourceOptions*) {}
  // Position of an item among those found; -1 when absent.
  virtual int IndexOfItem(const std::string& item) = 0;
  virtual TStringList GetItems() = 0;
  // The text naming the whole set (the data folder).
  virtual std::string GetRootText() = 0;
  // Why the set holds no item at all, for the user.
  virtual std::string NoItemsText() { return "No file of " + GetRootText() + " can be read."; }
  // A name for a destination made from an item (identity in the base).
  virtual std::string ToShortName(const std::string& item) const { return item; }
  // Finds the items again as they are now (the files of a folder as a run
  // starts); nothing by default.
  virtual void ScanItemsAgain() {}
  // A line for each thing the last finding of items left out on purpose,
  // saying why; none by default.
  virtual TStringList GetLeftOutItems() { return {}; }
  // What to do with the items that converted without error (move files
  // ...); one line for each item that could not be processed, saying why.
  virtual TStringList ProcessConvertedItems(const TStringList&) { return {}; }
};

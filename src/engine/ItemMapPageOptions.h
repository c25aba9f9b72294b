#pragma once
// What the "Map Items" page of an N To N load edits: the source items of the
// set, the destination items to choose from, the item pairs, a field map
// text per source item, and one source/destination options pair prepared at
// a time for the field map of a row.
#include <string>

#include "app/StringList.h"
#include "engine/ItemMapOptions.h"

class TSourceOptions;
class TDestOptions;

class TItemMapPageOptions {
public:
  virtual ~TItemMapPageOptions() = default;

  // The destination set is a set of files: the page only picks source items.
  virtual bool IsDestFileSet() = 0;
  virtual TStringList GetSourceItems() = 0;
  virtual TStringList GetDestItems() = 0;
  // The destination stored for a source item ("" when none).
  virtual std::string GetDestItem(const std::string& sourceItem) = 0;

  virtual std::string GetFieldMap(const std::string& sourceItem) = 0;
  virtual void SetFieldMap(const std::string& sourceItem, const std::string& mapText) = 0;
  virtual void RemoveFieldMap(const std::string& sourceItem) = 0;

  virtual void ClearItems() = 0;
  virtual void AddItem(const TItemMapItem& item) = 0;
  // With a file set as destination: the chosen source items.
  virtual void SetSourceSelection(const TStringList& items, bool allSelected) = 0;

  // Points the pair's source options at source item `index` and its
  // destination options at the table.
  virtual void PreparePair(int index, const std::string& destItem) = 0;
  // The prepared pair (none when the pair cannot be prepared).
  virtual TSourceOptions* PairSourceOptions() = 0;
  virtual TDestOptions* PairDestOptions() = 0;
};

#pragma once
// An in-memory table: fields added by the program, records appended and
// edited through the fields, emptied for reuse.
#include <string>

#include "dac/DacDataSet.h"

class TVirtualTable : public TDacDataSet {
public:
  TVirtualTable() = default;

  // Fields can be added or removed only while the table is closed.
  void AddField(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
  void DeleteFields();

  // Append starts a new record (all NULL), Edit changes the current one;
  // the fields' setters fill them; Post stores, Cancel drops the change.
  using TDacDataSet::Append;
  using TDacDataSet::Cancel;
  using TDacDataSet::Delete;
  using TDacDataSet::Edit;
  using TDacDataSet::Post;
  // Removes every record; the table stays open.
  void Clear() { ClearRecords(); }

protected:
  void InternalOpen() override;
  bool FetchRow(std::vector<TDacValue>&) override { return false; }

private:
  std::vector<TDacFieldDef> FDefs;
};

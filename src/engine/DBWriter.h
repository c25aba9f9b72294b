#pragma once
// Base of the database writer: writes to the table its structure describes,
// through the SQL statement builder of the database layer.
#include <memory>
#include <string>

#include "engine/DataWriter.h"

class TTableStruct;

// What the writer needs of its SQL statement builder. The database layer's
// TSqlCreator implements it, so this layer never includes the database layer.
class TSqlCreatorBase {
public:
  virtual ~TSqlCreatorBase() = default;
  virtual void SetTableStruct(TTableStruct* tableStruct) = 0;
};

class TDBWriter : public TDataWriter {
public:
  // The writer owns the statement builder (the database writer passes its
  // TSqlCreator); it may be null where no statements are built.
  explicit TDBWriter(std::unique_ptr<TSqlCreatorBase> sqlCreator = nullptr);
  ~TDBWriter() override;

  // Borrows the structure and hands it to the statement builder.
  void SetTableStruct(TTableStruct* tableStruct);
  TTableStruct* GetTableStruct() const { return FTableStruct; }
  TSqlCreatorBase* GetSqlCreator() const { return FSqlCreator.get(); }
  // The structure's load type ("" without a structure).
  std::string GetLoadType() const;

  TStringList GetFieldNames() override;         // the structure's field names
  bool NeedInitBySourceTableStruct() override;  // false
  bool NeedReadSourceSample() override;         // the structure has an "auto detect" date format
  void ReadSourceSample(const TSampleRows& rows) override;  // the structure's ReadSourceSample
  // The structure's date fields take a source's dates, written as the field reads them.
  bool TakesDateValue(int columnIndex) override;
  void SetDateValue(int columnIndex, double value, const std::string& shown) override;
  // The structure's time fields take a source's times; its date fields refuse them.
  bool TakesTimeValue(int columnIndex) override;
  void SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) override;
  // The structure's numeric fields take a source's numbers.
  bool TakesNumberValue(int columnIndex) override;
  std::string GetNullIfText(int columnIndex) override;  // the structure's NULLIF text of the field
  bool RejectedDateText(int columnIndex, const std::string& value, std::string& text) override;

protected:
  TTableStruct* FTableStruct = nullptr;  // borrowed
  std::unique_ptr<TSqlCreatorBase> FSqlCreator;
};

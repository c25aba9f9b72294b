#pragma once
// The row writer of an SQL script file: one statement per row, each
// parameter replaced by the row's value as an SQL literal. The file is opened
// as every output file is (date placeholders, missing folders, ".bak"); a
// statement counts once it reached the file, and a file that cannot be
// written ends the load.
#include <cstdint>
#include <memory>
#include <string>

#include "db/SqlCreator.h"
#include "engine/DataWriter.h"
#include "engine/TextOutputFile.h"

class TSqlWriter : public TDataWriter {
public:
  TSqlWriter();
  ~TSqlWriter() override;

  // The script file, its date placeholders ("#yyyy#" ... "#ss#") replaced by
  // the time now, and its encoding: "UTF-8" (also "ANSI" and ""), "UTF-8 +
  // BOM", "Unicode" or "Unicode Big Endian" (UTF-16 with its mark).
  void SetFileName(const std::string& nameTemplate);
  const std::string& GetFileName() const { return FFileName; }
  void SetEncoding(const std::string& encoding) { FEncoding = encoding.empty() ? "UTF-8" : encoding; }
  // The creator's structure, and the field names copied from it.
  void SetTableStruct(TTableStruct* tableStruct);

  TStringList GetFieldNames() override { return FFieldNames; }
  // Keeps an existing file under its name + ".bak", opens the file, writes
  // the delete of load type Replace and makes the statement template.
  void BeforeWork() override;
  void AfterWork() override;  // writes out and closes the file
  void BeginRow() override;
  void SetValue(int columnIndex, const std::string& value) override;
  // The structure's date fields take a source's dates, written as the field reads them.
  bool TakesDateValue(int columnIndex) override;
  void SetDateValue(int columnIndex, double value, const std::string& shown) override;
  // The structure's time fields take a source's times; its date fields refuse them.
  bool TakesTimeValue(int columnIndex) override;
  void SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) override;
  // The statements' number fields (by their type, or by the samples where
  // the structure has no types) take a source's numbers.
  bool TakesNumberValue(int columnIndex) override;
  std::string GetNullIfText(int columnIndex) override;  // the structure's NULLIF text of the field
  bool RejectedDateText(int columnIndex, const std::string& value, std::string& text) override;
  // Number texts that read two ways, as the statement builder reads them.
  TDecimalMarkShown ShownDecimalMark(int columnIndex, std::string_view text) override;
  void SetColumnDecimalMark(int columnIndex, char mark) override;
  void SetSessionDecimalSeparator(char separator) override;
  char TwoWayDecimalMark(int columnIndex, bool& byRunningSettings) override;
  bool RejectedNumberText(int columnIndex, const std::string& value, std::string& text) override;
  void Write() override;
  // The file could not be written: the load ends, no row is to blame.
  bool TargetLost() override { return FLost; }
  // Statements (rows) that reached the file.
  int64_t GetCommittedRows() override { return FFile.UnitsInFile(); }
  std::string GetDesc() override { return "To File: " + FFileName; }
  bool NeedInitBySourceTableStruct() override { return true; }
  void InitBySourceTableStruct(TTableStruct* sourceStruct) override;
  bool NeedReadSourceSample() override { return true; }
  void ReadSourceSample(const TSampleRows& rows) override;

  TSqlCreator& SqlCreator() { return FSqlCreator; }

private:
  void WriteText(const std::string& text);

  std::string FStatement;
  std::string FTemplate;
  TSqlCreator FSqlCreator;
  TTableStruct* FTableStruct = nullptr;
  TStringList FFieldNames;
  std::string FFileName;
  std::string FEncoding = "UTF-8";
  TTextOutputFile FFile;
  bool FLost = false;
};

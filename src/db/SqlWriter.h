#pragma once
// The row writer of an SQL script file: one statement per row, each
// parameter replaced by the row's value as an SQL literal.
#include <cstdio>
#include <memory>
#include <string>

#include "db/SqlCreator.h"
#include "engine/DataWriter.h"

class TSqlWriter : public TDataWriter {
public:
  TSqlWriter();
  ~TSqlWriter() override;

  // The script file and its encoding: "UTF-8" (also "ANSI" and ""),
  // "UTF-8 + BOM" or "Unicode" (UTF-16 little-endian with its mark).
  void SetFileName(const std::string& fileName) { FFileName = fileName; }
  const std::string& GetFileName() const { return FFileName; }
  void SetEncoding(const std::string& encoding) { FEncoding = encoding; }
  // The creator's structure, and the field names copied from it.
  void SetTableStruct(TTableStruct* tableStruct);

  TStringList GetFieldNames() override { return FFieldNames; }
  // Keeps an existing file under its name + ".bak", opens the file, writes
  // the delete of load type Replace and makes the statement template.
  void BeforeWork() override;
  void AfterWork() override;  // closes the file
  void BeginRow() override;
  void SetValue(int columnIndex, const std::string& value) override;
  void Write() override;
  std::string GetDesc() override { return "To File: " + FFileName; }
  bool NeedInitBySourceTableStruct() override { return true; }
  void InitBySourceTableStruct(TTableStruct* sourceStruct) override;
  bool NeedReadSourceSample() override { return true; }
  void ReadSourceSample(const TSampleRows& rows) override;

  TSqlCreator& SqlCreator() { return FSqlCreator; }

private:
  void WriteText(const std::string& text);
  void CloseFile();

  std::string FStatement;
  std::string FTemplate;
  TSqlCreator FSqlCreator;
  TTableStruct* FTableStruct = nullptr;
  TStringList FFieldNames;
  std::string FFileName;
  std::string FEncoding = "UTF-8";
  std::FILE* FFile = nullptr;
};

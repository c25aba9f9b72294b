#pragma once
// Readers and writers over rows held in memory, for tests of everything that
// talks to TDataReader / TDataWriter. They check their indexes and raise like
// a real source would, and count the calls tests want to see.
#include <functional>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "engine/DataReader.h"
#include "engine/DataWriter.h"
#include "engine/SampleRows.h"

// Rows of texts with column names. GotoIndex(i) positions before data row i;
// Next makes that row current. The row index is the number of the current
// row counted from 1 (0 before the first), so " Row 3" names the third row.
class TMemoryDataReader : public TDataReader {
public:
  TMemoryDataReader(TStringList columnNames, TSampleRows rows, std::string desc = "Memory rows");

  void Open() override;
  void Close() override;
  void GotoIndex(int rowIndex) override;  // EListError outside 0..row count
  bool HasNext() override;
  void Next() override;                   // Exception when FailNextAtRow is reached
  std::string GetColumnName(int columnIndex) override;  // EListError outside the columns
  std::string GetValue(int columnIndex) override;       // EListError without a current row
  int GetRowCount() override;             // ReportedRowCount when set, else the rows held
  int GetColumnCount() override;
  // The rows' date layout of the column (TSampleRows::DateLayouts) for a value that is not empty.
  TDateLayout GetValueDateLayout(int columnIndex) override;
  bool IsRowCountEstimated() override { return Estimated; }
  std::string GetDesc() override { return FDesc; }
  std::string GetBadFileName() override { return BadFileName; }

  // Settings a test may change.
  int ReportedRowCount = -2;  // -2: the number of rows held
  bool Estimated = false;
  int FailNextAtRow = -1;     // 0-based row whose Next raises "Read failed at row N"
  std::string BadFileName = "memory_bad.csv";

  // What happened.
  bool IsOpen() const { return FOpen; }
  int OpenCount = 0;
  int CloseCount = 0;
  int ValueCalls = 0;        // GetValue + FilteredValue + GetColumnName
  std::vector<int> Gotos;    // every GotoIndex argument

private:
  const TSampleRow& CurrentRow() const;

  TStringList FColumnNames;
  TSampleRows FRows;
  std::string FDesc;
  bool FOpen = false;
  int FNext = 0;     // the row Next will deliver
  int FCurrent = -1; // the current row, -1 before the first
};

// Collects the rows written. OnWrite may raise to reject a row.
class TMemoryDataWriter : public TDataWriter {
public:
  explicit TMemoryDataWriter(TStringList fieldNames, std::string desc = "Memory table");

  TStringList GetFieldNames() override { return FFieldNames; }
  void BeforeWork() override { ++BeforeWorkCount; }
  void AfterWork() override { ++AfterWorkCount; }
  void BeginRow() override;
  void SetValue(int columnIndex, const std::string& value) override;  // EListError outside the fields
  void Write() override;
  bool IsBatchMode() override { return BatchMode; }
  std::string GetDesc() override { return FDesc; }

  // Settings a test may change.
  bool BatchMode = false;
  std::function<void(const TSampleRow& row)> OnWrite;  // may raise to reject the row

  // What happened.
  TSampleRows Rows;  // every row written, in order
  int BeforeWorkCount = 0;
  int AfterWorkCount = 0;

private:
  TStringList FFieldNames;
  std::string FDesc;
  TSampleRow FRow;
  bool FInRow = false;
};

#pragma once
// Writes rows through the client's bulk loader (COPY on PostgreSQL, one
// prepared insert in one transaction on SQLite and MySQL): rows gather in an
// in-memory table of the destination's columns and are loaded 2000 at a
// time. A load applies all its rows or none; when it fails, its rows are
// loaded one at a time so that only the rows that fail alone are reported.
#include <string>
#include <vector>

#include "dac/DacLoader.h"
#include "dac/VirtualTable.h"
#include "db/DBWriteExecutor.h"

class TLoaderExecutor : public TDBWriteExecutor {
public:
  static constexpr int RowsPerLoad = 2000;

  void SetQuery(TDacQuery* query) override;
  void Prepare() override;
  void BeginRow() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  void Flush() override;
  void Finish() override;

  // Loads so far in this run, for the callers that watch the chunking.
  int GetLoadCount() const { return FLoadCount; }

private:
  void SetFieldValue(int columnIndex, const std::string& value);
  void LoadHeldRows();
  void LoadRowsAlone();

  TDacLoader FLoader;
  TVirtualTable FTable;
  TVirtualTable FOneRow;
  std::vector<int> FHeldRows;  // the load's row indices of the rows held
  int FLoadCount = 0;
  bool FRowOpen = false;
};

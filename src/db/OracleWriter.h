#pragma once
// The database writer of an Oracle table: Append and Replace in batches
// (row by row when a binary LOB column is written), Update and Upsert row
// by row; BFILE columns are refused. The session's date language is set
// from the Oracle settings before the first row.
#include "db/DacDBWriter.h"

class TOracleWriter : public TDacDBWriter {
protected:
  // The mode of the load type, or the mode set by SetWriteMode (never with binary LOBs).
  void DetermineWriteMode() override;
  void CheckColumnTypes() override;
  void BeforeCreateExecutor() override;
};

#pragma once
// Writes each row with an update by the key and, when the update touched no
// row, an insert; values go into both statements as SQL literals.
#include <string>

#include "db/DBWriteExecutor.h"

class TSimpleUpsertExecutor : public TDBWriteExecutor {
public:
  void Prepare() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  void Finish() override {}

private:
  std::string FUpdateTemplate;
  std::string FInsertTemplate;
  std::string FUpdate;
  std::string FInsert;
};

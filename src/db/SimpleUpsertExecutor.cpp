#include "db/SimpleUpsertExecutor.h"

#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/SqlCreator.h"

void TSimpleUpsertExecutor::Prepare() {
  PrepareColumns();
  FSqlCreator->Prepare();
  FUpdateTemplate = FSqlCreator->BuildUpdateSql();
  FInsertTemplate = FSqlCreator->BuildInsertSql();
  FUpdate = FUpdateTemplate;
  FInsert = FInsertTemplate;
}

void TSimpleUpsertExecutor::SetValue(int, int columnIndex, const std::string& value) {
  try {
    // The writer has read the texts that stand for no date.
    FUpdate = FSqlCreator->BuildValue(FUpdate, columnIndex, value, false);
    FInsert = FSqlCreator->BuildValue(FInsert, columnIndex, value, false);
  } catch (...) {
    // The writer gives the row up: the next one starts from the templates.
    FUpdate = FUpdateTemplate;
    FInsert = FInsertTemplate;
    throw;
  }
}

void TSimpleUpsertExecutor::EndRow(int rowIndex) {
  FRowIndex = rowIndex;
  std::string update = std::move(FUpdate), insert = std::move(FInsert);
  FUpdate = FUpdateTemplate;
  FInsert = FInsertTemplate;
  try {
    FQuery->SetSQL(std::move(update));
    FQuery->Execute();
    if (FQuery->RowsAffected() == 0) {
      FQuery->SetSQL(std::move(insert));
      FQuery->Execute();
    }
    // Each statement commits on its own.
    CountCommitted(1);
  } catch (const std::exception& e) {
    throw ERowRejected(ErrorReason(e), FQuery->SQL());
  }
}

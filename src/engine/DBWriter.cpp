/*
 * Answers the database writer's per-column questions from the borrowed table structure, and gives
 * the base writer's answers (false, empty) when no structure is set. SetTableStruct also hands the
 * structure to the statement builder. SetDateValue and SetTimeValue read the structure without a
 * check, so it must be set before they run.
 */
#include "engine/DBWriter.h"

#include "engine/TableStruct.h"

TDBWriter::TDBWriter(std::unique_ptr<TSqlCreatorBase> sqlCreator) : FSqlCreator(std::move(sqlCreator)) {}

TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  // The builder may be null where no statements are built, so it only gets the structure when one
  // is present.
  if (FSqlCreator) FSqlCreator->SetTableStruct(tableStruct);
}

std::string TDBWriter::GetLoadType() const { return FTableStruct ? FTableStruct->LoadType : std::string(); }

TStringList TDBWriter::GetFieldNames() { return FTableStruct ? FTableStruct->FieldNames : TStringList(); }

bool TDBWriter::NeedInitBySourceTableStruct() { return false; }

bool TDBWriter::NeedReadSourceSample() { return FTableStruct && FTableStruct->HasAutoDetectDateFormat(); }

void TDBWriter::ReadSourceSample(const TSampleRows& rows) {
  if (FTableStruct) FTableStruct->ReadSourceSample(rows);
}

bool TDBWriter::TakesDateValue(int columnIndex) { return FTableStruct && FTableStruct->TakesDateValue(columnIndex); }

bool TDBWriter::TakesNumberValue(int columnIndex) {
  return FTableStruct && FTableStruct->TakesNumberValue(columnIndex);
}

std::string TDBWriter::GetNullIfText(int columnIndex) {
  return FTableStruct ? FTableStruct->NullIfText(columnIndex) : std::string();
}

bool TDBWriter::RejectedDateText(int columnIndex, const std::string& value, std::string& text) {
  return FTableStruct && FTableStruct->YearFirstDateText(columnIndex, value, text);
}

void TDBWriter::SetDateValue(int columnIndex, double value, const std::string& shown) {
  // The field's own text of the date takes the place of the source's shown text. It reaches the
  // row through SetValue, like any other value.
  SetValue(columnIndex, FTableStruct->DateValueText(columnIndex, value, shown));
}

bool TDBWriter::TakesTimeValue(int columnIndex) { return FTableStruct && FTableStruct->TakesTimeValue(columnIndex); }

void TDBWriter::SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) {
  // As with dates, the structure turns the time value or duration into the field's text before
  // SetValue.
  SetValue(columnIndex, FTableStruct->TimeValueText(columnIndex, value, duration, shown));
}

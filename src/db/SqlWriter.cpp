/*
 * Writes an SQL script file row by row. BeforeWork opens the file and turns the creator's
 * statement for the load type into a template. Each row starts from a copy of that template, each
 * value replaces its field's parameter, and Write appends the finished statement. A failed write
 * or close sets FLost, so AfterWork abandons the file and TargetLost ends the load. SetTableStruct
 * comes before BeforeWork, since the template and the field names come from the structure.
 */
#include "db/SqlWriter.h"

#include "app/SysUtils.h"
#include "engine/TableStruct.h"
#include "engine/TimeTexts.h"

TSqlWriter::TSqlWriter() = default;

TSqlWriter::~TSqlWriter() = default;

// The date placeholders are filled in here, once, so BeforeWork opens the name as it stood when it
// was set.
void TSqlWriter::SetFileName(const std::string& nameTemplate) { FFileName = ExpandDateTimeTemplate(nameTemplate); }

void TSqlWriter::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FSqlCreator.SetTableStruct(tableStruct);
  FFieldNames = tableStruct ? tableStruct->FieldNames : TStringList();
}

void TSqlWriter::BeforeWork() {
  FLost = false;
  FFile.Open(FFileName, FEncoding);
  // The load type is matched without regard to case. Replace's delete comes first, so the script
  // empties the table before the rows' statements run.
  if (FTableStruct && LowerCase(FTableStruct->LoadType) == "replace")
    WriteText(FSqlCreator.BuildDeleteSql() + ";\r\n");
  // Built once per work. BuildValue returns a new text, so the template keeps its parameters for
  // every row.
  FTemplate = FSqlCreator.BuildSql() + ";\r\n";
}

void TSqlWriter::AfterWork() {
  // After a failed write the partial file is not closed as if it were finished.
  if (FLost) {
    FFile.Abandon();  // its failure is reported already
    return;
  }
  try {
    FFile.Close();
  } catch (...) {
    // A failed close also marks the target lost, so TargetLost reports it along with the rethrown
    // exception.
    FLost = true;
    throw;
  }
}

void TSqlWriter::BeginRow() { FStatement = FTemplate; }

void TSqlWriter::SetValue(int columnIndex, const std::string& value) {
  FStatement = FSqlCreator.BuildValue(FStatement, columnIndex, value);
}

void TSqlWriter::Write() {
  WriteText(FStatement);
  // EndUnit counts the statement as having reached the file; GetCommittedRows reads that count.
  FFile.EndUnit();
}

void TSqlWriter::WriteText(const std::string& text) {
  try {
    FFile.Write(text);
  } catch (...) {
    FLost = true;
    throw;
  }
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct* sourceStruct) {
  if (sourceStruct) FSqlCreator.InitBySourceTableStruct(sourceStruct->FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) { FSqlCreator.ReadSourceSample(rows); }

bool TSqlWriter::TakesDateValue(int columnIndex) { return FTableStruct && FTableStruct->TakesDateValue(columnIndex); }

bool TSqlWriter::TakesNumberValue(int columnIndex) {
  // A boolean field is excluded even when it is a number field, so its value comes through
  // SetValue as text.
  return FTableStruct && columnIndex >= 0 && columnIndex < FFieldNames.Count() &&
         FSqlCreator.IsNumberField(FFieldNames[columnIndex]) && !FSqlCreator.IsDateField(FFieldNames[columnIndex]) &&
         FSqlCreator.GetFieldType(columnIndex) != ftBoolean;
}

std::string TSqlWriter::GetNullIfText(int columnIndex) {
  return FTableStruct ? FTableStruct->NullIfText(columnIndex) : std::string();
}

bool TSqlWriter::RejectedDateText(int columnIndex, const std::string& value, std::string& text) {
  return FTableStruct && FTableStruct->YearFirstDateText(columnIndex, value, text);
}

TDecimalMarkShown TSqlWriter::ShownDecimalMark(int, std::string_view text) { return FSqlCreator.ShownDecimalMark(text); }

void TSqlWriter::SetColumnDecimalMark(int columnIndex, char mark) { FSqlCreator.SetFieldDecimalMark(columnIndex, mark); }

void TSqlWriter::SetSessionDecimalSeparator(char separator) { FSqlCreator.SetSessionDecimalSeparator(separator); }

char TSqlWriter::TwoWayDecimalMark(int columnIndex, bool& byRunningSettings) {
  return FSqlCreator.TwoWayDecimalMark(columnIndex, byRunningSettings);
}

bool TSqlWriter::RejectedNumberText(int columnIndex, const std::string& value, std::string& text) {
  // Surrounding blanks are trimmed before the field reads the number.
  return FSqlCreator.RejectedNumberText(columnIndex, TrimView(value), text);
}

// A date the program writes itself is never a text that stands for no date.
void TSqlWriter::SetDateValue(int columnIndex, double value, const std::string& shown) {
  FStatement = FSqlCreator.BuildValue(FStatement, columnIndex, FTableStruct->DateValueText(columnIndex, value, shown), false);
}

bool TSqlWriter::TakesTimeValue(int columnIndex) { return FTableStruct && FTableStruct->TakesTimeValue(columnIndex); }

void TSqlWriter::SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) {
  // The time text comes from the structure, as a duration or a time of day, and passes with
  // nullDateTexts false, just as SetDateValue's text does.
  FStatement = FSqlCreator.BuildValue(FStatement, columnIndex,
                                      FTableStruct->TimeValueText(columnIndex, value, duration, shown), false);
}

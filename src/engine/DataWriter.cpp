/*
 * Holds the writer base's defaults. The hooks do nothing, and the queries answer false, empty,
 * zero, -1 or None. Typed date and time values fall back to the source's shown text through
 * SetValue. GetColumnCount and Describe build on GetFieldNames and GetDesc.
 */
#include "engine/DataWriter.h"

#include <typeinfo>

#include "app/SysUtils.h"

void TDataWriter::BeforeWork() {}
void TDataWriter::AfterWork() {}
void TDataWriter::BeginRow() {}
void TDataWriter::SetValue(int /*columnIndex*/, const std::string& /*value*/) {}

bool TDataWriter::TakesDateValue(int /*columnIndex*/) { return false; }

bool TDataWriter::TakesNumberValue(int /*columnIndex*/) { return false; }

std::string TDataWriter::GetNullIfText(int /*columnIndex*/) { return {}; }

bool TDataWriter::RejectedDateText(int /*columnIndex*/, const std::string& /*value*/, std::string& /*text*/) {
  return false;
}

// A writer that takes no typed dates still gets a value, because the shown text goes through
// SetValue. Overriding SetValue alone is therefore enough.
void TDataWriter::SetDateValue(int columnIndex, double /*value*/, const std::string& shown) { SetValue(columnIndex, shown); }

bool TDataWriter::TakesTimeValue(int /*columnIndex*/) { return false; }

void TDataWriter::SetTimeValue(int columnIndex, double /*value*/, bool /*duration*/, const std::string& shown) {
  SetValue(columnIndex, shown);
}
void TDataWriter::Write() {}
bool TDataWriter::IsBatchMode() { return false; }
std::string TDataWriter::GetBadRowsText() { return ""; }
std::string TDataWriter::GetErrorText() { return ""; }
int TDataWriter::GetErrorCount() { return 0; }
std::vector<TRejectedRow> TDataWriter::GetRejectedRows() { return {}; }
void TDataWriter::FlushBatch() {}
void TDataWriter::SetRefusalsAllowed(int64_t) {}
bool TDataWriter::StoppedAtRefusals() { return false; }
void TDataWriter::StartNextSource() {}
// Without an override, cancelled work ends just as finished work does, through the subclass's
// AfterWork.
void TDataWriter::CancelWork() { AfterWork(); }
bool TDataWriter::TargetLost() { return false; }
// -1 means the count is unknown, which differs from 0 rows committed.
int64_t TDataWriter::GetCommittedRows() { return -1; }

int64_t TDataWriter::GetUnmatchedRows() { return 0; }
TDataWriter::TReplaceOutcome TDataWriter::GetReplaceOutcome() { return TReplaceOutcome::None; }
std::vector<std::string> TDataWriter::TakeWarnings() { return {}; }
std::string TDataWriter::GetDesc() { return ""; }
// True by default, whereas TDBWriter answers false.
bool TDataWriter::NeedInitBySourceTableStruct() { return true; }
void TDataWriter::InitBySourceTableStruct(TTableStruct* /*sourceStruct*/) {}
bool TDataWriter::NeedReadSourceSample() { return false; }
void TDataWriter::ReadSourceSample(const TSampleRows& /*rows*/) {}

std::string TDataWriter::Describe() { return "DataWriter class " + ClassName() + "\r\n Desc: " + GetDesc(); }

// Builds the whole field list in order to count it, so it costs as much as GetFieldNames.
int TDataWriter::GetColumnCount() { return GetFieldNames().Count(); }

std::string TDataWriter::ClassName() const { return ClassNameOf(typeid(*this)); }

TDecimalMarkShown TDataWriter::ShownDecimalMark(int /*columnIndex*/, std::string_view /*text*/) { return {}; }

void TDataWriter::SetColumnDecimalMark(int /*columnIndex*/, char /*mark*/) {}

void TDataWriter::SetSessionDecimalSeparator(char /*separator*/) {}

// The flag is cleared before the return, so the caller's variable never keeps an earlier value.
char TDataWriter::TwoWayDecimalMark(int /*columnIndex*/, bool& byRunningSettings) {
  byRunningSettings = false;
  return '.';
}

bool TDataWriter::RejectedNumberText(int /*columnIndex*/, const std::string& /*value*/, std::string& /*text*/) {
  return false;
}

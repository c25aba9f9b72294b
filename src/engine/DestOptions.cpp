#include "engine/DestOptions.h"

#include <typeinfo>

#include "engine/DataWriter.h"
#include "engine/DateFormatMatcher.h"

TDestOptions::TDestOptions() = default;

TDestOptions::~TDestOptions() = default;

TStringList TDestOptions::GetTargetFieldList() { return TStringList(); }

void TDestOptions::FreeDataWriters() {
  FDataWriter = nullptr;
  FOwnedWriter.reset();
}

void TDestOptions::RefreshAfterNTo1First(const TStringList&) {}

TStringList TDestOptions::LeaveOutFieldsFrom(int) { return TStringList(); }

void TDestOptions::EnsureDataWriters() {
  if (FWritersCreated) return;
  FWritersCreated = true;
  CreateDataWriters();
}

void TDestOptions::SetOwnedDataWriter(std::unique_ptr<TDataWriter> writer) {
  FOwnedWriter = std::move(writer);
  FDataWriter = FOwnedWriter.get();
}

void TDestOptions::SetDateFormatMatcher(std::unique_ptr<TDateFormatMatcher> matcher) {
  FDateFormatMatcher = std::move(matcher);
}

void TDestOptions::ClearDestItems() {
  FieldNames.Clear();
  DateFormats.Clear();
  NullIfs.Clear();
  NumericFieldNames.Clear();
}

void TDestOptions::AddItem(const TDestItemInfo& item, bool askMatcher) {
  FieldNames.Add(item.FieldName);
  if (!item.FieldName.empty() && !item.DateFormat.empty() &&
      (!askMatcher || !FDateFormatMatcher || FDateFormatMatcher->IsDateField(item.FieldName)))
    DateFormats.SetValue(item.FieldName, item.DateFormat);
  if (!item.FieldName.empty() && !item.NullIf.empty()) NullIfs.SetValue(item.FieldName, item.NullIf);
  if (item.IsNumeric) NumericFieldNames.Add(item.FieldName);
}

void TDestOptions::AddDestItem(const TDestItemInfo& item) { AddItem(item, true); }

void TDestOptions::AddLoadedDestItem(const TDestItemInfo& item) { AddItem(item, false); }

std::string TDestOptions::GetDestFieldName(int index) const { return FieldNames[index]; }

std::string TDestOptions::GetDestDateFormat(int index) const { return DateFormats.Values(FieldNames[index]); }

std::string TDestOptions::GetDestNullIf(int index) const { return NullIfs.Values(FieldNames[index]); }

bool TDestOptions::IsDestItemFlagged(int index) const { return NumericFieldNames.Contains(FieldNames[index]); }

void TDestOptions::PrepareConvert() {
  EnsureDataWriters();
  AfterLoad();
  ConfigDataWriter();
}

bool TDestOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TDestOptions*>(&other);
  return o && typeid(*o) == typeid(*this) && FieldNames.Text() == o->FieldNames.Text() &&
         DateFormats.Text() == o->DateFormats.Text() && NullIfs.Text() == o->NullIfs.Text();
}

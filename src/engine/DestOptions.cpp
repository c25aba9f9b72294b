/*
 * Implements the shared part of every destination's options: per-field names, date formats, NULLIF
 * texts and numeric flags, a writer that subclasses create once and choose later, and the mapping
 * of columns onto the destination's own fields when there is no column map. PrepareConvert runs
 * the steps in order: writers are created at most once, AfterLoad runs, then the subclass
 * configures its writer. Date formats and NULLIF texts are kept by field name, so the index
 * getters go through FieldNames.
 */
#include "engine/DestOptions.h"

#include <algorithm>
#include <typeinfo>

#include "app/SysUtils.h"

#include "engine/DataWriter.h"
#include "engine/DateFormatMatcher.h"

TDestOptions::TDestOptions() = default;

TDestOptions::~TDestOptions() = default;

TStringList TDestOptions::GetTargetFieldList() { return TStringList(); }

void TDestOptions::FreeDataWriters() {
  // The raw pointer is cleared first so it never points at the writer that reset frees; a writer
  // given through SetDataWriter is not freed here.
  FDataWriter = nullptr;
  FOwnedWriter.reset();
}

void TDestOptions::RefreshAfterNTo1First(const TStringList&) {}

std::string TDestOptions::FieldNamed(const std::string&) { return std::string(); }

TStringList TDestOptions::WriteOnlyFields(const TStringList&) { return TStringList(); }

TDestOptions::TColumnFields TDestOptions::FieldsForColumns(const TStringList& fields, int count,
                                                           const TStringList& names, const std::string& place) {
  TColumnFields fit;
  std::string why;  // why the columns do not go by their names
  // First pass: map each column by its name, stopping at the first name that names no field or
  // names a field already taken. For names "id", "ID" that both name field "Id", why is set and
  // the columns go by place instead.
  for (const std::string& name : names) {
    const std::string field = FieldNamed(name);
    if (field.empty()) {
      why = "\"" + name + "\" names none";
      break;
    }
    if (fit.Fields.Items().end() != std::find(fit.Fields.begin(), fit.Fields.end(), field)) {
      why = "\"" + name + "\" names the field \"" + field + "\" again";
      break;
    }
    fit.Fields.Add(field);
  }
  // Every column names a field of its own: each goes to the field of its name.
  if (!names.Empty() && why.empty()) return fit;
  // Fallback by place takes the first min(count, fields.Count()) fields: with count 3 and 5
  // fields, fields 0 to 2. Only the first column whose name names another field than the one at
  // its place sets Conflict.
  fit.Fields.Clear();
  for (int k = 0; k < count && k < fields.Count(); ++k) {
    const std::string field = k < names.Count() ? FieldNamed(names[k]) : std::string();
    if (fit.Conflict.empty() && !field.empty() && field != fields[k])
      fit.Conflict = Format("The column \"%s\" of %s would go to the field \"%s\" by its place, but table %s has a "
                            "field \"%s\": without DestFields the columns go to the fields of their names only when "
                            "every column names one of its own (%s), else to the fields in order. Name the fields in "
                            "DestFields, or the columns as the table's fields.",
                            names[k], place, fields[k], GetDestShortName(), field, why);
    fit.Fields.Add(fields[k]);
  }
  return fit;
}

void TDestOptions::EnsureDataWriters() {
  // The flag is set before CreateDataWriters runs, so a later call never creates the writers
  // again, even when that first call raised.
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
  // A date format is kept only for a named field, and when askMatcher is set, only if there is no
  // matcher or the matcher takes the field for a date field.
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
  // The typeid check makes options of two different subclasses unequal even when their lists
  // match; the lists compare as whole texts, so their order counts.
  return o && typeid(*o) == typeid(*this) && FieldNames.Text() == o->FieldNames.Text() &&
         DateFormats.Text() == o->DateFormats.Text() && NullIfs.Text() == o->NullIfs.Text();
}

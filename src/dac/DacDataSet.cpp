#include "dac/DacDataSet.h"

#include "app/SysUtils.h"
#include "dac/DacError.h"

namespace {
const TDacValue& NullValue() {
  static const TDacValue v;
  return v;
}
}  // namespace

TDacDataSet::TDacDataSet() = default;
TDacDataSet::~TDacDataSet() = default;

void TDacDataSet::SetActive(bool active) {
  if (active) Open();
  else Close();
}

void TDacDataSet::Open() {
  if (Active()) return;
  FRows.clear();
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  FSourceDone = false;
  InternalOpen();
  FState = TDataSetState::dsBrowse;
  try {
    if (FetchInto(0)) {
      FRecNo = 1;
      FEof = false;
    }
    if (FetchAllOnOpen()) FetchAll();
  } catch (...) {
    Close();
    throw;
  }
}

void TDacDataSet::Close() {
  if (!Active()) {
    InternalClose();
    return;
  }
  FState = TDataSetState::dsInactive;
  FRows.clear();
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  InternalClose();
}

void TDacDataSet::SetUniDirectional(bool v) {
  if (Active() && v != FUniDirectional) throw EDacError("Cannot change the direction of an open dataset");
  FUniDirectional = v;
}

void TDacDataSet::SetFieldDefs(const std::vector<TDacFieldDef>& defs) {
  FFields.clear();
  FFields.reserve(defs.size());
  for (size_t i = 0; i < defs.size(); ++i)
    FFields.push_back(std::make_unique<TDacField>(this, static_cast<int>(i), defs[i]));
}

void TDacDataSet::CheckActive() const {
  if (!Active()) throw EDacError("Cannot perform this operation on a closed dataset");
}

void TDacDataSet::CheckBrowse() const {
  CheckActive();
  if (FState != TDataSetState::dsBrowse) throw EDacError("Dataset is in edit or insert mode");
}

bool TDacDataSet::FetchInto(size_t pos) {
  if (FUniDirectional) {
    // One record slot; the scratch row takes the next record so that the
    // current one stays intact when the source has ended.
    if (FSourceDone) return false;
    if (FetchRow(FScratch)) {
      FScratch.resize(FFields.size());
      if (FRows.empty()) FRows.emplace_back();
      FRows[0].swap(FScratch);
      return true;
    }
    FSourceDone = true;
    return false;
  }
  while (FRows.size() <= pos) {
    if (FSourceDone) return false;
    FRows.emplace_back();
    if (!FetchRow(FRows.back())) {
      FRows.pop_back();
      FSourceDone = true;
      return false;
    }
    FRows.back().resize(FFields.size());
  }
  return true;
}

void TDacDataSet::FetchAll() {
  if (FUniDirectional) return;
  while (FetchInto(FRows.size())) {
  }
}

void TDacDataSet::First() {
  CheckBrowse();
  if (FUniDirectional) {
    if (FRecNo > 1) throw EDacError("Operation not allowed on a unidirectional dataset");
    FBof = true;
    return;
  }
  if (FRows.empty()) return;
  FPos = 0;
  FRecNo = 1;
  FEof = false;
  FBof = true;
}

void TDacDataSet::Next() {
  CheckBrowse();
  if (FEof) return;
  size_t next = FUniDirectional ? 0 : FPos + 1;
  if (FetchInto(next)) {
    FPos = next;
    ++FRecNo;
    FBof = false;
  } else {
    FEof = true;
  }
}

void TDacDataSet::Prior() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  --FPos;
  --FRecNo;
  FEof = false;
}

void TDacDataSet::Last() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  FetchAll();
  if (FRows.empty()) return;
  FPos = FRows.size() - 1;
  FRecNo = static_cast<int>(FRows.size());
  FEof = true;
  FBof = FRows.size() == 1;
}

int TDacDataSet::RecordCount() const {
  if (!Active()) return 0;
  return FUniDirectional ? FRecNo : static_cast<int>(FRows.size());
}

TDacField& TDacDataSet::Fields(int index) {
  if (index < 0 || index >= FieldCount()) throw EListError(Format("Field index out of range (%d)", index));
  return *FFields[static_cast<size_t>(index)];
}

const TDacField& TDacDataSet::Fields(int index) const { return const_cast<TDacDataSet*>(this)->Fields(index); }

TDacField* TDacDataSet::FindField(std::string_view name) const {
  for (auto& f : FFields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TDacField& TDacDataSet::FieldByName(std::string_view name) const {
  TDacField* f = FindField(name);
  if (!f) throw EDacError(Format("Field '%s' not found", std::string(name)));
  return *f;
}

std::vector<std::string> TDacDataSet::FieldNames() const {
  std::vector<std::string> r;
  for (auto& f : FFields) r.push_back(f->FieldName());
  return r;
}

const TDacValue& TDacDataSet::CurrentValue(int index) const {
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    if (index >= 0 && static_cast<size_t>(index) < FEditRow.size()) return FEditRow[static_cast<size_t>(index)];
    return NullValue();
  }
  if (FRecNo == 0 || FPos >= FRows.size()) return NullValue();
  const auto& row = FRows[FPos];
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return NullValue();
  return row[static_cast<size_t>(index)];
}

void TDacDataSet::SetEditValue(int index, const TDacValue& v) {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDacError("Dataset not in edit or insert mode");
  TDacField& f = Fields(index);
  FEditRow[static_cast<size_t>(index)] = ConvertDacValue(v, f.DataType());
}

void TDacDataSet::Append() {
  CheckBrowse();
  FEditRow.assign(FFields.size(), TDacValue());
  FState = TDataSetState::dsInsert;
}

void TDacDataSet::Edit() {
  CheckBrowse();
  if (FRecNo == 0) throw EDacError("Cannot edit: the dataset is empty");
  FEditRow = FRows[FPos];
  FState = TDataSetState::dsEdit;
}

void TDacDataSet::Post() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    FetchAll();
    FRows.push_back(std::move(FEditRow));
    FPos = FRows.size() - 1;
    FRecNo = static_cast<int>(FRows.size());
    FEof = false;
    FBof = FRows.size() == 1;
  } else if (FState == TDataSetState::dsEdit) {
    FRows[FPos] = std::move(FEditRow);
  }
  FEditRow.clear();
  FState = TDataSetState::dsBrowse;
}

void TDacDataSet::Cancel() {
  if (!Active()) return;
  FEditRow.clear();
  FState = TDataSetState::dsBrowse;
}

void TDacDataSet::Delete() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  if (FRecNo == 0) throw EDacError("Cannot delete: the dataset is empty");
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FPos));
  if (FRows.empty() && !FetchInto(0)) {
    FPos = 0;
    FRecNo = 0;
    FEof = FBof = true;
    return;
  }
  if (FPos >= FRows.size() && !FetchInto(FPos)) {
    FPos = FRows.size() - 1;
    FRecNo = static_cast<int>(FRows.size());
  }
}

void TDacDataSet::ClearRecords() {
  CheckActive();
  FRows.clear();
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  FSourceDone = true;
  FState = TDataSetState::dsBrowse;
}

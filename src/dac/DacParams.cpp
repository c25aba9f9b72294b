/*
 * Implements statement parameters and the list that holds them. Each parameter keeps its values in
 * a vector of at least one item: the scalar accessors use item 0, and array execution uses every
 * item. The list looks names up without ASCII case, and Rebuild moves existing parameter objects
 * into the new order so their types and values survive a new name list.
 */
#include "dac/DacParams.h"

#include <iterator>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacFields.h"

// Starting with one item gives Assign, Value and IsNull the item 0 they index; SetArraySize never
// goes below one.
TDacParam::TDacParam(std::string name) : FName(std::move(name)), FItems(1) {}

// Only item 0 is written, so the other array items stay as they were.
TDacValue& TDacParam::Assign(TFieldType t) {
  FDataType = t;
  return FItems[0];
}

void TDacParam::SetAsString(std::string v) { Assign(ftString).SetText(std::move(v)); }
void TDacParam::SetAsWideString(std::string v) { Assign(ftWideString).SetText(std::move(v)); }
void TDacParam::SetAsInteger(int32_t v) { Assign(ftInteger).SetInteger(v); }
void TDacParam::SetAsLargeInt(int64_t v) { Assign(ftLargeint).SetInteger(v); }
void TDacParam::SetAsFloat(double v) { Assign(ftFloat).SetFloat(v); }
void TDacParam::SetAsBoolean(bool v) { Assign(ftBoolean).SetBoolean(v); }
void TDacParam::SetAsDateTime(TDateTime v) { Assign(ftDateTime).SetDateTime(v); }
void TDacParam::SetAsDate(TDateTime v) { Assign(ftDate).SetDateTime(v); }
void TDacParam::SetAsTime(TDateTime v) { Assign(ftTime).SetDateTime(v); }
void TDacParam::SetAsMemo(std::string v) { Assign(ftMemo).SetText(std::move(v)); }
void TDacParam::SetAsWideMemo(std::string v) { Assign(ftWideMemo).SetText(std::move(v)); }
void TDacParam::SetAsBytes(std::string v) { Assign(ftBlob).SetBytes(std::move(v)); }
void TDacParam::SetAsDecimalText(std::string v) { Assign(ftFMTBcd).SetText(std::move(v)); }

void TDacParam::LoadFromStream(std::istream& stream, TFieldType dataType) {
  // Reads the stream to its end into memory in one piece.
  std::string data{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  FDataType = dataType;
  // Only the kinds IsDacBytesKind accepts store bytes; every other type, numeric and ftUnknown
  // included, stores the data as text.
  if (IsDacBytesKind(dataType))
    FItems[0].SetBytes(std::move(data));
  else
    FItems[0].SetText(std::move(data));
}

void TDacParam::Clear() {
  // Nulls every item but keeps the item count and the data type.
  for (auto& v : FItems) v.Clear();
}

int32_t TDacParam::AsInteger() const {
  int64_t v = FItems[0].AsInt64();
  if (v < INT32_MIN || v > INT32_MAX) throw EConvertError(Format("'%d' is not a valid integer value", v));
  return static_cast<int32_t>(v);
}

void TDacParam::SetArraySize(int n) {
  // Sizes below 1 become 1. assign replaces every item with NULL, so values set earlier are lost
  // even when the size is unchanged.
  if (n < 1) n = 1;
  FItems.assign(static_cast<size_t>(n), TDacValue());
}

void TDacParam::ItemOutOfBounds(int index) const {
  throw EListError(Format("Parameter '%s': array index %d out of bounds (%d)", FName, index, ArraySize()));
}

void TDacParams::IndexOutOfBounds(int index) {
  throw EListError(Format("List index out of bounds (%d)", index));
}

TDacParam* TDacParams::FindParam(std::string_view name) const {
  for (auto& p : FItems)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TDacParam& TDacParams::ParamByName(std::string_view name) const {
  TDacParam* p = FindParam(name);
  if (!p) throw EDacError(Format("Parameter '%s' not found", std::string(name)));
  return *p;
}

void TDacParams::SetArraySize(int n) {
  for (auto& p : FItems) p->SetArraySize(n);
}

void TDacParams::Rebuild(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<TDacParam>> next;
  next.reserve(names.size());
  for (const auto& n : names) {
    bool kept = false;
    for (auto& p : FItems) {
      // A parameter already moved into next leaves a null slot, and the null check skips it. A
      // kept parameter keeps its old spelling: "ID" stays "ID" when the new name is "id".
      if (p && SameText(p->Name(), n)) {
        next.push_back(std::move(p));
        kept = true;
        break;
      }
    }
    if (!kept) next.push_back(std::make_unique<TDacParam>(n));
  }
  // Old parameters whose names are not in the list are destroyed here.
  FItems = std::move(next);
}

// Identifier definitions and the built-in function registry.
#include "sheet/formula/ExprIdentifiers.h"

#include <array>

#include "sheet/formula/ExpressionParser.h"
#include "sheet/formula/FormulaErrors.h"

namespace {
// SetName cuts a longer name to this many characters before storing it.
constexpr size_t MaxIdentifierName = 255;

// A lower-case parameter letter marks an optional parameter.
bool IsOptionalLetter(char c) { return c >= 'a' && c <= 'z'; }

// A function-local static, so BuiltinIdentifiers and FreeBuiltinIdentifiers reach the same owning
// pointer without depending on the order in which globals are set up.
std::unique_ptr<TsBuiltInExpressionManager>& Registry() {
  static std::unique_ptr<TsBuiltInExpressionManager> registry;
  return registry;
}
}  // namespace

// Indexed by the enum's ordinal, so the list must keep the order of TsResultType; an ordinal past
// the end reads as "rtEmpty".
std::string_view ResultTypeName(TsResultType type) {
  static constexpr std::array<std::string_view, 12> names = {
      "rtEmpty",     "rtBoolean",   "rtInteger", "rtFloat", "rtDateTime",   "rtString",
      "rtCell",      "rtCellRange", "rtHyperlink", "rtError", "rtMissingArg", "rtAny"};
  const auto i = static_cast<size_t>(type);
  return i < names.size() ? names[i] : std::string_view("rtEmpty");
}

// UpCase makes the letter case-insensitive, so an optional 'f' maps to rtFloat just like 'F'. Any
// other character throws, including a '+' that was not stripped first.
TsResultType ResultTypeFromLetter(char letter) {
  switch (UpCase(letter)) {
    case '?': return rtAny;
    case 'B': return rtBoolean;
    case 'C': return rtCell;
    case 'D': return rtDateTime;
    case 'F': return rtFloat;
    case 'I': return rtInteger;
    case 'R': return rtCellRange;
    case 'S': return rtString;
    default: throw EExprParser(Format("\"%s\" is not a valid return type indicator", std::string(1, letter)));
  }
}

// --- definition ---

const TFormatSettings& TsExprIdentifierDef::Settings() const {
  // The owning parser's number format wins; a definition outside a collection, or in one without a
  // parser, uses the engine's settings.
  if (FCollection && FCollection->Parser()) return FCollection->Parser()->FormatSettings();
  return EngineFormatSettings();
}

void TsExprIdentifierDef::Changed() {
  // Lets the collection mark its parser's lookup index stale, so a rename or a type change is seen
  // on the next lookup.
  if (FCollection) FCollection->Update();
}

void TsExprIdentifierDef::SetName(std::string_view name) {
  if (name == FName) return;
  // An empty name skips the check. The lookup ignores letter case, so "Sum" clashes with an
  // existing "SUM".
  if (!name.empty() && FCollection && FCollection->IndexOfIdentifier(name) >= 0)
    throw EExprParser(Format("An identifier with name \"%s\" already exists.", std::string(name)));
  FName = std::string(name.substr(0, MaxIdentifierName));
  Changed();
}

void TsExprIdentifierDef::SetParameterTypes(std::string_view letters) {
  if (letters == FParameterTypes) return;
  // Every letter is checked before anything is stored, so a bad letter throws and leaves the old
  // types in place.
  for (char c : letters) ResultTypeFromLetter(c);
  FParameterTypes = std::string(letters);
  Changed();
}

void TsExprIdentifierDef::SetResultType(TsResultType type) {
  if (type == FValue.ResultType) return;
  FValue.ResultType = type;
  // Parses the stored text again under the new type, so FValue matches it. For example, the text
  // "12" becomes ResInteger 12 once the type is rtInteger.
  SetValue(std::string(FValueText));
}

void TsExprIdentifierDef::SetValue(std::string_view text) {
  FValueText = std::string(text);
  switch (FValue.ResultType) {
    // Only the exact text "True" gives true; any other text gives false.
    case rtBoolean: FValue.ResBoolean = text == "True"; break;
    case rtInteger:
      FValue.ResInteger = 0;
      // Empty text gives 0. Text that is not an integer throws after FValueText has already been
      // replaced.
      if (!text.empty() && !TryStrToInt64(text, FValue.ResInteger))
        throw EConvertError(Format("'%s' is not a valid integer value", std::string(text)));
      break;
    case rtFloat:
    // Parsed with Settings(), so the decimal separator comes from the parser's format.
    case rtDateTime: FValue.ResFloat = text.empty() ? 0 : StrToFloat(text, Settings()); break;
    case rtString: FValue.ResString = FValueText; break;
    default: break;
  }
  Changed();
}

std::string TsExprIdentifierDef::Value() const {
  switch (FValue.ResultType) {
    // Known types are formatted from the parsed value; any other type returns the text as it was
    // given.
    case rtBoolean: return FValue.ResBoolean ? "TRUE" : "FALSE";
    case rtInteger: return std::to_string(FValue.ResInteger);
    case rtFloat: return FloatToStr(FValue.ResFloat, Settings());
    case rtString: return FValue.ResString;
    default: return FValueText;
  }
}

int TsExprIdentifierDef::ArgumentCount() const {
  const int n = static_cast<int>(FParameterTypes.size());
  // A negative count marks a variable argument list. For example, "FF+" is stored as "FF" and
  // reports -2.
  return VariableArgumentCount ? -n : n;
}

bool TsExprIdentifierDef::IsOptionalArgument(int position) const {
  // Positions are 1-based. With the types "Fi", position 2 is optional, position 1 is not, and 0
  // or 3 give false.
  return position >= 1 && static_cast<size_t>(position) <= FParameterTypes.size() &&
         IsOptionalLetter(FParameterTypes[static_cast<size_t>(position) - 1]);
}

bool TsExprIdentifierDef::HasFixedArgumentCount() const {
  if (VariableArgumentCount) return false;
  for (char c : FParameterTypes)
    if (IsOptionalLetter(c)) return false;
  return true;
}

void TsExprIdentifierDef::Assign(const TsExprIdentifierDef& other) {
  IdentifierType = other.IdentifierType;
  ExcelCode = other.ExcelCode;
  VariableArgumentCount = other.VariableArgumentCount;
  OnGetFunctionValue = other.OnGetFunctionValue;
  Callback = other.Callback;
  Category = other.Category;
  TakesErrorValues = other.TakesErrorValues;
  FName = other.FName;
  FParameterTypes = other.FParameterTypes;
  FValueText = other.FValueText;
  FValue = other.FValue;
  // FCollection is left alone, so the definition stays in its own collection while taking the
  // other's contents.
  Changed();
}

// --- collection ---

TsExprIdentifierDef* TsExprIdentifierDefs::Add() {
  FItems.push_back(std::make_unique<TsExprIdentifierDef>());
  // The back pointer is set before Update, so the new definition's setters already reach this
  // collection and its parser.
  FItems.back()->FCollection = this;
  Update();
  return FItems.back().get();
}

TsExprIdentifierDef* TsExprIdentifierDefs::AddFunction(std::string_view name, char resultLetter,
                                                       std::string_view paramLetters, int32_t excelCode,
                                                       TsExprFunctionCallBack callback) {
  // Checked before the definition is added, so a refused one leaves nothing behind.
  const TsResultType result = ResultTypeFromLetter(resultLetter);
  bool variable = false;
  // A trailing '+' marks a variable argument list and is not a type letter. For example, "F+"
  // becomes "F" with VariableArgumentCount set.
  if (!paramLetters.empty() && paramLetters.back() == '+') {
    paramLetters.remove_suffix(1);
    variable = true;
  }
  for (char c : paramLetters) ResultTypeFromLetter(c);
  if (IndexOfIdentifier(name) >= 0)
    throw EExprParser(Format("An identifier with name \"%s\" already exists.", std::string(name)));
  // Add comes only after every check has passed. SetName's own duplicate check then finds no
  // clash.
  TsExprIdentifierDef* def = Add();
  def->IdentifierType = itFunctionCallBack;
  def->SetName(name);
  def->SetResultType(result);
  def->SetParameterTypes(paramLetters);
  def->VariableArgumentCount = variable;
  def->ExcelCode = excelCode;
  def->Callback = callback;
  return def;
}

TsExprIdentifierDef* TsExprIdentifierDefs::AddVariable(std::string_view name, TsResultType type,
                                                       std::string_view value) {
  if (IndexOfIdentifier(name) >= 0)
    throw EExprParser(Format("An identifier with name \"%s\" already exists.", std::string(name)));
  TsExprIdentifierDef* def = Add();
  def->IdentifierType = itVariable;
  def->SetName(name);
  def->SetResultType(type);
  def->SetValue(value);
  return def;
}

int TsExprIdentifierDefs::IndexOfIdentifier(std::string_view name) const {
  // Searches from the end and ignores letter case, so if two definitions share a name, the later
  // one is found.
  for (int i = Count() - 1; i >= 0; --i)
    if (SameText(FItems[static_cast<size_t>(i)]->Name(), name)) return i;
  return -1;
}

int TsExprIdentifierDefs::IndexOfExcelCode(int32_t code) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->ExcelCode == code) return i;
  return -1;
}

TsExprIdentifierDef* TsExprIdentifierDefs::FindIdentifier(std::string_view name) const {
  const int i = IndexOfIdentifier(name);
  return i < 0 ? nullptr : Items(i);
}

TsExprIdentifierDef* TsExprIdentifierDefs::FindIdentifierByExcelCode(int32_t code) const {
  const int i = IndexOfExcelCode(code);
  return i < 0 ? nullptr : Items(i);
}

TsExprIdentifierDef* TsExprIdentifierDefs::IdentifierByName(std::string_view name) const {
  TsExprIdentifierDef* def = FindIdentifier(name);
  if (!def) throw EExprParser(Format("Unknown identifier: %s", std::string(name)));
  return def;
}

void TsExprIdentifierDefs::Update() {
  // Without a parser there is no index to mark stale.
  if (FParser) FParser->MarkIndexDirty();
}

// --- registry ---

TsExprIdentifierDef* TsBuiltInExpressionManager::AddFunction(TsBuiltInExprCategory category, std::string_view name,
                                                             char resultLetter, std::string_view paramLetters,
                                                             int32_t excelCode, TsExprFunctionCallBack callback) {
  TsExprIdentifierDef* def = FDefs.AddFunction(name, resultLetter, paramLetters, excelCode, callback);
  def->Category = category;
  // The registry keeps its own name index apart from the parser's, so it is marked stale here as
  // well.
  FIndexDirty = true;
  return def;
}

const std::unordered_map<std::string, TsExprIdentifierDef*>& TsBuiltInExpressionManager::NameIndex() const {
  if (FIndexDirty) {
    FIndex.clear();
    // Keyed by the upper-cased name, so lookups must upper-case too; a later definition whose name
    // matches an earlier one up to case overwrites it.
    for (int i = 0; i < FDefs.Count(); ++i) FIndex[UpperCase(FDefs.Items(i)->Name())] = FDefs.Items(i);
    FIndexDirty = false;
  }
  return FIndex;
}

TsBuiltInExpressionManager& BuiltinIdentifiers() {
  auto& r = Registry();
  // Created empty on first use, and created empty again after FreeBuiltinIdentifiers; the
  // functions are entered by RegisterBuiltinFunctions, not here.
  if (!r) r = std::make_unique<TsBuiltInExpressionManager>();
  return *r;
}

// Destroys every definition, so any pointer handed out earlier must not be used afterwards.
void FreeBuiltinIdentifiers() { Registry().reset(); }

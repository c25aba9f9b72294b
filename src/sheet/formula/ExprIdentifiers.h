#pragma once
// Names a formula may call or read: identifier definitions (functions with
// their parameter letters and Excel function numbers, variables with a value)
// and the process-wide registry of built-in functions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FormatSettings.h"
#include "sheet/SheetTypes.h"

class TsWorksheet;
class TsExpressionParser;

enum TsResultType : int32_t {
  rtEmpty, rtBoolean, rtInteger, rtFloat, rtDateTime, rtString, rtCell, rtCellRange, rtHyperlink, rtError,
  rtMissingArg, rtAny
};
std::string_view ResultTypeName(TsResultType type);

// A value travelling through a formula: a constant, an argument or a result.
struct TsExpressionResult {
  TsWorksheet* Worksheet = nullptr;
  std::string ResString;
  TsResultType ResultType = rtEmpty;
  bool ResBoolean = false;
  int64_t ResInteger = 0;
  double ResFloat = 0;  // also the day serial of a date/time
  TsErrorValue ResError = errOK;
  uint32_t ResRow = 0, ResCol = 0, ResRow2 = 0, ResCol2 = 0;
  int32_t ResSheet = -1, ResSheet2 = -1;
};
using TsExprParameterArray = std::vector<TsExpressionResult>;

using TsExprFunctionCallBack = void (*)(TsExpressionResult& result, const TsExprParameterArray& args);
using TsExprFunctionEvent = std::function<void(TsExpressionResult& result, const TsExprParameterArray& args)>;

enum TsExprIdentifierType : int32_t { itVariable, itFunctionCallBack, itFunctionHandler };

enum TsBuiltInExprCategory : int32_t {
  bcMath, bcStatistics, bcStrings, bcLogical, bcDateTime, bcLookup, bcInfo, bcUser
};
using TsBuiltInExprCategories = TsSet<TsBuiltInExprCategory, uint8_t>;
constexpr TsBuiltInExprCategories AllBuiltInCategories{bcMath,     bcStatistics, bcStrings, bcLogical,
                                                        bcDateTime, bcLookup,     bcInfo,    bcUser};

// Parameter or result letter to its kind; the letter case is ignored.
TsResultType ResultTypeFromLetter(char letter);

class TsExprIdentifierDefs;

class TsExprIdentifierDef {
public:
  virtual ~TsExprIdentifierDef() = default;

  TsExprIdentifierType IdentifierType = itVariable;
  int32_t ExcelCode = -1;
  bool VariableArgumentCount = false;
  TsExprFunctionEvent OnGetFunctionValue;
  TsExprFunctionCallBack Callback = nullptr;
  TsBuiltInExprCategory Category = bcUser;  // meaningful for built-in definitions
  // The function reads the error values among its arguments itself (IF,
  // ISERROR, COUNT ...); any other function given one, as a value or as the
  // cell an argument refers to, gives that error without being called.
  bool TakesErrorValues = false;

  const std::string& Name() const { return FName; }
  void SetName(std::string_view name);
  const std::string& ParameterTypes() const { return FParameterTypes; }
  void SetParameterTypes(std::string_view letters);
  TsResultType ResultType() const { return FValue.ResultType; }
  void SetResultType(TsResultType type);
  // The variable's value as text, converted by the result type.
  std::string Value() const;
  void SetValue(std::string_view text);
  const TsExpressionResult& ValueRecord() const { return FValue; }

  // Number of parameter letters, negative with a variable count.
  int ArgumentCount() const;
  // Position is 1-based.
  bool IsOptionalArgument(int position) const;
  bool HasFixedArgumentCount() const;

  void Assign(const TsExprIdentifierDef& other);

private:
  friend class TsExprIdentifierDefs;
  void Changed();
  const TFormatSettings& Settings() const;

  TsExprIdentifierDefs* FCollection = nullptr;
  std::string FName;
  std::string FParameterTypes;
  std::string FValueText;
  TsExpressionResult FValue;
};

class TsExprIdentifierDefs {
public:
  explicit TsExprIdentifierDefs(TsExpressionParser* parser = nullptr) : FParser(parser) {}
  TsExprIdentifierDefs(const TsExprIdentifierDefs&) = delete;
  TsExprIdentifierDefs& operator=(const TsExprIdentifierDefs&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TsExprIdentifierDef* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  TsExpressionParser* Parser() const { return FParser; }

  TsExprIdentifierDef* Add();
  TsExprIdentifierDef* AddFunction(std::string_view name, char resultLetter, std::string_view paramLetters,
                                   int32_t excelCode, TsExprFunctionCallBack callback);
  TsExprIdentifierDef* AddVariable(std::string_view name, TsResultType type, std::string_view value);
  int IndexOfIdentifier(std::string_view name) const;
  int IndexOfExcelCode(int32_t code) const;
  TsExprIdentifierDef* FindIdentifier(std::string_view name) const;
  TsExprIdentifierDef* FindIdentifierByExcelCode(int32_t code) const;
  // Raises "Unknown identifier: %s".
  TsExprIdentifierDef* IdentifierByName(std::string_view name) const;

  // Any change of a definition.
  void Update();

private:
  TsExpressionParser* FParser;
  std::vector<std::unique_ptr<TsExprIdentifierDef>> FItems;
};

// The built-in functions, entered once at start-up.
class TsBuiltInExpressionManager {
public:
  TsExprIdentifierDef* AddFunction(TsBuiltInExprCategory category, std::string_view name, char resultLetter,
                                   std::string_view paramLetters, int32_t excelCode,
                                   TsExprFunctionCallBack callback);
  int IdentifierCount() const { return FDefs.Count(); }
  TsExprIdentifierDef* Identifiers(int index) const { return FDefs.Items(index); }
  TsExprIdentifierDef* FindIdentifier(std::string_view name) const { return FDefs.FindIdentifier(name); }
  TsExprIdentifierDef* FindIdentifierByExcelCode(int32_t code) const { return FDefs.FindIdentifierByExcelCode(code); }
  TsExprIdentifierDef* IdentifierByName(std::string_view name) const { return FDefs.IdentifierByName(name); }
  const TsExprIdentifierDefs& Defs() const { return FDefs; }

  // Upper-cased name to definition over every category; rebuilt on change.
  const std::unordered_map<std::string, TsExprIdentifierDef*>& NameIndex() const;

private:
  TsExprIdentifierDefs FDefs;
  mutable std::unordered_map<std::string, TsExprIdentifierDef*> FIndex;
  mutable bool FIndexDirty = true;
};

// The registry, created on first use.
TsBuiltInExpressionManager& BuiltinIdentifiers();
void FreeBuiltinIdentifiers();

/*
 * Builds the objects of a convert session from its convert type and opens session files. The
 * extension=kind list and the per-kind file settings are filled lazily from the derived class's
 * InitSessionKinds and InitFileFilters on first use. OpenConvertSession reads the types from the
 * file, or else from its extension, and brings them to their registered spelling. NewSession then
 * builds the session, which loads the file, and the types are checked again. The model makers
 * choose classes by the 1 To 1, N To 1 or N To N shape, and wizard pages come from GetSessionUI.
 * One application-wide factory pointer is kept here.
 */
#include "engine/ConvertSessionObjectFactory.h"

#include <algorithm>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestSetOptions.h"
#include "engine/ItemMapOptions.h"
#include "engine/LogConvertOutputer.h"
#include "engine/SessionKeys.h"
#include "engine/SourceSetOptions.h"

namespace {
// Not owned; GetSessionObjectFactory returns null until SetSessionObjectFactory has been called.
TConvertSessionObjectFactory* ApplicationFactory = nullptr;

// Being noreturn lets the value-returning methods below end with this call and no return
// statement.
[[noreturn]] void RaiseNotAvailable(const std::string& operation, const std::string& argument) {
  throw ENotSupportedError(operation + " is not available in this product: " + argument);
}
}  // namespace

TConvertSessionObjectFactory* GetSessionObjectFactory() { return ApplicationFactory; }

void SetSessionObjectFactory(TConvertSessionObjectFactory* factory) { ApplicationFactory = factory; }

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

// The Init methods are pure virtual, so they are called here on first use and not from the base
// constructor. The flag is set before the calls, so they run at most once per factory.
void TConvertSessionObjectFactory::EnsureTables() {
  if (FTablesFilled) return;
  FTablesFilled = true;
  InitSessionKinds(FSessionKinds);
  InitFileFilters(FFileSettings);
}

const TStringList& TConvertSessionObjectFactory::SessionKinds() {
  EnsureTables();
  return FSessionKinds;
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) {
  std::string ext = ExtractFileExt(fileName);
  if (ext.empty()) return false;
  // Calling SessionKinds() in the condition fills the tables before FSessionKinds is read
  // directly. The match is exact and case-sensitive, unlike GetKindByExtension: with ".xlf"
  // registered, "a.XLF" is not a session file here, yet GetKindByExtension(".XLF") finds its kind.
  for (int i = 0; i < SessionKinds().Count(); ++i) {
    if (FSessionKinds.Names(i) == ext) return true;
  }
  return false;
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(const std::string& kind) {
  EnsureTables();
  auto it = FFileSettings.find(kind);
  // An unregistered kind gives a default-constructed setting, not an error.
  return it == FFileSettings.end() ? TSessionFileSetting() : it->second;
}

std::string TConvertSessionObjectFactory::GetKindByExtension(const std::string& extension) {
  if (extension.empty()) return std::string();
  for (int i = 0; i < SessionKinds().Count(); ++i) {
    // Entries are tested in list order, and the first extension that matches without regard to
    // case gives the kind.
    if (SameText(FSessionKinds.Names(i), extension)) return FSessionKinds.ValueFromIndex(i);
  }
  return std::string();
}

std::unique_ptr<TTaskSession> TConvertSessionObjectFactory::OpenSession(const std::string& fileName) {
  return OpenConvertSession(fileName);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::OpenConvertSession(const std::string& fileName) {
  std::unique_ptr<TConvertTypeOptions> options = TConvertTypeOptions::CreateFromFile(fileName);
  // A file with no recognized section, or one that leaves a type empty, takes its kind from the
  // extension; an unregistered extension passes an empty convert type.
  if (!options) options = TConvertTypeOptions::CreateByConvertType(GetKindByExtension(ExtractFileExt(fileName)));
  // Older unload sessions chose their file type in the file itself.
  if (options->DestType == "SelectFile")
    options->DestType = TConvertTypeOptions::ReadUnloadDestType(fileName);
  else if (options->DestType == "SelectFileSet")
    options->DestType = TConvertTypeOptions::ReadUnloadDestType(fileName) + "Set";
  // This runs before NewSession so that GetFileSetting, a case-sensitive map lookup, sees the
  // registered spelling. For example, "exceltotable" becomes "ExcelToTable" and its setting is
  // found.
  CheckSessionKind(*options);
  std::unique_ptr<TConvertSession> session = NewSession(std::move(options));
  // Loading may replace the types with the file's own text, which is why they are checked a second
  // time below.
  session->LoadFromFile(fileName);
  // Loading reads the types as the file spells them.
  CheckSessionKind(*session->ConvertTypeOptions());
  return session;
}

void TConvertSessionObjectFactory::CheckSessionKind(TConvertTypeOptions& options) {
  // A hand-written session may name a kind the program does not have: it is
  // refused by the key and the kinds there are, in the letter case they are
  // registered in, instead of failing later in a maker.
  std::vector<std::string> kinds, sources, dests;
  // Keeps only the first of equal values, so each accepted value appears once in an error text.
  auto add = [](std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  };
  for (int i = 0; i < SessionKinds().Count(); ++i) {
    const std::string kind = FSessionKinds.ValueFromIndex(i);
    add(kinds, kind);
    // With the kinds ExcelToTable and ExcelSetToTable, the sources are Excel and ExcelSet, and the
    // destinations are just Table.
    add(sources, TextBefore(kind, "To"));
    add(dests, TextAfter(kind, "To"));
  }
  // An empty value is left as it is. A value matching an accepted one in any case is rewritten to
  // it (for example "excelset" becomes "ExcelSet"); any other value throws.
  auto take = [](std::string& value, const char* key, const std::vector<std::string>& accepted) {
    if (value.empty()) return;
    for (const std::string& a : accepted)
      if (SameText(value, a)) {
        value = a;
        return;
      }
    throw ESessionKeyError(UnknownKeyValueText(key, value, JoinStrings(accepted, ", ") + " (in any letter case)"));
  };
  take(options.ConvertType, "ConvertType", kinds);
  take(options.SourceType, "SourceType", sources);
  take(options.DestType, "DestType", dests);
}

// A new executor is made on each call.
std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::NewExecutor(const std::string&) {
  return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::NewOutputer(const std::string&, const std::string& logFile) {
  auto outputer = std::make_unique<TLogConvertOutputer>();
  outputer->SetLogFile(logFile);
  return outputer;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> options) {
  // The setting is read before options is moved into the session; after the move the pointer is
  // empty.
  TSessionFileSetting setting = GetFileSetting(options->ConvertType);
  auto session = std::make_unique<TConvertSession>(std::move(options), this);
  session->SetFileSetting(setting);
  return session;
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& options) {
  // A plain source with a set destination matches none of the three shapes and reaches the throw.
  // For set sources the item type is passed: "ExcelSet" gives "Excel".
  if (options.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(*this, options.SourceType);
  if (options.IsNTo1())
    return std::make_unique<TNItemSourceSetOptions>(*this, GetSetItemType(options.SourceType), SetTypeNTo1);
  if (options.IsNToN())
    return std::make_unique<TNItemSourceSetOptions>(*this, GetSetItemType(options.SourceType), SetTypeNToN);
  throw Exception("TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " +
                  options.GetTypesText());
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& options) {
  // Both of these shapes write to a single destination, so the destination type is passed
  // unchanged.
  if (options.Is1To1() || options.IsNTo1()) return std::make_unique<T1ItemDestSetOptions>(*this, options.DestType);
  if (options.IsNToN()) return std::make_unique<TNItemDestSetOptions>(*this, GetSetItemType(options.DestType));
  throw Exception("TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " +
                  options.GetTypesText());
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& options) {
  if (options.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
  if (options.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
  // Only the N To N map model is given the factory and the options.
  if (options.IsNToN()) return std::make_unique<TNToNItemMapOptions>(*this, options);
  throw Exception("TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " +
                  options.GetTypesText());
}

std::unique_ptr<TWizardDlg> TConvertSessionObjectFactory::NewItemMapDlg() { return GetSessionUI().NewItemMapDlg(); }

std::unique_ptr<TWizardDlg> TConvertSessionObjectFactory::NewSummaryDlg(const TConvertTypeOptions& options) {
  // Exact comparison, so a "TableSet" destination gets the simple summary.
  if (options.DestType == "Table") return GetSessionUI().NewPreviewSummaryDlg();
  return GetSessionUI().NewSimpleSummaryDlg();
}

std::unique_ptr<TWizardDlg> TConvertSessionObjectFactory::NewOutputDlg(const TConvertTypeOptions& options) {
  // Both N To 1 and N To N get the all-items page.
  if (options.Is1To1()) return GetSessionUI().NewOutputDlg();
  return GetSessionUI().NewOutputAllDlg();
}

bool TConvertSessionObjectFactory::IsFileSourceType(const std::string& type) {
  // The comparison is case-sensitive, so "csv" or "CSV" is not a file source type.
  static const char* const types[] = {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"};
  for (const char* t : types) {
    if (type == t) return true;
  }
  return false;
}

std::unique_ptr<TWizardDlg> TConvertSessionObjectFactory::NewSetTargetSetDlg(const TConvertTypeOptions& options) {
  // The base always throws ENotSupportedError; a product that has this page overrides the method.
  RaiseNotAvailable("TConvertSessionObjectFactory.NewSetTargetSetDlg", options.GetTypesText());
}

// The base returns null.
TFileDestObject* TConvertSessionObjectFactory::NewFileDestObject(TTableStruct*) { return nullptr; }

std::unique_ptr<TDestItemSetObject> TConvertSessionObjectFactory::NewDestItemSetObject(const std::string& itemType) {
  // The base always throws for the N To N objects; the two translator makers below do the same.
  RaiseNotAvailable("TConvertSessionObjectFactory.NewDestItemSetObject", itemType);
}

std::unique_ptr<TItemTranslator> TConvertSessionObjectFactory::NewSourceItemTranslator(const std::string& itemType) {
  RaiseNotAvailable("TConvertSessionObjectFactory.NewSourceItemTranslator", itemType);
}

std::unique_ptr<TItemTranslator> TConvertSessionObjectFactory::NewDestItemTranslator(const std::string& itemType) {
  RaiseNotAvailable("TConvertSessionObjectFactory.NewDestItemTranslator", itemType);
}

/*
 * Supplies this product's kinds, file filters, pages and option models for .xlf and .xln sessions
 * that load workbooks into a table. Option models come from makers held in a function-local
 * static, which RegisterCorbeloModelMakers replaces whole. An empty maker makes its request throw
 * ENotSupportedError. Each method first rejects types outside the product with Exception.
 */
#include "engine/CorbeloSessionObjectFactory.h"

#include "app/SysUtils.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestOptions.h"
#include "engine/SourceOptions.h"
#include "engine/SourceSetChoiceOptions.h"

namespace {
TCorbeloModelMakers& Makers() {
  // A function-local static is built on first use, so a registration made from another unit's
  // start-up code finds it ready.
  static TCorbeloModelMakers makers;
  return makers;
}

template <typename T>
std::unique_ptr<T> MakeOrRaise(const std::function<std::unique_ptr<T>()>& maker, const std::string& operation,
                               const std::string& className) {
  // An empty maker throws, naming the operation and the class, instead of calling an empty
  // std::function.
  if (!maker) throw ENotSupportedError(operation + ": " + className + " is not available yet.");
  return maker();
}
}  // namespace

// The whole struct is replaced, so a member left empty here removes a maker that was registered
// earlier.
void RegisterCorbeloModelMakers(const TCorbeloModelMakers& makers) { Makers() = makers; }

void TCorbeloSessionObjectFactory::InitSessionKinds(TStringList& kinds) {
  // Name=value pairs of extension and kind, read by the base through Names and ValueFromIndex.
  kinds.Add(".xlf=ExcelToTable");
  kinds.Add(".xln=ExcelSetToTable");
}

void TCorbeloSessionObjectFactory::InitFileFilters(std::map<std::string, TSessionFileSetting>& settings) {
  // The keys must match the kinds above letter for letter, because GetFileSetting looks them up
  // case-sensitively.
  settings["ExcelToTable"] = TSessionFileSetting{"1 To 1 Excel Load Session (*.xlf)|*.xlf", "xlf", "Load"};
  settings["ExcelSetToTable"] = TSessionFileSetting{"N To 1 Excel Load Session (*.xln)|*.xln", "xln", "Load"};
}

std::unique_ptr<TWizardDlg> TCorbeloSessionObjectFactory::NewSourceSetDlg(const TConvertTypeOptions& options) {
  if (options.SourceType != "ExcelSet")
    throw Exception("TCorbeloSessionObjectFactory.NewSourceSetDlg Error: " + options.GetTypesText());
  // With no masks maker registered, the folder page gets "*.*".
  return GetSessionUI().NewOpenFolderDlg(Makers().FolderFileMasks ? Makers().FolderFileMasks() : "*.*");
}

std::unique_ptr<TWizardDlg> TCorbeloSessionObjectFactory::NewOpenSourceDlg(const TConvertTypeOptions& options) {
  // The set item type is compared, so both "Excel" and "ExcelSet" sources are accepted.
  if (GetSetItemType(options.SourceType) != "Excel")
    throw Exception("TCorbeloSessionObjectFactory.NewOpenSourceDlg Error: " + options.GetTypesText());
  return GetSessionUI().NewOpenExcelDlg();
}

std::unique_ptr<TWizardDlg> TCorbeloSessionObjectFactory::NewSetTargetDlg(const TConvertTypeOptions& options) {
  if (GetSetItemType(options.DestType) != "Table")
    throw Exception("TCorbeloSessionObjectFactory.NewSetTargetDlg Error: " + options.GetTypesText());
  return GetSessionUI().NewSetTableDlg();
}

std::unique_ptr<TSourceOptions> TCorbeloSessionObjectFactory::NewSourceOptions(const std::string& itemType) {
  if (itemType != "Excel") throw Exception("TCorbeloSessionObjectFactory.NewSourceOptions Error: " + itemType);
  return MakeOrRaise(Makers().ExcelSourceOptions, "TCorbeloSessionObjectFactory.NewSourceOptions",
                     "TExcelSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TCorbeloSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& itemType) {
  if (itemType != "Excel")
    throw Exception("TCorbeloSessionObjectFactory.NewSourceSetChoiceOptions Error: " + itemType);
  return MakeOrRaise(Makers().FolderChoiceOptions, "TCorbeloSessionObjectFactory.NewSourceSetChoiceOptions",
                     "TFolderChoiceOptions");
}

std::unique_ptr<TDestOptions> TCorbeloSessionObjectFactory::NewDestOptions(const std::string& itemType) {
  if (itemType != "Table") throw Exception("TCorbeloSessionObjectFactory.NewDestOptions Error: " + itemType);
  return MakeOrRaise(Makers().TableDestOptions, "TCorbeloSessionObjectFactory.NewDestOptions", "TTableDestOptions");
}

std::unique_ptr<TDestDataViewer> TCorbeloSessionObjectFactory::NewDestDataViewer(const std::string& destType) {
  // Both "Table" and "TableSet" destinations get the table viewer.
  if (GetSetItemType(destType) != "Table")
    throw Exception("TCorbeloSessionObjectFactory.NewDestDataViewerError DestType: " + destType);
  return GetSessionUI().NewTableDestDataViewer();
}

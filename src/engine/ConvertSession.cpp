/*
 * Builds a load session whose constructor creates six option models and keeps them in one owning
 * list in a fixed order. It also wires the item map to the source and destination sets. Saving,
 * loading and comparing walk that list in order against one INI section, which defaults to
 * "Convert". SelectItem points the shared convert item at the current models, which it borrows, so
 * the convert item must be destroyed before the models.
 */
#include "engine/ConvertSession.h"

#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/DestSetOptions.h"
#include "engine/ItemMapOptions.h"
#include "engine/SessionManager.h"
#include "engine/SourceSetOptions.h"

namespace {
// When no factory is given, the application's session object factory is used; with neither,
// construction fails before any model is made.
TConvertSessionObjectFactory& FactoryOrRaise(TConvertSessionObjectFactory* factory) {
  if (!factory) factory = GetSessionObjectFactory();
  if (!factory) throw Exception("TConvertSession: no session object factory is set.");
  return *factory;
}

// Moves a model into the owning list and returns its raw pointer. The pointer stays valid as the
// vector grows, because only the unique_ptr moves, not the model.
template <typename T>
T* Keep(std::vector<std::unique_ptr<TDataConvertModel>>& models, std::unique_ptr<T> model) {
  T* raw = model.get();
  models.push_back(std::move(model));
  return raw;
}
}  // namespace

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> convertTypeOptions,
                                 TConvertSessionObjectFactory* factory)
    : FFactory(&FactoryOrRaise(factory)) {
  const TConvertTypeOptions& types = *convertTypeOptions;
  auto sourceSet = FFactory->NewSourceSetOptions(types);
  auto destSet = FFactory->NewDestSetOptions(types);
  auto itemMap = FFactory->NewItemMapOptions(types);
  // The item map gets the sets before they move into FModels; its pointers stay valid because the
  // models themselves never move.
  itemMap->SetSourceSetOptions(sourceSet.get());
  itemMap->SetDestSetOptions(destSet.get());
  // The push order fixes the order of FModels, and with it the order in which the file is saved,
  // loaded and compared.
  FConvertTypeOptions = Keep(FModels, std::move(convertTypeOptions));
  FSourceSetOptions = Keep(FModels, std::move(sourceSet));
  FDestSetOptions = Keep(FModels, std::move(destSet));
  FItemMapOptions = Keep(FModels, std::move(itemMap));
  FRowsSelectOptions = Keep(FModels, std::make_unique<TConvertRowsSelectOptions>());
  FMiscOptions = Keep(FModels, std::make_unique<TConvertMiscOptions>());
  FConvertItem = std::make_unique<TConvertItem>();
  if (TSessionManager* manager = GetSessionManager()) RecentList = &manager->RecentTasks();
}

TConvertSession::~TConvertSession() {
  // The convert item borrows the models: it goes first.
  FConvertItem.reset();
}

TSourceOptions* TConvertSession::CurrentSourceOptions() const { return FSourceSetOptions->GetSourceOptions(); }

TDestOptions* TConvertSession::CurrentDestOptions() const { return FDestSetOptions->GetDestOptions(); }

void TConvertSession::SaveToFile(const std::string& fileName) {
  TTaskSession::SaveToFile(fileName);
  SaveModels(fileName);
  KeepFileSummary();
}

void TConvertSession::SaveModels(const std::string& fileName) {
  if (Section.empty()) Section = "Convert";
  for (auto& model : FModels) model->SaveToFile(fileName, Section);
}

void TConvertSession::LoadFromFile(const std::string& fileName) { LoadModels(fileName, nullptr); }

void TConvertSession::LoadFromFile(const std::string& fileName, std::string& sourceProblem) {
  sourceProblem.clear();
  LoadModels(fileName, &sourceProblem);
}

void TConvertSession::LoadModels(const std::string& fileName, std::string* sourceProblem) {
  TTaskSession::LoadFromFile(fileName);
  if (Section.empty()) Section = "Convert";
  // Only a failure of the source set can be collected, and only when the caller passed
  // sourceProblem. Any other model's exception, or any exception when sourceProblem is null,
  // propagates and ends the load.
  const TDataConvertModel* source = FSourceSetOptions;
  for (auto& model : FModels) {
    try {
      model->LoadFromFile(fileName, Section);
      model->AfterLoad();
    } catch (const std::exception& e) {
      if (!sourceProblem || model.get() != source) throw;
      *sourceProblem = ErrorReason(e);
    }
  }
  // A file that names no convert type gets one from its extension.
  if (FConvertTypeOptions->ConvertType.empty())
    FConvertTypeOptions->ConvertType = FFactory->GetKindByExtension(ExtractFileExt(fileName));
  KeepFileSummary();
  // A load that recorded a source problem is kept off the recent list.
  if (!sourceProblem || sourceProblem->empty()) AddToRecentList(fileName);
}

bool TConvertSession::IsEqual(const TTaskSession& other) {
  auto* o = dynamic_cast<const TConvertSession*>(&other);
  // A session that is not a convert session, or that has a different number of models, is unequal;
  // otherwise the models are compared pairwise in list order.
  if (!o || o->FModels.size() != FModels.size()) return false;
  for (size_t i = 0; i < FModels.size(); ++i) {
    if (!FModels[i]->IsEqual(*o->FModels[i])) return false;
  }
  return true;
}

bool TConvertSession::IsEmpty() {
  // A session with a file name is never empty; without one, it is empty when it has no destination
  // text or no items.
  if (!FileName.empty()) return false;
  return FDestSetOptions->GetDestText().empty() || FItemMapOptions->GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::Clone() { return FFactory->NewSession(FConvertTypeOptions->Clone()); }

std::string TConvertSession::GetSummary() {
  return "From : " + FSourceSetOptions->GetSourceText() + "\r\n" + "To : " + FDestSetOptions->GetDestText();
}

int TConvertSession::ItemCount() { return FItemMapOptions->GetItemCount(); }

void TConvertSession::SelectItem(int index) {
  FItemMapOptions->SelectItem(index);
  TLogger* log = TLog::GetGlobalLogger();
  for (auto& model : FModels) log->Debug(model->Describe());
  // With more than one item, Prepare offers source samples to the writer even when the destination
  // type is not "Table".
  FConvertItem->IsMultiItem = ItemCount() > 1;
  FConvertItem->ConvertTypeOptions = FConvertTypeOptions;
  FConvertItem->SourceOptions = CurrentSourceOptions();
  FConvertItem->DestOptions = CurrentDestOptions();
  FConvertItem->RowsSelectOptions = FRowsSelectOptions;
  FConvertItem->MiscOptions = FMiscOptions;
  // The source text of a workbook also names the sheet: compare the file itself.
  std::string dataFile = CurrentSourceOptions()->GetSourceProperty("datafile");
  // Comparing against the datafile property, not the source text, catches a log file that equals
  // the workbook whichever sheet is chosen.
  if (!FMiscOptions->LogFile.empty() && SameFilePath(FMiscOptions->LogFile, dataFile))
    throw Exception("Log File can not set to Source Data File.");
}

bool TConvertSession::NeedWriteData() { return CurrentDestOptions()->NeedWriteData(); }

void TConvertSession::AfterConvertItem(int index) { FItemMapOptions->AfterConvertItem(index); }

std::string TConvertSession::GetSourceShortName() { return CurrentSourceOptions()->GetSourceShortName(); }

std::string TConvertSession::GetDestShortName() { return CurrentDestOptions()->GetDestShortName(); }

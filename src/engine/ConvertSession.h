#pragma once
// A load session: six option models saved in one INI file, and the convert
// item that a run refills for each item of the set.
#include <memory>
#include <string>
#include <vector>

#include "engine/TaskSession.h"

class TDataConvertModel;
class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TConvertItem;
class TConvertSessionObjectFactory;
class TSourceOptions;
class TDestOptions;

class TConvertSession : public TTaskSession {
public:
  // Takes the convert type options; the models of that type come from the
  // factory (the application's session object factory when none is given).
  explicit TConvertSession(std::unique_ptr<TConvertTypeOptions> convertTypeOptions,
                           TConvertSessionObjectFactory* factory = nullptr);
  ~TConvertSession() override;

  TConvertTypeOptions* ConvertTypeOptions() const { return FConvertTypeOptions; }
  TSourceSetOptions* SourceSetOptions() const { return FSourceSetOptions; }
  TDestSetOptions* DestSetOptions() const { return FDestSetOptions; }
  TItemMapOptions* ItemMapOptions() const { return FItemMapOptions; }
  TConvertRowsSelectOptions* RowsSelectOptions() const { return FRowsSelectOptions; }
  TConvertMiscOptions* MiscOptions() const { return FMiscOptions; }
  // The six models in file order.
  const std::vector<std::unique_ptr<TDataConvertModel>>& Models() const { return FModels; }
  TConvertItem* ConvertItem() const { return FConvertItem.get(); }
  TConvertSessionObjectFactory* Factory() const { return FFactory; }
  // The current item's source and destination options.
  TSourceOptions* CurrentSourceOptions() const;
  TDestOptions* CurrentDestOptions() const;

  void SaveToFile(const std::string& fileName) override;
  // Every model in list order, each followed at once by its AfterLoad; then
  // the file goes to the recent list.
  void LoadFromFile(const std::string& fileName) override;
  // The same, but a source that cannot be read (its workbook moved, its sheet
  // renamed) does not stop the load: the source keeps the settings read, the
  // other models load, the reason goes to sourceProblem and the file is not
  // added to the recent list. The window opens such a session to fix it.
  void LoadFromFile(const std::string& fileName, std::string& sourceProblem);
  bool IsEqual(const TTaskSession& other) override;
  void SaveModels(const std::string& fileName) override;
  bool IsEmpty() override;
  // A new session of the same convert type (the other models are not copied).
  std::unique_ptr<TTaskSession> Clone() override;
  // "From : <source>" CR LF "To : <destination>".
  std::string GetSummary() override;

  int ItemCount();
  // Prepares the convert item for item `index` of the set.
  void SelectItem(int index);
  bool NeedWriteData();
  void AfterConvertItem(int index);
  std::string GetSourceShortName();
  std::string GetDestShortName();

private:
  void LoadModels(const std::string& fileName, std::string* sourceProblem);
  TConvertSessionObjectFactory* FFactory;
  std::vector<std::unique_ptr<TDataConvertModel>> FModels;
  TConvertTypeOptions* FConvertTypeOptions = nullptr;
  TSourceSetOptions* FSourceSetOptions = nullptr;
  TDestSetOptions* FDestSetOptions = nullptr;
  TItemMapOptions* FItemMapOptions = nullptr;
  TConvertRowsSelectOptions* FRowsSelectOptions = nullptr;
  TConvertMiscOptions* FMiscOptions = nullptr;
  std::unique_ptr<TConvertItem> FConvertItem;
};

#pragma once
// This product's session object factory: workbook sources (one file, or the
// files of a folder) loaded into a database table. Its option models are
// registered by the units that implement them; its pages come from the
// windows.
#include <functional>
#include <memory>
#include <string>

#include "engine/ConvertSessionObjectFactory.h"

// Makers of the product's concrete option models, registered at start-up by
// the units that implement them.
struct TCorbeloModelMakers {
  std::function<std::unique_ptr<TSourceOptions>()> ExcelSourceOptions;
  std::function<std::unique_ptr<TSourceSetChoiceOptions>()> FolderChoiceOptions;
  std::function<std::unique_ptr<TDestOptions>()> TableDestOptions;
  // The folder page's file masks, joined by ";" (none registered: "*.*").
  std::function<std::string()> FolderFileMasks;
};

// Replaces the registered makers (an empty member leaves that model unavailable).
void RegisterCorbeloModelMakers(const TCorbeloModelMakers& makers);

class TCorbeloSessionObjectFactory : public TConvertSessionObjectFactory {
public:
  // ".xlf" -> "ExcelToTable", ".xln" -> "ExcelSetToTable".
  void InitSessionKinds(TStringList& kinds) override;
  void InitFileFilters(std::map<std::string, TSessionFileSetting>& settings) override;
  std::unique_ptr<TWizardDlg> NewSourceSetDlg(const TConvertTypeOptions& options) override;
  std::unique_ptr<TWizardDlg> NewOpenSourceDlg(const TConvertTypeOptions& options) override;
  std::unique_ptr<TWizardDlg> NewSetTargetDlg(const TConvertTypeOptions& options) override;
  std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& itemType) override;
  std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& itemType) override;
  std::unique_ptr<TDestOptions> NewDestOptions(const std::string& itemType) override;
  std::unique_ptr<TDestDataViewer> NewDestDataViewer(const std::string& destType) override;
};

#pragma once
// The one place that knows which classes make up a session of each kind:
// sessions, option models, executors, outputers and wizard pages, by convert
// type or item type. Products derive from it to supply their concrete
// sources, destinations and pages.
#include <map>
#include <memory>
#include <string>

#include "app/StringList.h"
#include "engine/SessionObjectFactory.h"
#include "engine/SessionUI.h"
#include "engine/TaskSession.h"

class TConvertSession;
class TConvertTypeOptions;
class TSourceOptions;
class TSourceSetOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetOptions;
class TDestItemSetObject;
class TItemMapOptions;
class TItemTranslator;
class TTableStruct;

// The writer-holding object of file destinations (none in this product).
class TFileDestObject;

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
  TConvertSessionObjectFactory();
  ~TConvertSessionObjectFactory() override;

  // The extension (from the last dot, dot included) is exactly, case
  // included, that of a registered kind.
  bool IsSessionFile(const std::string& fileName) override;
  std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName) override;
  // A new convert session executor (the file name is not used).
  std::unique_ptr<TSessionExecutor> NewExecutor(const std::string& fileName) override;
  // A log outputer writing to the log file.
  std::unique_ptr<TOutputer> NewOutputer(const std::string& fileName, const std::string& logFile) override;

  // Session kinds: extension=kind pairs; file settings by kind.
  const TStringList& SessionKinds();
  // The kind's setting; an empty one for an unregistered kind.
  TSessionFileSetting GetFileSetting(const std::string& kind);
  // The kind of an extension, compared without regard to case; "" when none.
  std::string GetKindByExtension(const std::string& extension);

  // Opens a session file as a convert session: convert type from the file's
  // section, or from its extension; then the session of that type loads it.
  std::unique_ptr<TConvertSession> OpenConvertSession(const std::string& fileName);
  // The session's kind and its source and destination types, where given,
  // each one of the registered kinds' in any letter case (made their
  // registered spelling); ESessionKeyError naming the key and the accepted
  // values otherwise.
  void CheckSessionKind(TConvertTypeOptions& options);
  std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> options);
  // By the shape of the convert type (1 To 1, N To 1, N To N, tested in that order).
  std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& options);
  std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& options);
  std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& options);
  std::unique_ptr<TWizardDlg> NewItemMapDlg();
  // The preview summary for a table destination, else the simple one.
  std::unique_ptr<TWizardDlg> NewSummaryDlg(const TConvertTypeOptions& options);
  // The single-item output page for 1 To 1, else the all-items page.
  std::unique_ptr<TWizardDlg> NewOutputDlg(const TConvertTypeOptions& options);
  // "Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf" (exact letters).
  static bool IsFileSourceType(const std::string& type);

  virtual void InitSessionKinds(TStringList& kinds) = 0;
  virtual void InitFileFilters(std::map<std::string, TSessionFileSetting>& settings) = 0;
  virtual std::unique_ptr<TWizardDlg> NewSourceSetDlg(const TConvertTypeOptions& options) = 0;
  virtual std::unique_ptr<TWizardDlg> NewSetTargetSetDlg(const TConvertTypeOptions& options);
  virtual std::unique_ptr<TWizardDlg> NewOpenSourceDlg(const TConvertTypeOptions& options) = 0;
  virtual std::unique_ptr<TWizardDlg> NewSetTargetDlg(const TConvertTypeOptions& options) = 0;
  virtual std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& itemType) = 0;
  virtual std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& itemType) = 0;
  // None: no file destinations are formed by this family's base.
  virtual TFileDestObject* NewFileDestObject(TTableStruct* tableStruct);
  virtual std::unique_ptr<TDestOptions> NewDestOptions(const std::string& itemType) = 0;
  // The N To N objects; a product without N To N sessions raises.
  virtual std::unique_ptr<TDestItemSetObject> NewDestItemSetObject(const std::string& itemType);
  virtual std::unique_ptr<TItemTranslator> NewSourceItemTranslator(const std::string& itemType);
  virtual std::unique_ptr<TItemTranslator> NewDestItemTranslator(const std::string& itemType);
  virtual std::unique_ptr<TDestDataViewer> NewDestDataViewer(const std::string& destType) = 0;

private:
  void EnsureTables();
  bool FTablesFilled = false;
  TStringList FSessionKinds;
  std::map<std::string, TSessionFileSetting> FFileSettings;
};

// The application's session object factory (not owned; set at start-up).
TConvertSessionObjectFactory* GetSessionObjectFactory();
void SetSessionObjectFactory(TConvertSessionObjectFactory* factory);

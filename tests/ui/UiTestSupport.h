#pragma once
// What the window tests share: one headless application, and a target
// database published as the program's target side with the session
// factory, the session manager, the window's pages and a scripted prompter.
#include <memory>
#include <string>
#include <vector>

#include "dac/DacTestSupport.h"
#include "support/TempDir.h"
#include "ui/Prompter.h"

class QApplication;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TCorbeloSessionObjectFactory;
class TSessionManager;
class TSessionUIRegistration;

// The application on the offscreen platform, made on first use.
QApplication& UiApp();

using TRows = std::vector<std::vector<std::string>>;

struct TUiEnvironment {
  explicit TUiEnvironment(const TDacTarget& target);
  ~TUiEnvironment();

  TDacTarget Target;
  TempDir Folder{"tallowin-ui"};
  TScriptedPrompter Prompter;
  std::unique_ptr<TDBObjectFactory> DB;
  std::unique_ptr<TDBConvertObjectFactory> Convert;
  std::unique_ptr<TCorbeloSessionObjectFactory> Sessions;
  std::unique_ptr<TSessionManager> Manager;
  std::unique_ptr<TSessionUIRegistration> UI;

  void Exec(const std::string& sql);
  // Every row, values as text ("<null>" for NULL).
  TRows Query(const std::string& sql);
  // The logon arguments of the built program for this target.
  std::vector<std::string> ProgramLogonArgs() const;
};

// A workbook of the window tests.
std::string UiData(const std::string& name);
// LibreOffice's "as shown" CSV of a fixture.
TRows ReadShownCsv(const std::string& path);

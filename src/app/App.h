#pragma once
// The application object chain: TApp < TDataApp < TConvertApp < TDBConvertApp
// < TCorbelo < TTallowin. Exactly one instance exists per process; the last
// class creates it. The classes of this layer hold what the whole family shares;
// the product classes that tie the upper layers together live beside main.
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TFileLogAppender;

// The largest number of rows between two progress redraws (set by the
// application's defaults, read by the progress monitors).
extern int ProgressStepCap;

// Objects the application owns whose classes live in the layers above: the
// deleter is bound where the class is complete (see MakeOwned).
template <class T>
using TOwned = std::unique_ptr<T, void (*)(T*)>;

template <class T>
TOwned<T> MakeOwned(T* object) {
  return TOwned<T>(object, [](T* p) { delete p; });
}

template <class T>
TOwned<T> NoOwned() {
  return TOwned<T>(nullptr, [](T*) {});
}

// The executable's file name without folder and without the first ".exe"
// (exact case): the application's name, which main hands to
// SetApplicationName (Utils.h) before anything reads it.
std::string ApplicationNameFromExe(const std::string& exePath);

class TApp {
public:
  virtual ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  // The singleton; raises "TApp not create." when none exists.
  static TApp* Instance();
  static bool HasInstance() { return FInstance != nullptr; }
  // True only when the application object exists and runs with windows.
  static bool IsGuiMode();
  // Lets tests run window-mode behaviour without an application object.
  static void SetGuiModeForTesting(bool on);
  // The process's arguments (without the program), handed over by main before
  // the instance is created.
  static void SetCommandLine(std::vector<std::string> args);
  static const std::vector<std::string>& CommandLineArgs();

  const std::string& GetAppName() const { return FAppName; }

  virtual bool HasCommandLine() const;
  virtual void InitDefaults() {}
  // Runs the program; returns the process exit status.
  virtual int Run();
  // Returns whether a command line was processed (the caller does not use it).
  virtual bool ProcessCommandLine() { return false; }
  virtual std::string GetSystemInfo();

  // The window toolkit's application-wide exception handler.
  void HandleException(const std::exception& error);

  // Exit status of the run (0 success, 2 rows rejected, 1 failure).
  int ExitCode() const { return FExitCode; }
  void SetExitCode(int code) { FExitCode = code; }

protected:
  TApp();
  // Window start sequence and the error memory log of window mode: the user
  // interface layer provides them through the product class.
  virtual int RunGui();
  virtual void StartErrorMemoryLog() {}
  virtual void StopErrorMemoryLog() {}
  virtual void ClearErrorMemoryLog() {}
  virtual void ShowExceptionReport(const std::string& message) { (void)message; }

  void InitLogs();
  void DoneLogs();

  // The singleton is kept here; TConvertApp::Run frees it. It stays reachable
  // while its parts are freed and is cleared last, by ~TApp.
  static TApp* FInstance;
  static void FreeInstance();

private:
  static bool FGuiModeForTesting;
  bool FGuiMode = false;
  std::unique_ptr<TFileLogAppender> FExceptionLogAppender;
  std::string FAppName;
  int FExitCode = 0;
};

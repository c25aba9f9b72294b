#pragma once
// A saved task: everything needed to repeat it, kept in one INI file.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TMRUListFileStore;

// One per session kind, kept by the session object factory.
struct TSessionFileSetting {
  std::string Filter;      // the file dialog's filter
  std::string DefaultExt;  // without the dot
  std::string Section;     // the INI section the session's models write into
};

class TTaskSession {
public:
  TTaskSession() = default;
  virtual ~TTaskSession() = default;
  TTaskSession(const TTaskSession&) = delete;
  TTaskSession& operator=(const TTaskSession&) = delete;

  std::string Filter;
  std::string DefaultExt;
  std::string Section;
  // The file last saved to or loaded from; empty for a new session.
  std::string FileName;
  // The saved-tasks list (not owned; may be none).
  TMRUListFileStore* RecentList = nullptr;

  void SetFileSetting(const TSessionFileSetting& setting);
  void SetRecentList(TMRUListFileStore* list) { RecentList = list; }

  // Remembers the name, keeps a ".bak" copy of an existing file and adds the
  // name to the recent list; subclasses then write their content. A file
  // that is there but holds no session is refused (Exception), untouched.
  virtual void SaveToFile(const std::string& fileName);
  // Remembers the name; subclasses then read, and add the name to the recent
  // list once the whole file was read: a file that fails to open is not
  // offered again.
  virtual void LoadFromFile(const std::string& fileName);
  virtual bool IsEqual(const TTaskSession& other) = 0;
  // Writes the content into the file (no backup, no recent list).
  virtual void SaveModels(const std::string& fileName) = 0;
  virtual bool IsEmpty() = 0;
  virtual std::unique_ptr<TTaskSession> Clone() = 0;
  virtual std::string GetSummary() = 0;

  // True for a new session, or when a copy freshly loaded from the file
  // differs (also when the file can no longer be loaded).
  bool IsModified();
  // The file name, or the summary of a session never saved.
  std::string GetDisplayName();
  // The summary of the load its file holds ("From : ... To : ..."), where
  // the session's source or destination changed since it was loaded from
  // that file or last saved there: saving there would replace that other
  // load, which a batch file made for it still runs. Empty for a new
  // session and for one whose file holds its own source and destination.
  std::string OtherLoadInFile();
  // What its load or save warned of (a recent list that could not be
  // written), handed out once: a run says it in its log.
  std::vector<std::string> TakeWarnings() { return std::exchange(FWarnings, {}); }

protected:
  void AddToRecentList(const std::string& fileName);
  // Notes the summary of what its file now holds, once it was read or written.
  void KeepFileSummary() { FFileSummary = GetSummary(); }

private:
  std::vector<std::string> FWarnings;
  std::string FFileSummary;  // the summary of the load its file holds
};

#pragma once
// Whether errors were logged while the window ran: an error-level memory log
// on "Global". After a load the session executor asks Check, which tells
// the errors the load logged as a plain message (they are the user's to
// fix: rejected rows, a missing file, the server's refusal).
#include <string>

class TMemoryLogAppender;

class TExceptionStat {
public:
  // Starts the error memory (level error, at most 1024 characters) and
  // lets the engine's check after a load reach Check.
  static void Init();
  static void Done();
  // Empties the error memory.
  static void Clear();
  // When errors were logged: a message telling them (or, while a TLoadErrors
  // exists, the errors handed to it), then Clear. The engine's title is not shown.
  static void Check(const std::string& message);
  // The error memory; none before Init and after Done.
  static TMemoryLogAppender* Appender();
};

// While one exists, the check after a load hands the errors the load logged
// to it instead of telling them: the run page tells them with the rows' details.
class TLoadErrors {
public:
  TLoadErrors();
  ~TLoadErrors();
  TLoadErrors(const TLoadErrors&) = delete;
  TLoadErrors& operator=(const TLoadErrors&) = delete;
  // The error lines the checks handed over.
  const std::string& Logged() const { return FLogged; }

private:
  friend class TExceptionStat;
  std::string FLogged;
  TLoadErrors* FOuter;
};

#pragma once
// Whether errors were logged while the window ran: an error-level memory log
// on "Global". After a load the session executor asks Check, which shows
// the exception report when the load logged errors.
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
  // When errors were logged: the exception report for the message, then Clear.
  static void Check(const std::string& message);
  // The error memory; none before Init and after Done.
  static TMemoryLogAppender* Appender();
};

#pragma once
// The process-wide debug memory log (shown in the exception report and the
// log viewer) and a set of keys marking what was already logged this run.
#include <string>

class TMemoryLogAppender;

class TDebugHelper {
public:
  static constexpr int DebugLogMaxSize = 524288;

  // Creates the debug-level memory log on "Global" and the seen-set (log unit start).
  static void Init();
  // Frees both (log unit end).
  static void Done();

  // The debug log's text; empty when the log is not started.
  static std::string GetLogText();
  // Empties the debug log and the seen-set.
  static void ClearLog();
  // Keys compare without regard to ASCII letter case.
  static void MarkSeen(const std::string& key);
  static bool IsSeen(const std::string& key);
  // The debug log's appender; none when not started.
  static TMemoryLogAppender* GetLogAppender();
};

#pragma once
// Keeps the lines in memory, cut back to a maximum size now and then.
#include <string>

#include "LogAppender.h"
#include "StringList.h"

class TMemoryLogAppender : public TLogAppender {
public:
  TMemoryLogAppender() = default;

  // Adds "yyyy-mm-dd hh:mm:ss:zzz" TAB text. Every 1001st append checks the
  // size: when the whole text is longer than the maximum it becomes "......"
  // followed by the last (maximum - 6) characters.
  void Append(const std::string& text) override;
  // All lines, each followed by a line break (LF).
  std::string GetText() const;
  void Clear();

  // Characters; 0 means no limit.
  int MaxSize() const { return FMaxSize; }
  void SetMaxSize(int maxSize) { FMaxSize = maxSize; }
  int AppendCount() const { return FAppendCount; }
  const TStringList& Lines() const { return FLines; }

private:
  TStringList FLines;
  size_t FTextLength = 0;  // length of GetText(), kept up to date
  int FMaxSize = 0;
  int FAppendCount = 0;
};

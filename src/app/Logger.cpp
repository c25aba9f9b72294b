#include "Logger.h"

#include <algorithm>

#include "app/TextEncoding.h"

TLogger::TLogger(std::string name) : FName(std::move(name)) {}

TLogger::~TLogger() {
  for (TLogAppender* a : FAppenders) std::erase(a->FLoggers, this);
}

void TLogger::AddAppender(TLogAppender* appender) {
  if (!appender || FInert) return;
  FAppenders.push_back(appender);
  appender->FLoggers.push_back(this);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
  if (!appender) return;
  Forget(appender);
  std::erase(appender->FLoggers, this);
}

void TLogger::Forget(TLogAppender* appender) { std::erase(FAppenders, appender); }

bool TLogger::HasAppender(const TLogAppender* appender) const {
  return std::find(FAppenders.begin(), FAppenders.end(), appender) != FAppenders.end();
}

void TLogger::Log(int level, const std::string& text) {
  // An appender may detach itself or others while appending: walk a copy so
  // that none shifts past the loop, and skip those no longer attached (they
  // may be freed; only their address is compared).
  const std::vector<TLogAppender*> appenders = FAppenders;
  // A file name of an older system's code page reads as it shows there.
  const std::string line = LogLevelTag(level) + LocalBytesAsUtf8(text);
  for (TLogAppender* a : appenders) {
    if (!HasAppender(a)) continue;
    if (level >= a->Level()) a->Append(line);
  }
}

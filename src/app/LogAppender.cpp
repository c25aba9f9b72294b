/*
 * Maps levels to their tags and gives appenders their level setters and the unlinking from
 * loggers; the destructor runs that unlinking, so no logger keeps a freed appender's address.
 */
#include "LogAppender.h"

#include "Logger.h"

std::string LogLevelTag(int level) {
  switch (level) {
    case LogLevelInfo: return "[info]\t";
    case LogLevelWarn: return "[warn]\t";
    case LogLevelError: return "[error]\t";
    case LogLevelFatal: return "[fatal]\t";
    default: return "[debug]\t";
  }
}

TLogAppender::~TLogAppender() { DetachFromLoggers(); }

TLogAppender* TLogAppender::SetLevelDebug() {
  FLevel = LogLevelDebug;
  return this;
}

TLogAppender* TLogAppender::SetLevelInfo() {
  FLevel = LogLevelInfo;
  return this;
}

TLogAppender* TLogAppender::SetLevelError() {
  FLevel = LogLevelError;
  return this;
}

void TLogAppender::DetachFromLoggers() {
  // Forget only edits the logger's list, so this loop owns FLoggers alone.
  std::vector<TLogger*> loggers;
  // Swapping empties FLoggers before the loop, so a later detach or the destructor finds nothing
  // left to undo.
  loggers.swap(FLoggers);
  for (TLogger* logger : loggers) logger->Forget(this);
}

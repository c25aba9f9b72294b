/*
 * Sends the run's messages to the log through the base outputer, and to stderr once the log cannot
 * be written. The first EInOutError sets FLogFailed, keeps the exception in FFailure and is
 * rethrown; later messages go to stderr only. While the log works, failures and warnings are
 * copied to stderr, so each appears there once.
 */
#include "engine/LogConvertOutputer.h"

#include <cstdio>

#include "app/FileLogAppender.h"
#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "app/Utils.h"
#include "engine/ConvertStatus.h"
#include "engine/TimeTexts.h"

namespace {
void WriteToStderr(const std::string& text) {
  // Prefixed with the application's name and turned from local bytes into UTF-8.
  std::fprintf(stderr, "%s: %s\n", GetApplicationName().c_str(), LocalBytesAsUtf8(text).c_str());
}
}  // namespace

void TLogConvertOutputer::WriteMessage(const std::string& text) {
  if (FLogFailed) {
    WriteToStderr(text);
    return;
  }
  try {
    TConvertOutputer::WriteMessage(text);
  } catch (const EInOutError& e) {
    // The run ends as failed (a run whose log is lost is no success); what
    // it still reports, the rows it kept, follows on stderr.
    FLogFailed = true;
    FFailure = std::current_exception();
    WriteToStderr(e.what());
    WriteToStderr(text);
    // Only this first failure is thrown; later calls write to stderr and return.
    throw;
  }
}

void TLogConvertOutputer::WriteFailure(const std::string& text) {
  WriteMessage(text);
  // After a log failure WriteMessage has already put the text on stderr.
  if (!FLogFailed) WriteToStderr(text);
}

void TLogConvertOutputer::OnErrorText(TConvertStatus& status) { WriteMessage(status.ErrorText); }

void TLogConvertOutputer::OnMessage(TConvertStatus& status) {
  WriteMessage(status.Message);
  if (status.MessageIsWarning && !FLogFailed) WriteToStderr(status.Message);
}

void TLogConvertOutputer::OnItemEnd(TConvertStatus& status) {
  std::string text =
      IntToStr(status.Loaded()) + " records" + "    Elapsed: " + FormatElapsedTime(status.ElapsedMs(), true);
  if (status.Unmatched > 0) text += ".  " + status.UnmatchedText();
  if (status.Errors > 0) text += ".  " + IntToStr(status.Errors) + " rows can not convert.";
  // The two descriptions are written only as a pair.
  if (!status.ReaderDesc.empty() && !status.WriterDesc.empty()) {
    WriteMessage(status.ReaderDesc);
    WriteMessage(status.WriterDesc);
  }
  WriteMessage(text);
}

#include "ui/FailureMessage.h"

#include <cctype>
#include <string_view>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacError.h"
#include "files/FileDownloader.h"
#include "sheet/SpreadsheetErrors.h"
#include "ui/DBLogonForm.h"
#include "ui/ExceptionStat.h"
#include "ui/Prompter.h"

namespace {
// The texts come from the engine with CR LF line ends and blank lines of
// their own; a message box wants LF and at most one blank line in a row.
std::string Lines(std::string text) {
  std::erase(text, '\r');
  std::string out;
  for (char c : text)
    if (c != '\n' || !out.ends_with("\n\n")) out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The part of "In GridDataConverter.Execute, <message>" a user reads: the
// run logs where each failure happened by the program's own names.
std::string_view WithoutContext(std::string_view line) {
  if (!line.starts_with("In ")) return line;
  size_t comma = line.find(", ");
  if (comma == std::string_view::npos) return line;
  std::string_view context = line.substr(3, comma - 3);
  for (char c : context)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '(' && c != ')') return line;
  return context.empty() ? line : line.substr(comma + 2);
}

// The error log's lines without their time and level ("2024-05-01
// 10:00:00:000<tab>[error]<tab>") and the place in the program;
// continuation lines have neither.
std::string LoggedMessages(const std::string& logged) {
  std::string out;
  size_t start = 0;
  while (start < logged.size()) {
    size_t end = logged.find('\n', start);
    if (end == std::string::npos) end = logged.size();
    std::string_view line(logged.data() + start, end - start);
    if (line.size() > 24 && line[4] == '-' && line[7] == '-' && line[23] == '\t') line.remove_prefix(24);
    if (line.starts_with("[error]\t")) line.remove_prefix(8);
    out.append(WithoutContext(line));
    out += '\n';
    start = end + 1;
  }
  return out;
}
}  // namespace

std::string UserFailureMessage(const std::exception& error) {
  std::string what = Lines(error.what());
  if (auto* logon = dynamic_cast<const ELogonError*>(&error)) return what + "\n\n" + logon->Advice();
  if (dynamic_cast<const EDacError*>(&error)) {
    // The message names the file, the other program and what to do.
    if (IsDacFileInUseMessage(what)) return what;
    return what + "\n\nThe database refused this. Check the table, the statement or the connection, then try again.";
  }
  if (dynamic_cast<const EDownloadError*>(&error))
    return what + "\n\nCheck the address and the network, then try again.";
  if (dynamic_cast<const EInOutError*>(&error) || dynamic_cast<const ESpreadsheetError*>(&error))
    return what + "\n\nCheck that the file is there and is a workbook this program reads, then try again.";
  return "";
}

bool ShowUserFailure(const std::exception& error) {
  std::string message = UserFailureMessage(error);
  if (message.empty()) return false;
  // In the exception log like any error, but not kept for the next load's check.
  TLog::GetGlobalLogger()->Error(error.what());
  TExceptionStat::Clear();
  Prompter().ShowMessage(message);
  return true;
}

std::string LoadFailureMessage(const std::string& firstError, int rejected, const std::string& logged) {
  std::string text = "The load ended with errors";
  if (rejected > 0) {
    text += rejected == 1 ? ": 1 row was rejected." : ": " + IntToStr(rejected) + " rows were rejected.";
    text += "\n\nThe first: " + Lines(firstError);
  } else {
    text += ".\n\n" + Lines(LoggedMessages(logged));
  }
  text += "\n\nThe output on the run page lists every error";
  if (rejected > 0) text += ", and the rejected rows are kept in the Bad File it names";
  // Nothing in the workbook or the map to correct when the file was in use.
  if (IsDacFileInUseMessage(firstError) || IsDacFileInUseMessage(logged))
    text += ". Another program is using the database file: close it or wait, then load again.";
  else
    text += ". Correct the workbook, the column map or the table, then load again.";
  return text;
}

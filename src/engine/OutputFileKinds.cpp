/*
 * Decides whether a file already at a user-named path may be written over or added to as a
 * session, a log, an SQL script or a batch file. IsFileOfKind lets a missing path through, turns
 * away anything NotAFileReason objects to, then reads a bounded head of the file and judges it by
 * kind. A session must be whole INI text with a session section, a log needs a .log name or a
 * time-stamped first line, a script needs a .sql name, and a batch file needs the shell line and a
 * logfile assignment. SessionFileRefusal turns the session verdict into a message for the user.
 */
#include "engine/OutputFileKinds.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/FileUtils.h"
#include "app/SysUtils.h"

namespace fs = std::filesystem;

namespace {
// A session is a page of keys; anything larger is some other file.
constexpr size_t MaxSessionBytes = 1 << 20;
// Enough of a log, script or batch file to tell what it is.
constexpr size_t HeadBytes = 64 * 1024;

// The first bytes of the file (the whole file when it is smaller), without a
// UTF-8 byte-order mark; false when it cannot be read.
bool ReadHead(const std::string& path, size_t limit, std::string& head, bool& whole) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One byte past the limit tells a file of exactly limit bytes from a longer one without asking
  // its size: with a limit of 65,536, a 65,536-byte file reads whole, while a 65,537-byte file
  // reads 65,537 bytes, is not whole and is cut back to 65,536.
  head.assign(limit + 1, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Only bad() is a failure here, because a short file always hits its end and sets eof and fail.
  if (in.bad()) return false;
  head.resize(static_cast<size_t>(in.gcount()));
  whole = head.size() <= limit;
  if (!whole) head.resize(limit);
  // The mark goes after the cut, so a head that was cut may be three bytes shorter than the limit.
  if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
  return true;
}

// A NUL byte marks binary content such as a workbook.
bool IsText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

bool IsDigits(std::string_view s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// "[2024-05-01 10.00.00.123] ", the start of every line the program logs to a file.
bool StartsWithLogTime(std::string_view text) {
  // The length test comes first, so every fixed position read after it is in range.
  return text.size() >= 26 && text[0] == '[' && IsDigits(text, 1, 4) && text[5] == '-' && IsDigits(text, 6, 2) &&
         text[8] == '-' && IsDigits(text, 9, 2) && text[11] == ' ' && IsDigits(text, 12, 2) && text[14] == '.' &&
         IsDigits(text, 15, 2) && text[17] == '.' && IsDigits(text, 18, 2) && text[20] == '.' &&
         IsDigits(text, 21, 3) && text[24] == ']' && text[25] == ' ';
}

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}
}  // namespace

bool IsSessionText(const std::string& text) {
  if (!IsText(text)) return false;
  bool sessionSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Lines are trimmed first, so an indented comment or section still counts as one.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // An opening bracket that is never closed is not INI, so the whole text is no session.
      if (line.back() != ']') return false;
      std::string name = LowerCase(Trim(line.substr(1, line.size() - 2)));
      if (name == "load" || name == "unload" || name == "import" || name == "export" || name == "convert")
        sessionSection = true;
      continue;
    }
    // Any other line must hold '='; a single stray line of prose refuses the whole file.
    if (line.find('=') == std::string::npos) return false;
  }
  // Sections with other names are allowed but not enough on their own. Whitespace-only text counts
  // as a session not yet written, while comments alone do not.
  return sessionSection || IsBlank(text);
}

bool IsFileOfKind(const std::string& path, TOutputFileKind kind) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as a file that is there,
  // not as a free path.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  if (!NotAFileReason(path).empty()) return false;
  std::string head;
  bool whole = false;
  // A session is read up to 1 MiB so that the whole of it can be judged; the other kinds need only
  // their first 64 KiB.
  if (!ReadHead(path, kind == TOutputFileKind::Session ? MaxSessionBytes : HeadBytes, head, whole)) return false;
  // A file holding nothing, or only the byte-order mark, is taken as of every kind.
  if (head.empty() && whole) return true;
  std::string ext = LowerCase(ExtractFileExt(path));
  switch (kind) {
    case TOutputFileKind::Session:
      // A file larger than MaxSessionBytes is never whole, so it is refused whatever it holds.
      return whole && IsSessionText(head);
    case TOutputFileKind::Log:
      return IsText(head) && (ext == ".log" || StartsWithLogTime(head));
    case TOutputFileKind::SqlScript:
      return IsText(head) && ext == ".sql";
    case TOutputFileKind::BatchFile:
      // The head must start with exactly this line and a bare newline, so a script with CRLF line
      // ends fails.
      return IsText(head) && head.starts_with("#!/bin/sh\n") && head.find(" logfile=") != std::string::npos;
  }
  return false;
}

std::string SessionFileRefusal(const std::string& path) {
  if (IsFileOfKind(path, TOutputFileKind::Session)) return {};
  return "\"" + path + "\" is not a session file, so the session is not saved into it; the file stays as it is. "
         "Please choose another file.";
}

/*
 * Keeps an INI file as a list of sections of raw lines, so that a write changes only the lines it
 * touches and comments, blank lines and layout survive. Parse splits text into sections, the first
 * holding the lines before any header, and marks "key=value" lines as entries; Serialize joins the
 * raw lines back with LF endings. Each access first calls BeforeAccess, and each change ends with
 * Changed: TIniFile reloads the file before every access and saves it after every change, while
 * TMemIniFile loads the file in its constructor. Lookups trim names, compare them with SameText
 * and take the first match.
 */
#include "IniFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "FileUtils.h"
#include "Utils.h"

namespace {
bool IsQuote(char c) { return c == '"' || c == '\''; }

// One pair of matching surrounding quotes is not part of the value.
std::string Unquote(const std::string& v) {
  // "'x'" gives x; mismatched quotes, or a value that is a single quote character, stay as they
  // are.
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The message of a failed file operation, from errno.
std::string IoFailure(const char* action, const std::string& fileName) {
  return Format("Cannot %s the file \"%s\": %s", action, fileName, std::strerror(errno));
}
}  // namespace

TCustomIniFile::TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::LoadFromFile() const {
  int fd = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file is empty: taking an unreadable one for empty would
    // let the next write replace it.
    if (errno == ENOENT || errno == ENOTDIR) {
      Parse(std::string());
      return;
    }
    throw EInOutError(IoFailure("read", FFileName));
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // close can change errno, so it is saved to keep the read error in the message.
      int savedErrno = errno;
      ::close(fd);
      errno = savedErrno;
      throw EInOutError(IoFailure("read", FFileName));
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // A UTF-8 byte order mark is dropped so that it does not stick to the first key or header.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  Parse(text);
}

void TCustomIniFile::Parse(const std::string& text) const {
  // Parse is const but rebuilds FSections, so const readers can reload the file.
  FSections.clear();
  // This headerless section is never found by name and keeps leading lines for Serialize.
  FSections.emplace_back();  // lines before the first header
  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end in CR LF, LF or CR.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end;
    // CR LF counts as one break: "a\r\rb" gives the lines "a", "" and "b".
    if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;

    std::string t = Trim(raw);
    // Text after ']' is left out of the name but kept in Header, so "[Main] ; note" is the section
    // Main.
    if (!t.empty() && t.front() == '[' && t.find(']') != std::string::npos) {
      TIniSection s;
      s.HasHeader = true;
      s.Name = Trim(t.substr(1, t.find(']') - 1));
      s.Header = raw;
      FSections.push_back(std::move(s));
      continue;
    }
    TIniLine line;
    line.Raw = raw;
    size_t eq = t.find('=');
    // A line starting with ';' is a comment even with '=' in it; lines without '=' are kept as
    // non-entries.
    if (!t.empty() && t.front() != ';' && eq != std::string::npos) {
      line.IsEntry = true;
      line.Key = Trim(t.substr(0, eq));
      line.Value = Trim(t.substr(eq + 1));
    }
    FSections.back().Lines.push_back(std::move(line));
  }
}

std::string TCustomIniFile::Serialize() const {
  std::string out;
  for (const auto& s : FSections) {
    // Every line is written with LF, so CR LF files are saved with LF and a last line gains a line
    // break.
    if (s.HasHeader) out += s.Header + "\n";
    for (const auto& line : s.Lines) out += line.Raw + "\n";
  }
  return out;
}

TCustomIniFile::TIniSection* TCustomIniFile::FindSection(const std::string& section) const {
  std::string name = Trim(section);
  for (auto& s : FSections)
    if (s.HasHeader && SameText(s.Name, name)) return &s;
  return nullptr;
}

const TCustomIniFile::TIniLine* TCustomIniFile::FindEntry(const std::string& section, const std::string& key) const {
  TIniSection* s = FindSection(section);
  if (!s) return nullptr;
  std::string k = Trim(key);
  for (const auto& line : s->Lines)
    if (line.IsEntry && SameText(line.Key, k)) return &line;
  return nullptr;
}

std::string TCustomIniFile::RawValue(const std::string& section, const std::string& key, bool& found) const {
  BeforeAccess();
  const TIniLine* line = FindEntry(section, key);
  found = line != nullptr;
  // Trimmed, but not unquoted yet.
  return found ? line->Value : std::string();
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const {
  bool found;
  std::string v = RawValue(section, key, found);
  return found ? Unquote(v) : defaultValue;
}

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  return StrToIntDef(ReadString(section, key, std::string()), defaultValue);
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Stored as an integer: any nonzero value reads as true, and the default goes in as 1 or 0.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  // Always the ISO set (decimal '.'), as in WriteFloat, so the file reads the same under any
  // locale.
  return StrToFloatDef(ReadString(section, key, std::string()), defaultValue, TFormatSettings::Iso());
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // A line break (or "=" in a key, "]" in a section name) would turn the
  // value into lines of its own: other keys or sections of the file.
  if (HasLineBreak(section) || section.find(']') != std::string::npos)
    throw EArgumentError(
        Format("Invalid INI section name \"%s\" for the file \"%s\"", ReplaceLineBreaks(section), FFileName));
  // A key starting with "[" would read back as a section header, one starting
  // with ";" as a comment.
  std::string trimmedKey = Trim(key);
  if (HasLineBreak(key) || key.find('=') != std::string::npos || trimmedKey.empty() || trimmedKey.front() == '[' ||
      trimmedKey.front() == ';')
    throw EArgumentError(Format("Invalid INI key name \"%s\" in section \"%s\" of the file \"%s\"",
                                ReplaceLineBreaks(key), section, FFileName));
  if (HasLineBreak(value))
    throw EArgumentError(Format("The value of \"%s\" in section \"%s\" holds a line break and cannot be written to the file \"%s\"",
                                key, section, FFileName));
  // Validation comes first, so a rejected write neither reloads nor saves the file.
  BeforeAccess();
  const std::string& k = trimmedKey;
  TIniSection* s = FindSection(section);
  if (!s) {
    // A blank line keeps the new section apart from the previous one.
    const TIniSection& last = FSections.back();
    bool fileEmpty = FSections.size() == 1 && last.Lines.empty();
    // A blank line is added unless the file is empty or already ends blank; after "k=1" an empty
    // line goes in before the new header.
    bool endsBlank = !last.Lines.empty() ? Trim(last.Lines.back().Raw).empty() : !last.HasHeader;
    if (!fileEmpty && !endsBlank) FSections.back().Lines.push_back(TIniLine{});
    TIniSection ns;
    ns.HasHeader = true;
    ns.Name = Trim(section);
    ns.Header = "[" + ns.Name + "]";
    FSections.push_back(std::move(ns));
    s = &FSections.back();
  }
  TIniLine* target = nullptr;
  for (auto& line : s->Lines)
    if (line.IsEntry && SameText(line.Key, k)) {
      target = &line;
      break;
    }
  if (target) {
    target->Value = Trim(value);
    // Raw keeps the key as first spelled and the value untrimmed, while Value is trimmed as Parse
    // would read it.
    target->Raw = target->Key + "=" + value;
  } else {
    // New keys go after the section's last non-blank line.
    size_t at = s->Lines.size();
    while (at > 0 && Trim(s->Lines[at - 1].Raw).empty()) --at;
    TIniLine line;
    line.IsEntry = true;
    line.Key = k;
    line.Value = Trim(value);
    line.Raw = k + "=" + value;
    s->Lines.insert(s->Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }
  // Runs only once the change is complete.
  Changed();
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value, TFormatSettings::Iso()));
}

bool TCustomIniFile::SectionExists(const std::string& section) const {
  BeforeAccess();
  return FindSection(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& key) const {
  bool found;
  RawValue(section, key, found);
  return found;
}

void TCustomIniFile::ReadSection(const std::string& section, TStringList& keys) const {
  keys.Clear();
  BeforeAccess();
  if (const TIniSection* s = FindSection(section))
    for (const auto& line : s->Lines)
      if (line.IsEntry) keys.Add(line.Key);
}

void TCustomIniFile::ReadSections(TStringList& sections) const {
  sections.Clear();
  BeforeAccess();
  for (const auto& s : FSections)
    if (s.HasHeader && sections.IndexOf(s.Name) < 0) sections.Add(s.Name);
}

void TCustomIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
  values.Clear();
  BeforeAccess();
  if (const TIniSection* s = FindSection(section))
    for (const auto& line : s->Lines)
      if (line.IsEntry) values.Add(line.Key + "=" + Unquote(line.Value));
}

void TCustomIniFile::EraseSection(const std::string& section) {
  BeforeAccess();
  bool erased = false;
  std::string name = Trim(section);
  // Walks backwards so that erasing does not shift the indexes still to visit; every section of
  // that name goes.
  for (size_t i = FSections.size(); i-- > 0;)
    if (FSections[i].HasHeader && SameText(FSections[i].Name, name)) {
      FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(i));
      erased = true;
    }
  // Nothing is saved when no section matched.
  if (erased) Changed();
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& key) {
  BeforeAccess();
  TIniSection* s = FindSection(section);
  if (!s) return;
  size_t before = s->Lines.size();
  std::string k = Trim(key);
  // Removes every entry with that key, in the first matching section only.
  std::erase_if(s->Lines, [&](const TIniLine& line) { return line.IsEntry && SameText(line.Key, k); });
  if (s->Lines.size() != before) Changed();
}

// Goes through SaveFileText, which replaces the file in one rename.
void TCustomIniFile::UpdateFile() { SaveFileText(FFileName, Serialize()); }

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

// Reading before every access picks up any change made to the file since the last call.
void TIniFile::BeforeAccess() const { LoadFromFile(); }

void TIniFile::Changed() { UpdateFile(); }

// The file is read here once; a missing file starts empty.
TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) { LoadFromFile(); }

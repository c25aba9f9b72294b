#pragma once
// INI files: sections of key=value lines, UTF-8 (a byte-order mark is skipped).
// Section and key names compare without regard to ASCII letter case; lines the
// store does not understand (comments, unknown sections and keys) are kept in
// place when the file is rewritten. Values are trimmed on read and one pair of
// matching surrounding quotes (double or single) is removed. Booleans are
// written as 1 and 0; numbers that cannot be read give the default.
#include <string>
#include <vector>

#include "StringList.h"
#include "SysUtils.h"

class TCustomIniFile {
public:
  explicit TCustomIniFile(std::string fileName);
  virtual ~TCustomIniFile();
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Decimal, "$" or "0x" hexadecimal; anything else gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // An integer text: non-zero is true; any other text gives the default.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // "." is the decimal separator whatever the locale.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  // Writers raise EArgumentError for a section, key or value that would break
  // the file's line structure (line breaks, "=" in a key or a key starting
  // with "[" or ";", "]" in a section).
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1" / "0"
  void WriteFloat(const std::string& section, const std::string& key, double value);

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Clears the list, then adds the section's key names in file order.
  void ReadSection(const std::string& section, TStringList& keys) const;
  // Clears the list, then adds every section name in file order.
  void ReadSections(TStringList& sections) const;
  // Clears the list, then adds key=value (value as ReadString gives it) in file order.
  void ReadSectionValues(const std::string& section, TStringList& values) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the whole content to the file (EInOutError when that fails; a
  // missing folder is named in the message and not created). The file is
  // replaced whole through a temporary file in its folder, keeping its
  // permissions: a failed write leaves the old file as it was.
  virtual void UpdateFile();

protected:
  // Refreshes the content from the file before an operation (TIniFile).
  virtual void BeforeAccess() const {}
  // Called after every change (TIniFile writes it through).
  virtual void Changed() {}
  // Replaces the content with the file's text; a missing file gives no content,
  // one that exists but cannot be read raises EInOutError.
  void LoadFromFile() const;

private:
  struct TIniLine {
    std::string Raw;    // the line as read or written
    bool IsEntry = false;
    std::string Key;    // trimmed
    std::string Value;  // trimmed, quotes kept
  };
  struct TIniSection {
    bool HasHeader = false;  // false only for the lines before the first header
    std::string Name;
    std::string Header;  // the header line as read
    std::vector<TIniLine> Lines;
  };

  TIniSection* FindSection(const std::string& section) const;
  const TIniLine* FindEntry(const std::string& section, const std::string& key) const;
  std::string RawValue(const std::string& section, const std::string& key, bool& found) const;
  std::string Serialize() const;
  void Parse(const std::string& text) const;

  std::string FFileName;
  mutable std::vector<TIniSection> FSections;
};

// Reads the file afresh before every operation and writes it after every
// change, so the file on disk is always current (as the classic per-call INI
// access of the platform did).
class TIniFile : public TCustomIniFile {
public:
  explicit TIniFile(std::string fileName);

protected:
  void BeforeAccess() const override;
  void Changed() override;
};

// Reads the file once; changes stay in memory until UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
  explicit TMemIniFile(std::string fileName);
};

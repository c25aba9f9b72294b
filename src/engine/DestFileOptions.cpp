/*
 * Writes a file destination's output file and encoding to one section of an ini file and reads
 * them back; loading falls back to older keys when the newer ones are empty, and IsEqual compares
 * both values.
 */
#include "engine/DestFileOptions.h"

#include "app/IniFile.h"
#include "app/SysUtils.h"

void TDestFileOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestFile", DestFile);
  ini.WriteString(section, "Encoding", Encoding);
  ini.UpdateFile();
}

void TDestFileOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  DestFile = ini.ReadString(section, "DestFile", "");
  if (DestFile.empty()) DestFile = ini.ReadString(section, "DataFile", "");
  Encoding = ini.ReadString(section, "Encoding", "");
  // A stored Encoding wins; only an empty one falls back to UseUnicode, which is read as "0" (so
  // "ANSI") when that key is absent too.
  if (!Encoding.empty()) return;
  std::string useUnicode = ini.ReadString(section, "UseUnicode", "0");
  bool unicode = false;
  if (!TryStrToBool(useUnicode, unicode)) throw EConvertError("'" + useUnicode + "' is not a valid boolean value");
  Encoding = unicode ? "Unicode" : "ANSI";
}

bool TDestFileOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TDestFileOptions*>(&other);
  return o && DestFile == o->DestFile && Encoding == o->Encoding;
}

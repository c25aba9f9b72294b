/*
 * Holds a session's convert, source, destination and store types, and reads and writes them as
 * keys of an ini section. The 1 To 1, N To 1 or N To N shape follows from whether the source and
 * destination types contain "Set". The free helpers give a set's item type, its item word and
 * counts in words. The session section is found by searching the file's lowercased text for a
 * header.
 */
#include "engine/ConvertTypeOptions.h"

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/SessionKeys.h"

namespace {
const char* const KeyConvertType = "ConvertType";
const char* const KeySourceType = "SourceType";
const char* const KeyDestType = "DestType";
const char* const KeySourceStoreType = "SourceStoreType";

// Where a single source comes from; folder loads write it empty.
std::string ReadStoreType(const TCustomIniFile& ini, const std::string& section) {
  return ReadChoiceKey(ini, section, KeySourceStoreType, {{"File", {}}, {"Url", {}}}, "", true);
}
}  // namespace

// A case-sensitive substring test, so "Set" anywhere in the type makes it a set type.
bool IsSetType(const std::string& type) { return type.find("Set") != std::string::npos; }

std::string GetSetItemType(const std::string& type) {
  if (!IsSetType(type)) return type;
  // "ExcelSet" gives "Excel", and "TableSet" gives "Table".
  return TextBefore(type, "Set");
}

std::string GetSetItemsWord(const std::string& type) {
  if (type == "TableSet") return "tables";
  if (type == "MongoCollectionSet") return "collections";
  return "files";
}

std::string CountOfSetItems(int count, const std::string& word) {
  // Every set word is a plural in "s".
  return IntToStr(count) + " " + (count == 1 && EndsStr("s", word) ? word.substr(0, word.size() - 1) : word);
}

// Every type other than TableSet and MongoCollectionSet counts, plain ones such as "Excel"
// included.
bool IsFileSetType(const std::string& type) { return GetSetItemsWord(type) == "files"; }

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateByConvertType(const std::string& convertType) {
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = convertType;
  options->SourceType = TextBefore(convertType, "To");
  options->DestType = TextAfter(convertType, "To");
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(const std::string& fileName) {
  std::string section = FindSessionSection(fileName);
  // With no section the caller gets null and falls back to the extension.
  if (section.empty()) return nullptr;
  auto options = std::make_unique<TConvertTypeOptions>();
  options->LoadFromFile(fileName, section);
  // Either type being empty makes the whole result null, even when ConvertType was read.
  if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
  return options;
}

std::string TConvertTypeOptions::FindSessionSection(const std::string& fileName) {
  // The text is lowercased so the headers match in any case. Headers are tried in array order and
  // a match anywhere in the text counts. "[unload]" does not contain "[load]", so an Unload file
  // is not taken as Load.
  std::string text = LowerCase(LoadFileText(fileName));
  static const char* const sections[][2] = {
      {"[load]", "Load"}, {"[unload]", "Unload"}, {"[import]", "Import"}, {"[export]", "Export"}, {"[convert]", "Convert"}};
  for (const auto& s : sections) {
    if (text.find(s[0]) != std::string::npos) return s[1];
  }
  return std::string();
}

std::string TConvertTypeOptions::ReadUnloadDestType(const std::string& fileName) {
  TMemIniFile ini(fileName);
  std::string type = ini.ReadString("Unload", KeyDestType, "");
  // "SelectFile" means the type is held in "FileType".
  if (type.empty() || type == "SelectFile") type = ini.ReadString("Unload", "FileType", "");
  if (SameText(type, "CSV")) type = "Txt";
  return type;
}

void TConvertTypeOptions::ReadSourceStoreType(const std::string& fileName) {
  std::string section = FindSessionSection(fileName);
  TMemIniFile ini(fileName);
  SourceStoreType = ReadStoreType(ini, section);
}

bool TConvertTypeOptions::Is1To1() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNTo1() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

std::string TConvertTypeOptions::GetTypesText() const {
  return Format("ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s", ConvertType, SourceType,
                DestType, SourceStoreType);
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
  auto copy = std::make_unique<TConvertTypeOptions>();
  copy->ConvertType = ConvertType;
  // An empty type is split from ConvertType, so the copy has its types even when the original has
  // none set.
  copy->SourceType = SourceType.empty() ? TextBefore(ConvertType, "To") : SourceType;
  copy->DestType = DestType.empty() ? TextAfter(ConvertType, "To") : DestType;
  copy->SourceStoreType = SourceStoreType;
  return copy;
}

void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, KeyConvertType, ConvertType);
  ini.WriteString(section, KeySourceType, SourceType);
  ini.WriteString(section, KeyDestType, DestType);
  ini.WriteString(section, KeySourceStoreType, SourceStoreType);
  ini.UpdateFile();
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ConvertType = ini.ReadString(section, KeyConvertType, "");
  SourceType = ini.ReadString(section, KeySourceType, "");
  DestType = ini.ReadString(section, KeyDestType, "");
  SourceStoreType = ReadStoreType(ini, section);
}

bool TConvertTypeOptions::IsEqual(const TDataConvertModel& other) const {
  // A model of another class gives a null pointer here and compares unequal.
  auto* o = dynamic_cast<const TConvertTypeOptions*>(&other);
  return o && ConvertType == o->ConvertType && SourceType == o->SourceType && DestType == o->DestType &&
         SourceStoreType == o->SourceStoreType;
}

std::string TConvertTypeOptions::Describe() { return TDataConvertModel::Describe() + "\r\n" + GetTypesText(); }

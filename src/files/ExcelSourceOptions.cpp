/*
 * Sets up and describes a spreadsheet source. CreateDataReader makes the TExcelReader and keeps a
 * pointer it does not own. ConfigDataReader points the reader at the file and decides which sheet
 * it reads. The text methods build names for messages from Sheet, the reader's sheet and
 * FReadsOwnSheet. Sheet and Header are saved in the options' INI section after the base options.
 */
#include "files/ExcelSourceOptions.h"

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/ReadableText.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/SessionKeys.h"
#include "engine/SourceSetOptions.h"
#include "files/ExcelReader.h"

namespace {
// Case-insensitive, like the reader's own test for "ALL".
bool IsAllSheets(const std::string& name) { return SameText(name, "ALL"); }
}  // namespace

std::unique_ptr<TDataReader> TExcelSourceOptions::CreateDataReader() {
  auto reader = std::make_unique<TExcelReader>();
  FExcelReader = reader.get();
  return reader;
}

void TExcelSourceOptions::ConfigDataReader() {
  TFileSourceOptions::ConfigDataReader();
  SourceName = ExtractFileNameNoExt(GetSourceFile());
  ItemName = SourceName;
  GetPlainDataReader();  // makes the reader on first use
  TExcelReader& reader = *FExcelReader;
  FReadsOwnSheet = false;
  reader.SetFolderMember(SetType == SetTypeNTo1);
  reader.SetFileName(GetSourceFile());
  // In an N-to-N set, a file without the set's sheet reads its first sheet instead; HasSheet opens
  // the workbook to check.
  if (SetType == SetTypeNToN && !IsAllSheets(Sheet) && !reader.HasSheet(Sheet)) {
    reader.SelectFirstSheet();
  } else if (SetType == SetTypeNTo1 && !IsAllSheets(Sheet) && reader.IsSheetNamedAfterFile()) {
    // The set's sheet is the first file's own name; every file of the
    // folder reads its own one sheet.
    reader.SelectFirstSheet();
    FReadsOwnSheet = true;
  } else {
    reader.SetSheetName(Sheet);
  }
  reader.SetHasHeader(HasHeader());
  // The item is named after the named sheet or the first sheet chosen; "ALL" keeps the file's
  // name.
  if (!IsAllSheets(reader.GetSheetName())) ItemName = reader.GetSheetName();
}

std::string TExcelSourceOptions::GetSourceText() const {
  if (!SourceUrl.empty()) return SourceUrl;
  // A sheet's name is the workbook's data: a long one is cut for the messages this names.
  return Sheet.empty() || FReadsOwnSheet ? SourceFile : SourceFile + " sheet: " + ReadableText(Sheet);
}

std::string TExcelSourceOptions::GetSourcePlaceText() const {
  const std::string file = SourceUrl.empty() ? SourceFile : SourceUrl;
  std::string sheet = FExcelReader ? FExcelReader->GetSheetName() : std::string();
  // The reader's spelling wins; while it is empty or still "ALL", the set's Sheet is used unless
  // that is "ALL" too.
  if (sheet.empty() || IsAllSheets(sheet)) sheet = IsAllSheets(Sheet) ? std::string() : Sheet;
  if (sheet.empty() || FReadsOwnSheet || (FExcelReader && FExcelReader->ReadsDelimitedText())) return file;
  return "sheet " + sheet + " of " + file;
}

void TExcelSourceOptions::SetSheetName(const std::string& name) {
  Sheet = name;
  if (IsAllSheets(name)) return;
  std::string item;
  // Every '$' is removed, so "Data$" gives the item "Data".
  for (char c : name)
    if (c != '$') item += c;
  ItemName = item;
}

void TExcelSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TFileSourceOptions::SaveToFile(fileName, section);
  TMemIniFile ini(fileName);
  // The INI reader strips one pair of quotes: a name carrying its own keeps them.
  bool quoted = Sheet.size() >= 2 && Sheet.front() == '\'' && Sheet.back() == '\'';
  ini.WriteString(section, "Sheet", quoted ? "'" + Sheet + "'" : Sheet);
  ini.WriteBool(section, "Header", HasHeader());
  ini.UpdateFile();
}

void TExcelSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TFileSourceOptions::LoadFromFile(fileName, section);
  TMemIniFile ini(fileName);
  Sheet = StripQuotes(ini.ReadString(section, "Sheet", ""), '\'');
  Header = ReadBoolKey(ini, section, "Header", false);
}

bool TExcelSourceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TExcelSourceOptions*>(&other);
  // Sheet names are compared exactly, letter case included.
  return o && Sheet == o->Sheet && HasHeader() == o->HasHeader() && TFileSourceOptions::IsEqual(other);
}

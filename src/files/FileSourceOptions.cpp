#include "files/FileSourceOptions.h"

#include <filesystem>

#include "app/App.h"
#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "engine/ProgressMonitor.h"
#include "engine/TableStruct.h"
#include "files/FileDownloader.h"
#include "files/FileReader.h"

namespace fs = std::filesystem;

void TFileSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  TMemIniFile ini(fileName);
  ini.WriteString(section, "SourceFile", SourceFile);
  ini.WriteString(section, "SourceUrl", SourceUrl);
  ini.UpdateFile();
}

void TFileSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  TMemIniFile ini(fileName);
  std::string file = ini.ReadString(section, "SourceFile", "");
  if (file.empty()) file = ini.ReadString(section, "DataFile", "");
  SetSourceFile(file);
  SourceUrl = ini.ReadString(section, "SourceUrl", "");
  DownloadIfNeeded();
}

void TFileSourceOptions::DownloadIfNeeded() {
  std::error_code ec;
  if (SourceUrl.empty() || (TApp::IsGuiMode() && fs::exists(SourceFile, ec))) return;
  TLogger* log = TLog::GetLogger("cmdline");
  log->Info("Start download");
  log->Info("From " + SourceUrl);
  log->Info("To " + SourceFile);
  std::string failure;
  {
    TMockProgressMonitor monitor;
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&monitor);
    try {
      // Only ever into the session's own source file.
      downloader.Download(SourceUrl, SourceFile);
    } catch (const std::exception& e) {
      failure = ErrorReason(e);
    }
  }
  log->Info("End download");
  if (!failure.empty()) throw Exception("Download exception: " + failure);
}

bool TFileSourceOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TFileSourceOptions*>(&other);
  if (!o) return false;
  if (SetType == "SetType1To1") {
    if (!SourceUrl.empty()) {
      if (SourceUrl != o->SourceUrl) return false;
    } else if (SourceFile != o->SourceFile) {
      return false;
    }
  }
  return TSourceOptions::IsEqual(other);
}

void TFileSourceOptions::ConfigDataReader() {
  auto* reader = dynamic_cast<TFileReader*>(GetPlainDataReader());
  if (!reader) throw Exception("Invalid class typecast");
  reader->SetFileNameColumn(FileNameColumn);
  reader->SetWithoutExtension(WithoutExtension);
  ItemName = ExtractFileNameNoExt(SourceFile);
}

bool TFileSourceOptions::BuildTableStruct(const TProfileProgress& progress, const TNumberTextReader& numbers) {
  SelectAllColumns();
  TTableStruct* tableStruct = GetTableStruct();
  // Without a header the first row is data: the fields are named by their places.
  TStringList names;
  for (int i = 0; i < OriginColumnCount(); ++i) names.Add(ColumnTitle(i));
  tableStruct->SetFieldNames(names);
  TSourceProfile profile;
  if (!ReadProfile(profile, progress, numbers)) return false;
  // A date with a time of day past the sample rows: the Date Format the
  // samples propose writes and reads the time too, or the target would get
  // the date alone (a date cell by its layout, a text by its own format).
  SampleRows.LaterTimeTexts.assign(profile.Columns.size(), std::string());
  // A date past the sample rows that tells day from month settles the order
  // of the column's dates as the samples would: the map then proposes the
  // Date Format that reads every row, and the load reads them so.
  SampleRows.LaterDayMonthTexts.assign(profile.Columns.size(), TDayMonthTexts());
  for (size_t c = 0; c < profile.Columns.size(); ++c) {
    const TColumnProfile& column = profile.Columns[c];
    SampleRows.LaterDayMonthTexts[c] = column.DayMonthTexts;
    if (!column.Times) continue;
    SampleRows.LaterTimeTexts[c] = column.FirstTimeText;
    if (c < SampleRows.DateLayouts.size()) {
      TDateLayout& layout = SampleRows.DateLayouts[c];
      if (layout.Order != TDateOrder::Unknown && !layout.MixedOrders) layout.HasTime = true;
    }
  }
  tableStruct->ReadSourceSampleForFieldTypes(SampleRows, profile);
  return true;
}

std::string TFileSourceOptions::GetSourceText() const { return SourceUrl.empty() ? SourceFile : SourceUrl; }

std::string TFileSourceOptions::GetSourceShortName() const {
  return fs::path(SourceFile).filename().string();
}

void TFileSourceOptions::SetSourceProperty(const std::string& name, const std::string& value) {
  if (LowerCase(name) == "url") SourceUrl = value;
}

std::string TFileSourceOptions::GetSourceProperty(const std::string& name) const {
  std::string key = LowerCase(name);
  if (key == "url") return SourceUrl;
  if (key == "datafile") return SourceFile;
  return std::string();
}

std::string TFileSourceOptions::MissingColumnHint(const std::string& name) const {
  if (FileNameColumn || !SameText(name, FileNameColumnName)) return std::string();
  return Format(" The column \"%s\" holds each file's name only when \"FileName As Column\" is ticked on the folder "
                "page (FileNameAsColumn=1 in the session file).",
                FileNameColumnName);
}

void TFileSourceOptions::SetSourceFile(const std::string& value) {
  SourceFile = value;
  ItemName = ExtractFileNameNoExt(value);
}

#include "files/FileReader.h"

#include <filesystem>

#include "app/DebugHelper.h"
#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "files/TextFileUtils.h"

namespace fs = std::filesystem;

namespace {
std::string NameOnly(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void TFileReader::SetFileName(const std::string& fileName) {
  // A folder, a FIFO or a device is no source file either: reading one
  // would never end or read nothing of a workbook.
  const std::string reason = NotAFileReason(fileName);
  if (reason == NoSuchFileReason) throw Exception("Can not find file: " + fileName);
  if (!reason.empty()) throw Exception("Can not read file: " + fileName + " " + reason);
  std::error_code ec;
  if (fs::file_size(fileName, ec) == 0 || ec) throw Exception("The file is empty: " + fileName);
  FFileName = fileName;
}

const TStringList& TFileReader::NoColumnNames() {
  static const TStringList none;
  return none;
}

// A source without columns (an empty sheet) has no file-name column either:
// it gives no row to name.
int TFileReader::GetColumnCount() { return FColumnNames->Count() + (FFileNameColumn && !FColumnNames->Empty() ? 1 : 0); }

std::string TFileReader::GetColumnName(int columnIndex) {
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) return FileNameColumnName;
  return (*FColumnNames)[columnIndex];
}

int TFileReader::SourceColumnNumber(int columnIndex) {
  return FFileNameColumn && columnIndex == FColumnNames->Count() ? 0 : columnIndex + 1;
}

std::string TFileReader::GetValue(int columnIndex) {
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) {
    // A name an older system wrote in its code page is stored as the text
    // it shows there, as every other text of the load is valid UTF-8.
    std::string name = LocalBytesAsUtf8(NameOnly(FFileName));
    return FWithoutExtension ? RemoveFileExt(name) : name;
  }
  return GetCellText(columnIndex);
}

std::string_view TFileReader::FilteredValueView(int columnIndex, std::string& buffer) {
  if (FFileNameColumn && columnIndex == FColumnNames->Count()) {
    buffer = GetValue(columnIndex);
    return buffer;
  }
  return GetCellTextView(columnIndex, buffer);
}

std::string_view TFileReader::GetCellTextView(int columnIndex, std::string& buffer) {
  buffer = GetCellText(columnIndex);
  return buffer;
}

std::string TFileReader::GetDesc() { return "From File: " + FFileName; }

std::string TFileReader::GetBadFileName() {
  std::string ext = ExtractFileExt(FFileName);
  bool csv = ext == ".txt" || ext == ".xls" || ext == ".xlsx";
  return RemoveFileExt(FFileName) + "_bad" + (csv ? ".csv" : ".txt");
}

void TFileReader::LogFileInfoOnce() {
  if (TDebugHelper::IsSeen(FFileName)) return;
  TLogger* log = TLog::GetGlobalLogger();
  log->Debug(FFileName);
  log->Debug(SizeText(FFileName));
  TDebugHelper::MarkSeen(FFileName);
}

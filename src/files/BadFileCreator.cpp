#include "files/BadFileCreator.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/Utils.h"
#include "engine/CustomBadFileCreator.h"
#include "engine/DataReader.h"
#include "files/TextFileUtils.h"
#include "files/TxtWriter.h"

namespace fs = std::filesystem;

namespace {
// The longest name the rejected-rows file takes: room is left within a
// folder's 255 bytes for the "_2" of a second source of that name in one
// run and the ".bak" of an earlier run's file.
constexpr size_t MaxRejectedName = 240;

// A name too long for that keeps the start of the source's name and its
// ending ("_bad.csv"), with a number made from the whole name between them,
// so that two sources whose names begin alike never share one file.
std::string FittedName(const std::string& name) {
  if (name.size() <= MaxRejectedName) return name;
  constexpr size_t MaxEnding = 16;
  size_t from = name.rfind("_bad");
  if (from == std::string::npos || name.size() - from > MaxEnding) from = name.rfind('.');
  const std::string ending = from == std::string::npos || name.size() - from > MaxEnding ? std::string()
                                                                                         : name.substr(from);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char mark[18];
  std::snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(hash));
  size_t keep = MaxRejectedName - ending.size() - std::strlen(mark);
  // Cut at a character's start, never inside a UTF-8 sequence.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + mark + ending;
}

std::string InUserFolder(const std::string& path) {
  return GetConfigFolder() + FittedName(fs::path(path).filename().string());
}

// The files this run has written rejected rows to.
std::set<std::string>& UsedThisRun() {
  static std::set<std::string> used;
  static int run = -1;
  if (run != RejectedRowsRunNumber()) {
    run = RejectedRowsRunNumber();
    used.clear();
  }
  return used;
}

// The path, or when the run has used it already, the first of
// name_2.ext, name_3.ext ... that it has not.
std::string FreeInThisRun(const std::string& path) {
  if (!UsedThisRun().count(path)) return path;
  fs::path p(path);
  std::string stem = (p.parent_path() / p.stem()).string(), ext = p.extension().string();
  for (int n = 2;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + ext;
    if (!UsedThisRun().count(candidate)) return candidate;
  }
}
}  // namespace

TBadFileCreator::TBadFileCreator() { NewWriter(); }

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::NewWriter() {
  FWriter = std::make_unique<TTxtWriter>();
  FWriter->SetEncoding(EncodingUtf8Bom);
  // A value is kept as it is, line breaks too, as a writer's rejected rows are.
  FWriter->SetKeepLineBreaks(true);
}

void TBadFileCreator::StartCreate() { FRowsWritten = false; }

void TBadFileCreator::SetDataReader(TDataReader* reader) {
  FDataReader = reader;
  FFileName = reader->GetBadFileName();
  FWriter->SetDelimiter(",");
  FWriter->SetQuoteChar('"');
  FWriter->SetWriteHeader(reader->HasHeader());
  FColumnCount = reader->GetColumnCount();
  // The names are taken when the first rejected row comes: most loads have
  // none, and a source of millions of columns would hold them twice more.
  FNamesTaken = false;
}

void TBadFileCreator::TakeColumnNames() {
  if (FNamesTaken || !FDataReader) return;
  TStringList names;
  names.Items().reserve(static_cast<size_t>(FColumnCount));
  for (int i = 0; i < FColumnCount; ++i) names.Add(FDataReader->GetColumnName(i));
  FWriter->SetFieldNames(names);
  FWriter->SetFieldTypeNames(names);
  FNamesTaken = true;
}

void TBadFileCreator::OpenOnFirstUse() {
  if (FOpened) return;
  FRowsWritten = false;
  TakeColumnNames();
  // Sources of the same name (a folder's sub-folders, the sessions of a
  // workspace) do not overwrite each other's rejected rows.
  FFileName = FreeInThisRun(InUserFolder(FFileName));
  UsedThisRun().insert(FFileName);
  FWriter->SetFileName(FFileName);
  FWriter->BeforeWork();
  FOpened = true;
}

void TBadFileCreator::AddBadRow() {
  OpenOnFirstUse();
  FWriter->BeginRow();
  for (int i = 0; i < FColumnCount; ++i) FWriter->SetValue(i, FDataReader->GetValue(i));
  FWriter->Write();
  FRowsWritten = true;
}

void TBadFileCreator::AddBadRow(const std::vector<std::string>& values) {
  OpenOnFirstUse();
  FWriter->BeginRow();
  for (int i = 0; i < FColumnCount; ++i)
    FWriter->SetValue(i, i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : std::string());
  FWriter->Write();
  FRowsWritten = true;
}

void TBadFileCreator::AppendBadText(const std::string& text) {
  OpenOnFirstUse();
  FWriter->AfterWork();
  AppendTextFile(text, FFileName);
  FRowsWritten = true;
  // Later rows of the item go on after the text, into the same file.
  TStringList names = FWriter->GetFieldNames();
  bool header = FWriter->GetWriteHeader();
  NewWriter();
  FWriter->SetDelimiter(",");
  FWriter->SetQuoteChar('"');
  FWriter->SetWriteHeader(header);
  FWriter->SetFieldNames(names);
  FWriter->SetFieldTypeNames(names);
  FWriter->SetFileName(FFileName);
  FWriter->ReopenForAppend();
}

void TBadFileCreator::EndCreate() {
  if (FOpened) {
    FOpened = false;
    FWriter->AfterWork();
  }
  // A file of an earlier run goes; one this run wrote stays.
  if (!FRowsWritten && !FFileName.empty() && !UsedThisRun().count(InUserFolder(FFileName))) {
    std::error_code ec;
    fs::remove(InUserFolder(FFileName), ec);
  }
}

void RegisterBadFileCreator() {
  RegisterBadFileCreatorMaker([] { return std::unique_ptr<TCustomBadFileCreator>(new TBadFileCreator()); });
}

#include "files/BadFileCreator.h"

#include <filesystem>

#include "app/Utils.h"
#include "engine/DataReader.h"
#include "files/TextFileUtils.h"
#include "files/TxtWriter.h"

namespace fs = std::filesystem;

namespace {
std::string InUserFolder(const std::string& path) {
  return GetConfigFolder() + fs::path(path).filename().string();
}
}  // namespace

TBadFileCreator::TBadFileCreator() { NewWriter(); }

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::NewWriter() {
  FWriter = std::make_unique<TTxtWriter>();
  FWriter->SetEncoding(EncodingUtf8Bom);
}

void TBadFileCreator::StartCreate() { FRowsWritten = false; }

void TBadFileCreator::SetDataReader(TDataReader* reader) {
  FDataReader = reader;
  FFileName = reader->GetBadFileName();
  FWriter->SetDelimiter(",");
  FWriter->SetQuoteChar('"');
  FWriter->SetWriteHeader(reader->HasHeader());
  FColumnCount = reader->GetColumnCount();
  TStringList names;
  for (int i = 0; i < FColumnCount; ++i) names.Add(reader->GetColumnName(i));
  FWriter->SetFieldNames(names);
  FWriter->SetFieldTypeNames(names);
}

void TBadFileCreator::OpenOnFirstUse() {
  if (FOpened) return;
  FRowsWritten = false;
  FFileName = InUserFolder(FFileName);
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
  if (!FRowsWritten && !FFileName.empty()) {
    std::error_code ec;
    fs::remove(InUserFolder(FFileName), ec);
  }
}

void RegisterBadFileCreator() {
  RegisterBadFileCreatorMaker([] { return std::unique_ptr<TCustomBadFileCreator>(new TBadFileCreator()); });
}

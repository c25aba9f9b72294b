#include "db/SqlWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/SysUtils.h"
#include "engine/TableStruct.h"

TSqlWriter::TSqlWriter() = default;

TSqlWriter::~TSqlWriter() { CloseFile(); }

void TSqlWriter::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FSqlCreator.SetTableStruct(tableStruct);
  FFieldNames = tableStruct ? tableStruct->FieldNames : TStringList();
}

void TSqlWriter::BeforeWork() {
  CloseFile();
  std::error_code ec;
  if (std::filesystem::exists(FFileName, ec))
    std::filesystem::rename(FFileName, FFileName + ".bak", ec);
  FFile = std::fopen(FFileName.c_str(), "wb");
  if (!FFile) throw EInOutError("Cannot create file \"" + FFileName + "\": " + std::strerror(errno));
  if (FEncoding == "UTF-8 + BOM") WriteText("\xEF\xBB\xBF");
  if (FEncoding == "Unicode") {
    static const char mark[] = {'\xFF', '\xFE'};
    if (std::fwrite(mark, 1, 2, FFile) != 2) throw EInOutError("Cannot write file \"" + FFileName + "\"");
  }
  if (FTableStruct && LowerCase(FTableStruct->LoadType) == "replace")
    WriteText(FSqlCreator.BuildDeleteSql() + ";\r\n");
  FTemplate = FSqlCreator.BuildSql() + ";\r\n";
}

void TSqlWriter::AfterWork() {
  if (!FFile) return;
  std::FILE* file = FFile;
  FFile = nullptr;
  if (std::fclose(file) != 0) throw EInOutError("Cannot write file \"" + FFileName + "\": " + std::strerror(errno));
}

void TSqlWriter::CloseFile() {
  if (FFile) std::fclose(FFile);
  FFile = nullptr;
}

void TSqlWriter::BeginRow() { FStatement = FTemplate; }

void TSqlWriter::SetValue(int columnIndex, const std::string& value) {
  FStatement = FSqlCreator.BuildValue(FStatement, columnIndex, value);
}

void TSqlWriter::Write() { WriteText(FStatement); }

void TSqlWriter::WriteText(const std::string& text) {
  if (!FFile) throw EInOutError("The file \"" + FFileName + "\" is not open");
  if (FEncoding == "Unicode") {
    std::u16string wide = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (char16_t c : wide) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size())
      throw EInOutError("Cannot write file \"" + FFileName + "\": " + std::strerror(errno));
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), FFile) != text.size())
    throw EInOutError("Cannot write file \"" + FFileName + "\": " + std::strerror(errno));
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct* sourceStruct) {
  if (sourceStruct) FSqlCreator.InitBySourceTableStruct(sourceStruct->FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) { FSqlCreator.ReadSourceSample(rows); }

/*
 * Shared state of the text-file writers: SetFileName keeps both the template and its expansion,
 * and the table structure supplies field names and types.
 */
#include "files/FileWriter.h"

#include <filesystem>

#include "engine/TableStruct.h"
#include "engine/TimeTexts.h"
#include "files/TextFileUtils.h"

void TFileWriter::SetFileName(const std::string& nameTemplate) {
  FFileNameTemplate = nameTemplate;
  FFileName = ExpandDateTimeTemplate(nameTemplate);
}

void TFileWriter::InitBySourceTableStruct(TTableStruct* tableStruct) {
  FTableName = tableStruct->TableName;
  // Names set earlier through SetFieldNames are kept; the type names always follow the source, and
  // types of unnamed fields are dropped.
  if (FFieldNames.Empty()) FFieldNames = tableStruct->FieldNames;
  FFieldTypeNames = tableStruct->FieldNames;
  FFieldTypes.clear();
  for (const auto& [name, type] : tableStruct->FieldTypes)
    if (!name.empty()) FFieldTypes[name] = type;
}

void TFileWriter::AssignTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FFieldNames = tableStruct->FieldNames;
}

void TFileWriter::CreateOutputFolder() {
  CreateFolderPath(std::filesystem::path(FFileName).parent_path().string());
}

#include "engine/DBReader.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "app/Utils.h"

TDBReader::TDBReader() { FHasHeader = true; }

int TDBReader::GetRowCount() { return FRowCount; }

int TDBReader::GetColumnCount() { return FColumnNames.Count(); }

std::string TDBReader::GetDesc() {
  if (FSourceKind != "Table") return "From Query: " + AbbreviateText(FQueryText, 256, 40, 20);
  if (!FSchemaName.empty()) return "From Table: " + FSchemaName + "." + FTableName;
  return "From Table: " + FTableName;
}

namespace {
// A table name from the dictionary or a session file may be a quoted
// identifier holding anything: it must stay one plain file name inside the
// folder, so separators, control characters and leading dots become "_".
std::string FileNamePart(const std::string& name) {
  std::string part = name;
  size_t leadingDots = std::min(part.find_first_not_of('.'), part.size());
  for (size_t i = 0; i < part.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(part[i]);
    if (i < leadingDots || c == '/' || c == '\\' || c < 0x20 || c == 0x7F) part[i] = '_';
  }
  return part;
}
}  // namespace

std::string TDBReader::GetBadFileName() { return GetConfigFolder() + LowerCase(FileNamePart(FTableName)) + "_bad.csv"; }

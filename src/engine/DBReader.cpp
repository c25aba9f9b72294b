#include "engine/DBReader.h"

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

std::string TDBReader::GetBadFileName() { return GetConfigFolder() + LowerCase(FTableName) + "_bad.csv"; }

#include "db/OracleWriter.h"

#include "app/SysUtils.h"
#include "db/OracleSettings.h"
#include "db/SqlCreator.h"

void TOracleWriter::DetermineWriteMode() { FWriteMode = ModeForLoadType(); }

void TOracleWriter::CheckColumnTypes() {
  if (SqlCreator()->HasNativeType("BFILE")) {
    FRefused = true;
    throw Exception("BFILE is not supported now.");
  }
}

void TOracleWriter::BeforeCreateExecutor() {
  std::string sql = TOracleSettings::DateLanguageSql();
  if (sql.empty() || !FQuery.Connection()) return;
  FQuery.Connection()->ExecSQL(sql);
}

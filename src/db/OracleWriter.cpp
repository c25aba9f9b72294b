#include "db/OracleWriter.h"

#include "app/SysUtils.h"
#include "db/OracleSettings.h"
#include "db/SqlCreator.h"

void TOracleWriter::DetermineWriteMode() {
  std::string byLoadType = ModeForLoadType();
  // A mode asked for through SetWriteMode holds, except that binary LOB
  // columns are only ever written row by row.
  FWriteMode = FChosenWriteMode.empty() || SqlCreator()->HasBlobFields() ? byLoadType : FChosenWriteMode;
}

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

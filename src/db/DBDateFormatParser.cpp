#include "db/DBDateFormatParser.h"

#include <functional>
#include <string_view>
#include <utility>

#include "app/DBTypes.h"
#include "db/AccessDateFormatParser.h"
#include "db/DB2DateFormatParser.h"
#include "db/DBFDateFormatParser.h"
#include "db/MsSqlDateFormatParser.h"
#include "db/MysqlDateFormatParser.h"
#include "db/OracleDateFormatParser.h"
#include "db/PostgresDateFormatParser.h"
#include "db/RedshiftDateFormatParser.h"
#include "db/SqliteDateFormatParser.h"

std::unique_ptr<TDateFormatParser> NewDBDateFormatParser(const std::string& dbType) {
  using TMaker = std::function<std::unique_ptr<TDateFormatParser>()>;
  static const std::pair<std::string_view, TMaker> makers[] = {
      {DBTypeAccess, [] { return std::make_unique<TAccessDateFormatParser>(); }},
      {DBTypeDB2, [] { return std::make_unique<TDB2DateFormatParser>(); }},
      {DBTypeDBF, [] { return std::make_unique<TDBFDateFormatParser>(); }},
      {DBTypeMySQL, [] { return std::make_unique<TMysqlDateFormatParser>(); }},
      {DBTypeOracle, [] { return std::make_unique<TOracleDateFormatParser>(); }},
      {DBTypePostgreSQL, [] { return std::make_unique<TPostgresDateFormatParser>(); }},
      {DBTypeSqlServer, [] { return std::make_unique<TMsSqlDateFormatParser>(); }},
      {DBTypeSQLite, [] { return std::make_unique<TSqliteDateFormatParser>(); }},
      {DBTypeRedshift, [] { return std::make_unique<TRedshiftDateFormatParser>(); }},
  };
  for (const auto& [name, make] : makers)
    if (name == dbType) return make();
  return std::make_unique<TDateFormatParser>();
}

void RegisterDBDateFormatParsers() { RegisterDateFormatParserMaker(NewDBDateFormatParser); }

/*
 * Turns a flag text of a table description into a boolean.
 */
#include "db/TableInfo.h"

#include "app/SysUtils.h"

bool TableInfoFlag(const std::string& value) {
  bool flag = false;
  return TryStrToBool(Trim(value), flag) && flag;
}

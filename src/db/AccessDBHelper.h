#pragma once
// The SQL dialect of Access: bracket quoting, "select top n".
#include "db/DBHelper.h"

class TAccessDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  std::string BlobTypeNames() const override;
  std::string ClobTypeNames() const override;
};

/*
 * Supplies the Access dialect: names quoted in brackets, row limits through SelectTop, and OLE
 * Object and Memo as the binary and text large-object types.
 */
#include "db/AccessDBHelper.h"

#include "app/SysUtils.h"

std::string TAccessDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '[', ']'); }

std::string TAccessDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return SelectTop(selectText, rowCount);
}

std::string TAccessDBHelper::BlobTypeNames() const { return "OLE Object"; }

std::string TAccessDBHelper::ClobTypeNames() const { return "Memo"; }

/*
 * Writes and reads a saved-logon entry as one "|"-separated line.
 */
#include "db/StoreInfoDesc.h"

#include <vector>

#include "app/SysUtils.h"

std::string TStoreInfoDesc::ToText() const { return SaveTime + "|" + IniFileName + "|" + Description; }

TStoreInfoDesc TStoreInfoDesc::FromText(std::string_view text) {
  std::vector<std::string> parts = SplitString(text, "|");
  // Pads short lines with empty parts so indexes 0 to 2 exist; parts past the third are dropped.
  parts.resize(std::max<size_t>(parts.size(), 3));
  return TStoreInfoDesc{parts[0], parts[1], parts[2]};
}

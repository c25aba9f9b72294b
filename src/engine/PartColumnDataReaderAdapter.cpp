/*
 * Holds one column reader at a time; NewReader frees the old one first.
 */
#include "engine/PartColumnDataReaderAdapter.h"

TPartColumnDataReader* TPartColumnDataReaderAdapter::NewReader(TDataReader* inner, const TStringList& columnMap) {
  FReader.reset();
  FReader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
  return FReader.get();
}

#pragma once
// Owns the current column-selecting reader; each NewReader replaces it.
#include <memory>

#include "engine/PartColumnDataReader.h"

class TPartColumnDataReaderAdapter {
public:
  // Frees the previous column reader and makes (and keeps) a new one over the
  // inner reader; the returned reader lives until the next call or the adapter's end.
  TPartColumnDataReader* NewReader(TDataReader* inner, const TStringList& columnMap);
  TPartColumnDataReader* GetReader() const { return FReader.get(); }

private:
  std::unique_ptr<TPartColumnDataReader> FReader;
};

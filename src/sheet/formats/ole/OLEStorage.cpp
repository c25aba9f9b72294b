/*
 * Copies a named stream out of a compound file held in memory, and tells whether an input stream
 * is such a file with that stream at its root, leaving the read position where it was.
 */
#include "sheet/formats/ole/OLEStorage.h"

#include "sheet/formats/ole/VirtualLayerOLE.h"

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SpreadReader.h"

void TOLEStorage::ReadNamedStream(std::string_view source, std::string& dest, std::string_view name) {
  TVirtualLayer_OLE layer(source);
  // A source that is no compound file leaves the directory empty, so the
  // lookup below reports the missing stream.
  layer.Initialize();
  layer.ReadFile("/" + std::string(name), dest);
}

bool OLEStreamHoldsStream(std::istream& stream, std::string_view name) {
  if (!StreamStartsWithOleSignature(stream)) return false;
  // Flags left by the signature check would make tellg answer -1 and seekg fail.
  stream.clear();
  const auto pos = stream.tellg();
  stream.seekg(0);
  std::string storage;
  const std::string_view bytes = StreamRemainder(stream, storage);
  bool found = false;
  try {
    TVirtualLayer_OLE layer(bytes);
    found = layer.Initialize() && layer.FileExists(std::string("/") + std::string(name));
  } catch (const Exception&) {
    found = false;
  }
  stream.clear();
  // A failed tellg gave -1, so the stream rewinds to its start instead.
  stream.seekg(pos < 0 ? std::streampos(0) : pos);
  return found;
}

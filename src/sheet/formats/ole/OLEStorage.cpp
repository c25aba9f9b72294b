#include "sheet/formats/ole/OLEStorage.h"

#include "sheet/formats/ole/VirtualLayerOLE.h"

void TOLEStorage::ReadNamedStream(std::string_view source, std::string& dest, std::string_view name) {
  TVirtualLayer_OLE layer(source);
  // A source that is no compound file leaves the directory empty, so the
  // lookup below reports the missing stream.
  layer.Initialize();
  layer.ReadFile("/" + std::string(name), dest);
}

#pragma once
// Copies one stream of an OLE compound file out into memory: what the Excel 5
// and Excel 97-2003 readers do before they parse the workbook's records.
#include <istream>
#include <string>
#include <string_view>

class TOLEStorage {
public:
  // Replaces dest with the stream "/" + name of the compound file held in
  // source (the name's letters a to z compare without case). Raises
  // ESpreadsheetReadError "Unable to open /<name>" when the source is no
  // compound file or has no such stream, and the container's damage errors.
  static void ReadNamedStream(std::string_view source, std::string& dest, std::string_view name);
};

// Whether the stream is an OLE compound file holding the named stream at its
// root; the stream's position is restored.
bool OLEStreamHoldsStream(std::istream& stream, std::string_view name);

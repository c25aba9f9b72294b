#pragma once
// Small helpers of the OOXML reader's units.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "sheet/XmlNamespaces.h"

class TXmlScanner;

// The namespaces of the package's parts under the prefixes the reader knows
// them by: SpreadsheetML and the package's relationships unprefixed (or
// "x:"), the relationships of its parts "r:", DrawingML "a:"; transitional
// and strict forms alike.
TXmlNamespaceTable OoxNamespaces();

// The element name as given or with the "x:" prefix some producers write.
// Inline: it runs for every element of a sheet.
inline bool OoxIsName(std::string_view name, std::string_view want) {
  if (name == want) return true;
  return name.size() == want.size() + 2 && name[0] == 'x' && name[1] == ':' && name.substr(2) == want;
}
// The first child element of that name, else of the "x:"-prefixed name.
pugi::xml_node OoxChild(pugi::xml_node node, std::string_view name);
// Boolean attributes: "1"/"true" and "0"/"false" (letter case ignored); an
// absent attribute is neither.
bool OoxIsTrue(std::string_view value);
bool OoxIsFalse(std::string_view value);
// A relationship target as a package path, relative to the folder of the
// part that refers to it ("xl/"), or absolute when it starts with "/".
std::string OoxResolvePath(std::string_view baseDir, std::string_view target);
// A number of the package ("." decimal point, never the user's locale).
bool OoxTryNumber(std::string_view text, double& value);
// What decoding a text left out: a NUL character, half of a UTF-16
// surrogate pair.
struct TOoxDropped {
  bool Nul = false;
  bool Surrogate = false;
};
// Appends a string of the package (shared and inline strings, text
// results) with its escapes "_xHHHH_" decoded: Excel writes control
// characters so ("al_x000D__x000A_pha") and a literal "_x" as "_x005F_x".
// NUL characters, escaped or not, and lone surrogates are left out and
// noted in dropped. A text without "_x" or a NUL is copied as it is.
void OoxAppendXString(std::string& out, std::string_view text, TOoxDropped& dropped);
// Calls onChild at the start tag of each child of the current element and
// leaves the scanner at the element's end tag.
void OoxForChildren(TXmlScanner& x, const std::function<void()>& onChild);
// "B3" or "$B$3" as zero-based row and column; false beyond the grid.
bool OoxParseCellRef(std::string_view text, uint32_t& row, uint32_t& col);
// Fits a range (corners ordered) from the file into the format's grid and a
// cell budget; false when it starts outside the grid.
bool OoxCapRange(uint32_t row1, uint32_t col1, uint32_t& row2, uint32_t& col2);

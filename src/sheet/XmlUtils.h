#pragma once
// Document trees of the small XML parts (styles, workbook, relationships)
// through pugixml, with white space kept, and the two node accessors every
// XML-based reader uses. Large parts go through TXmlScanner instead.
#include <istream>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "sheet/ReadLimits.h"
#include "sheet/XmlNamespaces.h"

class TZipArchive;
class TXmlScanner;

// The value of the node's first attribute named exactly so (prefix included,
// "ss:Type"); "" when the node, its attributes or that attribute is missing.
// The view lives as long as the document.
std::string_view XmlAttributeValue(pugi::xml_node node, std::string_view name);
// The value of the node's first child when that child is a text node; "".
std::string_view XmlNodeText(pugi::xml_node node);

// Parses the text into the document, keeping text nodes of white space only
// and the spaces around text. Raises ESpreadsheetReadError with the parser's
// reason when the text is not well-formed, larger than the limit or nested
// deeper than the limit. DOCTYPE entities are never expanded.
void LoadXmlDocument(pugi::xml_document& doc, std::string_view text, const TsReadLimits& limits = {},
                     std::string_view partName = {});
// The same for the rest of a stream.
void LoadXmlDocument(pugi::xml_document& doc, std::istream& stream, const TsReadLimits& limits = {});
// The same for a member of a package, under the archive's limits; false when
// the package has no member of that name. With a table, names are those
// the table knows their namespaces by (XmlUseNamespaces).
bool LoadXmlMember(pugi::xml_document& doc, const TZipArchive& zip, std::string_view memberName,
                   TXmlNamespaceTable known = {});
// Copies the element the scanner stands on, with what it holds, under the
// parent node (for small elements of a streamed part that tree-based code
// reads), leaving the scanner at the element's end tag.
void XmlCopyElement(TXmlScanner& x, pugi::xml_node parent);

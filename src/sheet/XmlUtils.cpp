/*
 * Builds pugixml trees for XML parts and reads values from them. LoadXmlDocument refuses, in this
 * order, text over the part size limit, text the parser rejects, UTF-8 text holding bytes that are
 * not UTF-8, and trees nested too deep. The stream and ZIP-member overloads gather the text and
 * hand it to that function. XmlCopyElement turns the element a streaming scanner stands on into
 * tree nodes, so tree-based code can read small elements of a streamed part.
 */
#include "sheet/XmlUtils.h"

#include <cstring>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/XmlScanner.h"
#include "sheet/ZipArchive.h"

namespace {

[[noreturn]] void XmlFail(std::string_view partName, uint64_t offset, std::string_view what) {
  if (partName.empty()) {
    throw ESpreadsheetReadError(Format("XML error at byte %d: %s.", offset, what));
  }
  throw ESpreadsheetReadError(Format("XML error in the part \"%s\" at byte %d: %s.", partName, offset, what));
}

// Walks the tree without recursion: a document is refused when it nests
// deeper than the limit, before any reader recurses over it.
void CheckDepth(const pugi::xml_document& doc, int maxDepth, std::string_view partName) {
  // depth counts the levels above node, starting at 0 for the document's children. With a limit of
  // 2, the grandchild of the root element sits at depth 2 and is refused.
  int depth = 0;
  pugi::xml_node node = doc.first_child();
  while (node) {
    if (node.type() == pugi::node_element && depth >= maxDepth) {
      XmlFail(partName, static_cast<uint64_t>(node.offset_debug()),
              Format("elements are nested deeper than %d levels", maxDepth));
    }
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    // With no child to enter, the walk climbs until an ancestor has a next sibling; reaching the
    // document node means every node has been visited.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == doc) {
        return;
      }
    }
    if (node) {
      node = node.next_sibling();
    }
  }
}

}  // namespace

std::string_view XmlAttributeValue(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (name == a.name()) {
      return a.value();
    }
  }
  return {};
}

std::string_view XmlNodeText(pugi::xml_node node) {
  pugi::xml_node child = node.first_child();
  // A null node's first child is a null node whose type is not pcdata, so a missing node gives an
  // empty view.
  return child.type() == pugi::node_pcdata ? std::string_view(child.value()) : std::string_view();
}

void LoadXmlDocument(pugi::xml_document& doc, std::string_view text, const TsReadLimits& limits,
                     std::string_view partName) {
  if (text.size() > limits.MaxPartSize) {
    XmlFail(partName, 0, Format("the part is %d bytes, more than the limit of %d bytes",
                                static_cast<uint64_t>(text.size()), limits.MaxPartSize));
  }
  // parse_ws_pcdata keeps text nodes made only of white space, which pugixml's default options
  // drop.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  if (!result) {
    XmlFail(partName, static_cast<uint64_t>(result.offset), result.description());
  }
  // The parser passes bytes that are not UTF-8 into the tree as they are.
  if (result.encoding == pugi::encoding_utf8) {
    // sound is the length of the leading run that the check accepts. When it is shorter than the
    // text, text[sound] is the first refused byte, and its index is reported as the offset.
    const size_t sound = Utf8SoundPrefixLength(text);
    if (sound < text.size()) {
      XmlFail(partName, sound, Format("the byte 0x%.2X is not UTF-8", static_cast<unsigned char>(text[sound])));
    }
  }
  CheckDepth(doc, limits.MaxXmlDepth, partName);
}

void LoadXmlDocument(pugi::xml_document& doc, std::istream& stream, const TsReadLimits& limits) {
  std::string text;
  char chunk[64 * 1024];
  // read fails on the last, short chunk, but gcount still holds the bytes it got, so they are
  // appended before the loop ends.
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
    text.append(chunk, static_cast<size_t>(stream.gcount()));
    if (text.size() > limits.MaxPartSize) {
      break;  // refused below without reading further
    }
  }
  LoadXmlDocument(doc, text, limits);
}

bool LoadXmlMember(pugi::xml_document& doc, const TZipArchive& zip, std::string_view memberName,
                   TXmlNamespaceTable known) {
  // A tree costs a few times its text: a part read whole is held to a cap of
  // its own, by the size its directory entry gives (the data may not exceed
  // that size).
  TZipMemberInfo info;
  if (!zip.FindMember(memberName, info)) {
    return false;
  }
  // This is checked from the directory before any byte is unpacked; the reader behind ReadMember
  // refuses data that runs past this size.
  if (info.Size > zip.Limits().MaxTreePartSize) {
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of the ZIP package is %s bytes unpacked, more than the limit of %s bytes.", info.Name,
               std::to_string(info.Size), std::to_string(zip.Limits().MaxTreePartSize)));
  }
  std::string text;
  if (!zip.ReadMember(memberName, text)) {
    return false;
  }
  LoadXmlDocument(doc, text, zip.Limits(), memberName);
  if (!known.empty()) XmlUseNamespaces(doc.document_element(), known);
  return true;
}

void XmlCopyElement(TXmlScanner& x, pugi::xml_node parent) {
  // pugixml takes NUL-terminated C strings and a string_view need not be one, so each name, value
  // and text is copied into a std::string first.
  pugi::xml_node node = parent.append_child(std::string(x.Name()).c_str());
  for (const TXmlAttribute& a : x.Attributes()) {
    node.append_attribute(std::string(a.Name).c_str()).set_value(std::string(a.Value).c_str());
  }
  if (x.IsEmptyElement()) {
    x.Next();
    return;
  }
  for (;;) {
    switch (x.Next()) {
      // The recursive call copies the child's whole subtree and consumes its end tag before this
      // loop resumes.
      case TXmlToken::StartElement: XmlCopyElement(x, node); break;
      case TXmlToken::Text: node.append_child(pugi::node_pcdata).set_value(std::string(x.Text()).c_str()); break;
      default: return;  // the element's end (or the document's)
    }
  }
}

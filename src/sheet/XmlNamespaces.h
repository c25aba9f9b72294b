#pragma once
// Element and attribute names of an XML part under the prefixes a reader
// knows its namespaces by, whatever prefixes the part binds them to: a
// worksheet written "<ns0:worksheet xmlns:ns0=...>" (as Python's ElementTree
// writes it) reads as one written "<worksheet xmlns=...>". A name whose
// prefix the part binds to a namespace the reader knows under another prefix
// is handed out under the known one; every other name (an unknown namespace,
// an undeclared prefix, an unprefixed attribute) stays as written, so that
// parts written the usual way read exactly as before.
//
//   TXmlScanner x(member, name);
//   x.UseNamespaces(OoxNamespaces());  // then x.Name() == "c" for <ns0:c>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

struct TXmlNamespace {
  std::string_view Uri;
  // The prefix the reader knows the namespace's names by.
  std::string_view Prefix;
  // Elements are known without the prefix too (the namespace is the one
  // its parts declare as their default); names bound otherwise lose it.
  bool UnprefixedElements = false;
  // Attributes of the namespace are known without a prefix (as its parts
  // write them, unqualified).
  bool UnprefixedAttributes = false;
};
using TXmlNamespaceTable = std::span<const TXmlNamespace>;

// The namespace declarations in force while a part is read, element by
// element.
class TXmlNamespaces {
public:
  explicit TXmlNamespaces(TXmlNamespaceTable known) : FKnown(known) {}

  // A declaration (xmlns="uri" or xmlns:prefix="uri") of the element at
  // the depth given (the root is 1).
  void Declare(std::string_view prefix, std::string_view uri, int depth);
  // Drops the declarations of elements at the depth given and deeper.
  void Leave(int depth);
  // Depth of the innermost element with declarations; 0 when none.
  int DeepestDeclaration() const { return FBindings.empty() ? 0 : FBindings.back().Depth; }
  // Some declaration in force binds a prefix other than the known one.
  bool Renames() const { return FRenaming > 0; }
  // Some declaration in force binds the prefix (xml is bound by XML itself).
  bool Binds(std::string_view prefix) const;

  // The name as the reader knows it: the name itself, or one made in out.
  std::string_view ElementName(std::string_view name, std::string& out) const;
  std::string_view AttributeName(std::string_view name, std::string& out) const;

  // Whether an attribute name declares a namespace ("xmlns", "xmlns:p");
  // prefix is then the prefix it declares ("" for the default namespace).
  static bool IsDeclaration(std::string_view attribute, std::string_view& prefix);

private:
  struct TBinding {
    std::string Prefix;
    const TXmlNamespace* Known = nullptr;  // nullptr: a namespace the reader does not know
    int Depth = 0;
    bool Renames = false;
  };
  const TBinding* Find(std::string_view prefix) const;
  static std::string_view KnownName(const TXmlNamespace& ns, bool unprefixed, std::string_view local,
                                    std::string& out);

  TXmlNamespaceTable FKnown;
  std::vector<TBinding> FBindings;
  int FRenaming = 0;
};

// Renames the elements and attributes of a document tree as TXmlNamespaces
// hands them out.
void XmlUseNamespaces(pugi::xml_node root, TXmlNamespaceTable known);

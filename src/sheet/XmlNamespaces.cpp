/*
 * Rewrites the qualified names in an XML tree so that a name whose prefix the part binds to a
 * known namespace URI carries the reader's prefix for that namespace, or none. TXmlNamespaces
 * keeps a stack of bindings, one per xmlns attribute, each tagged with its element's depth and
 * with the known namespace its URI matches. A count of the bindings in force that rename lets
 * callers skip the name work while none do. XmlUseNamespaces walks the tree, calling Leave then
 * Declare for each element before asking for its names.
 */
#include "sheet/XmlNamespaces.h"

namespace {

// The prefix and the local part of a qualified name ("" and the name when it
// has no prefix).
void SplitName(std::string_view name, std::string_view& prefix, std::string_view& local) {
  const size_t colon = name.find(':');
  // No colon: prefix is empty and local is the whole name.
  if (colon == std::string_view::npos) {
    prefix = {};
    local = name;
  } else {
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
  }
}

bool KnownElementPrefix(const TXmlNamespace& ns, std::string_view prefix) {
  return prefix == ns.Prefix || (prefix.empty() && ns.UnprefixedElements);
}

// Attributes without a prefix belong to no namespace; only prefixed ones
// are looked at.
bool KnownAttributePrefix(const TXmlNamespace& ns, std::string_view prefix) {
  return prefix == ns.Prefix && !ns.UnprefixedAttributes;
}

}  // namespace

bool TXmlNamespaces::IsDeclaration(std::string_view attribute, std::string_view& prefix) {
  if (!attribute.starts_with("xmlns")) return false;
  // Exactly "xmlns" declares the default namespace, while a name like "xmlnsfoo" is no
  // declaration.
  if (attribute.size() == 5) {
    prefix = {};
    return true;
  }
  if (attribute[5] != ':') return false;
  prefix = attribute.substr(6);
  return true;
}

void TXmlNamespaces::Declare(std::string_view prefix, std::string_view uri, int depth) {
  TBinding& b = FBindings.emplace_back();
  b.Prefix = std::string(prefix);
  b.Depth = depth;
  for (const TXmlNamespace& ns : FKnown) {
    if (ns.Uri == uri) {
      b.Known = &ns;
      break;
    }
  }
  // Renames when the prefix is not how the reader knows the elements or, if prefixed, the
  // attributes: xmlns:ns0 bound to a namespace known by unprefixed elements renames.
  b.Renames = b.Known && (!KnownElementPrefix(*b.Known, prefix) ||
                          (!prefix.empty() && !KnownAttributePrefix(*b.Known, prefix)));
  if (b.Renames) ++FRenaming;
}

void TXmlNamespaces::Leave(int depth) {
  // Bindings are pushed in document order, so those of the element being left and its descendants
  // lie at the back.
  while (!FBindings.empty() && FBindings.back().Depth >= depth) {
    if (FBindings.back().Renames) --FRenaming;
    FBindings.pop_back();
  }
}

bool TXmlNamespaces::Binds(std::string_view prefix) const { return prefix == "xml" || Find(prefix) != nullptr; }

const TXmlNamespaces::TBinding* TXmlNamespaces::Find(std::string_view prefix) const {
  // Searched from the back so the innermost binding of a prefix shadows outer ones.
  for (auto b = FBindings.rbegin(); b != FBindings.rend(); ++b)
    if (b->Prefix == prefix) return &*b;
  return nullptr;
}

std::string_view TXmlNamespaces::KnownName(const TXmlNamespace& ns, bool unprefixed, std::string_view local,
                                           std::string& out) {
  // The local part is a view into the caller's name, so nothing is built in out.
  if (unprefixed) return local;
  out.assign(ns.Prefix);
  out += ':';
  out += local;
  return out;
}

std::string_view TXmlNamespaces::ElementName(std::string_view name, std::string& out) const {
  std::string_view prefix, local;
  SplitName(name, prefix, local);
  const TBinding* b = Find(prefix);
  // Handing back name itself lets callers detect "unchanged" by comparing data pointers.
  if (!b || !b->Known || KnownElementPrefix(*b->Known, prefix)) return name;
  return KnownName(*b->Known, b->Known->UnprefixedElements, local, out);
}

std::string_view TXmlNamespaces::AttributeName(std::string_view name, std::string& out) const {
  std::string_view prefix, local;
  SplitName(name, prefix, local);
  // The "xmlns:p" declarations themselves keep their names.
  if (prefix.empty() || prefix == "xmlns") return name;
  const TBinding* b = Find(prefix);
  if (!b || !b->Known || KnownAttributePrefix(*b->Known, prefix)) return name;
  return KnownName(*b->Known, b->Known->UnprefixedAttributes, local, out);
}

void XmlUseNamespaces(pugi::xml_node root, TXmlNamespaceTable known) {
  TXmlNamespaces ns(known);
  std::string out;
  pugi::xml_node n = root;
  int depth = 1;
  while (n) {
    if (n.type() == pugi::node_element) {
      // Drops the declarations of earlier siblings and their descendants, which sit at this depth
      // or deeper.
      ns.Leave(depth);
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view prefix;
        if (TXmlNamespaces::IsDeclaration(a.name(), prefix)) ns.Declare(prefix, a.value(), depth);
      }
      if (ns.Renames()) {
        const std::string_view name = ns.ElementName(n.name(), out);
        // The new name is copied first because the view may point into the node's own name or into
        // out, which the attribute calls reuse.
        if (name.data() != n.name()) n.set_name(std::string(name).c_str());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
          const std::string_view attr = ns.AttributeName(a.name(), out);
          if (attr.data() != a.name()) a.set_name(std::string(attr).c_str());
        }
      }
    }
    // The next node in document order, within root.
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // Climbs until an ancestor has a next sibling, undoing one depth per level.
    while (n != root && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == root) break;
    n = n.next_sibling();
  }
}

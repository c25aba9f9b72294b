#pragma once
// A pull scanner for XML parts too large for a document tree (worksheet data
// of hundreds of megabytes): it reads its source through one buffer and hands
// out elements, attributes and text as views into that buffer, decoding the
// predefined and numeric character references. It checks that the part is
// well-formed as far as the reading needs (tags match, attributes are quoted
// and unique, references are known, one root) and raises
// ESpreadsheetReadError with the part name and byte offset otherwise.
// Entities declared in a DOCTYPE are never expanded, and nothing outside the
// part is ever loaded.
//
//   TXmlScanner x(*zip.OpenMember("xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
//   while (x.Next() != TXmlToken::EndDocument) {
//     if (x.Token() == TXmlToken::StartElement && x.Name() == "c") { auto r = x.AttributeValue("r"); ... }
//   }
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/ByteSource.h"
#include "sheet/ReadLimits.h"
#include "sheet/XmlNamespaces.h"

enum class TXmlToken : uint8_t { None, StartElement, EndElement, Text, EndDocument };

struct TXmlAttribute {
  std::string_view Name;   // qualified, as written ("r", "table:name")
  std::string_view Value;  // references decoded, white space normalised
};

class TXmlScanner {
public:
  // Pulls the part from the source (not owned) chunk by chunk.
  explicit TXmlScanner(TByteSource& source, std::string partName = {}, const TsReadLimits& limits = {});
  // Scans a part held whole in memory, without copying it; the bytes must
  // outlive the scanner.
  explicit TXmlScanner(std::string_view document, std::string partName = {}, const TsReadLimits& limits = {});

  // Moves to the next token. An empty element (<a/>) gives a StartElement
  // (IsEmptyElement true) and then its EndElement. Text is every run of
  // character data inside the root element, white space included; a CDATA
  // section is a text token of its own. After the root element's end only
  // EndDocument follows. Every view handed out stays valid until the next
  // call of Next, SkipElement or ElementText.
  TXmlToken Next();
  TXmlToken Token() const { return FToken; }

  // The element's qualified name (StartElement, EndElement).
  std::string_view Name() const { return FName; }
  // The name after its namespace prefix.
  std::string_view LocalName() const;
  bool IsEmptyElement() const { return FEmpty; }
  // Elements open: after a StartElement including it, after an EndElement
  // without it.
  int Depth() const { return static_cast<int>(FNameStarts.size()) - (FPopPending ? 1 : 0); }

  // The attributes of the current StartElement.
  const std::vector<TXmlAttribute>& Attributes() const { return FAttrs; }
  bool FindAttribute(std::string_view name, std::string_view& value) const;
  // "" when the element has no such attribute.
  std::string_view AttributeValue(std::string_view name) const;

  // The current Text token, references decoded and line ends made "\n".
  std::string_view Text() const { return FText; }

  // After a StartElement: moves to its EndElement, skipping what it holds.
  // With namespaces in use, an element whose prefix no declaration binds
  // fails the part instead: it is no element of any namespace, and passing
  // over it would lose what it holds without a word.
  void SkipElement();
  // After a StartElement: the text directly inside it (text of child
  // elements left out), moving to its EndElement.
  std::string_view ElementText();

  // The part was UTF-16, turned into UTF-8 before the scan: a declaration
  // naming UTF-16 is true of it.
  void AcceptUtf16Declaration() { FUtf16Source = true; }
  // Hands element and attribute names out under the prefixes the table
  // knows their namespaces by, whatever prefixes the part declares (see
  // TXmlNamespaces). Call before the first Next.
  void UseNamespaces(TXmlNamespaceTable known) { FNamespaces = std::make_unique<TXmlNamespaces>(known); }

  // Byte offset of the current token in the part.
  uint64_t Offset() const { return FTokenOffset; }
  // Raises ESpreadsheetReadError naming the part and the current offset.
  [[noreturn]] void Fail(std::string_view what) const;

private:
  enum class TScan { Event, Skip, More };
  bool Fill();
  void CheckUtf8();
  void CheckStart();
  TXmlToken AtEnd();
  TScan ScanText();
  TScan ScanMarkup();
  TScan ScanStartTag();
  [[gnu::always_inline]] bool ScanStartTagFast();
  void FinishStartTag(std::string_view name, bool empty, const char* end, bool maybeDeclares);
  // Namespace declarations and names of the current start tag, and names at
  // the end of an element (depth: its own), out of the inlined paths.
  [[gnu::noinline]] void StartNamespaces();
  [[gnu::noinline]] void EndNamespaces(int depth);
  bool NamespacesAtEnd(int depth) const { return FNsRenames || FNsDeepest >= depth; }
  void NoteNamespaces() {
    FNsRenames = FNamespaces->Renames();
    FNsDeepest = FNamespaces->DeepestDeclaration();
  }
  [[gnu::noinline]] const TXmlAttribute* RepeatedAttribute();
  // Fails the part when the current element's prefix is bound to nothing.
  [[gnu::noinline]] void CheckElementPrefix() const;
  TScan ScanEndTag();
  [[gnu::always_inline]] bool ScanEndTagFast();
  void FindGuard();
  TScan ScanSpecial();
  TScan ScanInstruction();
  void CheckDeclaration(std::string_view declaration);
  void DecodeInto(std::string& out, const char* b, const char* e, bool attribute) const;
  std::string_view TopName() const;
  void PushName(std::string_view name);
  // Rare turns of a start tag, out of its inlined path.
  [[noreturn, gnu::cold, gnu::noinline]] void FailDepth() const;
  [[gnu::noinline]] void GrowNames(size_t more);
  [[gnu::noinline]] void StartRoot(std::string_view name);
  void PopName();

  TByteSource* FSource = nullptr;
  std::string FPartName;
  TsReadLimits FLimits;
  std::unique_ptr<char[]> FBuffer;  // stream mode, left uninitialised
  size_t FCapacity = 0;
  const char* FData = nullptr;
  size_t FLen = 0;             // valid bytes at FData
  size_t FPos = 0;             // start of the next token
  size_t FTextSearched = 0;    // bytes after FPos known to hold no "<"
  const char* FGuard = nullptr;  // the last ">" of the buffer: scans that stop at ">" stay inside
  uint64_t FBase = 0;          // part offset of FData[0]
  uint64_t FCheckedTo = 0;     // part offset up to which the bytes are known to be UTF-8
  bool FEof = false;
  bool FStarted = false;
  bool FRootSeen = false;
  bool FPendingEnd = false;  // an empty element's EndElement comes next
  bool FPopPending = false;  // its name leaves the stack at the next call
  bool FEmpty = false;
  bool FUtf16Source = false;

  TXmlToken FToken = TXmlToken::None;
  uint64_t FTokenOffset = 0;
  std::string_view FName;
  std::string_view FText;
  std::vector<TXmlAttribute> FAttrs;
  std::vector<std::pair<size_t, size_t>> FFixups;  // attribute index, offset of its decoded value in FScratch
  std::vector<std::pair<std::string_view, uint32_t>> FSortedAttrs;  // names of a tag of many attributes, sorted
  std::string FScratch;                             // decoded texts of the current token
  std::string FElementText;
  std::vector<char> FNames;                         // names of the open elements, one after another
  size_t FNamesUsed = 0;
  std::vector<uint32_t> FNameStarts;
  std::unique_ptr<TXmlNamespaces> FNamespaces;
  // Of the declarations in force, kept beside them for the inlined paths:
  // some renames names; the depth of the innermost element declaring any.
  bool FNsRenames = false;
  int FNsDeepest = 0;
  std::string FNsName;       // the current element's name as the table knows it, when made
  std::string FNsAttrNames;  // attribute names so made, one after another
  std::string FNsScratch;
  std::vector<std::pair<size_t, size_t>> FNsFixups;  // attribute index, offset of its name in FNsAttrNames
};

#include "sheet/XmlScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "sheet/SpreadsheetErrors.h"

namespace {

constexpr size_t kChunk = 256 * 1024;

enum : uint8_t { kNameStart = 1, kNameChar = 2, kSpace = 4, kTextSpecial = 8, kAttrSpecial = 16, kPlainValueEnd = 32 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
    if (letter || c == '_' || c == ':') {
      t[c] |= kNameStart | kNameChar;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      t[c] |= kNameChar;
    }
  }
  for (int c : {' ', '\t', '\n', '\r'}) {
    t[c] |= kSpace;
  }
  for (int c : {'&', '\r'}) {
    t[c] |= kTextSpecial;
  }
  for (int c : {'&', '\r', '\n', '\t', '<'}) {
    t[c] |= kAttrSpecial;
  }
  // Where a double-quoted value that needs no decoding may end.
  for (int c : {'"', '&', '\r', '\n', '\t', '<', '>'}) {
    t[c] |= kPlainValueEnd;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kClass = MakeClasses();

inline bool Is(char c, uint8_t what) { return (kClass[static_cast<unsigned char>(c)] & what) != 0; }

// Names are a few bytes long: a plain loop beats a call of memcmp/memcpy.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Attributes of one tag up to which each name is compared with those before
// it; a tag of more has its names sorted once to find one given twice, so
// that a tag of a million attributes costs about what its bytes do.
constexpr size_t kComparedAttributes = 16;

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// Whether one of the eight bytes of w is c.
inline bool HasByte(uint64_t w, char c) {
  const uint64_t v = w ^ (kEveryByte * static_cast<unsigned char>(c));
  return ((v - kEveryByte) & ~v & (kEveryByte << 7)) != 0;
}

// Whether a short text holds a reference or a carriage return, eight bytes
// at a time.
inline bool HasTextSpecial(const char* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    if (HasByte(w, '&') || HasByte(w, '\r')) {
      return true;
    }
  }
  bool special = false;
  for (; i < n; ++i) {
    special |= Is(b[i], kTextSpecial);
  }
  return special;
}

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return Is(c, kSpace); });
}

bool IsXmlChar(uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The code point of "#65" or "#x41"; false when it is no valid character.
bool ParseCharRef(std::string_view ref, uint32_t& cp) {
  ref.remove_prefix(1);
  int base = 10;
  if (!ref.empty() && ref[0] == 'x') {
    base = 16;
    ref.remove_prefix(1);
  }
  if (ref.empty()) {
    return false;
  }
  uint32_t v = 0;
  for (char c : ref) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return false;
    }
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    if (v > 0x10FFFF) {
      return false;
    }
  }
  cp = v;
  return IsXmlChar(cp);
}

// Clips a piece of the part for a message.
std::string Shown(std::string_view s) {
  return s.size() > 40 ? std::string(s.substr(0, 40)) + "..." : std::string(s);
}

}  // namespace

TXmlScanner::TXmlScanner(TByteSource& source, std::string partName, const TsReadLimits& limits)
    : FSource(&source),
      FPartName(std::move(partName)),
      FLimits(limits),
      FBuffer(std::make_unique_for_overwrite<char[]>(kChunk)),
      FCapacity(kChunk) {
  FData = FBuffer.get();
}

TXmlScanner::TXmlScanner(std::string_view document, std::string partName, const TsReadLimits& limits)
    : FPartName(std::move(partName)), FLimits(limits), FData(document.data()), FLen(document.size()), FEof(true) {
  if (document.size() > FLimits.MaxPartSize) {
    Fail(Format("the part is %d bytes, more than the limit of %d bytes", static_cast<uint64_t>(document.size()),
                FLimits.MaxPartSize));
  }
  FindGuard();
}

void TXmlScanner::FindGuard() {
  FGuard = FLen > FPos ? static_cast<const char*>(memrchr(FData + FPos, '>', FLen - FPos)) : nullptr;
}

void TXmlScanner::Fail(std::string_view what) const {
  if (FPartName.empty()) {
    throw ESpreadsheetReadError(Format("XML error at byte %d: %s.", FTokenOffset, what));
  }
  throw ESpreadsheetReadError(Format("XML error in the part \"%s\" at byte %d: %s.", FPartName, FTokenOffset, what));
}

// Keeps the bytes from FPos on at the front of the buffer and appends what the
// source gives; false at the end of the source.
bool TXmlScanner::Fill() {
  if (FEof) {
    return false;
  }
  if (FPos > 0) {
    std::memmove(FBuffer.get(), FBuffer.get() + FPos, FLen - FPos);
    FBase += FPos;
    FLen -= FPos;
    FPos = 0;
    FindGuard();
  }
  if (FLen == FCapacity) {
    // One token longer than the buffer: it grows up to the limit of one
    // tag or text run.
    if (FLen >= FLimits.MaxXmlTokenSize) {
      FTokenOffset = FBase;
      Fail(Format("a tag or text is longer than the limit of %d bytes", FLimits.MaxXmlTokenSize));
    }
    auto larger = std::make_unique_for_overwrite<char[]>(FCapacity * 2);
    std::memcpy(larger.get(), FBuffer.get(), FLen);
    FBuffer = std::move(larger);
    FCapacity *= 2;
  }
  FData = FBuffer.get();
  size_t n = FSource->Read(FBuffer.get() + FLen, FCapacity - FLen);
  if (n == 0) {
    FEof = true;
    CheckUtf8();
    FindGuard();
    return false;
  }
  FLen += n;
  if (FBase + FLen > FLimits.MaxPartSize) {
    FTokenOffset = FBase + FLen;
    Fail(Format("the part is larger than the limit of %d bytes", FLimits.MaxPartSize));
  }
  CheckUtf8();
  FindGuard();
  return true;
}

// Every byte the scanner hands out has been checked: a byte that is not
// UTF-8 would reach a cell's text as it is. A character the buffer's end
// cuts is checked whole once the next bytes are in.
void TXmlScanner::CheckUtf8() {
  const size_t from = FCheckedTo > FBase ? static_cast<size_t>(FCheckedTo - FBase) : 0;
  if (from >= FLen) {
    return;
  }
  std::string_view rest(FData + from, FLen - from);
  if (!FEof) {
    rest.remove_suffix(Utf8CutTailLength(rest));
  }
  const size_t sound = Utf8SoundPrefixLength(rest);
  FCheckedTo = FBase + from + sound;
  if (sound == rest.size()) {
    return;
  }
  FTokenOffset = FCheckedTo;
  // A UTF-16 byte-order mark is named as such once both its bytes are in.
  if (FCheckedTo == 0 && (FData[0] == '\xFE' || FData[0] == '\xFF')) {
    if (FLen < 2 && !FEof) {
      return;
    }
    const std::string_view head(FData, std::min<size_t>(FLen, 2));
    if (head == "\xFE\xFF" || head == "\xFF\xFE") {
      Fail("the part is not encoded in UTF-8");
    }
  }
  Fail(Format("the byte 0x%.2X is not UTF-8", static_cast<unsigned char>(rest[sound])));
}

std::string_view TXmlScanner::TopName() const {
  size_t start = FNameStarts.back();
  return std::string_view(FNames.data() + start, FNamesUsed - start);
}

void TXmlScanner::FailDepth() const {
  Fail(Format("elements are nested deeper than %d levels", FLimits.MaxXmlDepth));
}

void TXmlScanner::GrowNames(size_t more) {
  FNames.resize(std::max<size_t>(FNames.size() * 2, FNamesUsed + more + 256));
}

inline void TXmlScanner::PushName(std::string_view name) {
  if (static_cast<int>(FNameStarts.size()) >= FLimits.MaxXmlDepth) [[unlikely]] {
    FailDepth();
  }
  if (FNamesUsed + name.size() > FNames.size()) [[unlikely]] {
    GrowNames(name.size());
  }
  FNameStarts.push_back(static_cast<uint32_t>(FNamesUsed));
  char* to = FNames.data() + FNamesUsed;
  for (char c : name) {
    *to++ = c;
  }
  FNamesUsed += name.size();
}

void TXmlScanner::PopName() {
  FNamesUsed = FNameStarts.back();
  FNameStarts.pop_back();
}

std::string_view TXmlScanner::LocalName() const {
  size_t colon = FName.find(':');
  return colon == std::string_view::npos ? FName : FName.substr(colon + 1);
}

bool TXmlScanner::FindAttribute(std::string_view name, std::string_view& value) const {
  for (const TXmlAttribute& a : FAttrs) {
    if (SameName(a.Name, name)) {
      value = a.Value;
      return true;
    }
  }
  return false;
}

std::string_view TXmlScanner::AttributeValue(std::string_view name) const {
  std::string_view v;
  return FindAttribute(name, v) ? v : std::string_view();
}

// A byte-order mark of UTF-8 is skipped; the parts read here are UTF-8.
void TXmlScanner::CheckStart() {
  while (FLen - FPos < 3 && Fill()) {
  }
  FStarted = true;
  if (!FSource) {
    CheckUtf8();  // a part held whole: its end is the part's
  }
  std::string_view head(FData + FPos, std::min<size_t>(FLen - FPos, 3));
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    FPos += 3;
  } else if (head.substr(0, 2) == "\xFE\xFF" || head.substr(0, 2) == "\xFF\xFE") {
    Fail("the part is not encoded in UTF-8");
  }
}

TXmlToken TXmlScanner::Next() {
  if (FPopPending) {
    // The end of an empty element: its name was shown from the stack.
    FPopPending = false;
    PopName();
  }
  if (FPendingEnd) {
    FPendingEnd = false;
    FPopPending = true;
    FEmpty = false;
    FAttrs.clear();
    FName = TopName();
    if (const int depth = static_cast<int>(FNameStarts.size()); NamespacesAtEnd(depth)) [[unlikely]] {
      EndNamespaces(depth);
    }
    FToken = TXmlToken::EndElement;
    return FToken;
  }
  if (FToken == TXmlToken::EndDocument) {
    return FToken;
  }
  if (!FStarted) {
    CheckStart();
  }
  // Views of the last token may point into bytes a refill moves.
  FEmpty = false;
  FAttrs.clear();
  FName = {};
  for (;;) {
    if (FPos >= FLen && !Fill()) {
      return AtEnd();
    }
    FTokenOffset = FBase + FPos;
    TScan r = FData[FPos] == '<' ? ScanMarkup() : ScanText();
    if (r == TScan::Event) {
      return FToken;
    }
    if (r == TScan::More && !Fill()) {
      if (FData[FPos] != '<') {
        continue;  // text running to the end of the part
      }
      Fail(FNameStarts.empty() ? std::string("the part ends inside markup")
                               : Format("the part ends inside markup within <%s>", TopName()));
    }
  }
}

TXmlToken TXmlScanner::AtEnd() {
  FTokenOffset = FBase + FLen;
  if (!FNameStarts.empty()) {
    Fail(Format("the part ends before the end tag of <%s>", TopName()));
  }
  if (!FRootSeen) {
    Fail("the part holds no element");
  }
  FAttrs.clear();
  FName = {};
  FText = {};
  FToken = TXmlToken::EndDocument;
  return FToken;
}

TXmlScanner::TScan TXmlScanner::ScanText() {
  const char* b = FData + FPos;
  const char* e = FData + FLen;
  const char* lt = static_cast<const char*>(std::memchr(b + FTextSearched, '<', e - b - FTextSearched));
  if (!lt) {
    if (!FEof) {
      FTextSearched = static_cast<size_t>(e - b);
      return TScan::More;
    }
    lt = e;
  }
  FTextSearched = 0;
  std::string_view text(b, static_cast<size_t>(lt - b));
  FPos = static_cast<size_t>(lt - FData);
  if (FNameStarts.empty()) {
    if (!IsBlank(text)) {
      Fail(FRootSeen ? "text after the root element" : "text before the root element");
    }
    return TScan::Skip;
  }
  bool special;
  if (text.size() <= 32) {
    special = HasTextSpecial(b, text.size());
  } else {
    special = std::memchr(b, '&', text.size()) || std::memchr(b, '\r', text.size());
  }
  if (special) {
    FScratch.clear();
    DecodeInto(FScratch, b, lt, false);
    FText = FScratch;
  } else {
    FText = text;
  }
  FToken = TXmlToken::Text;
  return TScan::Event;
}

TXmlScanner::TScan TXmlScanner::ScanMarkup() {
  if (FLen - FPos < 2) {
    return TScan::More;
  }
  switch (FData[FPos + 1]) {
    case '/':
      return ScanEndTagFast() ? TScan::Event : ScanEndTag();
    case '!':
      return ScanSpecial();
    case '?':
      return ScanInstruction();
    default:
      return ScanStartTagFast() ? TScan::Event : ScanStartTag();
  }
}

// The tags office programs write: attributes apart by white space, each
// name="value" with nothing to decode. Scans stop at ">" at the latest, so
// below the guard they need no check of the buffer's end. Any other shape,
// and every fault, is left to the full scan (false), which starts over.
inline bool TXmlScanner::ScanStartTagFast() {
  const char* p = FData + FPos + 1;
  if (FGuard == nullptr || p >= FGuard || !Is(*p, kNameStart)) {
    return false;
  }
  const char* n0 = p++;
  while (Is(*p, kNameChar)) {
    ++p;
  }
  const std::string_view name(n0, static_cast<size_t>(p - n0));
  FAttrs.clear();
  bool empty = false;
  bool many = false;  // more attributes than are compared one by one
  bool maybeDeclares = false;  // an attribute name starts as "xmlns" does
  uint64_t seen = 0;  // a bit per attribute name's length and ends: most tags need no comparing of names
  for (;;) {
    const char* s = p;
    while (Is(*p, kSpace)) {
      ++p;
    }
    const char c = *p;
    if (c == '>') {
      ++p;
      break;
    }
    if (c == '/') {
      if (p[1] != '>') {
        return false;
      }
      p += 2;
      empty = true;
      break;
    }
    if (p == s || !Is(c, kNameStart)) {
      return false;
    }
    const char* a0 = p++;
    while (Is(*p, kNameChar)) {
      ++p;
    }
    const std::string_view attr(a0, static_cast<size_t>(p - a0));
    // xml:space and the like start so too: only xmlns names are looked at.
    if (*a0 == 'x') [[unlikely]] {
      maybeDeclares |= attr.starts_with("xmlns");
    }
    const uint64_t bit = uint64_t{1} << ((static_cast<unsigned char>(*a0) + 3u * static_cast<unsigned char>(p[-1]) +
                                          7u * static_cast<unsigned>(attr.size())) & 63u);
    if (p[0] != '=' || p[1] != '"') {
      return false;
    }
    p += 2;
    const char* v0 = p;
    while (!Is(*p, kPlainValueEnd)) {
      ++p;
    }
    if (*p != '"') {
      return false;
    }
    if (seen & bit) {
      if (FAttrs.size() >= kComparedAttributes) {
        many = true;
      } else {
        for (const TXmlAttribute& a : FAttrs) {
          if (SameName(a.Name, attr)) {
            return false;
          }
        }
      }
    }
    seen |= bit;
    FAttrs.push_back({attr, std::string_view(v0, static_cast<size_t>(p - v0))});
    ++p;
  }
  if (many && RepeatedAttribute() != nullptr) [[unlikely]] {
    return false;
  }
  FinishStartTag(name, empty, p, maybeDeclares);
  return true;
}

// The first attribute of the tag whose name an attribute before it has,
// found by sorting the names; nullptr when every name is its own.
const TXmlAttribute* TXmlScanner::RepeatedAttribute() {
  FSortedAttrs.clear();
  for (size_t i = 0; i < FAttrs.size(); ++i) {
    FSortedAttrs.emplace_back(FAttrs[i].Name, static_cast<uint32_t>(i));
  }
  std::sort(FSortedAttrs.begin(), FSortedAttrs.end());
  size_t first = FAttrs.size();
  for (size_t i = 1; i < FSortedAttrs.size(); ++i) {
    // Equal names lie side by side in the order they were written.
    if (FSortedAttrs[i].first == FSortedAttrs[i - 1].first) {
      first = std::min<size_t>(first, FSortedAttrs[i].second);
    }
  }
  return first < FAttrs.size() ? &FAttrs[first] : nullptr;
}

TXmlScanner::TScan TXmlScanner::ScanStartTag() {
  const char* p = FData + FPos + 1;
  const char* e = FData + FLen;
  if (!Is(*p, kNameStart)) {
    Fail(Format("\"<%c\" starts no element", *p));
  }
  const char* n0 = p++;
  while (p < e && Is(*p, kNameChar)) {
    ++p;
  }
  if (p == e) {
    return TScan::More;
  }
  std::string_view name(n0, static_cast<size_t>(p - n0));
  FAttrs.clear();
  FFixups.clear();
  FScratch.clear();
  bool empty = false;
  for (;;) {
    bool space = false;
    while (p < e && Is(*p, kSpace)) {
      ++p;
      space = true;
    }
    if (p == e) {
      return TScan::More;
    }
    char c = *p;
    if (c == '>') {
      ++p;
      break;
    }
    if (c == '/') {
      if (p + 1 == e) {
        return TScan::More;
      }
      if (p[1] != '>') {
        Fail(Format("\"/\" without \">\" in the tag <%s>", name));
      }
      p += 2;
      empty = true;
      break;
    }
    if (!space || !Is(c, kNameStart)) {
      Fail(Format("unexpected character \"%c\" in the tag <%s>", c, name));
    }
    const char* a0 = p++;
    while (p < e && Is(*p, kNameChar)) {
      ++p;
    }
    std::string_view attr(a0, static_cast<size_t>(p - a0));
    while (p < e && Is(*p, kSpace)) {
      ++p;
    }
    if (p == e) {
      return TScan::More;
    }
    if (*p != '=') {
      Fail(Format("the attribute %s of <%s> has no value", attr, name));
    }
    ++p;
    while (p < e && Is(*p, kSpace)) {
      ++p;
    }
    if (p == e) {
      return TScan::More;
    }
    const char quote = *p;
    if (quote != '"' && quote != '\'') {
      Fail(Format("the value of the attribute %s of <%s> is not quoted", attr, name));
    }
    const char* v0 = ++p;
    bool special = false;
    while (p < e && *p != quote) {
      if (Is(*p, kAttrSpecial)) {
        if (*p == '<') {
          Fail(Format("\"<\" in the value of the attribute %s of <%s>", attr, name));
        }
        special = true;
      }
      ++p;
    }
    if (p == e) {
      return TScan::More;
    }
    if (FAttrs.size() < kComparedAttributes) {
      for (const TXmlAttribute& a : FAttrs) {
        if (SameName(a.Name, attr)) {
          Fail(Format("the attribute %s appears twice in <%s>", attr, name));
        }
      }
    }
    if (special) {
      size_t offset = FScratch.size();
      DecodeInto(FScratch, v0, p, true);
      FFixups.emplace_back(FAttrs.size(), offset);
      FAttrs.push_back({attr, std::string_view(nullptr, FScratch.size() - offset)});
    } else {
      FAttrs.push_back({attr, std::string_view(v0, static_cast<size_t>(p - v0))});
    }
    ++p;
  }
  if (FAttrs.size() > kComparedAttributes) {
    if (const TXmlAttribute* twice = RepeatedAttribute()) {
      Fail(Format("the attribute %s appears twice in <%s>", twice->Name, name));
    }
  }
  for (auto [index, offset] : FFixups) {
    FAttrs[index].Value = std::string_view(FScratch.data() + offset, FAttrs[index].Value.size());
  }
  FinishStartTag(name, empty, p, !FAttrs.empty());
  return TScan::Event;
}

void TXmlScanner::StartRoot(std::string_view name) {
  if (FRootSeen) {
    Fail(Format("a second root element <%s>", name));
  }
  FRootSeen = true;
}

inline void TXmlScanner::FinishStartTag(std::string_view name, bool empty, const char* end, bool maybeDeclares) {
  if (FNameStarts.empty()) [[unlikely]] {
    StartRoot(name);
  }
  PushName(name);
  FName = name;
  FEmpty = empty;
  FPendingEnd = empty;
  FPos = static_cast<size_t>(end - FData);
  FToken = TXmlToken::StartElement;
  if ((maybeDeclares && FNamespaces) || FNsRenames) [[unlikely]] {
    StartNamespaces();
  }
}

void TXmlScanner::StartNamespaces() {
  const int depth = static_cast<int>(FNameStarts.size());
  for (const TXmlAttribute& a : FAttrs) {
    std::string_view prefix;
    if (TXmlNamespaces::IsDeclaration(a.Name, prefix)) {
      FNamespaces->Declare(prefix, a.Value, depth);
    }
  }
  NoteNamespaces();
  if (!FNsRenames) {
    return;
  }
  FName = FNamespaces->ElementName(FName, FNsName);
  FNsAttrNames.clear();
  FNsFixups.clear();
  for (size_t i = 0; i < FAttrs.size(); ++i) {
    const std::string_view known = FNamespaces->AttributeName(FAttrs[i].Name, FNsScratch);
    if (known.data() == FNsScratch.data()) {
      FNsFixups.emplace_back(i, FNsAttrNames.size());
      FNsAttrNames += known;
      FAttrs[i].Name = std::string_view(nullptr, known.size());
    } else {
      FAttrs[i].Name = known;
    }
  }
  for (auto [index, offset] : FNsFixups) {
    FAttrs[index].Name = std::string_view(FNsAttrNames.data() + offset, FAttrs[index].Name.size());
  }
}

// The name of an element's end is known as its start's was, under the
// element's own declarations, which end with it.
void TXmlScanner::EndNamespaces(int depth) {
  if (FNsRenames) {
    FName = FNamespaces->ElementName(FName, FNsName);
  }
  FNamespaces->Leave(depth);
  NoteNamespaces();
}

// "</name>" closing the open element; anything else goes to the full scan.
inline bool TXmlScanner::ScanEndTagFast() {
  const char* p = FData + FPos + 2;
  if (FGuard == nullptr || p > FGuard || FNameStarts.empty() || !Is(*p, kNameStart)) {
    return false;
  }
  const char* n0 = p++;
  while (Is(*p, kNameChar)) {
    ++p;
  }
  const std::string_view name(n0, static_cast<size_t>(p - n0));
  if (*p != '>' || !SameName(TopName(), name)) {
    return false;
  }
  const int depth = static_cast<int>(FNameStarts.size());
  PopName();
  FName = name;
  if (NamespacesAtEnd(depth)) [[unlikely]] {
    EndNamespaces(depth);
  }
  FPos = static_cast<size_t>(p + 1 - FData);
  FToken = TXmlToken::EndElement;
  return true;
}

TXmlScanner::TScan TXmlScanner::ScanEndTag() {
  const char* p = FData + FPos + 2;
  const char* e = FData + FLen;
  if (p == e) {
    return TScan::More;
  }
  if (!Is(*p, kNameStart)) {
    Fail(Format("\"</%c\" starts no end tag", *p));
  }
  const char* n0 = p++;
  while (p < e && Is(*p, kNameChar)) {
    ++p;
  }
  std::string_view name(n0, static_cast<size_t>(p - n0));
  while (p < e && Is(*p, kSpace)) {
    ++p;
  }
  if (p == e) {
    return TScan::More;
  }
  if (*p != '>') {
    Fail(Format("unexpected character \"%c\" in the end tag </%s>", *p, name));
  }
  if (FNameStarts.empty()) {
    Fail(Format("the end tag </%s> has no start tag", name));
  }
  if (!SameName(TopName(), name)) {
    Fail(Format("the end tag </%s> does not match the start tag <%s>", name, TopName()));
  }
  const int depth = static_cast<int>(FNameStarts.size());
  PopName();
  FName = name;
  if (NamespacesAtEnd(depth)) [[unlikely]] {
    EndNamespaces(depth);
  }
  FPos = static_cast<size_t>(p + 1 - FData);
  FToken = TXmlToken::EndElement;
  return TScan::Event;
}

// Comments, CDATA sections and the DOCTYPE.
TXmlScanner::TScan TXmlScanner::ScanSpecial() {
  std::string_view rest(FData + FPos, FLen - FPos);
  auto need = [&](std::string_view prefix) { return rest.size() < prefix.size() && prefix.starts_with(rest); };
  if (rest.starts_with("<!--")) {
    size_t end = rest.find("-->", 4);
    if (end == std::string_view::npos) {
      return TScan::More;
    }
    FPos += end + 3;
    return TScan::Skip;
  }
  if (rest.starts_with("<![CDATA[")) {
    if (FNameStarts.empty()) {
      Fail("a CDATA section outside the root element");
    }
    size_t end = rest.find("]]>", 9);
    if (end == std::string_view::npos) {
      return TScan::More;
    }
    std::string_view text = rest.substr(9, end - 9);
    if (text.find('\r') != std::string_view::npos) {
      // Line ends only: references stay as written in a CDATA section.
      FScratch.clear();
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
          FScratch += '\n';
          if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
          }
        } else {
          FScratch += text[i];
        }
      }
      FText = FScratch;
    } else {
      FText = text;
    }
    FPos += end + 3;
    FToken = TXmlToken::Text;
    return TScan::Event;
  }
  if (rest.starts_with("<!DOCTYPE")) {
    if (FRootSeen) {
      Fail("a DOCTYPE after the root element");
    }
    // Skipped whole, internal subset included: its entities are never
    // declared here, so references to them fail as unknown.
    char quote = 0;
    int brackets = 0;
    for (size_t i = 9; i < rest.size(); ++i) {
      char c = rest[i];
      if (quote) {
        if (c == quote) {
          quote = 0;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        FPos += i + 1;
        return TScan::Skip;
      }
    }
    return TScan::More;
  }
  if (need("<!--") || need("<![CDATA[") || need("<!DOCTYPE")) {
    return TScan::More;
  }
  Fail("unknown markup after \"<!\"");
}

TXmlScanner::TScan TXmlScanner::ScanInstruction() {
  std::string_view rest(FData + FPos, FLen - FPos);
  size_t end = rest.find("?>", 2);
  if (end == std::string_view::npos) {
    return TScan::More;
  }
  std::string_view body = rest.substr(2, end - 2);
  if (body.starts_with("xml") && (body.size() == 3 || Is(body[3], kSpace))) {
    if (FTokenOffset > 3 || FRootSeen) {
      Fail("an XML declaration that is not at the start of the part");
    }
    CheckDeclaration(body);
  }
  FPos += end + 2;
  return TScan::Skip;
}

// The parts read here are UTF-8; a declaration naming another encoding would
// have its text misread.
void TXmlScanner::CheckDeclaration(std::string_view declaration) {
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) {
    return;
  }
  size_t q = declaration.find_first_of("\"'", at);
  if (q == std::string_view::npos) {
    Fail("a damaged XML declaration");
  }
  size_t close = declaration.find(declaration[q], q + 1);
  if (close == std::string_view::npos) {
    Fail("a damaged XML declaration");
  }
  std::string_view encoding = declaration.substr(q + 1, close - q - 1);
  if (FUtf16Source && (StartsText("UTF-16", encoding) || StartsText("UTF16", encoding) || StartsText("UCS-2", encoding)))
    return;
  if (!SameText(encoding, "UTF-8") && !SameText(encoding, "UTF8") && !SameText(encoding, "US-ASCII")) {
    Fail(Format("the encoding %s is not supported (only UTF-8)", Shown(encoding)));
  }
}

void TXmlScanner::DecodeInto(std::string& out, const char* b, const char* e, bool attribute) const {
  const uint8_t special = attribute ? kAttrSpecial : kTextSpecial;
  while (b < e) {
    const char* run = b;
    while (b < e && !Is(*b, special)) {
      ++b;
    }
    out.append(run, static_cast<size_t>(b - run));
    if (b == e) {
      break;
    }
    char c = *b++;
    if (c == '&') {
      const char* semi = static_cast<const char*>(std::memchr(b, ';', static_cast<size_t>(e - b)));
      if (!semi) {
        Fail(Format("the reference \"&%s\" has no \";\"", Shown(std::string_view(b, static_cast<size_t>(e - b)))));
      }
      std::string_view ref(b, static_cast<size_t>(semi - b));
      uint32_t cp = 0;
      if (ref == "lt") {
        out += '<';
      } else if (ref == "gt") {
        out += '>';
      } else if (ref == "amp") {
        out += '&';
      } else if (ref == "quot") {
        out += '"';
      } else if (ref == "apos") {
        out += '\'';
      } else if (!ref.empty() && ref[0] == '#') {
        if (!ParseCharRef(ref, cp)) {
          Fail(Format("the character reference &%s; names no character", Shown(ref)));
        }
        AppendUtf8(out, cp);
      } else {
        Fail(Format("the entity &%s; is not defined", Shown(ref)));
      }
      b = semi + 1;
    } else if (c == '\r') {
      out += attribute ? ' ' : '\n';
      if (b < e && *b == '\n') {
        ++b;
      }
    } else {
      out += ' ';  // tab or line feed in an attribute value
    }
  }
}

void TXmlScanner::CheckElementPrefix() const {
  // A name handed out under the prefix the reader knows had its own bound.
  if (FName.data() == FNsName.data()) {
    return;
  }
  const size_t colon = FName.find(':');
  if (colon != std::string_view::npos && !FNamespaces->Binds(FName.substr(0, colon))) {
    Fail(Format("the element <%s> has the prefix \"%s\", which no namespace declaration binds", FName,
                FName.substr(0, colon)));
  }
}

void TXmlScanner::SkipElement() {
  if (FToken != TXmlToken::StartElement) {
    return;
  }
  if (FNamespaces) {
    CheckElementPrefix();
  }
  const int depth = Depth() - 1;
  while (Next() != TXmlToken::EndElement || Depth() != depth) {
  }
}

std::string_view TXmlScanner::ElementText() {
  FElementText.clear();
  if (FToken != TXmlToken::StartElement) {
    return FElementText;
  }
  const int depth = Depth();
  if (Next() == TXmlToken::Text) {
    // Mostly one text and the end tag right after it: the text is handed
    // out where it lies, uncopied.
    if (FText.size() > FLimits.MaxXmlTokenSize) {
      Fail(Format("a text is longer than the limit of %d bytes", FLimits.MaxXmlTokenSize));
    }
    const std::string_view text = FText;
    if (FLen - FPos >= 2 && FData[FPos] == '<' && FData[FPos + 1] == '/') {
      const uint64_t textOffset = FTokenOffset;
      FTokenOffset = FBase + FPos;
      if (ScanEndTagFast()) {
        return text;
      }
      FTokenOffset = textOffset;
    }
    FElementText.assign(text);
  } else if (FToken == TXmlToken::StartElement) {
    SkipElement();
  } else if (FToken == TXmlToken::EndElement) {
    return FElementText;
  }
  for (;;) {
    TXmlToken t = Next();
    if (t == TXmlToken::Text && Depth() == depth) {
      FElementText.append(FText);
      if (FElementText.size() > FLimits.MaxXmlTokenSize) {
        Fail(Format("a text is longer than the limit of %d bytes", FLimits.MaxXmlTokenSize));
      }
    } else if (t == TXmlToken::StartElement) {
      SkipElement();
    } else if (t == TXmlToken::EndElement && Depth() == depth - 1) {
      break;
    }
  }
  return FElementText;
}

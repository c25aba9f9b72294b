/*
 * Supplies the HTML helpers behind rich-text import: entity decoding, white-space cleaning,
 * attribute parsing with inline style declarations added as further attributes, tokenizing, tag
 * classification, font size and family reading, and a builder collecting plain text and font runs.
 * THtmlTokenizer::Exec walks a fragment once, reporting each stretch of text to FoundText, each
 * tag or comment to FoundTag and markup cut off by the end to FoundEndInside; subclasses react to
 * these calls. The entity table is built and sorted on first use and shared afterwards.
 */
#include "sheet/HtmlUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sheet/SpreadsheetErrors.h"

namespace {

// Name and code point of an entity outside the contiguous Latin-1 block.
struct TEntitySource {
  const char* Name;
  uint32_t CodePoint;
};

// ISO 8859-1 from U+00A0 on, in code order.
constexpr const char* kLatin1[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

constexpr TEntitySource kOthers[] = {
    // markup-significant and Latin Extended
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339},
    {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376}, {"fnof", 402}, {"circ", 710}, {"tilde", 732},
    // Greek
    {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919},
    {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926},
    {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934},
    {"Chi", 935}, {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948},
    {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955},
    {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962},
    {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969},
    {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    // punctuation
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207},
    {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230},
    {"permil", 8240}, {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
    {"frasl", 8260}, {"euro", 8364},
    // letter-like symbols and arrows
    {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592},
    {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
    // mathematical operators
    {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711}, {"isin", 8712},
    {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727},
    {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745},
    {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800},
    {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901},
    // technical and geometric
    {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002},
    {"loz", 9674}, {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
};

// Encodes cp as UTF-8 and copies the bytes into Utf8; any scalar value up to U+10FFFF takes at
// most four bytes.
TsHTMLEntity MakeEntity(std::string_view name, uint32_t cp) {
  TsHTMLEntity e;
  e.Name = name;
  e.CodePoint = cp;
  std::string bytes;
  AppendUtf8(bytes, cp);
  std::copy(bytes.begin(), bytes.end(), e.Utf8);
  return e;
}

// Ignoring case first, then by the exact name, so that "Eacute" and
// "eacute" sit side by side in a fixed order.
bool EntityLess(const TsHTMLEntity& a, const TsHTMLEntity& b) {
  // CompareText orders without regard to case; equal names then compare bytewise, so "Eacute"
  // precedes "eacute" because 'E' sorts before 'e'.
  int c = CompareText(a.Name, b.Name);
  return c != 0 ? c < 0 : a.Name < b.Name;
}

const std::vector<TsHTMLEntity>& Entities() {
  // Built once, on the first call, and kept for the rest of the program; HtmlEntityTable hands out
  // views of it.
  static const std::vector<TsHTMLEntity> table = [] {
    std::vector<TsHTMLEntity> t;
    for (uint32_t i = 0; i < std::size(kLatin1); ++i) {
      // Entry i of kLatin1 is U+00A0 + i, so "nbsp" is 160 and the last entry, "yuml", is 255.
      t.push_back(MakeEntity(kLatin1[i], 160 + i));
    }
    for (const TEntitySource& s : kOthers) {
      t.push_back(MakeEntity(s.Name, s.CodePoint));
    }
    // LookupHtmlEntity binary-searches with the same comparator, so the table must stay sorted by
    // it.
    std::sort(t.begin(), t.end(), EntityLess);
    return t;
  }();
  return table;
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A numeric reference "#65;" or "#x20AC;" (either case of x and of the
// digits) naming a Unicode scalar value other than NUL.
bool LookupNumericReference(std::string_view text, TsHTMLEntity& entity, size_t& length) {
  // text starts at the '#', so digits are read from index 1, after an optional x.
  size_t i = 1;
  int base = 10;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  const size_t digitsStart = i;
  uint32_t cp = 0;
  for (; i < text.size() && text[i] != ';'; ++i) {
    char c = text[i];
    int d = c >= '0' && c <= '9'                 ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) {
      return false;
    }
    // Checking after every digit keeps cp within uint32_t: it is at most 0x10FFFF before the
    // multiply, so one more digit cannot overflow. "#x20AC;" builds 0x20AC.
    cp = cp * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    if (cp > 0x10FFFF) {
      return false;
    }
  }
  // Rejected: no digits ("#;"), no ';' before the end, NUL, and the UTF-16 surrogate range, which
  // holds no scalar values.
  if (i == digitsStart || i == text.size() || cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return false;
  }
  entity = MakeEntity({}, cp);
  // length covers '#' through ';' but not the '&' before them: 7 for "#x20AC;".
  length = i + 1;
  return true;
}

// Copies text decoding references; with foldSpaces a run of spaces of the
// text becomes one.
void DecodeInto(std::string& out, std::string_view text, bool foldSpaces) {
  out.reserve(out.size() + text.size());
  bool lastWasSpace = false;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    // Only the space character folds; tabs and line breaks are copied, and a space produced by a
    // reference does not count as one.
    if (c == ' ' && foldSpaces && lastWasSpace) {
      ++i;
      continue;
    }
    lastWasSpace = c == ' ';
    TsHTMLEntity entity;
    size_t length = 0;
    // The lookup gets the text after '&'; on success i skips the '&' and the reference, otherwise
    // the '&' is copied as is, so "a&b" stays "a&b" and "a&amp;b" becomes "a&b".
    if (c == '&' && LookupHtmlEntity(text.substr(i + 1), entity, length)) {
      out += entity.Text();
      i += 1 + length;
    } else {
      out += c;
      ++i;
    }
  }
}

}  // namespace

std::span<const TsHTMLEntity> HtmlEntityTable() { return Entities(); }

bool LookupHtmlEntity(std::string_view text, TsHTMLEntity& entity, size_t& length) {
  // text follows the '&'; a leading '#' makes it a numeric reference.
  if (!text.empty() && text[0] == '#') {
    return LookupNumericReference(text, entity, length);
  }
  size_t semi = text.find(';');
  // Known names are 1 to 8 characters long, the longest being "thetasym", so a ';' further on
  // cannot end one.
  if (semi == std::string_view::npos || semi == 0 || semi > 8) {
    return false;
  }
  TsHTMLEntity key;
  key.Name = text.substr(0, semi);
  const auto& table = Entities();
  auto it = std::lower_bound(table.begin(), table.end(), key, EntityLess);
  // Because the comparator ignores case first, lower_bound may land on a name differing only in
  // case; this exact test makes lookup case-sensitive, so "EACUTE;" lands on "Eacute" and fails.
  if (it == table.end() || it->Name != key.Name) {
    return false;
  }
  entity = *it;
  length = semi + 1;
  return true;
}

std::string DecodeHtmlEntities(std::string_view text) {
  std::string out;
  DecodeInto(out, text, false);
  return out;
}

// Trims HTML white space from both ends and folds inner runs of spaces. Leading blanks become one
// space only if they held a space character; trailing blanks become one space only when text
// remains: "\n  a  b \n" gives " a b ", a lone " " gives " ", a lone "\n" gives "".
std::string CleanHtmlText(std::string_view text) {
  bool leadingSpace = false;
  size_t b = 0;
  while (b < text.size() && IsHtmlSpace(text[b])) {
    leadingSpace |= text[b] == ' ';
    ++b;
  }
  size_t e = text.size();
  while (e > b && IsHtmlSpace(text[e - 1])) {
    --e;
  }
  const bool trailing = e < text.size() && b < e;
  std::string out;
  if (leadingSpace) {
    out += ' ';
  }
  DecodeInto(out, text.substr(b, e - b), true);
  if (trailing) {
    out += ' ';
  }
  return out;
}

// Names are trimmed and lower-cased, values trimmed; duplicates are kept and IndexOfAttribute
// finds the first.
void TsHTMLAttrList::Add(std::string_view name, std::string_view value) {
  FItems.push_back({LowerCase(Trim(name)), Trim(value)});
}

// Linear search for the first match, lower-casing each ASCII key character and comparing it with
// the stored lower-case name; -1 when absent.
int TsHTMLAttrList::IndexOfAttribute(std::string_view name) const {
  // Names are stored lower-cased; the key is compared without a copy.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < FItems.size(); ++i) {
    const std::string& item = FItems[i].Name;
    if (item.size() == name.size() &&
        std::equal(item.begin(), item.end(), name.begin(), [&](char a, char b) { return a == lower(b); })) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TsHTMLAttrList::Parse(std::string_view tag) {
  FItems.clear();
  // Anything but a tag start throws ESpreadsheetError after the list has been emptied.
  if (tag.empty() || tag[0] != '<') {
    throw ESpreadsheetError("[THTMLAttrList.Parse] HTML tags expected.");
  }
  size_t i = 0;
  // Skips the element name; attributes start at the first white space.
  while (i < tag.size() && !IsHtmlSpace(tag[i])) {
    ++i;
  }
  std::string name;
  while (i < tag.size()) {
    char c = tag[i];
    if (c == '=') {
      ++i;
      while (i < tag.size() && IsHtmlSpace(tag[i])) {
        ++i;
      }
      std::string_view value;
      // A quoted value runs to the matching quote, or to the end when none comes; i may then pass
      // the end, which ends the loop.
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        size_t close = tag.find(tag[i], i + 1);
        close = close == std::string_view::npos ? tag.size() : close;
        value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        size_t end = i;
        while (end < tag.size() && !IsHtmlSpace(tag[end]) && tag[end] != '/' && tag[end] != '>') {
          ++end;
        }
        value = tag.substr(i, end - i);
        i = end;
      }
      // Pairs whatever name was collected before '=', even none: "<a =x>" adds an empty name with
      // value x.
      Add(name, value);
      name.clear();
    } else if (IsHtmlSpace(c)) {
      // A name that white space separates from anything but "=" has no
      // value and is left out, instead of running into the next name.
      while (i < tag.size() && IsHtmlSpace(tag[i])) {
        ++i;
      }
      // In "<input disabled size=3>" the name "disabled" is dropped, while "size = 3" still pairs
      // because '=' follows the blanks.
      if (i == tag.size() || tag[i] != '=') {
        name.clear();
      }
    } else {
      // '/' and '>' never join a name, so a last name without value, such as x in "<font x>", is
      // never added.
      if (c != '/' && c != '>') {
        name += c;
      }
      ++i;
    }
  }
  int style = IndexOfAttribute("style");
  if (style >= 0) {
    // A reference into FItems could be invalidated when the Add calls reallocate it.
    const std::string value = FItems[static_cast<size_t>(style)].Value;  // the list grows below
    // Declarations come after the attributes, so for a name present both ways IndexOfAttribute
    // returns the attribute, not the style property.
    AddStyleDeclarations(value);
  }
}

void TsHTMLAttrList::AddStyleDeclarations(const std::string& style) {
  size_t i = 0;
  while (i < style.size()) {
    std::string name;
    // The name is everything before ':' with spaces removed; without a ':' the rest of the style
    // is ignored.
    while (i < style.size() && style[i] != ':') {
      if (style[i] != ' ') {
        name += style[i];
      }
      ++i;
    }
    if (i == style.size()) {
      return;
    }
    ++i;
    while (i < style.size() && style[i] == ' ') {
      ++i;
    }
    size_t end = style.find(';', i);
    end = end == std::string::npos ? style.size() : end;
    // The value runs to the next ';' or the end, trimmed and stripped of one pair of matching
    // quotes: "font-family: 'Arial'; color:red" gives (font-family, Arial) and (color, red).
    std::string value = Trim(std::string_view(style).substr(i, end - i));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = Trim(std::string_view(value).substr(1, value.size() - 2));
    }
    Add(name, value);
    i = end + 1;
  }
}

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// White space inside a tag; a form feed separates attributes too.
bool IsTagSpace(char c) { return IsHtmlSpace(c) || c == '\f'; }

// The ">" ending the start or end tag at lt, found by the attribute rules:
// quotes delimit a value only right after its "=" (so a quote inside an
// unquoted value or a name is just a character); npos when the fragment
// ends first.
size_t TagEnd(std::string_view html, size_t lt) {
  const size_t n = html.size();
  size_t k = lt + 1;
  // lt + 1 is in range because Exec calls this only when a letter or '/' follows the '<'; the
  // element name is skipped next.
  if (html[k] == '/') ++k;
  while (k < n && !IsTagSpace(html[k]) && html[k] != '/' && html[k] != '>') ++k;
  for (;;) {
    while (k < n && (IsTagSpace(html[k]) || html[k] == '/')) ++k;
    if (k >= n) return npos;
    if (html[k] == '>') return k;
    ++k;  // an attribute's name, its first character may be "="
    while (k < n && !IsTagSpace(html[k]) && html[k] != '/' && html[k] != '>' && html[k] != '=') ++k;
    while (k < n && IsTagSpace(html[k])) ++k;
    if (k >= n) return npos;
    // A name without '=' has no value; go on with the next attribute.
    if (html[k] != '=') continue;
    ++k;
    while (k < n && IsTagSpace(html[k])) ++k;
    if (k >= n) return npos;
    // A quoted value hides any '>' inside it, so a tag whose quoted value holds '>' ends at the
    // '>' after the closing quote; a missing closing quote means the tag never ends.
    if (html[k] == '"' || html[k] == '\'') {
      const size_t close = html.find(html[k], k + 1);
      if (close == npos) return npos;
      k = close + 1;
    } else {
      while (k < n && !IsTagSpace(html[k]) && html[k] != '>') ++k;
    }
  }
}

// The ">" ending the comment opened by "<!--" at lt: "-->", also "--!>",
// and the empty "<!-->" and "<!--->"; npos when the fragment ends first.
size_t CommentEnd(std::string_view html, size_t lt) {
  const size_t n = html.size();
  const size_t body = lt + 4;
  if (body < n && html[body] == '>') return body;
  if (body + 1 < n && html[body] == '-' && html[body + 1] == '>') return body + 1;
  // Every "--" is tried, so "<!-- a -- b -->" passes the first pair and ends at the final '>'.
  for (size_t k = html.find("--", body); k != npos; k = html.find("--", k + 1)) {
    if (k + 2 < n && html[k + 2] == '>') return k + 2;
    if (k + 3 < n && html[k + 2] == '!' && html[k + 3] == '>') return k + 3;
  }
  return npos;
}

// Elements whose content is text up to their own end tag, never markup;
// the first five are not shown.
constexpr std::string_view RawTextElements[] = {"script", "style", "iframe", "noembed", "noframes",
                                                "textarea", "title", "xmp", "plaintext"};
// Entries below this index are hidden; from "textarea" on, their content is reported as text.
constexpr size_t HiddenRawTextElements = 5;

// The raw-text element a start tag opens (its index in RawTextElements), or -1.
int RawTextElement(std::string_view tag) {
  // The name runs from after '<' to the first blank, '/' or '>' and is compared ignoring case; an
  // end tag's name keeps its '/' and never matches.
  size_t end = 1;
  while (end < tag.size() && !IsTagSpace(tag[end]) && tag[end] != '/' && tag[end] != '>') ++end;
  const std::string_view name = tag.substr(1, end - 1);
  for (size_t i = 0; i < std::size(RawTextElements); ++i)
    if (SameText(name, RawTextElements[i])) return static_cast<int>(i);
  return -1;
}

// Where the end tag of a raw-text element starts: "</name" in any letter
// case followed by a blank, "/" or ">"; npos when none comes.
size_t RawTextEnd(std::string_view html, size_t from, std::string_view name) {
  for (size_t k = html.find("</", from); k != npos; k = html.find("</", k + 2)) {
    // When "</" plus the name reaches the end, no character is left to end the name, and any later
    // "</" would end even further out.
    const size_t after = k + 2 + name.size();
    if (after >= html.size()) return npos;
    // "</titles" does not end "title": the name must be followed by a blank, '/' or '>'.
    if (SameText(html.substr(k + 2, name.size()), name) &&
        (IsTagSpace(html[after]) || html[after] == '/' || html[after] == '>'))
      return k;
  }
  return npos;
}

}  // namespace

void THtmlTokenizer::Exec(std::string_view html) {
  const size_t n = html.size();
  // Text since textStart is held back and reported in one piece just before the next markup or at
  // the end.
  size_t textStart = 0;
  auto textUpTo = [&](size_t end) {
    if (end > textStart) FoundText(html.substr(textStart, end - textStart));
  };
  size_t i = 0;
  while (i < n) {
    const size_t lt = html.find('<', i);
    // No '<', or '<' as the last character: the rest is text, flushed after the loop.
    if (lt == npos || lt + 1 >= n) break;
    const char next = html[lt + 1];
    size_t end = npos;  // the ">" that ends the markup
    THtmlOpen open = THtmlOpen::Tag;
    if (IsAsciiLetter(next) || (next == '/' && lt + 2 < n && IsAsciiLetter(html[lt + 2]))) {
      end = TagEnd(html, lt);
    } else if (next == '/' && lt + 2 < n && html[lt + 2] == '>') {
      // "</>" is nothing at all.
      textUpTo(lt);
      i = textStart = lt + 3;
      continue;
    } else if (next == '!' || next == '?' || next == '/') {
      // A comment; a doctype, CDATA section, processing instruction or
      // other markup "<!", "<?" or "</" starts ends at the next ">".
      open = THtmlOpen::Comment;
      end = html.substr(lt).starts_with("<!--") ? CommentEnd(html, lt) : html.find('>', lt + 2);
    } else {
      // '<' followed by anything else, as in "a < b", is plain text; textStart stays put, so it
      // joins the text around it.
      i = lt + 1;
      continue;
    }
    // With CutTagIsText set, a tag cut off by the end is plain text, left to the final textUpTo.
    if (end == npos && open == THtmlOpen::Tag && CutTagIsText) break;
    textUpTo(lt);
    if (end == npos) {
      // The fragment ends inside the markup: a comment runs to the end, a
      // tag is no tag.
      FoundEndInside(open, html.substr(lt));
      return;
    }
    const std::string_view tag = html.substr(lt, end + 1 - lt);
    // FoundTag gets the markup twice: upper-cased for matching and as written for reading
    // attributes.
    FoundTag(UpperCase(tag), tag);
    i = textStart = end + 1;
    // Only start tags open raw text; end tags and comments go on with the next markup.
    if (!IsAsciiLetter(next)) continue;
    const int raw = RawTextElement(tag);
    if (raw < 0) continue;
    const std::string_view name = RawTextElements[static_cast<size_t>(raw)];
    const bool shown = static_cast<size_t>(raw) >= HiddenRawTextElements;
    // "plaintext" has no end tag, so its content runs to the end of the fragment.
    const size_t close = name == "plaintext" ? n : RawTextEnd(html, i, name);
    const size_t contentEnd = close == npos ? n : close;
    // Raw-text content is not scanned for tags; for the shown elements it is passed on as one
    // piece of text.
    if (shown && contentEnd > i) FoundText(html.substr(i, contentEnd - i));
    if (close == npos) {
      FoundEndInside(THtmlOpen::RawText, tag);
      return;
    }
    // The end tag is read as any other tag.
    i = textStart = close;
  }
  textUpTo(n);
}

THtmlFormatTag ClassifyHtmlTag(std::string_view tag) {
  struct TTag {
    std::string_view Text;
    THtmlFormatTag Kind;
  };
  static constexpr TTag kTags[] = {
      {"<B>", THtmlFormatTag::Bold},          {"<STRONG>", THtmlFormatTag::Bold},
      {"<I>", THtmlFormatTag::Italic},        {"<EM>", THtmlFormatTag::Italic},
      {"<U>", THtmlFormatTag::Underline},     {"<INS>", THtmlFormatTag::Underline},
      {"<S>", THtmlFormatTag::StrikeOut},     {"<DEL>", THtmlFormatTag::StrikeOut},
      {"<SUB>", THtmlFormatTag::Subscript},   {"<SUP>", THtmlFormatTag::Superscript},
      {"<BR>", THtmlFormatTag::LineBreak},    {"<BR/>", THtmlFormatTag::LineBreak},
      {"</B>", THtmlFormatTag::Close},        {"</STRONG>", THtmlFormatTag::Close},
      {"</I>", THtmlFormatTag::Close},        {"</EM>", THtmlFormatTag::Close},
      {"</U>", THtmlFormatTag::Close},        {"</INS>", THtmlFormatTag::Close},
      {"</S>", THtmlFormatTag::Close},        {"</DEL>", THtmlFormatTag::Close},
      {"</SUB>", THtmlFormatTag::Close},      {"</SUP>", THtmlFormatTag::Close},
      {"</FONT>", THtmlFormatTag::Close},
  };
  // Only whole tags match, so attributes make a tag unknown: "<B CLASS=X>" is None, and "<FONT>"
  // without attributes is None while "</FONT>" is Close.
  for (const TTag& t : kTags) {
    if (tag == t.Text) {
      return t.Kind;
    }
  }
  if (tag.starts_with("<FONT ")) {
    return THtmlFormatTag::Font;
  }
  if (tag.starts_with("<BR ")) {
    return THtmlFormatTag::LineBreak;
  }
  return THtmlFormatTag::None;
}

bool HtmlFontSizeFromText(std::string_view value, double baseSize, double currentSize, double& size) {
  // Each named size is one step of 1.2 from baseSize: with baseSize 10, "x-large" or "5" gives 10
  // × 1.44 = 14.4, and "xx-small" gives about 5.79, raised to 6.
  constexpr double kStep = 1.2;
  constexpr double kSmallest = 6;
  struct TKeyword {
    std::string_view A, B;
    int Steps;
  };
  static constexpr TKeyword kKeywords[] = {
      {"medium", "3", 0}, {"large", "4", 1},    {"x-large", "5", 2}, {"xx-large", "6", 3},
      {"small", "2", -1}, {"x-small", "", -2}, {"xx-small", "1", -3},
  };
  const TFormatSettings dot = TFormatSettings::Iso();
  for (const TKeyword& k : kKeywords) {
    if (value == k.A || (!k.B.empty() && value == k.B)) {
      size = baseSize * std::pow(kStep, k.Steps);
      if (k.Steps < 0) {
        size = std::max(size, kSmallest);
      }
      return true;
    }
  }
  if (value == "larger") {
    // "larger" and "smaller" step from the current size instead; only shrinking is held to 6
    // points.
    size = currentSize * kStep;
    return true;
  }
  if (value == "smaller") {
    size = std::max(currentSize / kStep, kSmallest);
    return true;
  }
  // From here on a recognised form that fails to convert keeps currentSize and still returns true.
  size = currentSize;
  double n = 0;
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
    int steps = 0;
    if (TryStrToInt(value, steps)) {
      // A signed step count counts from baseSize: "+2" gives baseSize × 1.44 and "-1" gives
      // baseSize / 1.2, with no 6-point floor.
      size = baseSize * std::pow(kStep, steps);
    }
    return true;
  }
  if (size_t percent = value.find('%'); percent != std::string_view::npos) {
    if (TryStrToFloat(value.substr(0, percent), n, dot)) {
      // With baseSize 10, "150%" gives 15 and "40%" gives 4, raised to 6.
      size = std::max(n / 100 * baseSize, kSmallest);
    }
    return true;
  }
  // "rem" is looked for first, so "1.5rem" parses "1.5", not "1.5r"; both units multiply baseSize.
  size_t em = value.find("rem");
  em = em == std::string_view::npos ? value.find("em") : em;
  if (em != std::string_view::npos) {
    if (TryStrToFloat(value.substr(0, em), n, dot)) {
      size = std::max(n * baseSize, kSmallest);
    }
    return true;
  }
  // Anything else, such as "12pt" or "14", is left to the caller.
  return false;
}

std::string HtmlFontFamilyName(std::string_view value) {
  // Only the first entry of a comma-separated list is used: "'Times New Roman', serif" gives Times
  // New Roman; text inside the quotes is not trimmed again.
  std::string first = Trim(value.substr(0, value.find(',')));
  if (first.size() >= 2 && (first[0] == '"' || first[0] == '\'') && first.back() == first[0]) {
    first = first.substr(1, first.size() - 2);
  }
  return first;
}

void THtmlRichTextBuilder::FoundText(std::string_view text) {
  FPlainText += FKeepWhiteSpace ? DecodeHtmlEntities(text) : CleanHtmlText(text);
}

void THtmlRichTextBuilder::FoundTag(std::string_view upperTag, std::string_view actualTag) {
  const THtmlFormatTag tag = ClassifyHtmlTag(upperTag);
  switch (tag) {
    case THtmlFormatTag::None:
      return;
    case THtmlFormatTag::LineBreak:
      FPlainText += '\n';
      return;
    case THtmlFormatTag::Close:
      // An end tag without its opening tag changes nothing.
      if (!FFontStack.empty()) {
        const int font = FFontStack.back();
        FFontStack.pop_back();
        RestoreFont(font);
        AddRun();
      }
      return;
    case THtmlFormatTag::Font:
      // Attributes are parsed only for a font tag, before falling through, so ApplyFormatTag can
      // read them; they are cleared afterwards so later tags see an empty list.
      FAttrs.Parse(actualTag);
      [[fallthrough]];
    default:
      // The font in force is saved before ApplyFormatTag changes it, for the matching end tag to
      // restore.
      FFontStack.push_back(CurrentFontIndex());
      ApplyFormatTag(tag, FAttrs);
      AddRun();
      if (tag == THtmlFormatTag::Font) {
        FAttrs.Clear();
      }
  }
}

void THtmlRichTextBuilder::AddRun() {
  // The run starts one past the count FPlainLength gives for the text so far; an earlier run at
  // the same position is overwritten rather than followed by an empty one.
  const int first = static_cast<int>(FPlainLength.CountOf(FPlainText)) + 1;
  const int font = CurrentFontIndex();
  if (!FRuns.empty() && FRuns.back().FirstIndex == first) {
    FRuns.back().FontIndex = font;
    FRuns.back().Unused = -1;
  } else {
    FRuns.push_back({first, font, -1});
  }
}

std::vector<THtmlTextRun> THtmlRichTextBuilder::Runs() const {
  std::vector<THtmlTextRun> runs = FRuns;
  // A last run that starts after the final code point formats nothing and is dropped.
  if (!runs.empty() && runs.back().FirstIndex > static_cast<int>(Utf8Length(FPlainText))) {
    runs.pop_back();
  }
  return runs;
}

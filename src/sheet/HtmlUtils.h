#pragma once
// HTML pieces of cell texts: the character-entity table and decoding, the
// white-space cleaning of the HTML table reader, the attribute list of a tag,
// and the tag tokenizer that the rich-text conversion runs on.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/Utf8Counter.h"

struct TsHTMLEntity {
  std::string_view Name;  // "amp", "euro"; "" for a numeric reference
  uint32_t CodePoint = 0;
  char Utf8[5] = {};
  std::string_view Text() const { return Utf8; }
};

// The named character references of HTML 4.01 and "apos", sorted by name
// ignoring case.
std::span<const TsHTMLEntity> HtmlEntityTable();

// Looks up the reference at the start of text (the text after an "&"): a
// table name followed by ";" (case-sensitive), or "#" with a decimal or "#x"
// with a hexadecimal code point followed by ";". On a match fills entity
// (Name empty for a numeric one) and length (bytes of the reference after the
// "&", ";" included).
bool LookupHtmlEntity(std::string_view text, TsHTMLEntity& entity, size_t& length);

// Replaces every known reference by its character; an "&" that starts none
// stays.
std::string DecodeHtmlEntities(std::string_view text);
// Decodes as DecodeHtmlEntities, folds runs of spaces into one, and trims tab,
// line feed, carriage return and space from both ends, putting one space back
// in front when a space was trimmed there and one at the end when anything
// was trimmed there.
std::string CleanHtmlText(std::string_view text);

struct TsHTMLAttr {
  std::string Name;  // lower case
  std::string Value;
};

// The attributes of one tag; the declarations of a "style" attribute are
// listed as attributes of their own after it.
class TsHTMLAttrList {
public:
  // Raises ESpreadsheetError "[THTMLAttrList.Parse] HTML tags expected." when
  // the text does not start with "<".
  void Parse(std::string_view tag);
  // The first attribute whose name equals the lower-cased name; -1.
  int IndexOfAttribute(std::string_view name) const;
  const TsHTMLAttr& ItemAt(int index) const { return FItems.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  void Add(std::string_view name, std::string_view value);
  void AddStyleDeclarations(const std::string& style);
  std::vector<TsHTMLAttr> FItems;
};

// What the end of a fragment falls inside.
enum class THtmlOpen {
  Tag,      // a start or end tag not closed by ">"
  Comment,  // a comment (or other "<!" or "<?" markup)
  RawText,  // the content of a script, style or other raw-text element
};

// Reports a fragment in document order: every tag (upper-cased, and as
// written) and every non-empty text run between tags, by the HTML rules:
// a tag runs from "<" followed by a letter (or "/" and a letter) to the ">"
// outside its quoted attribute values; a comment from "<!--" to "-->" or
// "--!>"; other markup starting "<!", "<?" or "</" to the next ">" (each
// reported as a tag). The content of a script or style element (and of
// iframe, noembed, noframes) is no markup and not reported; that of
// textarea, title, xmp and plaintext is text. A "<" that starts nothing is
// text.
class THtmlTokenizer {
public:
  virtual ~THtmlTokenizer() = default;
  void Exec(std::string_view html);

protected:
  virtual void FoundTag(std::string_view upperTag, std::string_view actualTag) = 0;
  virtual void FoundText(std::string_view text) = 0;
  // The fragment ends inside a tag (rest: the tag as far as it goes; not
  // called while CutTagIsText holds), a comment (rest: from its "<!") or a
  // raw-text element (rest: its start tag), whose content then runs to the
  // end.
  virtual void FoundEndInside(THtmlOpen, std::string_view) {}
  // A tag cut by the end of the fragment is reported as text (a fragment of
  // rich text keeps what it says); off, it is dropped as a browser drops it.
  bool CutTagIsText = true;
};

// The tags the rich-text conversion acts on, by their upper-cased text.
enum class THtmlFormatTag {
  None,         // any other tag: ignored
  Bold,         // <B>, <STRONG>
  Italic,       // <I>, <EM>
  Underline,    // <U>, <INS>
  StrikeOut,    // <S>, <DEL>
  Subscript,    // <SUB>
  Superscript,  // <SUP>
  Font,         // <FONT ...>
  LineBreak,    // <BR>, <BR/>, <BR ...>
  Close,        // the end tag of any of the formatting tags above
};
THtmlFormatTag ClassifyHtmlTag(std::string_view upperTag);

// The font size an HTML/CSS size value gives, in points: keywords, HTML sizes
// 1-6, "+n"/"-n", percentages and em/rem relative to the base size, "larger"
// and "smaller" relative to the current size. Returns false for a plain
// length ("12pt", "16px"), which the caller converts to points itself (and
// holds to at least 6). A number that does not parse leaves the size at the
// current size.
bool HtmlFontSizeFromText(std::string_view value, double baseSize, double currentSize, double& size);
// The first entry of a CSS font-family or HTML face list, without quotes.
std::string HtmlFontFamilyName(std::string_view value);

// A run of rich text: from character FirstIndex on (1-based, in code points)
// the workbook font FontIndex applies; the third value is always -1 here.
struct THtmlTextRun {
  int FirstIndex = 0;
  int FontIndex = 0;
  int Unused = -1;
};

// The part of the HTML-to-rich-text conversion that needs no workbook: it
// builds the plain text (entities decoded, line breaks from <BR>), keeps the
// stack of fonts that formatting tags open, and records a run at every font
// change. The workbook side (finding or adding fonts, changing the current
// font by a tag) comes from the subclass.
class THtmlRichTextBuilder : public THtmlTokenizer {
public:
  // On (as the conversion runs it): text runs are only decoded; off: they are
  // cleaned as the HTML table reader cleans cell texts.
  void SetKeepWhiteSpace(bool keep) { FKeepWhiteSpace = keep; }
  // Prefix of the attribute names the font attributes carry ("html:").
  void SetAttrPrefix(std::string prefix) { FAttrPrefix = std::move(prefix); }
  const std::string& AttrPrefix() const { return FAttrPrefix; }
  const std::string& PlainText() const { return FPlainText; }
  // The runs in order, without a last run that starts after the text.
  std::vector<THtmlTextRun> Runs() const;

protected:
  // The workbook index of the current font, adding it when no equal font is
  // there.
  virtual int CurrentFontIndex() = 0;
  // Changes the current font as an opening formatting tag asks (attributes
  // holds the parsed attributes of a <FONT ...> tag).
  virtual void ApplyFormatTag(THtmlFormatTag tag, const TsHTMLAttrList& attributes) = 0;
  // The current font becomes a copy of the workbook font.
  virtual void RestoreFont(int fontIndex) = 0;

  void FoundTag(std::string_view upperTag, std::string_view actualTag) override;
  void FoundText(std::string_view text) override;

private:
  void AddRun();

  std::string FPlainText;
  TUtf8Counter FPlainLength;
  std::vector<THtmlTextRun> FRuns;
  std::vector<int> FFontStack;
  TsHTMLAttrList FAttrs;
  bool FKeepWhiteSpace = false;
  std::string FAttrPrefix;
};

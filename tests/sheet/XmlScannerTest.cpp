#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/XmlScanner.h"
#include "sheet/XmlUtils.h"
#include "sheet/ZipArchive.h"
#include "sheet/ZipTestSupport.h"

namespace {

// The tokens in a compact form: <name a=v> </name> 'text'.
std::string Trace(TXmlScanner& x) {
  std::string out;
  for (;;) {
    switch (x.Next()) {
      case TXmlToken::StartElement:
        out += "<" + std::string(x.Name());
        for (const auto& a : x.Attributes()) {
          out += " " + std::string(a.Name) + "=" + std::string(a.Value);
        }
        out += x.IsEmptyElement() ? "/>" : ">";
        break;
      case TXmlToken::EndElement:
        out += "</" + std::string(x.Name()) + ">";
        break;
      case TXmlToken::Text:
        out += "'" + std::string(x.Text()) + "'";
        break;
      default:
        return out;
    }
    if (x.Token() != TXmlToken::StartElement && !x.Attributes().empty()) {
      out += "(attributes left from an earlier token)";
    }
  }
}

// The trace read from memory, and from sources of 1, 2, 3 and 7 bytes a read
// (so that every token meets a chunk boundary somewhere); all must agree.
std::string TraceEveryWay(std::string_view doc, const TsReadLimits& limits = {}) {
  TXmlScanner whole(doc, "", limits);
  std::string expected = Trace(whole);
  for (size_t step : {1, 2, 3, 7}) {
    TMemoryByteSource source(doc, step);
    TXmlScanner x(source, "", limits);
    std::string got = Trace(x);
    EXPECT_EQ(got, expected) << "step " << step << " of " << doc;
  }
  return expected;
}

std::string ErrorEveryWay(std::string_view doc, const TsReadLimits& limits = {}) {
  std::string first;
  for (size_t step : {0, 1, 5}) {
    std::string message = "(nothing raised)";
    try {
      TMemoryByteSource source(doc, step);
      if (step == 0) {
        TXmlScanner x(doc, "sheet.xml", limits);
        Trace(x);
      } else {
        TXmlScanner x(source, "sheet.xml", limits);
        Trace(x);
      }
    } catch (const ESpreadsheetReadError& e) {
      message = e.Message();
    }
    if (step == 0) {
      first = message;
    } else {
      EXPECT_EQ(message, first) << "step " << step << " of " << doc;
    }
  }
  return first;
}

}  // namespace

std::string ErrorOfScan(const std::function<void()>& f) {
  try {
    f();
  } catch (const ESpreadsheetReadError& e) {
    return e.Message();
  }
  return "";
}

TEST(XmlScanner, TokensOfWellFormedParts) {
  struct Case { const char* doc; const char* trace; };
  const Case cases[] = {
      {"<worksheet><row r=\"1\"><c r=\"A1\" t=\"s\"><v>12</v></c></row></worksheet>",
       "<worksheet><row r=1><c r=A1 t=s><v>'12'</v></c></row></worksheet>"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a x='1' y = \"2\"/>",
       "<a x=1 y=2/></a>"},
      {"<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x20AC;&#x20ac;&#128512;</a>", "<a>'<>&\"'A\xE2\x82\xAC\xE2\x82\xAC\xF0\x9F\x98\x80'</a>"},
      {"<a v=\"x&amp;y&#10;z\tw\r\nq\"/>", "<a v=x&y\nz w q/></a>"},
      {"<a>  one\r\ntwo\rthree  </a>", "<a>'  one\ntwo\nthree  '</a>"},
      {"<a><![CDATA[<b>&amp;]]></a>", "<a>'<b>&amp;'</a>"},
      {"<!-- lead --><?pi data?><a><!-- in --><b/>tail<?x?></a><!-- after -->  ", "<a><b/></b>'tail'</a>"},
      {"<!DOCTYPE a [<!ENTITY e \"boom\"> <!ATTLIST a x CDATA \">\">]><a>text</a>", "<a>'text'</a>"},
      {"<x:sheet xmlns:x=\"urn:x\"><x:c/></x:sheet>", "<x:sheet xmlns:x=urn:x><x:c/></x:c></x:sheet>"},
      {"<a b=\"&#x3C;\">&gt;]</a>", "<a b=<>'>]'</a>"},
      {"<a>\xC3\xA9t\xC3\xA9</a>", "<a>'\xC3\xA9t\xC3\xA9'</a>"},
      {"<a b=\"\xE2\x82\xAC\">\xF0\x9F\x98\x80</a>", "<a b=\xE2\x82\xAC>'\xF0\x9F\x98\x80'</a>"},
      // Tags off the common shape: ">" in a value, quotes of both kinds,
      // white space around "=" and before ">", names alike in length and ends.
      {"<a x=\"1>2\" y='\"3' z = \"4\"\t\n><b c=\"&amp;\" d=\"5\" /></a >", "<a x=1>2 y=\"3 z=4><b c=& d=5/></b></a>"},
      {"<r aba=\"1\" aca=\"2\" ada=\"3\" a=\"\" b=\"x\"><c/></r\n>", "<r aba=1 aca=2 ada=3 a= b=x><c/></c></r>"},
      // References and line ends anywhere in a short text, looked for eight
      // bytes at a time.
      {"<a>abcdefgh&amp;</a>", "<a>'abcdefgh&'</a>"},
      {"<a>abcdefghijklmno\r</a>", "<a>'abcdefghijklmno\n'</a>"},
      {"<a>abc&#65;defghijklmnopqrstuvwxyz</a>", "<a>'abcAdefghijklmnopqrstuvwxyz'</a>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TraceEveryWay(c.doc), c.trace) << c.doc;
  }
}

TEST(XmlScanner, PartsThatAreNotWellFormedFailWithTheirReason) {
  struct Case { const char* doc; const char* message; };
  const Case cases[] = {
      {"<a><b></a>", "XML error in the part \"sheet.xml\" at byte 6: the end tag </a> does not match the start tag <b>."},
      {"<a></a></b>", "at byte 7: the end tag </b> has no start tag."},
      {"<a><b>text", "the part ends before the end tag of <b>."},
      {"<a><b x=\"1", "the part ends inside markup within <a>."},
      {"", "the part holds no element."},
      {"  \n ", "the part holds no element."},
      {"<a>&nbsp;</a>", "the entity &nbsp; is not defined."},
      {"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "the entity &e; is not defined."},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", "the entity &e; is not defined."},
      {"<a>&amp</a>", "the reference \"&amp\" has no \";\"."},
      {"<a>&#0;</a>", "the character reference &#0; names no character."},
      {"<a>&#xD800;</a>", "the character reference &#xD800; names no character."},
      {"<a>&#x110000;</a>", "the character reference &#x110000; names no character."},
      {"<a>&#12a;</a>", "the character reference &#12a; names no character."},
      {"<a x=1/>", "the value of the attribute x of <a> is not quoted."},
      {"<a x=\"1\" x=\"2\"/>", "the attribute x appears twice in <a>."},
      {"<a aba=\"1\" aca=\"2\" aba=\"3\">", "the attribute aba appears twice in <a>."},
      {"<a x=\"1\" y=\"2\"z=\"3\">", "unexpected character \"z\" in the tag <a>."},
      {"<a><b x=\"1\">t</a></b>", "at byte 13: the end tag </a> does not match the start tag <b>."},
      {"<a x=\"1\"y=\"2\"/>", "unexpected character \"y\" in the tag <a>."},
      {"<a x/>", "the attribute x of <a> has no value."},
      {"<a x=\"<\"/>", "\"<\" in the value of the attribute x of <a>."},
      {"<a/><b/>", "a second root element <b>."},
      {"<a/>text", "text after the root element."},
      {"text<a/>", "text before the root element."},
      {"< a/>", "\"< \" starts no element."},
      {"<a></ a>", "\"</ \" starts no end tag."},
      {"<a/ >", "\"/\" without \">\" in the tag <a>."},
      {"<a><!ELEMENT x></a>", "unknown markup after \"<!\"."},
      {"<a><!-- never closed</a>", "the part ends inside markup within <a>."},
      {"<a/><?xml version=\"1.0\"?>", "an XML declaration that is not at the start of the part."},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "the encoding ISO-8859-1 is not supported (only UTF-8)."},
      {"\xFF\xFE<\0a\0/\0>\0", "the part is not encoded in UTF-8."},
      {"<![CDATA[x]]><a/>", "a CDATA section outside the root element."},
  };
  for (const auto& c : cases) {
    std::string message = ErrorEveryWay(c.doc);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.doc << " gave " << message;
    EXPECT_TRUE(message.starts_with("XML error in the part \"sheet.xml\" at byte ")) << message;
  }
}

// A byte that is not UTF-8 would reach a cell's text as it is: the part is
// refused at that byte, wherever the reads cut the bytes around it.
TEST(XmlScanner, AByteThatIsNotUtf8FailsThePartAtItsOffset) {
  struct Case { const char* doc; const char* message; };
  const Case cases[] = {
      {"<a>beta\xFF</a>", "at byte 7: the byte 0xFF is not UTF-8."},
      {"<a x=\"\xC3\"/>", "at byte 6: the byte 0xC3 is not UTF-8."},             // a lead byte without its follower
      {"<a>\xE2\x82</a>", "at byte 3: the byte 0xE2 is not UTF-8."},               // cut by the next markup
      {"<a>\xC0\xAF</a>", "at byte 3: the byte 0xC0 is not UTF-8."},               // overlong
      {"<a>\xED\xA0\x80</a>", "at byte 3: the byte 0xED is not UTF-8."},           // half a surrogate pair
      {"<a>\x80x</a>", "at byte 3: the byte 0x80 is not UTF-8."},                  // a follower without its lead
      {"<\xFF/>", "at byte 1: the byte 0xFF is not UTF-8."},                       // in a name
      {"<a>ok</a>\xF0\x9F", "at byte 9: the byte 0xF0 is not UTF-8."},             // cut by the end of the part
      {"<a><!-- \xFE --></a>", "at byte 8: the byte 0xFE is not UTF-8."},           // in markup not read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorEveryWay(c.doc), std::string("XML error in the part \"sheet.xml\" ") + c.message) << c.doc;
  }
}

// A tag of many attributes: every name is checked against all the others,
// in tags of the common shape and in those the full scan reads (a value to
// decode), however far apart the two are.
TEST(XmlScanner, ATagOfManyAttributesHoldsEachNameOnce) {
  const auto tag = [](size_t count, std::string_view value, std::string_view tail) {
    std::string doc = "<a";
    for (size_t i = 0; i < count; ++i) doc += " n" + std::to_string(i) + "=\"" + std::string(value) + "\"";
    return doc + std::string(tail) + "/>";
  };
  for (const char* value : {"1", "&amp;"}) {
    SCOPED_TRACE(value);
    const std::string many = TraceEveryWay(tag(40, value, ""));
    EXPECT_TRUE(many.starts_with("<a n0=")) << many;
    EXPECT_NE(many.find(" n39="), std::string::npos) << many;
    const struct {
      std::string Doc;
      const char* Message;
    } cases[] = {
        {tag(40, value, " n2=\"x\""), "the attribute n2 appears twice in <a>."},
        {tag(40, value, " n38=\"x\" n1=\"y\""), "the attribute n38 appears twice in <a>."},
        {tag(15, value, " n3=\"x\""), "the attribute n3 appears twice in <a>."},
        {tag(16, value, " n3=\"x\""), "the attribute n3 appears twice in <a>."},
        {tag(200, value, " n199=\"x\""), "the attribute n199 appears twice in <a>."},
        {"<a n0=\"1\" n0=\"2\"" + tag(40, value, "").substr(2), "the attribute n0 appears twice in <a>."},
    };
    for (const auto& c : cases) {
      const std::string message = ErrorEveryWay(c.Doc);
      EXPECT_NE(message.find(c.Message), std::string::npos) << c.Doc.substr(0, 80) << " gave " << message;
    }
  }
}

TEST(XmlScanner, NestingAndSizeLimits) {
  TsReadLimits limits;
  limits.MaxXmlDepth = 3;
  EXPECT_EQ(TraceEveryWay("<a><b><c/></b></a>", limits), "<a><b><c/></c></b></a>");
  EXPECT_NE(ErrorEveryWay("<a><b><c><d/></c></b></a>", limits).find("at byte 9: elements are nested deeper than 3 levels."),
            std::string::npos);

  // The default limit holds against a deep document long before the stack
  // would.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_NE(ErrorEveryWay(deep).find("elements are nested deeper than 256 levels."), std::string::npos);

  limits = {};
  limits.MaxPartSize = 20;
  const std::string_view doc = "<a>0123456789ABCDEFGHIJ</a>";
  for (size_t step : {1, 5, 100}) {
    TMemoryByteSource source(doc, step);
    TXmlScanner streamed(source, "p.xml", limits);
    EXPECT_THROW(
        {
          try {
            Trace(streamed);
          } catch (const ESpreadsheetReadError& e) {
            EXPECT_NE(std::string(e.Message()).find("the part is larger than the limit of 20 bytes."), std::string::npos)
                << e.Message();
            throw;
          }
        },
        ESpreadsheetReadError);
  }
  // Held whole, it is refused at once.
  EXPECT_THROW(TXmlScanner(doc, "p.xml", limits), ESpreadsheetReadError);
  limits.MaxPartSize = doc.size();
  EXPECT_EQ(TraceEveryWay(doc, limits), "<a>'0123456789ABCDEFGHIJ'</a>");
}

TEST(XmlScanner, OneTagOrTextIsHeldToItsLimit) {
  TsReadLimits limits;
  // Checked as the buffer grows, so a token is refused within a buffer's
  // length of the limit.
  limits.MaxXmlTokenSize = 300 * 1024;
  const std::string longText = "<a>" + std::string(800 * 1024, 'x') + "</a>";
  const std::string longTag = "<a b=\"" + std::string(800 * 1024, 'y') + "\"/>";
  for (const std::string* doc : {&longText, &longTag}) {
    TMemoryByteSource source(*doc, 64 * 1024);
    TXmlScanner x(source, "p.xml", limits);
    EXPECT_NE(ErrorOfScan([&] { Trace(x); }).find("a tag or text is longer than the limit of 307200 bytes."),
              std::string::npos);
  }
  // An element's text gathered from many runs is held to the same limit.
  std::string runs = "<a>";
  for (int i = 0; i < 40000; ++i) runs += "0123456789<!---->";
  runs += "</a>";
  TMemoryByteSource source(runs, 64 * 1024);
  TXmlScanner x(source, "p.xml", limits);
  x.Next();
  EXPECT_NE(ErrorOfScan([&] { x.ElementText(); }).find("a text is longer than the limit of 307200 bytes."),
            std::string::npos);
  // Below the limit both read.
  limits.MaxXmlTokenSize = 2 * 1024 * 1024;
  EXPECT_EQ(ErrorOfScan([&] {
              TMemoryByteSource again(longText, 64 * 1024);
              TXmlScanner y(again, "p.xml", limits);
              Trace(y);
            }),
            "");
}

TEST(XmlScanner, ReaderConveniences) {
  const char* doc =
      "<sheetData><row r=\"1\" spans=\"1:2\"><c r=\"A1\"><f>SUM(B1)</f><v>3</v><extLst><x>deep</x></extLst></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is>a<!-- --><b>skip</b>&amp;b</is></c></row></sheetData>";
  TXmlScanner x{std::string_view(doc)};
  std::string seen;
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() != TXmlToken::StartElement) {
      continue;
    }
    if (x.Name() == "row") {
      EXPECT_EQ(x.AttributeValue("spans"), "1:2");
      EXPECT_EQ(x.AttributeValue("missing"), "");
      std::string_view v;
      EXPECT_FALSE(x.FindAttribute("R", v));
      EXPECT_EQ(x.Depth(), 2);
    } else if (x.Name() == "c") {
      seen += "[" + std::string(x.AttributeValue("r")) + "]";
    } else if (x.Name() == "f" || x.Name() == "v" || x.Name() == "is") {
      seen += std::string(x.Name()) + "=" + std::string(x.ElementText()) + ";";
      EXPECT_EQ(x.Token(), TXmlToken::EndElement);
    } else if (x.Name() == "extLst") {
      x.SkipElement();
      EXPECT_EQ(x.Token(), TXmlToken::EndElement);
      EXPECT_EQ(x.Name(), "extLst");
      EXPECT_EQ(x.Depth(), 3);
    }
  }
  EXPECT_EQ(seen, "[A1]f=SUM(B1);v=3;[B1]is=a&b;");
  EXPECT_EQ(x.Next(), TXmlToken::EndDocument);

  TXmlScanner ns{std::string_view("<x:a/>")};
  ns.Next();
  EXPECT_EQ(ns.LocalName(), "a");
}

// Each element's ElementText and where the scanner stands after it, from
// memory and from sources of a few bytes a read.
TEST(XmlScanner, ElementTextLeavesTheScannerAtTheEndTag) {
  const std::string_view doc =
      "<a><v>12</v><v>x&amp;y</v><v>p<!-- -->q</v><v></v><v/><v>t<b>u</b>w</v><v>s</v >"
      "<v><![CDATA[<c>]]></v><v>\r\n</v></a>";
  auto texts = [&](TXmlScanner& x) {
    std::string out;
    while (x.Next() != TXmlToken::EndDocument) {
      if (x.Token() == TXmlToken::StartElement && x.Name() == "v") {
        out += "[" + std::string(x.ElementText()) + "]";
        out += (x.Token() == TXmlToken::EndElement ? "</" : "?") + std::string(x.Name()) + ">" +
               std::to_string(x.Depth()) + "@" + std::to_string(x.Offset());
      }
    }
    return out;
  };
  TXmlScanner whole(doc);
  const std::string expected = texts(whole);
  EXPECT_EQ(expected,
            "[12]</v>1@8[x&y]</v>1@22[pq]</v>1@39[]</v>1@46[]</v>1@50[tw]</v>1@67[s]</v>1@75"
            "[<c>]</v>1@98[\n]</v>1@107");
  for (size_t step : {1, 2, 3, 7}) {
    TMemoryByteSource source(doc, step);
    TXmlScanner x(source);
    EXPECT_EQ(texts(x), expected) << "step " << step;
  }
  // A wrong end tag after the text is found where it stands.
  TXmlScanner wrong{std::string_view("<a><v>1</w></a>"), "p.xml"};
  wrong.Next();
  wrong.Next();
  EXPECT_NE(ErrorOfScan([&] { wrong.ElementText(); }).find("at byte 7: the end tag </w> does not match the start tag <v>."),
            std::string::npos);
}

TEST(XmlScanner, StreamsAZippedPartWithoutHoldingIt) {
  std::string sheet = "<worksheet><sheetData>";
  const int rows = 20000;
  for (int r = 1; r <= rows; ++r) {
    sheet += "<row r=\"" + std::to_string(r) + "\">";
    for (char col = 'A'; col <= 'E'; ++col) {
      sheet += std::string("<c r=\"") + col + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(r % 97) + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const std::string package = MakeZipPackage({{"xl/worksheets/sheet1.xml", sheet}});
  TZipArchive zip;
  zip.OpenMemory(package);
  auto member = zip.OpenMember("xl/worksheets/sheet1.xml");
  ASSERT_TRUE(member);
  TXmlScanner x(*member, "xl/worksheets/sheet1.xml");
  long cells = 0, sum = 0;
  std::string lastRef;
  while (x.Next() != TXmlToken::EndDocument) {
    if (x.Token() == TXmlToken::StartElement && x.Name() == "c") {
      ++cells;
      lastRef = x.AttributeValue("r");
    } else if (x.Token() == TXmlToken::Text) {
      sum += std::stol(std::string(x.Text()));
    }
  }
  EXPECT_EQ(cells, 5L * rows);
  EXPECT_EQ(lastRef, "E20000");
  long expectedSum = 0;
  for (int r = 1; r <= rows; ++r) expectedSum += 5 * (r % 97);
  EXPECT_EQ(sum, expectedSum);
  EXPECT_EQ(member->Position(), sheet.size());
}

namespace {

// Namespaces of a test reader: "urn:m" known unprefixed (or as "x:"), its
// attributes unprefixed; "urn:r" as "r:"; "urn:s" with elements unprefixed
// (or "ss:") and attributes "ss:".
constexpr TXmlNamespace TestNamespaces[] = {
    {"urn:m", "x", true, true}, {"urn:r", "r"}, {"urn:s", "ss", true}};

std::string TraceTree(pugi::xml_node n) {
  if (n.type() == pugi::node_pcdata) return "'" + std::string(n.value()) + "'";
  std::string out = "<" + std::string(n.name());
  for (pugi::xml_attribute a : n.attributes()) out += " " + std::string(a.name()) + "=" + a.value();
  out += n.first_child() ? ">" : "/>";
  for (pugi::xml_node c : n.children()) out += TraceTree(c);
  return out + "</" + n.name() + ">";
}

}  // namespace

TEST(XmlScanner, NamesAreThoseOfTheirNamespacesWhateverPrefixThePartBindsThemTo) {
  const struct {
    const char* Doc;
    const char* Trace;
  } cases[] = {
      // ElementTree's prefixes: elements and attributes as the reader knows them.
      {"<ns0:w xmlns:ns0=\"urn:m\" xmlns:ns1=\"urn:r\"><ns0:c r=\"A1\" ns1:id=\"7\"><ns0:v>1</ns0:v></ns0:c><ns0:e/></ns0:w>",
       "<w xmlns:ns0=urn:m xmlns:ns1=urn:r><c r=A1 r:id=7><v>'1'</v></c><e/></e></w>"},
      // The prefixes the reader knows stay as written.
      {"<w xmlns=\"urn:m\" xmlns:r=\"urn:r\"><c r:id=\"1\"/></w>", "<w xmlns=urn:m xmlns:r=urn:r><c r:id=1/></c></w>"},
      {"<x:w xmlns:x=\"urn:m\"><x:c/></x:w>", "<x:w xmlns:x=urn:m><x:c/></x:c></x:w>"},
      // A namespace the reader does not know, and a prefix no element declares.
      {"<ns0:w xmlns:ns0=\"urn:other\"><ns0:c ns0:a=\"1\"/></ns0:w>",
       "<ns0:w xmlns:ns0=urn:other><ns0:c ns0:a=1/></ns0:c></ns0:w>"},
      // A declaration holds inside its element only, its end tag included.
      {"<w xmlns=\"urn:m\"><p:a xmlns:p=\"urn:m\"><p:b/></p:a><p:c/></w>",
       "<w xmlns=urn:m><a xmlns:p=urn:m><b/></b></a><p:c/></p:c></w>"},
      {"<a:w xmlns:a=\"urn:m\"><a:x xmlns:a=\"urn:other\"><a:y/></a:x><a:z/></a:w>",
       "<w xmlns:a=urn:m><a:x xmlns:a=urn:other><a:y/></a:y></a:x><z/></z></w>"},
      // A known prefix bound to another known namespace.
      {"<r:w xmlns:r=\"urn:m\" xmlns:rel=\"urn:r\"><r:c r:id=\"1\" rel:id=\"2\"/></r:w>",
       "<w xmlns:r=urn:m xmlns:rel=urn:r><c id=1 r:id=2/></c></w>"},
      // Elements known unprefixed whose attributes are prefixed.
      {"<ns0:Workbook xmlns:ns0=\"urn:s\"><ns0:Cell ns0:Index=\"2\">x</ns0:Cell></ns0:Workbook>",
       "<Workbook xmlns:ns0=urn:s><Cell ss:Index=2>'x'</Cell></Workbook>"},
      {"<Workbook xmlns=\"urn:s\" xmlns:ss=\"urn:s\"><ss:Data ss:Type=\"String\"/></Workbook>",
       "<Workbook xmlns=urn:s xmlns:ss=urn:s><ss:Data ss:Type=String/></ss:Data></Workbook>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Doc);
    TXmlScanner whole(c.Doc);
    whole.UseNamespaces(TestNamespaces);
    EXPECT_EQ(Trace(whole), c.Trace);
    for (size_t step : {1, 3}) {
      TMemoryByteSource source(c.Doc, step);
      TXmlScanner x(source);
      x.UseNamespaces(TestNamespaces);
      EXPECT_EQ(Trace(x), c.Trace) << "step " << step;
    }
    pugi::xml_document doc;
    LoadXmlDocument(doc, std::string_view(c.Doc));
    XmlUseNamespaces(doc.document_element(), TestNamespaces);
    EXPECT_EQ(TraceTree(doc.document_element()), c.Trace);
  }
}

// An element whose prefix no declaration binds belongs to no namespace: a
// reader that would pass over it refuses the part instead, naming it. A
// prefix bound to a namespace the reader does not know is passed over.
TEST(XmlScanner, SkippingAnElementOfAnUnboundPrefixFailsThePart) {
  const auto skipAll = [](const std::string& doc, bool namespaces) {
    return ErrorOfScan([&] {
      TXmlScanner x(doc, "xl/worksheets/sheet1.xml");
      if (namespaces) x.UseNamespaces(TestNamespaces);
      x.Next();  // the root
      while (x.Next() != TXmlToken::EndDocument)
        if (x.Token() == TXmlToken::StartElement) x.SkipElement();
    });
  };
  EXPECT_EQ(skipAll("<w xmlns=\"urn:m\"><c/><zz:row><c/></zz:row></w>", true),
            "XML error in the part \"xl/worksheets/sheet1.xml\" at byte 21: the element <zz:row> has the prefix "
            "\"zz\", which no namespace declaration binds.");
  // Bound further up, and no more after its element.
  EXPECT_EQ(skipAll("<w xmlns:zz=\"urn:other\"><zz:row/><a xmlns:p=\"urn:r\"/><p:x/></w>", true),
            "XML error in the part \"xl/worksheets/sheet1.xml\" at byte 53: the element <p:x> has the prefix \"p\", "
            "which no namespace declaration binds.");
  EXPECT_EQ(skipAll("<w xmlns:zz=\"urn:other\"><zz:row><zz:c/></zz:row><xml:x/></w>", true), "");
  // Handed out under the prefix the reader knows (r:), bound as ns1: in the part.
  EXPECT_EQ(skipAll("<w xmlns=\"urn:m\" xmlns:ns1=\"urn:r\"><ns1:id/></w>", true), "");
  EXPECT_EQ(skipAll("<w><zz:row/></w>", false), "");
}

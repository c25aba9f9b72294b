/*
 * Checks the colour palette, the hash-name lookup and the XML loading helpers against fixed tables
 * of inputs and expected results. Colours are kept with red in the low byte, so every expectation
 * is in that order: 0x0000FF is red. The XML tests load text, streams and members of a zip package
 * built in memory, and read the results back through the attribute and text accessors. When
 * loading fails they expect ESpreadsheetReadError with a message that names the part and the byte
 * offset.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sheet/HashAlgorithm.h"
#include "sheet/Palette.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/XmlUtils.h"
#include "sheet/ZipArchive.h"
#include "sheet/ZipTestSupport.h"

TEST(Palette, BuiltinAndExcelColours) {
  TsPalette p;
  p.AddBuiltinColors(false);
  EXPECT_EQ(p.ColorCount(), 8);
  // The Excel set adds 56 colours after the 8 built-in ones, and it starts with the built-ins
  // again, so index 8 equals index 0 and index 10 equals index 2.
  p.AppendStandardExcelColors();
  EXPECT_EQ(p.ColorCount(), 64);
  struct Case { int index; TsColor color; };
  const Case cases[] = {{0, 0x000000}, {2, 0x0000FF}, {4, 0xFF0000}, {7, 0xFFFF00},
                        {8, 0x000000}, {10, 0x0000FF}, {16, 0x000080},  // dark red
                        {24, 0xFF9999}, {52, 0x0099FF}, {63, 0x333333}, {64, TsPalette::NotDefined},
                        {-1, TsPalette::NotDefined}};
  for (const auto& c : cases) {
    EXPECT_EQ(p.ColorAt(c.index), c.color) << c.index;
  }
  TsPalette twice;
  // With true the test expects 16 entries, with index 10 repeating index 2.
  twice.AddBuiltinColors(true);
  EXPECT_EQ(twice.ColorCount(), 16);
  EXPECT_EQ(twice.ColorAt(10), 0x0000FFu);
}

TEST(Palette, AppendReplaceAndLoad) {
  TsPalette p;
  // AppendColor returns the new index. True swaps the red and blue bytes, so 0xFF0000 is stored as
  // 0x0000FF, while false stores the value as given.
  EXPECT_EQ(p.AppendColor(0xFF0000, true), 0);
  EXPECT_EQ(p.AppendColor(0xFF0000, false), 1);
  EXPECT_EQ(p.ColorAt(0), 0x0000FFu);  // red
  EXPECT_EQ(p.ColorAt(1), 0xFF0000u);  // blue
  p.ReplaceColor(1, 0x123456);
  // Indexes past the end or below zero are ignored, and the count stays 2.
  p.ReplaceColor(2, 0x111111);
  p.ReplaceColor(-1, 0x111111);
  EXPECT_EQ(p.ColorAt(1), 0x123456u);
  EXPECT_EQ(p.ColorCount(), 2);
  const TsColor colors[] = {0x010203, 0x040506, 0x070809};
  // Loading with true swaps the bytes the same way and overwrites the existing entries without
  // growing the palette: 0x010203 becomes 0x030201.
  p.LoadColorArray(colors, 1, true);
  EXPECT_EQ(p.ColorCount(), 2);
  EXPECT_EQ(p.ColorAt(0), 0x030201u);
  EXPECT_EQ(p.ColorAt(1), 0x060504u);
  p.RemoveAll();
  EXPECT_EQ(p.ColorCount(), 0);
}

TEST(HashAlgorithm, NamesAndDigestIdentifiers) {
  struct Case { const char* name; int id; };
  // Matching is exact and case-sensitive, so lowercase names and the empty string give 0. The XML
  // signature and encryption URIs map to the same identifiers as their short names, for example
  // the sha1 URI gives 7 like SHA-1.
  const Case cases[] = {{"MD2", 2},     {"MD5", 4},       {"RIPEMD-160", 6},
                        {"SHA-1", 7},   {"SHA-512", 10},  {"WHIRLPOOL", 11},
                        {"sha-512", 0}, {"", 0},          {"http://www.w3.org/2000/09/xmldsig#sha1", 7},
                        {"http://www.w3.org/2001/04/xmlenc#sha256", 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(HashAlgorithmFromName(c.name), c.id) << c.name;
  }
}

TEST(XmlUtils, DocumentKeepsWhiteSpaceAndAccessorsAnswerEmpty) {
  pugi::xml_document doc;
  LoadXmlDocument(doc, std::string_view("<Row><Cell ss:Type=\"String\"> a b </Cell>\n  <Cell><b/>text</Cell>"
                                        "<Cell><![CDATA[c]]></Cell><Cell/></Row>"));
  pugi::xml_node row = doc.child("Row");
  pugi::xml_node first = row.first_child();
  // Namespace prefixes are not resolved, so the attribute is found only under its full name
  // ss:Type.
  EXPECT_EQ(XmlAttributeValue(first, "ss:Type"), "String");
  EXPECT_EQ(XmlAttributeValue(first, "Type"), "");
  EXPECT_EQ(XmlAttributeValue(pugi::xml_node(), "x"), "");
  // Leading and trailing spaces of the cell text are kept.
  EXPECT_EQ(XmlNodeText(first), " a b ");
  pugi::xml_node blank = first.next_sibling();
  EXPECT_EQ(blank.type(), pugi::node_pcdata);  // white space between elements stays
  EXPECT_EQ(std::string(blank.value()), "\n  ");
  pugi::xml_node second = blank.next_sibling();
  EXPECT_EQ(XmlNodeText(second), "");  // first child is an element
  EXPECT_EQ(XmlNodeText(second.next_sibling()), "");  // CDATA is no text node
  // An empty element and a null node both give an empty string.
  EXPECT_EQ(XmlNodeText(row.last_child()), "");
  EXPECT_EQ(XmlNodeText(pugi::xml_node()), "");
}

TEST(XmlUtils, MalformedDeepOrLargeDocumentsFail) {
  struct Case { std::string text; TsReadLimits limits; const char* message; };
  TsReadLimits shallow;
  shallow.MaxXmlDepth = 2;
  TsReadLimits tiny;
  tiny.MaxPartSize = 10;
  // Each message names the part and the byte offset. Byte 8 is where the name in the mismatched
  // </a> starts, byte 7 is the name of c at the third level, and a part over the size limit is
  // reported at byte 0.
  const Case cases[] = {
      {"<a><b></a>", {}, "XML error in the part \"p.xml\" at byte 8: Start-end tags mismatch."},
      {"<a><b><c/></b></a>", shallow, "XML error in the part \"p.xml\" at byte 7: elements are nested deeper than 2 levels."},
      {"<a>0123456789</a>", tiny, "XML error in the part \"p.xml\" at byte 0: the part is 17 bytes, more than the limit of 10 bytes."},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    try {
      LoadXmlDocument(doc, c.text, c.limits, "p.xml");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ESpreadsheetReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  pugi::xml_document doc;
  // Nesting exactly at the limit, two levels here, loads without error.
  LoadXmlDocument(doc, std::string_view("<a><b/></a>"), shallow);
  // Entities of a DOCTYPE are never expanded.
  LoadXmlDocument(doc, std::string_view("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"));
  EXPECT_EQ(XmlNodeText(doc.child("a")), "&e;");
}

TEST(XmlUtils, LoadsStreamsAndPackageMembers) {
  std::istringstream in("<a x=\"1\"/>");
  pugi::xml_document doc;
  LoadXmlDocument(doc, in);
  EXPECT_EQ(XmlAttributeValue(doc.child("a"), "x"), "1");

  TZipArchive zip;
  const std::string package = MakeZipPackage({{"styles.xml", "<styleSheet><numFmts count=\"0\"/></styleSheet>"},
                                              {"bad.xml", "<a>"}});
  zip.OpenMemory(package);
  // LoadXmlMember answers true when the member exists and parses, false when it is absent, and
  // throws when its XML is malformed.
  EXPECT_TRUE(LoadXmlMember(doc, zip, "styles.xml"));
  EXPECT_EQ(XmlAttributeValue(doc.child("styleSheet").child("numFmts"), "count"), "0");
  EXPECT_FALSE(LoadXmlMember(doc, zip, "missing.xml"));
  EXPECT_THROW(LoadXmlMember(doc, zip, "bad.xml"), ESpreadsheetReadError);
}

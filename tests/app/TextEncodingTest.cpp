#include <gtest/gtest.h>

#include "app/TextEncoding.h"

TEST(TextEncodingTest, CodePagesToUtf8) {
  const struct {
    const char* Encoding;
    std::string Bytes;
    const char* Utf8;
  } cases[] = {
      {"cp1252", "Caf\xE9 \x80 5", "Café € 5"},
      {"cp1250", "\x8A\x9A \xF8", "Šš ř"},
      {"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"cp1253", "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {"cp850", "\x81\x9B", "üø"},
      {"cp437", "\x9B\xE1", "¢ß"},
      {"cp866", "\x8F\xE0", "Пр"},
      {"cp874", "\xA1", "ก"},
      {"ucs2le", std::string("A\0\xAC\x20", 4), "A€"},
      {"ucs2be", std::string("\0A\x20\xAC", 4), "A€"},
      // The names HTML charset labels are mapped to: Mac Roman and ISO 8859-2/-15.
      {"mactintosh", "\x8A\xA5 \xDB", "ä• €"},
      {"cpiso88592", "\xA9\xB9", "Šš"},
      {"cpiso885915", "\xA4", "€"},
      {"cp1252", "plain ASCII", "plain ASCII"},
      // An empty name is UTF-8 and an unknown one leaves the bytes alone.
      {"", "Caf\xC3\xA9", "Café"},
      {"", "raw \xE9", "raw \xE9"},
      {"no-such-code-page", "raw \xE9", "raw \xE9"},
      // Bytes the code page does not define, and a cut-off UTF-16 unit.
      {"cp1253", "a\xAA" "b", "a\xEF\xBF\xBD" "b"},
      {"ucs2le", std::string("A\0B", 3), "A\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Encoding);
    EXPECT_EQ(ConvertEncodingToUtf8(c.Encoding, c.Bytes), c.Utf8);
  }
}

TEST(TextEncodingTest, ConverterIsReusedAndAppends) {
  TEncodingConverter converter("cp1252");
  EXPECT_TRUE(converter.Converts());
  std::string out = ">";
  converter.AppendUtf8("\xE4", out);
  converter.AppendUtf8("bc", out);
  converter.AppendUtf8(std::string(3000, '\xE9'), out);  // longer than one conversion buffer
  EXPECT_EQ(out.substr(0, 5), ">äbc");
  EXPECT_EQ(out.size(), 5u + 6000u);
  EXPECT_FALSE(TEncodingConverter("").Converts());
  EXPECT_FALSE(TEncodingConverter("no-such-code-page").Converts());
}

// A file name an older system wrote in its code page reads as it shows there
// (the tests run where the system's is UTF-8: Windows Latin-1); names that
// differ stay apart. Bytes beside valid multi-byte UTF-8 are damage.
TEST(TextEncodingTest, LocalBytesReadAsTheSystemsCodePageUnlessUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain.csv", "plain.csv"},
      {"na\xC3\xAFve.csv", "na\u00efve.csv"},
      {"caf\xE9.csv", "caf\u00e9.csv"},
      {"caf\xE8.csv", "caf\u00e8.csv"},
      {"\x80 \x93x\x94", "\u20ac \u201cx\u201d"},
      {"a\x81" "b", "a\uFFFDb"},                      // undefined in Windows Latin-1
      {"na\xC3\xAFve\xE9.csv", "na\u00efve\uFFFD.csv"},  // damaged UTF-8
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(LocalBytesAsUtf8(bytes), text) << bytes;
}

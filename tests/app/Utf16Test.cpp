#include <gtest/gtest.h>

#include "app/SysUtils.h"

TEST(Utf16, RoundTripsBmpAndSupplementaryCharacters) {
  std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // A, e-acute, a CJK ideograph, an emoji
  std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', u'\u00E9', u'\u4E2D', char16_t(0xD83D), char16_t(0xDE00)}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf16, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), (std::u16string{u'a', u'\uFFFD', u'b'}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");
  // Two trail surrogates are no pair: each is a character of its own.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xDC00)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A font as one line of the settings: written and read back.
#include <gtest/gtest.h>

#include "app/FontText.h"

TEST(FontText, WritesAndReadsTheSettingsLine) {
  struct TCase {
    const char* Text;
    TFontText Font;
  };
  // Each row is written with FontToText and read back with TextToFont, so both directions must
  // agree. The clRed row shows that red is held in the low byte of the colour value.
  const TCase cases[] = {
      {"0, \"Courier New\", 12, [Bold|Italic], [clBlack]", {0, "Courier New", 12, true, true, false, false, 0}},
      {"1, \"DejaVu Sans\", 9, [], [clRed]", {1, "DejaVu Sans", 9, false, false, false, false, 0x0000FF}},
      {"0, \"A, B\", 10, [Underline|Strikeout], [$00123456]", {0, "A, B", 10, false, false, true, true, 0x123456}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontToText(c.Font), c.Text);
    TFontText read;
    ASSERT_TRUE(TextToFont(c.Text, read)) << c.Text;
    EXPECT_EQ(read, c.Font) << c.Text;
  }
  TFontText f;
  // Style names are read without regard to case, and named system colours are accepted.
  EXPECT_TRUE(TextToFont("0, \"X\", 8, [bold], [clWindowText]", f));
  EXPECT_TRUE(f.Bold);
}

TEST(FontText, RefusesOtherTextsAndKeepsTheFont) {
  TFontText f{0, "Keep", 11};
  // Each text fails on a different part: no fields, a size that is not a number, an unknown style,
  // a missing colour, or an unknown colour name.
  for (const char* bad : {"", "Courier New", "0, \"X\", big, [], [clBlack]", "0, \"X\", 8, [Heavy], [clBlack]",
                          "0, \"X\", 8, [Bold]", "0, \"X\", 8, [], [clNoSuch]"}) {
    EXPECT_FALSE(TextToFont(bad, f)) << bad;
    // A refused text must leave the font as it was, so the name stays "Keep".
    EXPECT_EQ(f.Name, "Keep");
  }
}

// Image types found by content, with their natural sizes; damaged and cut
// pictures are refused or read within their bytes.
#include <gtest/gtest.h>

#include <sstream>

#include "sheet/EmbeddedObj.h"
#include "sheet/ImageTypes.h"

namespace {

// Writes the low 16 bits of v as two bytes: the high byte first when big is true, the low byte
// first otherwise.
void Put16(std::string& s, uint32_t v, bool big) {
  s += big ? static_cast<char>(v >> 8) : static_cast<char>(v & 0xFF);
  s += big ? static_cast<char>(v & 0xFF) : static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v, bool big) {
  // Big-endian writes the high half first and little-endian the low half first, with each half in
  // the same byte order.
  if (big) Put16(s, v >> 16, true), Put16(s, v & 0xFFFF, true);
  else Put16(s, v & 0xFFFF, false), Put16(s, v >> 16, false);
}

// Builds a minimal PNG: the 8-byte signature, then an IHDR chunk of length 13 whose five trailing
// header bytes and CRC are zero, then an optional pHYs chunk, then IEND.
std::string Png(uint32_t w, uint32_t h, bool phys) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  Put32(s, 13, true);
  s += "IHDR";
  Put32(s, w, true), Put32(s, h, true);
  s += std::string(5, '\0') + std::string(4, '\0');
  if (phys) {
    Put32(s, 9, true);
    s += "pHYs";
    // 11811 pixels per metre with unit 1 (metre) is 11811 × 0.0254 ≈ 300 dots per inch. That makes
    // 300 × 200 pixels 1.0 × 0.6667 inches, while without pHYs the expected 96 dpi gives 3.125 ×
    // 2.0833.
    Put32(s, 11811, true), Put32(s, 11811, true);
    s += '\x01';
    s += std::string(4, '\0');
  }
  Put32(s, 0, true);
  s += "IEND" + std::string(4, '\0');
  return s;
}

// Builds a JPEG with a JFIF APP0 segment whose density is 72 × 72 in the given unit, followed by a
// baseline frame header. With unit 1, 144 × 72 pixels give 2.0 × 1.0 inches; with unit 0 the
// expected sizes, 1.5 × 0.75, match 96 dpi.
std::string Jpeg(int unit) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0", 2);
  Put16(s, 16, true);
  s += std::string("JFIF\0\x01\x01", 7);
  s += static_cast<char>(unit);
  Put16(s, 72, true), Put16(s, 72, true);
  s += std::string(2, '\0');
  s += std::string("\xFF\xC0", 2);
  Put16(s, 11, true);
  s += '\x08';
  // The frame header stores the height (72) before the width (144).
  Put16(s, 72, true), Put16(s, 144, true);
  s += std::string("\x01\x01\x11\x00", 4);
  // The walk reads four bytes at each marker, so the end marker has two
  // bytes after it here.
  s += std::string("\xFF\xD9\0\0", 4);
  return s;
}

// Builds a BMP with a 40-byte info header, 100 pixels wide and -50 high. The expected 100/72 ×
// 50/72 inches for a resolution of 0 show that the height's sign is dropped and that 72 dpi is
// used.
std::string Bmp(uint32_t ppm) {
  std::string s = "BM";
  s += std::string(12, '\0');
  Put32(s, 40, false), Put32(s, 100, false), Put32(s, static_cast<uint32_t>(-50), false);
  s += std::string(12, '\0');
  Put32(s, ppm, false), Put32(s, ppm, false);
  s += std::string(8, '\0');
  return s;
}

// A TIFF with width and height as short values and a resolution rational.
std::string Tiff(bool big, uint32_t denominator) {
  // Writes the byte-order mark, 42 and the offset 8 of the single directory, which holds five
  // entries.
  std::string s = big ? "MM" : "II";
  Put16(s, 42, big), Put32(s, 8, big);
  Put16(s, 5, big);
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
    Put16(s, tag, big), Put16(s, type, big), Put32(s, 1, big);
    // A short value fills the first two bytes of the four-byte value field.
    if (type == 3) Put16(s, value, big), Put16(s, 0, big);
    else Put32(s, value, big);
  };
  // The rational sits after the 8-byte header, the 2-byte entry count, five 12-byte entries and
  // the 4-byte next-directory offset: 8 + 2 + 60 + 4 = 74. Both resolution tags point at it.
  const uint32_t rational = 8 + 2 + 5 * 12 + 4;
  entry(256, 3, 200);
  entry(257, 3, 100);
  entry(282, 5, rational);
  entry(283, 5, rational);
  // Resolution unit 2 is inches, so 100/1 dpi makes 200 × 100 pixels 2.0 × 1.0 inches. With a zero
  // denominator the expected sizes are 200/96 × 100/96.
  entry(296, 3, 2);
  Put32(s, 0, big);
  Put32(s, 100, big), Put32(s, denominator, big);
  return s;
}

TEST(ImageTypes, SizesInInches) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    int Type;
    double Width, Height;
  } cases[] = {
      {"png with pHYs", Png(300, 200, true), 0, 1.0, 0.6667},
      {"png at 96 dpi", Png(300, 200, false), 0, 3.125, 2.0833},
      {"jpeg at 72 dpi", Jpeg(1), 1, 2.0, 1.0},
      {"jpeg without unit", Jpeg(0), 1, 1.5, 0.75},
      {"bmp without resolution", Bmp(0), 3, 100 / 72.0, 50 / 72.0},
      {"little-endian tiff", Tiff(false, 1), 2, 2.0, 1.0},
      {"big-endian tiff", Tiff(true, 1), 2, 2.0, 1.0},
      {"tiff with a zero denominator", Tiff(true, 0), 2, 200 / 96.0, 100 / 96.0},
      {"not a gif", "GIF88a" + std::string(20, '\0'), -1, 0, 0},
      {"svg", R"(<svg width="50%" viewBox="0 0 254 254">)", 5, 5.0, 10.0},
      {"svg in points", R"(<svg width="72pt">)", 5, 1.0, 0},
  };
  for (const TCase& c : cases) {
    double w = 0, h = 0;
    // Type codes in the cases are 0 for PNG, 1 for JPEG, 2 for TIFF, 3 for BMP, 5 for SVG and -1
    // for bytes not recognised. "GIF88a" is not recognised, and an SVG width of 72pt is one inch,
    // with a height of 0 when none is given.
    EXPECT_EQ(GetImageSize(c.Bytes, w, h), c.Type) << c.Name;
    // The sizes of unrecognised bytes are not checked.
    if (c.Type < 0) continue;
    EXPECT_NEAR(w, c.Width, 1e-3) << c.Name;
    EXPECT_NEAR(h, c.Height, 1e-3) << c.Name;
  }
}

TEST(ImageTypes, CutPicturesAreReadWithinTheirBytes) {
  // Every prefix of every picture: the readers refuse it or read only what
  // is there (the sanitizers see any read beyond).
  for (const std::string& whole : {Png(3, 2, true), Jpeg(1), Bmp(1000), Tiff(true, 1), Tiff(false, 0)}) {
    for (size_t n = 0; n <= whole.size(); ++n) {
      // Every prefix, from empty to whole, is read. Only the absence of reads beyond the bytes
      // matters here, not the result.
      const std::string cut = whole.substr(0, n);
      double w = 0, h = 0;
      (void)GetImageSize(std::string_view(cut.data(), cut.size()), w, h);
    }
  }
}

TEST(ImageTypes, EmbeddedObjectKeepsItsNameOnlyWhenKnown) {
  std::istringstream png(Png(10, 10, false));
  // The read position is moved into the PNG signature, yet the object still finds type 0.
  png.seekg(5);
  TsEmbeddedObj obj;
  EXPECT_TRUE(obj.LoadFromStream(png, "a.png"));
  EXPECT_EQ(obj.FileName, "a.png");
  EXPECT_EQ(obj.ImageType, 0);
  std::istringstream junk("not a picture");
  TsEmbeddedObj other;
  // A failed load leaves FileName empty and ImageType at -1 instead of taking the given name.
  EXPECT_FALSE(other.LoadFromStream(junk, "b.png"));
  EXPECT_EQ(other.FileName, "");
  EXPECT_EQ(other.ImageType, -1);
}

}  // namespace

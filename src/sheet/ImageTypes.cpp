/*
 * Identifies an embedded picture's type from its bytes and reads its natural size. A
 * function-local registry holds the types in order; GetImageSize asks each type's reader in turn
 * and the first reader that accepts the bytes decides the type index, with the size turned into
 * inches from the reader's resolution. Every binary reader goes through TImageBytes, so its
 * offsets are range-checked. TsEmbeddedObj::LoadFromStream is the caller here: it collects the
 * stream's bytes and then stores the index and the size in inches.
 */
#include "sheet/ImageTypes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/SysUtils.h"
#include "sheet/EmbeddedObj.h"
#include "sheet/SheetUtils.h"

namespace {

// Reads of the image bytes; every read checks its offset and length, and a
// read past the end fails instead of reading beyond the picture.
struct TImageBytes {
  std::string_view Data;
  // Checks at against the size first, so that size minus at cannot wrap and at plus n cannot
  // overflow.
  bool Has(size_t at, size_t n) const { return at <= Data.size() && n <= Data.size() - at; }
  uint32_t U8(size_t at) const { return static_cast<unsigned char>(Data[at]); }
  uint32_t U16(size_t at, bool big) const {
    // For bytes 0x01 0x02, big order gives 0x0102 and little order gives 0x0201. U32 combines two
    // such halves in the same way.
    return big ? (U8(at) << 8) | U8(at + 1) : U8(at) | (U8(at + 1) << 8);
  }
  uint32_t U32(size_t at, bool big) const {
    return big ? (U16(at, true) << 16) | U16(at + 2, true) : U16(at, false) | (U16(at + 2, false) << 16);
  }
};

std::vector<TImageType>& Registry() {
  // Built on first use. GetImageSize tries the types in this order, so the first reader that
  // accepts the bytes decides the type.
  static std::vector<TImageType> types = {
      {"image/png", "png", ReadPngSize},
      {"image/jpeg", "jpg|jpeg|jfif|jfe", ReadJpegSize},
      {"image/tiff", "tif|tiff", ReadTiffSize},
      {"image/bmp", "bmp|dib", ReadBmpSize},
      {"image/gif", "gif", ReadGifSize},
      {"image/svg+xml", "svg", ReadSvgSize},
      {"application/x-msmetafile", "wmf", ReadWmfSize},
      {"image/x-emf", "emf", ReadEmfSize},
      {"image/pcx", "pcx", ReadPcxSize},
  };
  return types;
}

}  // namespace

int RegisterImageType(std::string_view mimeType, std::string_view extensions, TImageSizeReader reader) {
  // Types are only appended, so every index returned stays valid, including the standard ones.
  Registry().push_back({std::string(mimeType), std::string(extensions), reader});
  return static_cast<int>(Registry().size()) - 1;
}

int ImageTypeCount() { return static_cast<int>(Registry().size()); }

const TImageType& ImageTypeAt(int index) { return Registry().at(static_cast<size_t>(index)); }

// For a PNG of width 960 at 96 per inch, the width is 10 inches. A zero resolution gives 0 inches
// rather than dividing by zero.
int GetImageSize(std::string_view bytes, double& widthInches, double& heightInches) {
  for (size_t i = 0; i < Registry().size(); ++i) {
    TImageSize s;
    if (!Registry()[i].SizeReader(bytes, s)) continue;
    widthInches = s.ResX > 0 ? s.Width / s.ResX : 0;
    heightInches = s.ResY > 0 ? s.Height / s.ResY : 0;
    return static_cast<int>(i);
  }
  return -1;
}

bool ReadBmpSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  // Needs the 14-byte file header and a 40-byte info header, with the 16-bit signature read
  // little-endian.
  if (!b.Has(0, 14 + 40) || b.U16(0, false) != 0x4D42) return false;
  const size_t h = 14;
  size.Width = b.U32(h + 4, false);
  const int32_t height = static_cast<int32_t>(b.U32(h + 8, false));
  // A negative height is stored for rows that run top-down, so the absolute value is kept. It is
  // widened to 64 bits so that negating the smallest int32 cannot overflow.
  size.Height = static_cast<uint32_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  size.ResX = size.ResY = 72;
  if (b.U32(h, false) >= 40) {
    // The header stores pixels per metre. 3780 times 0.0254 gives about 96 per inch. A zero in the
    // header falls back to 72.
    size.ResX = b.U32(h + 24, false) * 0.0254;
    size.ResY = b.U32(h + 28, false) * 0.0254;
    if (size.ResX == 0) size.ResX = 72;
    if (size.ResY == 0) size.ResY = 72;
  }
  return true;
}

bool ReadEmfSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  if (!b.Has(0, 88) || bytes.substr(40, 4) != std::string_view(" EMF", 4)) return false;
  // Right minus left and bottom minus top of the box at offsets 24 to 36. At 2540 units per inch,
  // each unit is a hundredth of a millimetre.
  size.Width = b.U32(32, false) - b.U32(24, false);
  size.Height = b.U32(36, false) - b.U32(28, false);
  size.ResX = size.ResY = 2540;
  return true;
}

bool ReadWmfSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  if (!b.Has(0, 22) || b.U32(0, false) != 0x9AC6CDD7) return false;
  // The box coordinates are signed 16-bit values, so they are subtracted as signed before the
  // result is stored.
  auto s16 = [&](size_t at) { return static_cast<int16_t>(b.U16(at, false)); };
  size.Width = static_cast<uint32_t>(s16(10) - s16(6));
  size.Height = static_cast<uint32_t>(s16(12) - s16(8));
  size.ResX = size.ResY = b.U16(14, false);
  return true;
}

bool ReadGifSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  if (!b.Has(0, 13) || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) return false;
  size_t pos = 13;
  // When the flag bit is set, a colour table of 3 times 2^(n+1) bytes follows the 13-byte header.
  // A table that runs past the end rejects the bytes.
  if (b.U8(10) & 0x80) {
    pos += 3u * (1u << ((b.U8(10) & 7) + 1));
    if (pos > bytes.size()) return false;
  }
  size.ResX = size.ResY = 96;
  // The first ',' after the table is taken as the image descriptor. Its width and height are at
  // offsets 4 and 6 after the ','. Without such a descriptor the size stays as the caller passed
  // it, but the bytes are still accepted.
  const size_t comma = bytes.find(',', pos);
  if (comma != std::string_view::npos && b.Has(comma + 1, 9)) {
    size.Width = b.U16(comma + 1 + 4, false);
    size.Height = b.U16(comma + 1 + 6, false);
  }
  return true;
}

bool ReadPngSize(std::string_view bytes, TImageSize& size) {
  static const char sig[] = "\x89PNG\r\n\x1a\n";
  const TImageBytes b{bytes};
  if (!b.Has(0, 24) || bytes.substr(0, 8) != std::string_view(sig, 8)) return false;
  size.Width = b.U16(18, true);
  size.Height = b.U16(22, true);
  size.ResX = size.ResY = 96;
  size_t pos = 8;
  // Walks the chunks: 4 bytes of length, 4 bytes of type, the data and a 4-byte checksum. The walk
  // stops at pHYs, at the end of the bytes, or at a length longer than the whole picture.
  while (b.Has(pos, 8)) {
    const uint32_t length = b.U32(pos, true);
    if (bytes.substr(pos + 4, 4) == "pHYs") {
      // Only unit 1 (per metre) replaces the 96 default. Any other unit leaves it.
      if (b.Has(pos + 8, 9) && b.U8(pos + 16) == 1) {
        size.ResX = b.U32(pos + 8, true) * 0.0254;
        size.ResY = b.U32(pos + 12, true) * 0.0254;
      }
      break;
    }
    if (length > bytes.size()) break;
    pos += 8 + static_cast<size_t>(length) + 4;
  }
  return true;
}

namespace {

// The TIFF directory at base; values of 16 bits stand in the first half of
// the value field in either byte order.
bool ReadTiffAt(const TImageBytes& b, size_t base, TImageSize& size) {
  size = {};
  if (!b.Has(base, 8)) return false;
  const uint32_t order = b.U16(base, false);
  if (order != 0x4949 && order != 0x4D4D) return false;
  const bool big = order == 0x4D4D;
  if (b.U16(base + 2, big) != 42) return false;
  // The directory offset, and every rational's offset, is relative to base. This lets the EXIF
  // block inside a JPEG be read with the same code.
  const size_t dir = base + b.U32(base + 4, big);
  if (!b.Has(dir, 2)) return false;
  const uint32_t count = b.U16(dir, big);
  uint32_t unit = 0;
  bool haveUnit = false;
  // Numerator over denominator stored at base plus offset. A value out of range or a zero
  // denominator gives 0, which then selects the default below.
  auto rational = [&](uint32_t offset) {
    const size_t at = base + offset;
    if (!b.Has(at, 8)) return 0.0;
    const uint32_t den = b.U32(at + 4, big);
    return den == 0 ? 0.0 : static_cast<double>(b.U32(at, big)) / den;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = dir + 2 + 12u * i;
    if (!b.Has(e, 12)) break;
    const uint32_t tag = b.U16(e, big);
    const uint32_t type = b.U16(e + 2, big);
    // A short value fills the first two bytes of the field.
    const uint32_t value = type == 3 ? b.U16(e + 8, big) : b.U32(e + 8, big);
    if (tag == 256) size.Width = value;
    else if (tag == 257) size.Height = value;
    else if (tag == 282) size.ResX = rational(b.U32(e + 8, big));
    else if (tag == 283) size.ResY = rational(b.U32(e + 8, big));
    else if (tag == 296) unit = value & 0xFFFF, haveUnit = true;
    // Stops early once width, height, both resolutions and the unit are known.
    if (size.Width && size.Height && size.ResX > 0 && size.ResY > 0 && haveUnit) break;
  }
  // A resolution the file does not give (or gives with a zero denominator)
  // is the default one.
  if (unit == 1 || size.ResX <= 0 || size.ResY <= 0) size.ResX = size.ResY = 96;
  else if (unit == 3) size.ResX *= 2.54, size.ResY *= 2.54;
  return true;
}

}  // namespace

bool ReadTiffSize(std::string_view bytes, TImageSize& size) { return ReadTiffAt(TImageBytes{bytes}, 0, size); }

bool ReadJpegSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  // The bytes must start with the 0xFF 0xD8 marker. Anything else is left to the other readers.
  if (!b.Has(0, 2) || b.U8(0) != 0xFF || b.U8(1) != 0xD8) return false;
  size = {};
  double resX = -1, resY = -1;
  int unit = -1;
  size_t pos = 2;
  // Each segment is a 0xFF, a marker byte and a big-endian length that counts its own two bytes.
  // That is why the next segment starts at pos + 2 + length.
  while (pos < bytes.size()) {
    if (!b.Has(pos, 4)) return false;
    if (b.U8(pos) != 0xFF) break;
    const uint32_t marker = b.U8(pos + 1);
    const uint32_t length = b.U16(pos + 2, true);
    const size_t segment = pos + 2;
    // The frame header stores the height before the width, both 16-bit big-endian, after a
    // one-byte precision.
    if (marker >= 0xC0 && marker <= 0xC3) {
      if (length < 4 || !b.Has(pos + 5, 4)) return false;
      size.Height = b.U16(pos + 5, true);
      size.Width = b.U16(pos + 7, true);
    } else if (marker == 0xD9) {
      break;
    } else if (marker == 0xE0) {
      if (length < 12 || !b.Has(pos + 4, 12)) return false;
      // An APP0 segment that is not JFIF ends the walk, keeping whatever was found before it.
      if (bytes.substr(pos + 4, 4) != "JFIF") break;
      unit = static_cast<int>(b.U8(pos + 4 + 7));
      resX = b.U16(pos + 4 + 8, true);
      resY = b.U16(pos + 4 + 10, true);
    } else if (marker == 0xE1) {
      TImageSize exif;
      // Skips the six-byte identifier after the length, so that base points at the embedded TIFF
      // header. A damaged EXIF block rejects the whole picture.
      if (!ReadTiffAt(b, pos + 4 + 6, exif)) return false;
      resX = exif.ResX, resY = exif.ResY;
    }
    pos = segment + length;
  }
  // With no density found, or with unit 0 (aspect ratio only), the resolution is 96. Unit 2 is per
  // centimetre, so it is multiplied by 2.54.
  if (resX == -1 || unit == 0) resX = 96;
  if (resY == -1 || unit == 0) resY = 96;
  if (unit == 2) resX *= 2.54, resY *= 2.54;
  size.ResX = resX, size.ResY = resY;
  return true;
}

bool ReadPcxSize(std::string_view bytes, TImageSize& size) {
  const TImageBytes b{bytes};
  if (!b.Has(0, 126) || (b.U8(0) != 10 && b.U8(0) != 205)) return false;
  // The window bounds are inclusive: xmin 0 and xmax 99 give a width of 100.
  size.Width = b.U16(8, false) - b.U16(4, false) + 1;
  size.Height = b.U16(10, false) - b.U16(6, false) + 1;
  size.ResX = b.U16(12, false);
  size.ResY = b.U16(14, false);
  return true;
}

namespace {

std::string SvgValue(std::string_view attrs, std::string_view name) {
  // Finds the first occurrence of name anywhere in the tag text. It skips spaces, quotes and '=',
  // and returns the text up to the next '"' (or to the end).
  size_t p = attrs.find(name);
  if (p == std::string_view::npos) return {};
  p += name.size();
  while (p < attrs.size() && (attrs[p] == ' ' || attrs[p] == '"' || attrs[p] == '=')) ++p;
  const size_t end = attrs.find('"', p);
  return std::string(attrs.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p));
}

double SvgInches(const std::string& v) {
  if (v.empty()) return 0;
  // A value ending in a digit is taken as millimetres. Any other value goes through the length
  // conversion in points.
  if (v.back() >= '0' && v.back() <= '9') return StrToFloatDef(v, 0, TFormatSettings::Iso()) / 25.4;
  return LengthTextToPoints(v, "pt") / 72;
}

}  // namespace

bool ReadSvgSize(std::string_view bytes, TImageSize& size) {
  const size_t tag = bytes.find("<svg ");
  if (tag == std::string_view::npos) return false;
  const size_t close = bytes.find('>', tag + 5);
  if (close == std::string_view::npos) return false;
  const std::string_view attrs = bytes.substr(tag + 5, close - tag - 5);
  size.ResX = size.ResY = 100;
  const std::string w = SvgValue(attrs, "width"), h = SvgValue(attrs, "height"), box = SvgValue(attrs, "viewBox");
  std::vector<std::string> parts;
  // The viewBox is split at single spaces, and only exactly four parts are used. Its last two give
  // the box width and height.
  for (size_t p = 0; p <= box.size();) {
    const size_t sp = box.find(' ', p);
    parts.push_back(box.substr(p, sp == std::string::npos ? std::string::npos : sp - p));
    if (sp == std::string::npos) break;
    p = sp + 1;
  }
  try {
    if (!box.empty() && parts.size() == 4) {
      const double bw = SvgInches(parts[2]), bh = SvgInches(parts[3]);
      auto scaled = [](const std::string& v, double boxInches, double res) {
        // With viewBox "0 0 254 127", the box is 10 by 5 inches. A width of "50%" gives 5 inches,
        // which at 100 per inch is 500. A missing or non-percentage width uses the box's full
        // width.
        const double inches = !v.empty() && v.back() == '%' ? StrToFloatDef(v.substr(0, v.size() - 1), 0, TFormatSettings::Iso()) * boxInches / 100 : boxInches;
        return static_cast<uint32_t>(std::llround(std::max(0.0, inches * res)));
      };
      size.Width = scaled(w, bw, size.ResX);
      size.Height = scaled(h, bh, size.ResY);
    } else {
      // Without a usable viewBox, the width and height attributes are converted as lengths in
      // points to inches, at 100 per inch.
      if (!w.empty()) size.Width = static_cast<uint32_t>(std::llround(std::max(0.0, LengthTextToPoints(w, "pt") / 72 * size.ResX)));
      if (!h.empty()) size.Height = static_cast<uint32_t>(std::llround(std::max(0.0, LengthTextToPoints(h, "pt") / 72 * size.ResY)));
    }
  } catch (const std::exception&) {
    // A length that does not convert leaves the size unknown; the picture
    // is still an SVG.
  }
  return true;
}

bool TsEmbeddedObj::LoadFromStream(std::istream& source, std::string_view fileName, int64_t size) {
  Bytes.clear();
  // A negative size reads the whole stream from its start. Otherwise up to size bytes are read
  // from the current position, in chunks of 64 KiB. The loop stops at a short read of zero bytes.
  if (size < 0) source.seekg(0);
  std::vector<char> chunk(65536);
  while (source && (size < 0 || static_cast<int64_t>(Bytes.size()) < size)) {
    const size_t want = size < 0 ? chunk.size()
                                 : std::min<size_t>(chunk.size(), static_cast<size_t>(size) - Bytes.size());
    source.read(chunk.data(), static_cast<std::streamsize>(want));
    Bytes.append(chunk.data(), static_cast<size_t>(source.gcount()));
    if (source.gcount() == 0) break;
  }
  double w = 0, h = 0;
  ImageType = GetImageSize(Bytes, w, h);
  // For unrecognised bytes, the bytes stay loaded and ImageType is -1, but the width, height and
  // file name are left as they were.
  if (ImageType < 0) return false;
  ImageWidth = w;
  ImageHeight = h;
  FileName = std::string(fileName);
  return true;
}

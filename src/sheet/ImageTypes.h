#pragma once
// The image types an embedded picture may have, found by content: each type
// has a size reader that recognises its bytes and reads the natural size.
#include <cstdint>
#include <string>
#include <string_view>

// Width and height in the image's own units, resolutions in units per inch.
struct TImageSize {
  uint32_t Width = 0;
  uint32_t Height = 0;
  double ResX = 0;
  double ResY = 0;
};

using TImageSizeReader = bool (*)(std::string_view bytes, TImageSize& size);

struct TImageType {
  std::string MimeType;
  std::string Extensions;  // "jpg|jpeg|jfif|jfe": the first is the default
  TImageSizeReader SizeReader = nullptr;
};

// Appends a type; returns its index. The standard types (png, jpeg, tiff,
// bmp, gif, svg, wmf, emf, pcx, in this order) are there from the start.
int RegisterImageType(std::string_view mimeType, std::string_view extensions, TImageSizeReader reader);
int ImageTypeCount();
const TImageType& ImageTypeAt(int index);
// The index of the first type whose reader accepts the bytes, -1 when none;
// width and height in inches.
int GetImageSize(std::string_view bytes, double& widthInches, double& heightInches);

bool ReadPngSize(std::string_view bytes, TImageSize& size);
bool ReadJpegSize(std::string_view bytes, TImageSize& size);
bool ReadTiffSize(std::string_view bytes, TImageSize& size);
bool ReadBmpSize(std::string_view bytes, TImageSize& size);
bool ReadGifSize(std::string_view bytes, TImageSize& size);
bool ReadSvgSize(std::string_view bytes, TImageSize& size);
bool ReadWmfSize(std::string_view bytes, TImageSize& size);
bool ReadEmfSize(std::string_view bytes, TImageSize& size);
bool ReadPcxSize(std::string_view bytes, TImageSize& size);

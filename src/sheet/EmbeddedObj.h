#pragma once
// An image kept by the workbook (sheets and page headers refer to it by
// index): its file name, type and natural size.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

class TsEmbeddedObj {
public:
  explicit TsEmbeddedObj(std::string fileName = {}) : FileName(std::move(fileName)) {}
  virtual ~TsEmbeddedObj() = default;

  // Copies size bytes from the source's position (-1: the whole source from
  // its start) and finds the image type and size (in inches); true when the
  // type is known. Only then is the file name kept.
  bool LoadFromStream(std::istream& source, std::string_view fileName, int64_t size = -1);

  std::string FileName;
  std::string Bytes;
  int32_t ImageType = -1;  // index of the image type, -1 none
  double ImageWidth = 0;   // inches; workbook units once the workbook appends it
  double ImageHeight = 0;
};

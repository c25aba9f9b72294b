#pragma once
// An image kept by the workbook (sheets and page headers refer to it by
// index): its file name, type and natural size.
#include <cstdint>
#include <string>

class TsEmbeddedObj {
public:
  explicit TsEmbeddedObj(std::string fileName = {}) : FileName(std::move(fileName)) {}
  virtual ~TsEmbeddedObj() = default;

  std::string FileName;
  int32_t ImageType = -1;  // index of the image type, -1 none
  double ImageWidth = 0;   // in workbook units once appended
  double ImageHeight = 0;
};

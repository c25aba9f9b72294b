#include "files/FlatFileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/SysUtils.h"
#include "files/TextFileUtils.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t FlushSize = 64 * 1024;

std::string WriteFailure(const std::string& fileName) {
  return Format("Cannot write the file \"%s\": %s", fileName, std::strerror(errno));
}
}  // namespace

std::string_view ByteOrderMark(const std::string& encoding) {
  if (encoding == EncodingUtf8Bom) return "\xEF\xBB\xBF";
  if (encoding == EncodingUnicode) return "\xFF\xFE";
  if (encoding == EncodingUnicodeBE) return "\xFE\xFF";
  return {};
}

std::string EncodeText(std::string_view text, const std::string& encoding) {
  if (encoding == EncodingAnsi || encoding.find("UTF-8") != std::string::npos) return std::string(text);
  bool bigEndian = encoding == EncodingUnicodeBE;
  std::u16string units = Utf8ToUtf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes.push_back(bigEndian ? hi : lo);
    bytes.push_back(bigEndian ? lo : hi);
  }
  return bytes;
}

TFlatFileWriter::~TFlatFileWriter() {
  try {
    CloseFile();
  } catch (const EInOutError&) {
    // A destructor cannot report it; AfterWork is where a failure shows.
  }
}

void TFlatFileWriter::OpenFile() {
  CloseFile();
  CreateOutputFolder();
  std::error_code ec;
  if (fs::is_directory(FFileName, ec))
    throw EInOutError(Format("Cannot create file \"%s\": it is a folder", FFileName));
  if (fs::exists(fs::symlink_status(FFileName, ec))) {
    std::string bak = FFileName + ".bak";
    fs::remove(bak, ec);
    fs::rename(FFileName, bak, ec);
    if (ec) throw EInOutError(Format("Cannot rename \"%s\" to \"%s\": %s", FFileName, bak, ec.message()));
  }
  FFile = std::fopen(FFileName.c_str(), "wb");
  if (!FFile) throw EInOutError(Format("Cannot create file \"%s\": %s", FFileName, std::strerror(errno)));
  FBuffer.assign(ByteOrderMark(FEncoding));
}

void TFlatFileWriter::ReopenForAppend() {
  CloseFile();
  FFile = std::fopen(FFileName.c_str(), "ab");
  if (!FFile) throw EInOutError(Format("Cannot open file \"%s\": %s", FFileName, std::strerror(errno)));
  FBuffer.clear();
}

void TFlatFileWriter::WriteText(std::string_view text) {
  if (!FFile) throw EInOutError(Format("The file \"%s\" is not open", FFileName));
  if (FEncoding == EncodingAnsi || FEncoding.find("UTF-8") != std::string::npos)
    FBuffer.append(text);
  else
    FBuffer += EncodeText(text, FEncoding);
  if (FBuffer.size() >= FlushSize) {
    size_t n = std::fwrite(FBuffer.data(), 1, FBuffer.size(), FFile);
    if (n != FBuffer.size()) throw EInOutError(WriteFailure(FFileName));
    FBuffer.clear();
  }
}

void TFlatFileWriter::CloseFile() {
  if (!FFile) return;
  std::FILE* file = FFile;
  FFile = nullptr;
  bool ok = std::fwrite(FBuffer.data(), 1, FBuffer.size(), file) == FBuffer.size();
  FBuffer.clear();
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) throw EInOutError(WriteFailure(FFileName));
}

void TFlatFileWriter::AfterWork() { CloseFile(); }

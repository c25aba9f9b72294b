#include "app/FileUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/SysUtils.h"

namespace fs = std::filesystem;

std::string TryCreateFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Format("Cannot create file \"%s\": %s", path, std::strerror(errno));
  return std::string();
}

std::string LoadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInOutError(Format("Cannot open file \"%s\": %s", path, std::strerror(errno)));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EInOutError(Format("Cannot read file \"%s\"", path));
  return text.str();
}

std::string ExtractFileExt(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot);
}

std::string RemoveFileExt(const std::string& name) {
  std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

std::string ExtractFileNameNoExt(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return RemoveFileExt(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool SameFilePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  fs::path pa = fs::absolute(a, ec).lexically_normal();
  fs::path pb = fs::absolute(b, ec).lexically_normal();
  return pa == pb;
}

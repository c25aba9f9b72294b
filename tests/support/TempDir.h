#pragma once
// A temporary folder removed with everything in it when the object dies.
#include <filesystem>
#include <string>

class TempDir {
public:
  explicit TempDir(const std::string& prefix = "tallowin-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The folder, without a trailing slash.
  const std::string& Path() const { return FPath; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

// Whole content of a file as bytes ("" when missing).
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

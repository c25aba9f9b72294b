#include "support/TestLocale.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

bool BuildTestLocale(const std::string& name, const std::string& folder) {
  const std::string path = folder + "/" + name + ".UTF-8";
  std::vector<std::string> args{"localedef", "-i", name, "-f", "UTF-8", path};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit status 1 means warnings only: the locale is written all the same.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
  std::error_code ec;
  return std::filesystem::exists(path + "/LC_MESSAGES", ec);
}

namespace {
#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
struct TLeakCheckOff {
  TLeakCheckOff() { __lsan_disable(); }
  ~TLeakCheckOff() { __lsan_enable(); }
};
#else
struct TLeakCheckOff {};
#endif

// LOCPATH for one scope, the old value put back afterwards.
class TLocPath {
public:
  explicit TLocPath(const std::string& folder) {
    if (const char* old = std::getenv("LOCPATH")) FOld = old;
    setenv("LOCPATH", folder.c_str(), 1);
  }
  ~TLocPath() {
    if (FOld) setenv("LOCPATH", FOld->c_str(), 1);
    else unsetenv("LOCPATH");
  }
  TLocPath(const TLocPath&) = delete;
  TLocPath& operator=(const TLocPath&) = delete;

private:
  std::optional<std::string> FOld;
};
}  // namespace

std::optional<TFormatSettings> TestLocaleSettings(const std::string& name) {
  TFormatSettings fs;
  if (FormatSettingsFromLocale(name + ".UTF-8", fs)) return fs;
  TempDir dir("tallowin-locale");
  if (!BuildTestLocale(name, dir.Path())) return std::nullopt;
  TLocPath locpath(dir.Path());
  // glibc's newlocale never frees its parsed copy of LOCPATH.
  TLeakCheckOff off;
  if (!FormatSettingsFromLocale(name + ".UTF-8", fs)) return std::nullopt;
  return fs;
}

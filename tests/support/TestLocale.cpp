/*
 * Gets the format settings of a named UTF-8 locale. TestLocaleSettings tries the installed locale
 * first, then a per-process cache, then a locale compiled with localedef into a temporary folder
 * and read through LOCPATH. LOCPATH is changed only around that single read and is then restored
 * or unset. Only settings that were read go into the cache.
 */
#include "support/TestLocale.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "app/FormatSettings.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define TALLOWIN_LSAN 1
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
  // All three standard streams of localedef go to /dev/null, so its warnings do not clutter the
  // test output.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (!WaitForChild(pid, status, std::chrono::seconds(60))) {
    ADD_FAILURE() << "localedef did not end within 60 s";
    return false;
  }
  // Exit status 1 means warnings only: the locale is written all the same.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
  std::error_code ec;
  // Success is judged by the built locale folder holding LC_MESSAGES, not by the exit status
  // alone.
  return std::filesystem::exists(path + "/LC_MESSAGES", ec);
}

bool TestLocaleSettings(const std::string& name, TFormatSettings& out) {
  if (FormatSettingsFromLocale(name + ".UTF-8", out)) return true;
  // Building a locale takes seconds: each is built once a run.
  static std::map<std::string, TFormatSettings> built;
  if (auto found = built.find(name); found != built.end()) {
    out = found->second;
    return true;
  }
  // The folder is removed when this function returns; by then the settings have been read into out
  // and the cache, so the files are no longer needed.
  TempDir dir("tallowin-locale");
  if (!BuildTestLocale(name, dir.Path())) return false;
  std::optional<std::string> kept;
  // The previous LOCPATH, if any, is kept so it can be restored afterwards.
  if (const char* old = std::getenv("LOCPATH")) kept = old;
  setenv("LOCPATH", dir.Path().c_str(), 1);
#ifdef TALLOWIN_LSAN
  // glibc's newlocale never frees its parsed copy of LOCPATH.
  __lsan_disable();
#endif
  bool read = FormatSettingsFromLocale(name + ".UTF-8", out);
#ifdef TALLOWIN_LSAN
  __lsan_enable();
#endif
  if (kept)
    setenv("LOCPATH", kept->c_str(), 1);
  else
    unsetenv("LOCPATH");
  if (read) built.emplace(name, out);
  return read;
}

std::optional<TFormatSettings> TestLocaleSettings(const std::string& name) {
  TFormatSettings fs;
  if (!TestLocaleSettings(name, fs)) return std::nullopt;
  return fs;
}

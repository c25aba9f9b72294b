/*
 * Reads, writes, names and classifies files for the rest of the program. Loading reads a whole
 * file into one string sized from fstat. Saving writes the text to a uniquely named temporary file
 * beside the target (for a symbolic link, beside the file it resolves to), copies the old mode,
 * flushes the file and renames it over the target, then syncs the folder. The name helpers work
 * from the last '/' and the last '.' of a path. The Reason functions return sentence endings, or
 * "" when the path is fine, while load and save failures raise EInOutError with the errno text.
 */
#include "app/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"

namespace fs = std::filesystem;

namespace {
std::string FolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  // A bare name such as "a.txt" has an empty parent path; "." lets the folder check and the
  // directory fsync work on the current folder.
  return folder.empty() ? "." : folder;
}

std::string WriteFailure(const std::string& path) {
  // Reads errno when called, so it must come before anything else that can change errno.
  return Format("Cannot write the file \"%s\": %s", path, std::strerror(errno));
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop writes the rest from where it stopped; an
    // EINTR interruption is retried rather than reported.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write should replace: the target of a symbolic link, so that the
// link itself stays in place.
std::string ReplacedFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    // weakly_canonical follows every link in a chain, so the final file is replaced; if resolving
    // fails, the link path is used and the rename replaces the link itself.
    auto target = fs::weakly_canonical(path, ec);
    if (!ec) return target.string();
  }
  return path;
}
}  // namespace

std::string TryCreateFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Format("Cannot create file \"%s\": %s", path, std::strerror(errno));
  return std::string();
}

std::string CannotOpenFileText(const std::string& path) {
  return Format("Cannot open file \"%s\": %s", path, std::strerror(errno));
}

std::string LoadFileText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EInOutError(CannotOpenFileText(path));
  // Read straight into a string of the file's size: a large workbook is
  // hundreds of megabytes, and growing a buffer would copy it several times.
  struct stat st {};
  size_t expected = 0;
  // expected stays 0 for pipes, devices and files that report a size of 0, and the buffer then
  // grows by doubling from 65536.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) expected = static_cast<size_t>(st.st_size);
  std::string text;
  size_t filled = 0;
  bool failed = false;
  for (;;) {
    // One byte beyond the expected size shows the end (or a file that grew).
    if (text.size() - filled < 1) text.resize(std::max(expected + 1, text.size() * 2 + 65536));
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  // The partial content is dropped, and the message carries no errno text.
  if (failed) throw EInOutError(Format("Cannot read file \"%s\"", path));
  // Cuts off the unused room left over from the last resize.
  text.resize(filled);
  return text;
}

void SaveFileText(const std::string& path, const std::string& text) {
  std::string folder = FolderOf(path);
  std::error_code ec;
  // The folder is checked first so that a missing folder gets its own message instead of the
  // open's errno.
  if (!fs::is_directory(folder, ec))
    throw EInOutError(Format("Cannot write the file \"%s\": the folder \"%s\" does not exist", path, folder));
  std::string target = ReplacedFile(path);
  std::string tmpName;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // The process id and attempt counter make the name; with O_EXCL an existing name (EEXIST)
    // moves on to the next counter, up to 100 tries, while any other error stops at once.
    tmpName = Format("%s.%d-%d.tmp", target, static_cast<int>(::getpid()), attempt);
    // Mode 0666 less the umask, as for any new file; an old file's mode is copied below.
    fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EInOutError(WriteFailure(path));
  struct stat old;
  // When the target does not exist, stat fails and the new file keeps its umask-based mode;
  // otherwise all permission bits, setuid, setgid and sticky included (07777), are copied.
  bool ok = ::stat(target.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
  // fsync comes before the rename so that the renamed file's data is already on disk.
  ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
  // errno is captured right after the failing step, because close, rename and unlink below can
  // overwrite it.
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // The temporary file sits in the target's folder, so rename replaces the target in one step.
  if (ok && std::rename(tmpName.c_str(), target.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(tmpName.c_str());
    // Restores the first failure's errno so that WriteFailure reports it and not the unlink's.
    errno = failure;
    throw EInOutError(WriteFailure(path));
  }
  // Makes the rename itself durable; the new file is complete either way.
  int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::string ExtractFileExt(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "dir.v2/readme" gives "", "a.tar.gz" gives
  // ".gz", ".profile" gives ".profile".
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
  // An empty name never matches, not even another empty name.
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // equivalent compares the files on disk, so hard links and symbolic links to one file match; an
  // error falls through to the path comparison.
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // Purely lexical: "/a/b/../c" matches "/a/c", but a link and its target do not when either is
  // missing.
  fs::path pa = fs::absolute(a, ec).lexically_normal();
  fs::path pb = fs::absolute(b, ec).lexically_normal();
  return pa == pb;
}

std::string NotATextFileReason(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // gcount gives how much arrived, so a short file gives a short head, and an unreadable or empty
  // file gives an empty head, which passes as text.
  head.resize(static_cast<size_t>(in.gcount()));
  // UTF-16 comes first because UTF-16 text of ASCII characters is full of NUL bytes and would
  // otherwise get the vaguer message.
  if (!Utf16EncodingOf(head).empty()) return "is UTF-16 text, not UTF-8 or ANSI text";
  if (head.find('\0') != std::string::npos) return "holds NUL bytes: it is not a text file";
  return "";
}

std::string NotAFileReason(const std::string& path) {
  if (path.empty()) return NoSuchFileReason;
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file counts as a file and a broken link
  // as missing.
  const fs::file_status status = fs::status(path, ec);
  if (ec) {
    if (ec.value() == ELOOP) return "is a symbolic link that leads round in a loop";
    // ENOTDIR arises when an earlier part of the path is a file, as in "notes.txt/x".
    if (ec.value() == ENOENT || ec.value() == ENOTDIR) return NoSuchFileReason;
    return "can not be reached (" + ec.message() + ")";
  }
  switch (status.type()) {
    case fs::file_type::regular: return "";
    case fs::file_type::not_found: return NoSuchFileReason;
    case fs::file_type::directory: return "is a directory";
    case fs::file_type::fifo: return "is not a regular file (a FIFO)";
    case fs::file_type::character:
    case fs::file_type::block: return "is not a regular file (a device)";
    case fs::file_type::socket: return "is not a regular file (a socket)";
    default: return "is not a regular file";
  }
}

#pragma once
// Small file helpers: create, read and name files.
#include <string>

// Creates the file, or empties it when it exists; "" on success, else the
// failure's message (never raises).
std::string TryCreateFile(const std::string& path);
// "Cannot open file "<path>": <the reason errno gives>" for an open of the
// file that just failed.
std::string CannotOpenFileText(const std::string& path);
// The whole text of a file; EInOutError when it cannot be read.
std::string LoadFileText(const std::string& path);
// Replaces the file's content with the text. The text goes to a temporary
// file beside it, which is flushed to disk and then renamed over the file, so
// a failure (a full disk, a crash) leaves the old file whole. An existing file
// keeps its permissions; through a symbolic link the file it points to gets
// the text and the link stays. EInOutError when the folder is missing or the
// file cannot be written.
void SaveFileText(const std::string& path, const std::string& text);
// The file name without folder and extension.
std::string ExtractFileNameNoExt(const std::string& path);
// The name without its extension (the part from the last dot of the file name).
std::string RemoveFileExt(const std::string& name);
// The extension from the last dot of the file name, dot included; "" when none.
std::string ExtractFileExt(const std::string& path);
// True when both names lead to the same file: the same file on disk when both
// exist, else the same absolute path once "." and ".." are resolved.
bool SameFilePath(const std::string& a, const std::string& b);
// Why the path is no file a reader can read, as the end of a sentence about
// it ("is a directory", "is not a regular file (a FIFO)", "is a symbolic
// link that leads round in a loop", "does not exist"); "" for a regular
// file (also through symbolic links).
std::string NotAFileReason(const std::string& path);
inline constexpr const char* NoSuchFileReason = "does not exist";
// Why a regular file is no text a setting can be read from, from its first
// 64 KiB: "is UTF-16 text, not UTF-8 or ANSI text" or "holds NUL bytes: it
// is not a text file"; "" for text (and for a file that cannot be read,
// whose reader says why).
std::string NotATextFileReason(const std::string& path);

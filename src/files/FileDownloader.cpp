/*
 * Fetches URLs with libcurl: Download writes a response body into a file, HttpGetString returns
 * one as text, and HttpPostForm and HttpPostMultipart send forms and return the answer. Each
 * request gets its own handle from NewClient and its headers go through CollectHeader. Perform
 * turns any transfer failure or a status other than 200 into EDownloadError. Download first sends
 * a HEAD to learn Content-Length, then a GET whose body passes through TStreamAdapter into a
 * temporary file; the adapter's percentages feed Progress, and Stop, seen by both GET callbacks,
 * aborts the transfer. Only a flushed, complete file is renamed over the target.
 */
#include "files/FileDownloader.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <unistd.h>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ProgressMonitor.h"

namespace fs = std::filesystem;

namespace {
const char* const UserAgent = "Mozilla/5.0 (compatible; libcurl)";

// Milliseconds of a steady clock, so the one-second refresh gap in Progress is not upset by
// changes of the wall clock.
uint64_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct TCurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;

// One client for one request: HTTP and HTTPS only, certificates and host
// names verified, no redirects followed (only status 200 is accepted).
TCurlHandle NewClient(const std::string& url, char* errorBuffer) {
  // curl_global_init runs once per process, before the first handle, however many threads create
  // clients.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  TCurlHandle curl(curl_easy_init());
  if (!curl) throw EDownloadError("Cannot start an HTTP client");
  CURL* c = curl.get();
  // Cleared so Perform can tell whether curl wrote a message; the buffer belongs to the caller and
  // must stay alive as long as the handle is used.
  errorBuffer[0] = '\0';
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 60L);
  // curl then uses no signals for its timeouts, which a program with several threads needs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, UserAgent);
  return curl;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* lines = static_cast<std::vector<std::string>*>(user);
  // The line arrives with its CR LF; they are cut off, so the empty line that ends the headers is
  // stored as an empty string.
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  lines->push_back(std::move(line));
  // Returning fewer bytes than given would make curl abort the transfer.
  return size * count;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The status line of the last response ("HTTP/1.1 404 Not Found").
std::string StatusLine(const std::vector<std::string>& headers) {
  std::string status;
  // Each status line replaces the one before, so an interim response such as 100 Continue gives
  // way to the final one.
  for (const std::string& line : headers)
    if (StartsStr("HTTP/", line)) status = line;
  return status;
}

// Runs the request; EDownloadError unless it completed with status 200.
void Perform(CURL* curl, const char* errorBuffer, const std::vector<std::string>& headers) {
  CURLcode rc = curl_easy_perform(curl);
  // curl's own message in the buffer carries more detail than the generic text for the code, when
  // it wrote one.
  if (rc != CURLE_OK)
    throw EDownloadError(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    std::string line = StatusLine(headers);
    // Falls back to the bare number when no status line was collected.
    throw EDownloadError(line.empty() ? Format("HTTP status %d", static_cast<int>(status)) : line);
  }
}

// What the GET's write callback needs: the downloader to see Stop, the adapter to write through,
// and the text of an exception caught there, since it must not propagate through curl's C code.
struct TGetContext {
  TFileDownloader* Downloader;
  TStreamAdapter* Adapter;
  std::string WriteError;
};
}  // namespace

size_t TStreamAdapter::Write(const void* buffer, size_t count) {
  // A short write throws, which the GET's write callback turns into an aborted transfer and then
  // an EInOutError.
  size_t n = std::fwrite(buffer, 1, count, FInner);
  if (n != count) throw EInOutError(Format("Cannot write the downloaded data: %s", std::strerror(errno)));
  FPosition += static_cast<int64_t>(n);
  DoProgress();
  return n;
}

void TStreamAdapter::DoProgress() {
  // Without an announced size the file is as long as what was written.
  int64_t size = std::max(FSize, FPosition);
  // E.g. 1000 bytes announced and 250 written gives 25; nothing announced and nothing written yet
  // gives 100.
  FPercentage = size > 0 ? static_cast<int>(FPosition * 100 / size) : 100;
  if (OnProgress) OnProgress(*this, FPercentage);
}

TFileDownloader::TFileDownloader() = default;
TFileDownloader::~TFileDownloader() = default;

void TFileDownloader::Stop() { FStopped = true; }

void TFileDownloader::Progress(int percent) {
  if (FMonitor) FMonitor->Progress(percent);
  uint64_t now = TickCount();
  // The monitor hears every percentage, while the window's events are processed only when more
  // than 1000 ms have passed since the last time, which is when a Stop from the window can arrive.
  if (now - FLastRefresh > 1000) {
    if (FProcessMessages) FProcessMessages();
    FLastRefresh = now;
  }
}

void TFileDownloader::Download(const std::string& url, const std::string& fileName) {
  // Reset first so a Stop from an earlier download does not end this one and a failed HEAD leaves
  // no stale size.
  FStopped = false;
  FTotalSize = 0;
  if (FMonitor) FMonitor->Reset();
  if (fileName.empty()) throw EInOutError("No file to download " + url + " into");
  char errorBuffer[CURL_ERROR_SIZE];

  {
    std::vector<std::string> headers;
    TCurlHandle head = NewClient(url, errorBuffer);
    // HEAD only: its Content-Length, when given, sizes the percentages, and a failed HEAD ends the
    // download before any file is made.
    curl_easy_setopt(head.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(head.get(), CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(head.get(), CURLOPT_HEADERDATA, &headers);
    Perform(head.get(), errorBuffer, headers);
    // Matched without case anywhere in the line; a missing or unreadable value leaves 0, and the
    // adapter then measures progress against what was written.
    for (const std::string& line : headers)
      if (UpperCase(line).find("CONTENT-LENGTH:") != std::string::npos)
        FTotalSize = StrToInt64Def(Trim(TextAfter(line, ":")), 0);
  }

  // The body goes to a file of its own in the target's folder; only a complete
  // download is renamed over the target.
  std::string tempName = fileName + ".part-XXXXXX";
  // mkstemp replaces the XXXXXX in tempName itself, so tempName names the created file from here
  // on; being in the target's folder keeps the later rename on one file system.
  int fd = ::mkstemp(tempName.data());
  if (fd < 0) throw EInOutError(Format("Cannot create file \"%s\": %s", tempName, std::strerror(errno)));
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(tempName.c_str());
    throw EInOutError(Format("Cannot create file \"%s\": %s", tempName, std::strerror(errno)));
  }
  // Closes the file if still open and deletes the temporary file; file is nulled after each close
  // so a later call does not close it twice.
  auto discard = [&] {
    if (file) std::fclose(file);
    file = nullptr;
    ::unlink(tempName.c_str());
  };

  try {
    TStreamAdapter adapter(file, FTotalSize);
    adapter.OnProgress = [this](TStreamAdapter&, int percent) { Progress(percent); };
    if (FMonitor) {
      FMonitor->SetTotal(100);
      FMonitor->StartTiming();
    }
    // Starts the refresh gap now, so the first event processing comes about a second into the
    // body.
    FLastRefresh = TickCount();

    std::vector<std::string> headers;
    TGetContext context{this, &adapter, {}};
    TCurlHandle get = NewClient(url, errorBuffer);
    curl_easy_setopt(get.get(), CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(get.get(), CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(get.get(), CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(get.get(), CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(
        get.get(), CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
          auto* ctx = static_cast<TGetContext*>(user);
          // Returning 0 makes curl end the transfer with a write error, which Perform throws as
          // EDownloadError.
          if (ctx->Downloader->IsStopped()) return 0;
          try {
            return ctx->Adapter->Write(data, size * count);
          } catch (const std::exception& e) {
            // Kept for the catch below, which turns the write failure back into EInOutError.
            ctx->WriteError = e.what();
            return 0;
          }
        });
    // Stop is also seen while no data arrives.
    curl_easy_setopt(get.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(get.get(), CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(
        get.get(), CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
          // A non-zero return aborts the transfer, even while no chunk of data is arriving.
          return static_cast<TFileDownloader*>(user)->IsStopped() ? 1 : 0;
        });
    try {
      Perform(get.get(), errorBuffer, headers);
    } catch (const EDownloadError&) {
      // A failure after Stop is the abort itself and is swallowed; otherwise a write failure
      // outranks curl's own message.
      if (!FStopped) {
        if (!context.WriteError.empty()) throw EInOutError(context.WriteError);
        throw;
      }
    }
    // Also reached when Stop came too late to abort curl: the body is complete but still
    // discarded.
    if (FStopped) {
      discard();
      if (FMonitor) FMonitor->ShowStatus("Download Stopped.");
      return;
    }
    // Flushed to disk before the rename, so the data is written before the target's name points at
    // it.
    bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!flushed || !closed) throw EInOutError(Format("Cannot write file \"%s\": %s", tempName, std::strerror(errno)));
    std::error_code ec;
    // The rename replaces the target in one step; until then the target keeps its previous
    // content.
    fs::rename(tempName, fileName, ec);
    if (ec) throw EInOutError(Format("Cannot rename \"%s\" to \"%s\": %s", tempName, fileName, ec.message()));
  } catch (...) {
    // Any failure, including that of the rename, removes the temporary file before it propagates.
    discard();
    throw;
  }
  if (FMonitor) {
    FMonitor->SetPosition(100);
    FMonitor->ShowStatus("Download Complete.");
  }
}

// The same checks as Download's GET, but in one request with no HEAD, and the whole body is kept
// in memory.
std::string HttpGetString(const std::string& url) {
  char errorBuffer[CURL_ERROR_SIZE];
  std::vector<std::string> headers;
  std::string body;
  TCurlHandle get = NewClient(url, errorBuffer);
  curl_easy_setopt(get.get(), CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(get.get(), CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(get.get(), CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(get.get(), CURLOPT_WRITEDATA, &body);
  Perform(get.get(), errorBuffer, headers);
  return body;
}

std::string ExtractUrlFileName(const std::string& url) {
  size_t slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

namespace {
struct TCurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TCurlMimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// Sends the prepared post and collects the answer.
std::string PerformPost(CURL* curl, const char* errorBuffer) {
  std::vector<std::string> headers;
  std::string body;
  // Without "Expect: 100-continue" a server that never answers it does not
  // hold the post for a second.
  std::unique_ptr<curl_slist, TCurlSlistDeleter> extra(curl_slist_append(nullptr, "Expect:"));
  // The header list must live until the transfer ends, which extra's scope ensures.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  Perform(curl, errorBuffer, headers);
  return body;
}
}  // namespace

std::string HttpPostForm(const std::string& url, const THttpFormFields& fields) {
  char errorBuffer[CURL_ERROR_SIZE];
  TCurlHandle post = NewClient(url, errorBuffer);
  std::string encoded;
  // Percent-encodes with curl; e.g. the field ("a b", "1&2") becomes "a%20b=1%262".
  auto escape = [&](const std::string& text) {
    char* e = curl_easy_escape(post.get(), text.data(), static_cast<int>(text.size()));
    if (!e) throw EDownloadError("Cannot encode the form fields");
    std::string result(e);
    curl_free(e);
    return result;
  };
  for (const auto& [name, value] : fields) {
    if (!encoded.empty()) encoded += '&';
    encoded += escape(name) + "=" + escape(value);
  }
  curl_easy_setopt(post.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(post.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(encoded.size()));
  // curl reads the fields from encoded's buffer without copying them, so encoded must outlive
  // PerformPost, as it does here.
  curl_easy_setopt(post.get(), CURLOPT_POSTFIELDS, encoded.c_str());
  return PerformPost(post.get(), errorBuffer);
}

std::string HttpPostMultipart(const std::string& url, const THttpFormFields& fields, const THttpFormFields& files) {
  char errorBuffer[CURL_ERROR_SIZE];
  TCurlHandle post = NewClient(url, errorBuffer);
  std::unique_ptr<curl_mime, TCurlMimeDeleter> mime(curl_mime_init(post.get()));
  for (const auto& [name, value] : fields) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, value.data(), value.size());
  }
  for (const auto& [name, fileName] : files) {
    std::error_code ec;
    // Checked first so a missing path or a folder fails with a clear message before curl is asked
    // to read it.
    if (!fs::is_regular_file(fileName, ec))
      throw EInOutError(Format("Cannot open file \"%s\": no such file", fileName));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, name.c_str());
    if (curl_mime_filedata(part, fileName.c_str()) != CURLE_OK)
      throw EInOutError(Format("Cannot open file \"%s\"", fileName));
  }
  curl_easy_setopt(post.get(), CURLOPT_MIMEPOST, mime.get());
  return PerformPost(post.get(), errorBuffer);
}

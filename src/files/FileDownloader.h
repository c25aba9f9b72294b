#pragma once
// Downloads a URL (HTTP or HTTPS, certificates verified) into a file: HEAD
// for the length, then GET, with progress and a stop. The body goes to a
// temporary file beside the target, which replaces the target only when the
// download completed; a stopped or failed download leaves the target as it was.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/SysUtils.h"
#include "engine/EventPump.h"

class TProgressMonitor;

// A failed HEAD or GET (status, name, connection or TLS failure).
class EDownloadError : public Exception { using Exception::Exception; };

// The stream the response body goes through: writes to the file and reports
// the percentage of the announced size written so far.
class TStreamAdapter {
public:
  using TProgressEvent = std::function<void(TStreamAdapter&, int percent)>;

  // The adapter writes to the open file; it does not own it.
  TStreamAdapter(std::FILE* inner, int64_t size) : FInner(inner), FSize(size) {}
  // EInOutError when the bytes cannot be written.
  size_t Write(const void* buffer, size_t count);
  virtual void DoProgress();
  virtual ~TStreamAdapter() = default;

  TProgressEvent OnProgress;
  int Percentage() const { return FPercentage; }
  int64_t Position() const { return FPosition; }

private:
  std::FILE* FInner;
  int64_t FSize;
  int64_t FPosition = 0;
  int FPercentage = 0;
};

class TFileDownloader {
public:
  TFileDownloader();
  ~TFileDownloader();
  TFileDownloader(const TFileDownloader&) = delete;
  TFileDownloader& operator=(const TFileDownloader&) = delete;

  void SetProgressMonitor(TProgressMonitor* monitor) { FMonitor = monitor; }
  // Lets a window process its events (Stop) at most once a second.
  void SetProcessMessages(TProcessMessagesProc proc) { FProcessMessages = std::move(proc); }
  // EDownloadError for a status other than 200 or a transfer failure;
  // EInOutError when the file cannot be written.
  void Download(const std::string& url, const std::string& fileName);
  // Ends the running download; the target keeps what it held before.
  void Stop();
  bool IsStopped() const { return FStopped; }
  int64_t GetTotalSize() const { return FTotalSize; }

private:
  void Progress(int percent);

  TProgressMonitor* FMonitor = nullptr;
  TProcessMessagesProc FProcessMessages;
  int64_t FTotalSize = 0;
  uint64_t FLastRefresh = 0;
  bool FStopped = false;
};

// The body of a GET when the status is 200; EDownloadError otherwise.
std::string HttpGetString(const std::string& url);
// The text after the last "/" (a query string stays attached).
std::string ExtractUrlFileName(const std::string& url);

// name=value fields of a form post, in the order they are sent.
using THttpFormFields = std::vector<std::pair<std::string, std::string>>;
// A form post (application/x-www-form-urlencoded); the answer's body when
// the status is 200, EDownloadError otherwise.
std::string HttpPostForm(const std::string& url, const THttpFormFields& fields);
// A multipart form post: the fields, then each file as a part of that name
// holding the file's content. EDownloadError as above; EInOutError when a
// file cannot be read.
std::string HttpPostMultipart(const std::string& url, const THttpFormFields& fields, const THttpFormFields& files);

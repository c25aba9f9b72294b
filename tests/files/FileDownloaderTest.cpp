// Downloads from an HTTP server of the test on 127.0.0.1 (and an HTTPS
// server with a self-signed certificate): HEAD then GET, progress, stop, and
// a target that only ever holds a complete download.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/ProgressMonitor.h"
#include "files/FileDownloader.h"
#include "files/HttpTestServer.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// A monitor that records what it is told, and can press Stop on the first
// progress report, as the window's Stop button does while messages are processed.
class TRecordingMonitor : public TMockProgressMonitor {
public:
  // When set, each Progress call presses Stop on this downloader from inside the report, as the
  // window's Stop button would; null means reports are only recorded.
  TFileDownloader* StopOnProgress = nullptr;
  // Every value passed to Progress, in order, so tests can check the last one and that the
  // sequence never goes down.
  std::vector<int> Percents;
  std::string Status;
  int Total = 0, Position = 0;
  void SetTotal(int n) override { Total = n; }
  void Progress(int n) override {
    Percents.push_back(n);
    if (StopOnProgress) StopOnProgress->Stop();
  }
  void SetPosition(int n) override { Position = n; }
  void ShowStatus(const std::string& text) override { Status = text; }
};

// Deterministic content cycling through 'a' to 'z' (index 27 gives 'b'), so a truncated, shifted
// or zero-padded file no longer matches; size 0 gives an empty string.
std::string Body(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
  return body;
}

// Files of the folder other than the given one (leftover temporary files).
std::vector<std::string> Others(const std::string& folder, const std::string& keep) {
  // Every directory entry except keep is listed, so a temporary file left behind by a download
  // makes the result non-empty.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

// Each test gets a fresh server, folder, monitor and downloader; SetUp attaches the monitor before
// any download so every progress report reaches it.
class FileDownloaderTest : public ::testing::Test {
protected:
  THttpTestServer FServer;
  TempDir FDir;
  TRecordingMonitor FMonitor;
  TFileDownloader FDownloader;
  void SetUp() override { FDownloader.SetProgressMonitor(&FMonitor); }
};

// With a Content-Length of 300000 the downloader is expected to send exactly one HEAD and one GET,
// write the body unchanged and leave only the target in the folder.
TEST_F(FileDownloaderTest, DownloadsWithLengthAndReportsProgress) {
  std::string body = Body(300000);
  FServer.File("/data/book.xlsx", body);
  std::string target = FDir.File("book.xlsx");
  FDownloader.Download(FServer.Url("/data/book.xlsx"), target);
  EXPECT_EQ(ReadFileText(target), body);
  EXPECT_EQ(FDownloader.GetTotalSize(), 300000);
  EXPECT_EQ(FServer.Requests("HEAD", "/data/book.xlsx"), 1);
  EXPECT_EQ(FServer.Requests("GET", "/data/book.xlsx"), 1);
  // Total is 100, not the byte count: progress is given in percent, so the last report and the
  // final position are both 100.
  EXPECT_EQ(FMonitor.Total, 100);
  ASSERT_FALSE(FMonitor.Percents.empty());
  EXPECT_EQ(FMonitor.Percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(FMonitor.Percents.begin(), FMonitor.Percents.end()));
  EXPECT_EQ(FMonitor.Position, 100);
  EXPECT_EQ(FMonitor.Status, "Download Complete.");
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
}

// Without a Content-Length the end of the body is the closing of the connection; the total size
// stays 0 and no fraction can be shown, so any report that comes is 100.
TEST_F(FileDownloaderTest, WithoutLengthEveryStepIsComplete) {
  std::string body = Body(5000);
  // The handler answers HEAD with the headers alone and GET with headers plus body.
  FServer.Route("/nolength", [body](const std::string& method, int socket) {
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    THttpTestServer::Send(socket, method == "HEAD" ? head : head + body);
  });
  std::string target = FDir.File("x.bin");
  FDownloader.Download(FServer.Url("/nolength"), target);
  EXPECT_EQ(ReadFileText(target), body);
  EXPECT_EQ(FDownloader.GetTotalSize(), 0);
  for (int p : FMonitor.Percents) EXPECT_EQ(p, 100);
}

// Before each case the target is reset to "earlier", so after the failure it can be checked that
// the target was neither replaced nor truncated.
TEST_F(FileDownloaderTest, RefusedRequestsFailAndLeaveTheTargetAlone) {
  FServer.Route("/nohead", [](const std::string& method, int socket) {
    THttpTestServer::Send(socket, method == "HEAD"
                                      ? "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n"
                                      : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  FServer.Route("/headonly", [](const std::string& method, int socket) {
    THttpTestServer::Send(socket, method == "HEAD" ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"
                                                   : "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
  });
  // Redirects are not followed, and an answer without a body is no workbook.
  FServer.Route("/moved", [](const std::string&, int socket) {
    THttpTestServer::Send(socket, "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
  });
  FServer.Route("/nocontent", [](const std::string&, int socket) {
    THttpTestServer::Send(socket, "HTTP/1.1 204 No Content\r\n\r\n");
  });
  // Message is the exact text the failed download raises, which is the status line of the refusal.
  struct TCase {
    std::string Path, Message;
  } cases[] = {{"/nohead", "HTTP/1.1 405 Method Not Allowed"},
               {"/missing", "HTTP/1.1 404 Not Found"},
               {"/headonly", "HTTP/1.1 500 Internal Server Error"},
               {"/moved", "HTTP/1.1 302 Found"},
               {"/nocontent", "HTTP/1.1 204 No Content"}};
  // "/missing" has no route, so the test server answers it with 404.
  std::string target = FDir.File("book.xlsx");
  for (const auto& c : cases) {
    WriteFileText(target, "earlier");
    // ErrorOf gives the message of the exception thrown by the lambda, or "(no error)" when none
    // is thrown.
    EXPECT_EQ(ErrorOf([&] { FDownloader.Download(FServer.Url(c.Path), target); }), c.Message);
    EXPECT_EQ(ReadFileText(target), "earlier") << c.Path;
    EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty()) << c.Path;
  }
  // The GET is never sent after a refused HEAD.
  EXPECT_EQ(FServer.Requests("GET", "/nohead"), 0);
  // Nothing listens on the closed port.
  std::string url;
  {
    // The server ends at the closing brace, so url names a port that nothing listens on any more;
    // only some error is required.
    THttpTestServer closed;
    url = closed.Url("/x");
  }
  EXPECT_NE(ErrorOf([&] { FDownloader.Download(url, target); }), "(no error)");
  EXPECT_EQ(ReadFileText(target), "earlier");
}

// A connection that breaks off used to leave a padded, partial file under
// the source name.
TEST_F(FileDownloaderTest, BrokenTransferLeavesNoPartialFile) {
  // Headers announce 100000 bytes but only 1000 follow before the connection closes, so the
  // transfer stops short of the announced length.
  FServer.Route("/cut", [](const std::string& method, int socket) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n";
    THttpTestServer::Send(socket, method == "HEAD" ? head : head + std::string(1000, 'x'));
  });
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "earlier");
  // The short body must raise an error and leave "earlier" in place, with no temporary file beside
  // it.
  EXPECT_NE(ErrorOf([&] { FDownloader.Download(FServer.Url("/cut"), target); }), "(no error)");
  EXPECT_EQ(ReadFileText(target), "earlier");
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
  // Without an earlier file there is no file at all afterwards.
  fs::remove(target);
  EXPECT_NE(ErrorOf([&] { FDownloader.Download(FServer.Url("/cut"), target); }), "(no error)");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
}

// A finished download that cannot become the target is discarded.
TEST_F(FileDownloaderTest, RenameOverAFolderFailsAndLeavesNoPartialFile) {
  // The target path is a folder, so the finished download cannot be moved onto it; the file inside
  // proves the folder's contents are untouched.
  FServer.File("/book.xlsx", "fresh");
  std::string target = FDir.File("book.xlsx");
  fs::create_directory(target);
  WriteFileText(target + "/inside.txt", "earlier");
  std::string error = ErrorOf([&] { FDownloader.Download(FServer.Url("/book.xlsx"), target); });
  // Only the start of the message is fixed; the rest may carry the names and the system's reason.
  EXPECT_TRUE(error.starts_with("Cannot rename")) << error;
  EXPECT_EQ(ReadFileText(target + "/inside.txt"), "earlier");
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
}

// A full disk may show only when the written data leaves the buffer.
TEST_F(FileDownloaderTest, AFailedFlushFailsAndLeavesTheTargetAlone) {
  // The 1000-byte body is larger than the limit of 100 passed to RunWithFileSizeLimit, so writing
  // the download has to fail.
  FServer.File("/book.xlsx", Body(1000));
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "earlier");
  // The lambda reduces its outcome to a number, 0 for the expected write error, 1 for no error and
  // 2 for any other error, so a failing assertion can say which case happened.
  int result = RunWithFileSizeLimit(100, [&] {
    std::string error = ErrorOf([&] { FDownloader.Download(FServer.Url("/book.xlsx"), target); });
    return error.starts_with("Cannot write file") ? 0 : error == "(no error)" ? 1 : 2;
  });
  EXPECT_EQ(result, 0) << "1: no error, 2: another error";
  EXPECT_EQ(ReadFileText(target), "earlier");
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
}

// Stopping used to leave a file of the announced length, zeros after the
// received part, under the source name.
TEST_F(FileDownloaderTest, StopLeavesTheTargetAsItWas) {
  // 10485760 bytes are announced but only 40 blocks of 4096 (163840 bytes) are sent, 10 ms apart,
  // so the download is still running when the first progress report presses Stop.
  FServer.Route("/slow", [](const std::string& method, int socket) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10485760\r\nConnection: close\r\n\r\n";
    // HEAD gets the headers only and the handler returns at once.
    if (method == "HEAD") return THttpTestServer::Send(socket, head);
    THttpTestServer::Send(socket, head);
    for (int i = 0; i < 40; ++i) {
      THttpTestServer::Send(socket, std::string(4096, 'x'));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::string target = FDir.File("book.xlsx");
  WriteFileText(target, "earlier");
  // Stop is pressed from within the first progress report.
  FMonitor.StopOnProgress = &FDownloader;
  // A stopped download is expected to return normally rather than raise; IsStopped and the status
  // show that it was stopped.
  FDownloader.Download(FServer.Url("/slow"), target);
  EXPECT_TRUE(FDownloader.IsStopped());
  EXPECT_EQ(FMonitor.Status, "Download Stopped.");
  EXPECT_EQ(ReadFileText(target), "earlier");
  EXPECT_TRUE(Others(FDir.Path(), "book.xlsx").empty());
  // The next download starts afresh.
  FMonitor.StopOnProgress = nullptr;
  FServer.File("/ok", "fresh");
  FDownloader.Download(FServer.Url("/ok"), target);
  EXPECT_EQ(ReadFileText(target), "fresh");
}

TEST_F(FileDownloaderTest, OnlyHttpAndHttpsAreFetched) {
  std::string secret = FDir.File("secret.txt");
  WriteFileText(secret, "local");
  std::string target = FDir.File("copy.txt");
  EXPECT_NE(ErrorOf([&] { FDownloader.Download("file://" + secret, target); }), "(no error)");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileDownloaderTest, GetStringAndUrlFileNames) {
  FServer.File("/version.txt", "1.2.3");
  EXPECT_EQ(HttpGetString(FServer.Url("/version.txt")), "1.2.3");
  // An HTTP refusal of HttpGetString raises with the status line as its message, just as Download
  // does.
  EXPECT_EQ(ErrorOf([&] { HttpGetString(FServer.Url("/none")); }), "HTTP/1.1 404 Not Found");
  struct TCase {
    std::string Url, Name;
  } cases[] = {{"https://example.org/data/book.xlsx", "book.xlsx"},
               {"https://example.org/get?id=7", "get?id=7"},
               {"https://example.org/data/", ""},
               {"book.xlsx", "book.xlsx"}};
  // The name is the text after the last '/', query string included; a trailing '/' gives an empty
  // name and text without '/' is returned whole.
  for (const auto& c : cases) EXPECT_EQ(ExtractUrlFileName(c.Url), c.Name) << c.Url;
}

// An HTTPS server whose certificate no authority signed is refused.
TEST(FileDownloaderTls, UnverifiedCertificateIsRefused) {
  TempDir dir;
  std::string key = dir.File("key.pem"), cert = dir.File("cert.pem");
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                     " -out " + cert + " >/dev/null 2>&1";
  // std::system returns nonzero when openssl is missing or fails, and then the test is skipped
  // instead of failing.
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
  std::string portFile = dir.File("port");
  // The server binds port 0 so the system picks a free port; it writes the port to a ".tmp" file
  // and renames it, so the port file is only seen once its content is complete.
  std::string script =
      "import http.server, ssl, sys\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "  def do_HEAD(self):\n"
      "    self.send_response(200); self.send_header('Content-Length', '2'); self.end_headers()\n"
      "  def do_GET(self):\n"
      "    self.do_HEAD(); self.wfile.write(b'ok')\n"
      "  def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
      "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
      "open(sys.argv[3] + '.tmp', 'w').write(str(s.server_address[1]))\n"
      "import os; os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
      "s.serve_forever()\n";
  std::string scriptFile = dir.File("server.py");
  WriteFileText(scriptFile, script);
  // The child replaces itself with python3; _exit(127) ends it if exec fails without running the
  // parent's exit handlers in the child.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("python3", "python3", scriptFile.c_str(), cert.c_str(), key.c_str(), portFile.c_str(), nullptr);
    ::_exit(127);
  }
  // Waits at most 200 times 25 ms, about 5 seconds, for the server to report its port.
  for (int i = 0; i < 200 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::string port = ReadFileText(portFile);
  // An empty port means the server did not start in time; it is still killed and reaped before the
  // skip so no child process is left.
  if (port.empty()) {
    ::kill(pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitForChild(pid, status, WaitDeadline)) << "the TLS test server did not end on SIGTERM";
    GTEST_SKIP() << "python3 TLS server did not start";
  }
  TFileDownloader downloader;
  std::string target = dir.File("book.xlsx");
  // The refusal is expected during the TLS handshake, before any body is written.
  std::string error = ErrorOf([&] { downloader.Download("https://127.0.0.1:" + port + "/book.xlsx", target); });
  ::kill(pid, SIGTERM);
  int status = 0;
  // The server is stopped and reaped right after the one download, before the checks on the error.
  EXPECT_TRUE(WaitForChild(pid, status, WaitDeadline)) << "the TLS test server did not end on SIGTERM";
  // The error must name the certificate as the reason, and no target file may exist.
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(target));
}

// Form posts: the fields in order, percent-encoded, or as parts with the
// file's content; a refused post and a missing file raise.
TEST_F(FileDownloaderTest, FormPostsSendTheFieldsInOrder) {
  // Every method on "/post" gets "done", so the tests below only look at what was sent.
  FServer.Route("/post", [](const std::string&, int socket) {
    THttpTestServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndone");
  });
  // Fields go out in the order given, not sorted ("b" before "a"); a space becomes %20, '&' %26
  // and '=' %3D, and an empty value still sends "empty=".
  EXPECT_EQ(HttpPostForm(FServer.Url("/post"), {{"b", "1 & 2"}, {"a", "x=y"}, {"empty", ""}}), "done");
  THttpTestServer::TRequest request = FServer.LastRequest();
  EXPECT_EQ(request.Method, "POST");
  EXPECT_NE(request.Headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(request.Body, "b=1%20%26%202&a=x%3Dy&empty=");

  std::string file = FDir.File("picture.jpg");
  // The content holds the bytes FF D8 and an embedded NUL, which needs std::string(1, '\0')
  // because a literal would end there, so the part must carry binary bytes unchanged.
  const std::string content = std::string("\xFF\xD8") + "binary" + std::string(1, '\0') + "data";
  WriteFileText(file, content);
  EXPECT_EQ(HttpPostMultipart(FServer.Url("/post"), {{"msg", "hello"}}, {{"screenshot", file}}), "done");
  request = FServer.LastRequest();
  EXPECT_NE(request.Headers.find("Content-Type: multipart/form-data; boundary="), std::string::npos);
  // The part's headers end with an empty line (CR LF CR LF) before the value, which ends with CR
  // LF.
  EXPECT_NE(request.Body.find("name=\"msg\"\r\n\r\nhello\r\n"), std::string::npos) << request.Body;
  EXPECT_NE(request.Body.find("name=\"screenshot\"; filename=\"picture.jpg\""), std::string::npos);
  EXPECT_NE(request.Body.find(content), std::string::npos);

  // ErrorOf with a type argument catches that exception type; a refused post raises EDownloadError
  // whose message contains the status code.
  EXPECT_NE(ErrorOf<EDownloadError>([&] { HttpPostForm(FServer.Url("/missing"), {{"a", "b"}}); }).find("404"),
            std::string::npos);
  // A missing upload file raises EInOutError naming the path, before the post can succeed.
  EXPECT_EQ(ErrorOf<EInOutError>([&] { HttpPostMultipart(FServer.Url("/post"), {}, {{"f", FDir.File("none")}}); }),
            "Cannot open file \"" + FDir.File("none") + "\": no such file");
}

}  // namespace

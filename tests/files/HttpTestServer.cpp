/*
 * Runs a loopback HTTP server on a background thread. The constructor binds a port the system
 * chooses and then starts Serve. Serve accepts one connection at a time, reads the head and as
 * much body as Content-Length gives, records the request, and then calls the route for the path or
 * answers 404. Routes, counts and the last request are shared between the test thread and Serve,
 * so every access to them takes FLock. The destructor sets FStop and joins; Serve notices the flag
 * within its 50 ms poll timeout.
 */
#include "files/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

THttpTestServer::THttpTestServer() {
  FListen = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back into FPort.
  addr.sin_port = 0;
  if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(FListen, 16) != 0)
    throw std::runtime_error("test server cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
  FPort = ntohs(addr.sin_port);
  // The thread starts only after FListen and FPort are set, so Serve and Url never see them unset.
  FThread = std::thread([this] { Serve(); });
}

THttpTestServer::~THttpTestServer() {
  // FStop is atomic because Serve reads it on its own thread at the top of each loop.
  FStop = true;
  FThread.join();
  ::close(FListen);
}

void THttpTestServer::Route(const std::string& path, TRoute route) {
  std::lock_guard<std::mutex> guard(FLock);
  FRoutes[path] = std::move(route);
}

void THttpTestServer::File(const std::string& path, const std::string& body) {
  // The body is captured by value, so the route keeps working after the caller's string is gone.
  Route(path, [body](const std::string& method, int socket) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // HEAD gets the same head, including the body's Content-Length, but no body bytes.
    Send(socket, method == "HEAD" ? head : head + body);
  });
}

std::string THttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

int THttpTestServer::Requests(const std::string& method, const std::string& path) {
  std::lock_guard<std::mutex> guard(FLock);
  // operator[] inserts a zero for an unseen key, so a method and path never requested give 0.
  return FCounts[method + " " + path];
}

THttpTestServer::TRequest THttpTestServer::LastRequest() {
  std::lock_guard<std::mutex> guard(FLock);
  return FLast;
}

namespace {
// The Content-Length of the header block, 0 when none is given.
size_t ContentLength(const std::string& headers) {
  // The copy is lower-cased so the header name matches in any letter case. The search includes the
  // leading CR LF, which works because the block passed in starts with the request line. 17 is the
  // length of "\r\ncontent-length:", and stoul skips the spaces after it and stops at the next CR.
  std::string lower = headers;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t at = lower.find("\r\ncontent-length:");
  return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
}
}  // namespace

void THttpTestServer::Send(int socket, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. A partial send loops
    // for the rest, and an error ends the send silently.
    ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void THttpTestServer::Serve() {
  while (!FStop) {
    pollfd p{FListen, POLLIN, 0};
    // The short timeout lets the loop check FStop often even when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int socket = ::accept(FListen, nullptr, nullptr);
    if (socket < 0) continue;
    std::string request;
    char buffer[4096];
    // The loop reads until the blank line that ends the head, or until the peer closes or fails.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    size_t headEnd = request.find("\r\n\r\n");
    std::string body;
    if (headEnd != std::string::npos) {
      // headEnd + 2 keeps the CR LF after the last header line, which ContentLength and the
      // Headers field both rely on.
      size_t length = ContentLength(request.substr(0, headEnd + 2));
      body = request.substr(headEnd + 4);
      while (body.size() < length) {
        ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        body.append(buffer, static_cast<size_t>(n));
      }
    }
    // For "GET /a?x=1 HTTP/1.1", method is "GET" and path is "/a?x=1", with the query kept.
    size_t space = request.find(' ');
    size_t space2 = request.find(' ', space + 1);
    if (space != std::string::npos && space2 != std::string::npos) {
      std::string method = request.substr(0, space);
      std::string path = request.substr(space + 1, space2 - space - 1);
      TRoute route;
      {
        std::lock_guard<std::mutex> guard(FLock);
        // The count key keeps the query, so Requests must be asked with the target exactly as it
        // was sent.
        ++FCounts[method + " " + path];
        size_t lineEnd = request.find("\r\n");
        // The headers run from just after the request line up to and including the last header's
        // CR LF. A request with no headers gives "".
        FLast = {method, path, headEnd == std::string::npos ? std::string() : request.substr(lineEnd + 2, headEnd - lineEnd),
                 body};
        auto it = FRoutes.find(path);
        // An exact match comes first; otherwise the part before "?" chooses the route.
        if (it == FRoutes.end()) it = FRoutes.find(path.substr(0, path.find('?')));
        if (it != FRoutes.end()) route = it->second;
      }
      // The route is a copy taken under the lock, so it runs after FLock is released.
      if (route)
        route(method, socket);
      else
        Send(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
  }
}

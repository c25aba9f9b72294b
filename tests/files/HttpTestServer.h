#pragma once
// An HTTP/1.1 server of the tests on 127.0.0.1 (a port of its own), one
// thread, one request per connection. Routes answer by path (a route
// without a query also answers that path with any query); every request is
// counted by method and path, and the last one is kept whole.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class THttpTestServer {
public:
  // Writes the whole answer (status line, headers, body) to the socket.
  using TRoute = std::function<void(const std::string& method, int socket)>;

  THttpTestServer();
  ~THttpTestServer();

  void Route(const std::string& path, TRoute route);
  // A plain 200 answer with Content-Length (also to HEAD, without the body).
  void File(const std::string& path, const std::string& body);
  std::string Url(const std::string& path) const;
  int Requests(const std::string& method, const std::string& path);

  struct TRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    std::string Headers;  // the header lines, CR LF after each
    std::string Body;     // as long as its Content-Length
  };
  TRequest LastRequest();

  // Helpers for routes.
  static void Send(int socket, const std::string& bytes);

private:
  void Serve();

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::map<std::string, TRoute> FRoutes;
  std::map<std::string, int> FCounts;
  TRequest FLast;
  std::thread FThread;
};

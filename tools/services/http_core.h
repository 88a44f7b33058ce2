#pragma once
// SPDX-License-Identifier: Apache-2.0
// A small HTTP/1.1 server core for busdrive-services, written to stay up in front of bad clients:
//   - one thread reads every connection without blocking, so a slow client holds no worker;
//   - a request's head must arrive whole within `headSeconds` and its body within `bodySeconds`;
//   - the head is bounded in bytes and in lines, the body by Content-Length against a cap given per
//     request (431 and 413 answer what is past them; chunked bodies are refused with 411);
//   - at most `maxConnections` are open at once: one more is answered 503 with Retry-After and
//     closed;
//   - a complete request goes to one of a few workers, which answer it and close the connection
//     (one request per connection).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace busdrive_services {

struct HttpLimits {
  int maxConnections = 64;
  std::size_t maxHeadBytes = 16u << 10;
  int maxHeaderLines = 64;
  double headSeconds = 5.0;
  double bodySeconds = 20.0;
  double writeSeconds = 10.0;
  int workers = 16;
};

struct HttpRequest {
  std::string method, target, path, query;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  // The value of a header (the first of that name), or empty.
  std::string header(const std::string& lowerName) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool headOnly = false;  // HEAD: the headers of the body, without it
  void set(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
};

class HttpCore {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  // How large a body this request may have (from its head); 0 refuses any body.
  using BodyCap = std::function<std::size_t(const HttpRequest&)>;

  HttpCore(HttpLimits limits, Handler handler, BodyCap bodyCap);
  ~HttpCore();
  // Binds 127.0.0.1:port (0: the system picks); returns the port, or -1.
  int bind(int port);
  // Serves until stop() (blocking).
  void serve();
  void stop();

  int openConnections() const { return m_open.load(); }

 private:
  struct Connection;
  void acceptAll();
  bool readFrom(Connection& c);  // false: the connection is done with (answered or dropped)
  bool parseHead(Connection& c);
  void dispatch(std::unique_ptr<Connection> c);
  void work();
  void answerNow(int fd, int status, const std::string& extraHeaders = {});
  void finish(int fd, const HttpResponse& res);

  HttpLimits m_limits;
  Handler m_handler;
  BodyCap m_bodyCap;
  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_open{0};
  std::vector<std::unique_ptr<Connection>> m_reading;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::unique_ptr<Connection>> m_queue;
  std::vector<std::thread> m_workers;
};

const char* reasonPhrase(int status);

}  // namespace busdrive_services

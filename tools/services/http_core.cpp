// SPDX-License-Identifier: Apache-2.0
#include "http_core.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace busdrive_services {
namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// One send may take only part of the data, so the loop goes on from `done`. MSG_NOSIGNAL turns a
// vanished client into an error return instead of a SIGPIPE that would end the process.
void sendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // the client went, or stopped reading past the write timeout
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

const char* reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 507: return "Insufficient Storage";
    default: return "Status";
  }
}

// parseHead stores names in lower case, so `name` must be lower case too. The first match wins,
// and a missing header looks the same as an empty one.
std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return {};
}

// Has no destructor that closes fd: readFrom, answerNow, finish or the end of serve does that, and
// each lowers m_open with it. headEnd stays 0 until the head is whole, which also decides which
// deadline applies.
struct HttpCore::Connection {
  int fd = -1;
  std::string in;
  std::size_t headEnd = 0;  // past the blank line, once the head is whole
  std::size_t bodyBytes = 0;
  Clock::time_point headDeadline, bodyDeadline;
  HttpRequest request;
};

HttpCore::HttpCore(HttpLimits limits, Handler handler, BodyCap bodyCap)
    : m_limits(limits), m_handler(std::move(handler)), m_bodyCap(std::move(bodyCap)) {
  // Non-blocking, so stop() cannot hang on the write. Without a pipe both ends are -1, which poll
  // ignores, and serve notices the stop when its 200 ms wait runs out.
  if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

// stop() only signals and joins no thread; serve does the joining, so it must have returned before
// the object is destroyed.
HttpCore::~HttpCore() {
  stop();
  for (int fd : {m_listen, m_wake[0], m_wake[1]})
    if (fd >= 0) ::close(fd);
}

// Listens on the loopback address only. Port 0 lets the system choose, which is why the real port
// is read back and returned. On failure the result is -1 and the destructor closes the socket.
int HttpCore::bind(int port) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_listen < 0) return -1;
  const int on = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 128) != 0) return -1;
  socklen_t len = sizeof a;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

void HttpCore::stop() {
  if (m_stop.exchange(true)) return;
  if (m_wake[1] >= 0) [[maybe_unused]] auto n = ::write(m_wake[1], "x", 1);
  m_ready.notify_all();
}

// Blocks until stop(). This thread alone accepts connections and reads requests, so m_reading
// needs no lock; whole requests go through m_queue to the workers, which run the handler and write
// the answer.
void HttpCore::serve() {
  for (int i = 0; i < m_limits.workers; ++i) m_workers.emplace_back([this] { work(); });
  while (!m_stop) {
    std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    for (const auto& c : m_reading) fds.push_back({c->fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 200);
    if (m_stop) break;
    if (fds[0].revents & POLLIN) acceptAll();
    const Clock::time_point now = Clock::now();
    // fds[2 + i] belongs to m_reading[i] as it stood before acceptAll added to its end.
    std::vector<std::unique_ptr<Connection>> still;
    for (std::size_t i = 0; i < m_reading.size(); ++i) {
      auto& c = m_reading[i];
      // With 3 connections polled fds has 5 entries, so one just accepted at i = 3 fails 5 < 5 and
      // waits for the next round.
      const bool ready = i + 2 < fds.size() && (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR));
      if (ready && !readFrom(*c)) {
        if (c->fd >= 0) dispatch(std::move(c));
        continue;
      }
      // The deadlines are fixed points in time that arriving bytes do not push back, so a client
      // sending a byte now and then still runs out of time.
      const bool late = c->headEnd == 0 ? now > c->headDeadline : now > c->bodyDeadline;
      if (late) {
        answerNow(c->fd, 408);
        continue;
      }
      still.push_back(std::move(c));
    }
    m_reading = std::move(still);
  }
  // Unfinished requests get a 503. Workers finish the request they hold before the join returns,
  // and what is still queued after that is closed without an answer.
  for (auto& c : m_reading) answerNow(c->fd, 503);
  m_reading.clear();
  m_ready.notify_all();
  for (auto& t : m_workers) t.join();
  m_workers.clear();
  std::lock_guard lock(m_mutex);
  for (auto& c : m_queue) {
    ::close(c->fd);
    --m_open;
  }
  m_queue.clear();
}

void HttpCore::acceptAll() {
  for (;;) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Counted before the check because answerNow lowers m_open again. The count covers connections
    // being read, queued and handled.
    ++m_open;
    if (m_open > m_limits.maxConnections) {
      answerNow(fd, 503, "Retry-After: 1\r\n");
      continue;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->headDeadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_limits.headSeconds));
    m_reading.push_back(std::move(c));
  }
}

// Reads what is there. Returns false once the request is whole (fd kept, for a worker) or has been
// answered and closed (fd set to -1).
bool HttpCore::readFrom(Connection& c) {
  char buf[8192];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ::close(c.fd);
      --m_open;
      c.fd = -1;
      return false;
    }
    if (n < 0) return true;  // nothing more for now
    c.in.append(buf, static_cast<std::size_t>(n));
    if (c.headEnd == 0) {
      const std::size_t end = c.in.find("\r\n\r\n");
      // Until the blank line arrives everything received counts as head, so an endless head meets
      // the limit too.
      const std::size_t headSize = end == std::string::npos ? c.in.size() : end + 4;
      const auto lines = std::count(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(headSize), '\n');
      if (headSize > m_limits.maxHeadBytes || lines > m_limits.maxHeaderLines + 1) {
        answerNow(c.fd, 431);
        c.fd = -1;
        return false;
      }
      if (end == std::string::npos) continue;
      c.headEnd = end + 4;
      if (!parseHead(c)) {
        c.fd = -1;
        return false;
      }
    }
    // A request without a body is whole as soon as its head is. Bytes past the declared length are
    // dropped, since each connection carries one request.
    if (c.in.size() - c.headEnd >= c.bodyBytes) {
      c.request.body = c.in.substr(c.headEnd, c.bodyBytes);
      return false;
    }
  }
}

bool HttpCore::parseHead(Connection& c) {
  const std::string head = c.in.substr(0, c.headEnd - 4);
  std::size_t at = head.find("\r\n");
  const std::string first = head.substr(0, at);
  // The target lies between the first and the last space: "GET /a HTTP/1.1" has them at 3 and 6,
  // giving substr(4, 2) = "/a". A line with fewer than two spaces is refused.
  const auto s1 = first.find(' '), s2 = first.rfind(' ');
  if (s1 == std::string::npos || s2 == s1 || first.compare(s2 + 1, 7, "HTTP/1.") != 0) {
    answerNow(c.fd, 400);
    return false;
  }
  HttpRequest& r = c.request;
  r.method = first.substr(0, s1);
  r.target = first.substr(s1 + 1, s2 - s1 - 1);
  const auto q = r.target.find('?');
  r.path = r.target.substr(0, q);
  if (q != std::string::npos) r.query = r.target.substr(q + 1);
  // `at` is the line break before the header being read. A head with no headers has none, so the
  // loop is skipped.
  while (at != std::string::npos) {
    const std::size_t next = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    at = next;
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      answerNow(c.fd, 400);
      return false;
    }
    r.headers.emplace_back(lower(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  // Bodies are measured by Content-Length alone; a chunked one has no length to wait for.
  if (!r.header("transfer-encoding").empty()) {
    answerNow(c.fd, 411);
    return false;
  }
  const std::string length = r.header("content-length");
  if (!length.empty()) {
    // Twelve digits at most fit in 64 bits, so stoull cannot throw for overflow.
    if (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) {
      answerNow(c.fd, 400);
      return false;
    }
    c.bodyBytes = static_cast<std::size_t>(std::stoull(length));
  }
  // Asked once method, path and headers are known, so a body that is too large is refused without
  // waiting for it.
  if (c.bodyBytes > m_bodyCap(r)) {
    answerNow(c.fd, 413);
    return false;
  }
  // Comes after the checks above, so a client whose request is refused is not told to send its
  // body.
  if (c.bodyBytes > 0 && lower(r.header("expect")) == "100-continue") sendAll(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
  c.bodyDeadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_limits.bodySeconds));
  return true;
}

void HttpCore::dispatch(std::unique_ptr<Connection> c) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(c));
  }
  m_ready.notify_one();
}

void HttpCore::work() {
  for (;;) {
    std::unique_ptr<Connection> c;
    {
      std::unique_lock lock(m_mutex);
      // The predicate is tested before waiting, so a request queued while all workers were busy is
      // not missed. A stop goes before queued work.
      m_ready.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      c = std::move(m_queue.front());
      m_queue.pop_front();
    }
    HttpResponse res;
    res.headOnly = c->request.method == "HEAD";
    // Runs outside the lock, so handlers run in parallel on several workers and must guard what
    // they share.
    m_handler(c->request, res);
    finish(c->fd, res);
  }
}

// Takes over fd and closes it, so callers must drop or reset their copy.
void HttpCore::answerNow(int fd, int status, const std::string& extraHeaders) {
  // Said once, without waiting on the client: what does not fit in the socket's buffer is lost.
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n" + extraHeaders +
                           "Content-Length: 0\r\nConnection: close\r\n\r\n";
  [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
  --m_open;
}

void HttpCore::finish(int fd, const HttpResponse& res) {
  // The reading side needed a non-blocking socket; here sendAll should wait for a slow client,
  // with the send timeout bounding each wait.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval tv{static_cast<time_t>(m_limits.writeSeconds), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  std::string text = "HTTP/1.1 " + std::to_string(res.status) + " " + reasonPhrase(res.status) + "\r\n";
  bool typed = false;
  for (const auto& [k, v] : res.headers) {
    text += k + ": " + v + "\r\n";
    typed |= lower(k) == "content-type";
  }
  if (!typed && !res.body.empty()) text += "Content-Type: application/octet-stream\r\n";
  // The length is that of the full body even when a HEAD request leaves the body out.
  text += "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!res.headOnly && res.status != 304) text += res.body;
  sendAll(fd, text);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
  --m_open;
}

}  // namespace busdrive_services

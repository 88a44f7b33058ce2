// SPDX-License-Identifier: Apache-2.0
#include "services_server.h"

#include "feed_publisher.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

namespace busdrive_services {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Answers the requests HttpCore hands over, trying a canned answer from answers.json first, then a
// file under the root, a crash report to store or a message for a feed. HttpCore calls bodyCap
// with a request's head and handle with the complete request. Handlers report failure through the
// response's status. Several workers can be in handle at once: one mutex serialises writes of
// reports and feeds, while a second lock and a condition variable let stop() cut short a delayed
// answer. Files and answers.json are read afresh for each request, so edits show without a
// restart.
constexpr std::size_t kMaxAnswersBytes = 64u << 10;
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
constexpr double kMaxDelaySeconds = 60.0;
constexpr std::size_t kMaxBodyBytes = 256u << 20;
constexpr const char* kReports = "crash-reports";

std::string readSmallFile(const fs::path& p, std::uintmax_t cap, bool& ok) {
  ok = false;
  std::error_code ec;
  // With an error code, file_size returns the largest uintmax_t on failure, so a file that
  // vanishes here fails the cap test too.
  if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) > cap) return {};
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // An empty file leaves the stream good and so counts as read; only ok tells it from a failure,
  // as both return an empty string.
  ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

std::string contentType(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".jsonl") return "application/x-ndjson";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".zip") return "application/zip";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

std::string httpDate(std::time_t t) {
  std::tm g{};
  gmtime_r(&t, &g);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &g);
  return buf;
}

std::time_t parseHttpDate(const std::string& s) {
  std::tm g{};
  const char* end = strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &g);
  // The -1 for an unreadable date is older than any file modified since 1970, so serveFile then
  // sends the file rather than a 304.
  return end ? timegm(&g) : -1;
}

std::string percentDecoded(const std::string& s, bool& ok) {
  ok = true;
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must be present: "%2" or "%zz" fails the whole string, while "%2e" becomes "."
    // and the index moves past its two digits.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return ok = false, std::string();
    out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  // A decoded %00 is refused because C calls such as stat would end the path there.
  if (out.find('\0') != std::string::npos) ok = false;
  return out;
}

bool plainName(const std::string& n) {
  // With no slash allowed and no leading dot, a name stays directly inside the reports folder and
  // can't collide with the ".report-" temporary files.
  if (n.empty() || n.size() > 128 || n.front() == '.') return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

// The same key, compared in time that does not depend on where they differ.
bool sameKey(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  // The loop runs to the end of a without leaving at the first difference; a length mismatch has
  // already set diff, and a shorter b is padded with zeros.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0 && !a.empty();
}

}  // namespace

// The state that the workers share. The options are filled in before HttpCore is built and only
// read afterwards, so they need no lock.
struct ServicesServer::Impl {
  ServerOptions options;
  std::unique_ptr<HttpCore> http;
  std::mutex mutex;  // crash reports and feeds
  std::mutex stopMutex;
  std::condition_variable stopped;
  // Guarded by stopMutex.
  bool stopping = false;

  // A file of the folder by its request path, or empty when the path leads outside it or to what
  // is not served (dot-files, the crash reports).
  fs::path fileFor(const std::string& requestPath) const {
    bool ok = false;
    const std::string path = percentDecoded(requestPath, ok);
    if (!ok || path.empty() || path.front() != '/') return {};
    // Normalising first makes "/a/../../x" start with ".." and "/./crash-reports/x" start with the
    // reports folder, so the checks on the first part see through such detours. Decoding must come
    // earlier still, or "%2e%2e" would pass as a plain name.
    const fs::path rel = fs::path(path.substr(1)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == ".." || *rel.begin() == kReports) return {};
    for (const auto& part : rel)
      if (!part.empty() && part.string().front() == '.') return {};
    std::error_code ec;
    const fs::path base = fs::canonical(options.root, ec);
    if (ec) return {};
    // The second round works on the real path: weakly_canonical follows symbolic links, so a link
    // inside the root that points outside it, or into the reports folder, is caught only here.
    const fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return {};
    const fs::path back = full.lexically_relative(base);
    if (back.empty() || *back.begin() == ".." || *back.begin() == kReports) return {};
    return full;
  }

  Json answerFor(const std::string& path) {
    bool ok = false;
    const std::string text = readSmallFile(options.root / "answers.json", kMaxAnswersBytes, ok);
    if (!ok) return nullptr;
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object, so
    // a broken file counts as having no answers.
    const Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) return nullptr;
    // An exact key ends the search even when its value is not an object; the patterns are then not
    // tried and the request is handled normally.
    if (const auto it = doc.find(path); it != doc.end()) return it->is_object() ? *it : Json();
    // "/folder/*" answers for every path under /folder/ (the longest such key wins).
    std::string best;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      if (key.size() > best.size() && !key.empty() && key.back() == '*' && it->is_object() &&
          path.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0)
        best = key;
    }
    return best.empty() ? Json() : doc[best];
  }

  // Holds the calling worker for up to kMaxDelaySeconds. The predicate makes a stall that begins
  // after stop() return at once.
  void stall(double seconds) {
    std::unique_lock lock(stopMutex);
    stopped.wait_for(lock, std::chrono::duration<double>(std::clamp(seconds, 0.0, kMaxDelaySeconds)),
                     [this] { return stopping; });
  }

  // Returns false when there is no answer, so handle goes on to the usual routes. An empty object
  // is still an answer: status 200 with no body.
  bool applyAnswer(const HttpRequest& req, HttpResponse& res) {
    const Json a = answerFor(req.path);
    if (a.is_null()) return false;
    if (const auto d = a.find("delaySeconds"); d != a.end() && d->is_number()) stall(d->get<double>());
    res.status = a.value("status", 200);
    if (const auto l = a.find("location"); l != a.end() && l->is_string()) {
      res.set("Location", l->get<std::string>());
      if (!a.contains("status")) res.status = 302;
    }
    if (const auto r = a.find("retryAfter"); r != a.end() && (r->is_number_integer() || r->is_string()))
      res.set("Retry-After", r->is_string() ? r->get<std::string>() : std::to_string(r->get<long long>()));
    if (const auto b = a.find("body"); b != a.end() && b->is_string()) res.body = b->get<std::string>();
    // Replaces any "body" text with that many spaces, capped so that a large number can't exhaust
    // memory.
    if (const auto n = a.find("bodyBytes"); n != a.end() && n->is_number_unsigned())
      res.body.assign(std::min<std::size_t>(n->get<std::size_t>(), kMaxBodyBytes), ' ');
    if (!res.body.empty()) res.set("Content-Type", "application/json");
    return true;
  }

  void serveFile(const HttpRequest& req, HttpResponse& res) {
    const fs::path file = fileFor(req.path);
    std::error_code ec;
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
      res.status = 404;
      return;
    }
    char tag[64];
    // The tag joins the modification time in nanoseconds and the size, both in hex: one second
    // after the epoch and 16 bytes give "3b9aca00-10". A change to either makes a new tag.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"",
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                  static_cast<unsigned long long>(st.st_size));
    res.set("ETag", tag);
    res.set("Last-Modified", httpDate(st.st_mtim.tv_sec));
    res.set("Accept-Ranges", "bytes");
    const std::string match = req.header("if-none-match");
    const std::string since = req.header("if-modified-since");
    // If-None-Match, when sent, decides alone. Searching for the tag as a substring also accepts a
    // list of tags or a W/ prefix. The date is compared in whole seconds, as the header carries no
    // fraction.
    const bool unchanged = !match.empty() ? (match == "*" || match.find(tag) != std::string::npos)
                                          : (!since.empty() && parseHttpDate(since) >= st.st_mtim.tv_sec);
    if (unchanged) {
      res.status = 304;
      return;
    }
    bool ok = false;
    std::string body = readSmallFile(file, kMaxFileBytes, ok);
    if (!ok) {
      res.status = 500;
      return;
    }
    res.set("Content-Type", contentType(file));
    applyRange(req.header("range"), body, res);
  }

  // One range of bytes=A-B or bytes=A-; anything else serves the whole file.
  static void applyRange(const std::string& range, std::string& body, HttpResponse& res) {
    const std::size_t size = body.size();
    if (range.rfind("bytes=", 0) != 0 || range.find(',') != std::string::npos) {
      res.body = std::move(body);
      return;
    }
    const std::string bytes = range.substr(6);
    const auto dash = bytes.find('-');
    const std::string a = bytes.substr(0, dash), b = dash == std::string::npos ? "" : bytes.substr(dash + 1);
    const auto digits = [](const std::string& s) {
      // Eighteen digits fit in an unsigned long long, so stoull can't throw on what passes. The
      // suffix form "bytes=-500" has an empty first number, fails here and gets the whole file.
      return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(a) || (!b.empty() && !digits(b)) || (!b.empty() && std::stoull(b) < std::stoull(a))) {
      res.body = std::move(body);
      return;
    }
    const unsigned long long first = std::stoull(a);
    // This also catches every range on an empty file, so size - 1 below can't wrap around.
    if (first >= size) {
      res.status = 416;
      res.set("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    // The end is inclusive and cut to the file: for 10 bytes, "2-5" sends 4 bytes and "8-99" sends
    // bytes 8 to 9.
    const unsigned long long last = std::min<unsigned long long>(b.empty() ? size - 1 : std::stoull(b), size - 1);
    res.status = 206;
    res.set("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    res.body = body.substr(first, last - first + 1);
  }

  void putReport(const HttpRequest& req, HttpResponse& res) {
    // handle has checked the prefix, so substr stays in range. The path is not percent-decoded
    // here; plainName refuses a "%".
    const std::string name = req.path.substr(std::string("/crash-reports/").size());
    if (!plainName(name)) return void(res.status = 400);
    // Held from the count to the link, so two uploads can't both take the last free place.
    std::lock_guard lock(mutex);
    const fs::path dir = options.root / kReports;
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    int count = 0;
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      ++count;
      bytes += e.is_regular_file(ec) ? e.file_size(ec) : 0;
    }
    // The limits come before the name is looked at, so a full folder answers 507 even for a name
    // already taken.
    if (count >= options.maxReports || bytes + req.body.size() > options.maxReportFolderBytes) return void(res.status = 507);
    // Written beside, then linked to its name: a name that is taken stays as it was.
    std::string temp = (dir / ".report-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return void(res.status = 500);
    bool ok = ::write(fd, req.body.data(), req.body.size()) == static_cast<ssize_t>(req.body.size());
    // fsync runs before the link, so the report's name appears only once its content has been
    // flushed.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    const fs::path final = dir / name;
    // link, unlike rename, fails with EEXIST when the name exists, which becomes the 409. It needs
    // both names on one filesystem, hence the temporary file in the same folder.
    const int linked = ok ? ::link(temp.c_str(), final.c_str()) : -1;
    // Saved now because unlink may overwrite errno.
    const int why = errno;
    ::unlink(temp.c_str());
    if (linked != 0) return void(res.status = ok && why == EEXIST ? 409 : 500);
    res.status = 201;
  }

  void postPush(const HttpRequest& req, HttpResponse& res) {
    // Without a configured key, pushing is off for everyone, whatever the request carries.
    if (options.pushKey.empty()) return void(res.status = 403);
    const std::string auth = req.header("authorization");
    if (auth.rfind("Bearer ", 0) != 0 || !sameKey(auth.substr(7), options.pushKey)) return void(res.status = 401);
    const std::string type = req.header("content-type");
    // Parameters are dropped before comparing, so "application/json; charset=utf-8" passes.
    if (type.substr(0, type.find(';')) != "application/json") return void(res.status = 415);
    const Json m = Json::parse(req.body, nullptr, false);
    if (!m.is_object()) return void(res.status = 400);
    const std::string topic = m.value("to", std::string("/topics/all"));
    // Publishing is serialised among the workers, under the same lock as the reports.
    std::lock_guard lock(mutex);
    const Published p = publish(options.root, topic, m);
    res.status = p.ok ? 201 : 400;
    res.body = p.ok ? Json{{"seq", p.seq}}.dump() : Json{{"error", p.error}}.dump();
    res.set("Content-Type", "application/json");
  }

  void handle(const HttpRequest& req, HttpResponse& res) {
    // Canned answers come before the method and key checks, so an entry for "/push" replaces the
    // real route.
    if (applyAnswer(req, res)) return;
    if (req.method == "GET" || req.method == "HEAD") return serveFile(req, res);
    if (req.method == "PUT" && req.path.rfind("/crash-reports/", 0) == 0) return putReport(req, res);
    if (req.method == "POST" && req.path == "/push") return postPush(req, res);
    res.status = 405;
  }

  // Judged by method alone: a PUT to another path may still send its body before handle answers
  // 405.
  std::size_t bodyCap(const HttpRequest& req) const {
    if (req.method == "PUT") return options.maxReportBytes;
    if (req.method == "POST") return kMaxMessageBytes;
    return 0;
  }
};

ServicesServer::ServicesServer(ServerOptions options) : m_impl(std::make_unique<Impl>()) {
  // The options must be in place first, as HttpCore takes its limits from them. The callbacks keep
  // a plain pointer to Impl, which m_impl owns.
  m_impl->options = std::move(options);
  Impl* impl = m_impl.get();
  m_impl->http = std::make_unique<HttpCore>(
      m_impl->options.limits, [impl](const HttpRequest& q, HttpResponse& r) { impl->handle(q, r); },
      [impl](const HttpRequest& q) { return impl->bodyCap(q); });
}

// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
ServicesServer::~ServicesServer() = default;

int ServicesServer::bind(int port) { return m_impl->http->bind(port); }

void ServicesServer::serve() { m_impl->http->serve(); }

void ServicesServer::stop() {
  {
    // Setting the flag under the lock keeps a worker from missing the wake-up between testing the
    // flag and going to sleep, which would leave it waiting out its full delay.
    std::lock_guard lock(m_impl->stopMutex);
    m_impl->stopping = true;
  }
  m_impl->stopped.notify_all();
  // Comes after the wake-up, so delayed answers are already ending when the HTTP core is told to
  // stop.
  m_impl->http->stop();
}

}  // namespace busdrive_services

// SPDX-License-Identifier: Apache-2.0
#include "services_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace busdrive_services {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxMessageBytes = 64u << 10;
constexpr std::size_t kMaxReportBytes = 1u << 20;
constexpr std::size_t kMaxAnswersBytes = 64u << 10;
constexpr std::size_t kMaxFileBytes = 256u << 20;
constexpr double kMaxDelaySeconds = 60.0;
constexpr std::size_t kMaxBodyBytes = 256u << 20;

std::string readSmallFile(const fs::path& p, std::size_t cap, bool& ok) {
  ok = false;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) > cap) return {};
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

std::string contentType(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".zip") return "application/zip";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

std::vector<std::string> splitTopics(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

struct ServicesServer::Impl {
  fs::path root;
  httplib::Server http;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::vector<Json> messages;  // each with its "id"
  long long nextId = 1;
  std::size_t fileMessagesTaken = 0;  // entries of push_messages.json already among `messages`
  int reports = 0;

  // A file of the folder by its request path, or empty when the path leads outside it.
  fs::path fileFor(const std::string& requestPath) const {
    if (requestPath.empty() || requestPath.front() != '/') return {};
    const fs::path rel = fs::path(requestPath.substr(1)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return {};
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return {};
    const fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return {};
    const fs::path back = full.lexically_relative(base);
    if (back.empty() || *back.begin() == "..") return {};
    return full;
  }

  // answers.json's entry for this path, if any.
  Json answerFor(const std::string& path) {
    bool ok = false;
    const std::string text = readSmallFile(root / "answers.json", kMaxAnswersBytes, ok);
    if (!ok) return nullptr;
    const Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) return nullptr;
    const auto it = doc.find(path);
    return (it != doc.end() && it->is_object()) ? *it : Json();
  }

  // Waits up to `seconds`, ending early when the server stops.
  void stall(double seconds) {
    std::unique_lock lock(mutex);
    stopped.wait_for(lock, std::chrono::duration<double>(std::min(seconds, kMaxDelaySeconds)), [this] { return stopping; });
  }

  bool applyAnswer(const httplib::Request& req, httplib::Response& res) {
    const Json a = answerFor(req.path);
    if (a.is_null()) return false;
    if (const auto d = a.find("delaySeconds"); d != a.end() && d->is_number()) stall(d->get<double>());
    res.status = a.value("status", 200);
    if (const auto l = a.find("location"); l != a.end() && l->is_string()) {
      res.set_header("Location", l->get<std::string>());
      if (!a.contains("status")) res.status = 302;
    }
    if (const auto r = a.find("retryAfter"); r != a.end() && r->is_number_integer())
      res.set_header("Retry-After", std::to_string(r->get<long>()));
    if (const auto b = a.find("body"); b != a.end() && b->is_string()) res.set_content(b->get<std::string>(), "application/json");
    if (const auto n = a.find("bodyBytes"); n != a.end() && n->is_number_unsigned())
      res.set_content(std::string(std::min<std::size_t>(n->get<std::size_t>(), kMaxBodyBytes), ' '), "application/json");
    return true;
  }

  // push_messages.json is read at every poll, like every other file of the folder, so a message
  // written into it while the server runs is sent too: entries past those already taken are new
  // (a list that is not JSON yet, half written, is taken at a later poll). Called under `mutex`.
  void takeNewFileMessages() {
    bool ok = false;
    const std::string text = readSmallFile(root / "push_messages.json", kMaxMessageBytes * 16, ok);
    if (!ok) return;
    const Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_array()) return;
    for (std::size_t i = fileMessagesTaken; i < doc.size(); ++i)
      if (doc[i].is_object()) addMessage(doc[i]);
    fileMessagesTaken = std::max(fileMessagesTaken, doc.size());
  }

  long long addMessage(Json m) {
    m["id"] = nextId;
    if (!m.contains("from")) m["from"] = m.value("to", std::string("/topics/all"));
    messages.push_back(std::move(m));
    return nextId++;
  }

  void routes() {
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return applyAnswer(req, res) ? httplib::Server::HandlerResponse::Handled
                                   : httplib::Server::HandlerResponse::Unhandled;
    });
    http.Get("/push/poll", [this](const httplib::Request& req, httplib::Response& res) {
      const long long after = std::atoll(req.get_param_value("after").c_str());
      const std::string token = req.get_param_value("token");
      const std::vector<std::string> topics = splitTopics(req.get_param_value("topics"));
      Json out = Json::array();
      std::lock_guard lock(mutex);
      takeNewFileMessages();
      for (const Json& m : messages) {
        if (m.value("id", 0LL) <= after) continue;
        const std::string to = m.value("to", std::string());
        const bool forUs = to.empty() || to == token || std::find(topics.begin(), topics.end(), to) != topics.end();
        if (forUs) out.push_back(m);
      }
      res.set_content(Json{{"messages", out}}.dump(), "application/json");
    });
    http.Post("/push", [this](const httplib::Request& req, httplib::Response& res) {
      const Json m = req.body.size() <= kMaxMessageBytes ? Json::parse(req.body, nullptr, false) : Json();
      if (!m.is_object()) {
        res.status = 400;
        res.set_content("{\"error\":\"a push message is a JSON object\"}", "application/json");
        return;
      }
      std::lock_guard lock(mutex);
      res.set_content(Json{{"id", addMessage(m)}}.dump(), "application/json");
    });
    http.Post("/crash", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.body.empty() || req.body.size() > kMaxReportBytes) {
        res.status = 413;
        return;
      }
      std::lock_guard lock(mutex);
      const fs::path dir = root / "crash-reports";
      std::error_code ec;
      fs::create_directories(dir, ec);
      const fs::path file = dir / ("report-" + std::to_string(++reports) + ".txt");
      std::ofstream(file, std::ios::binary) << req.body;
      res.set_content(Json{{"stored", file.filename().string()}}.dump(), "application/json");
    });
    http.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const fs::path file = fileFor(req.path);
      std::error_code ec;
      if (file.empty() || !fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes) {
        res.status = 404;
        return;
      }
      bool ok = false;
      std::string body = readSmallFile(file, kMaxFileBytes, ok);
      if (!ok) {
        res.status = 500;
        return;
      }
      res.set_content(std::move(body), contentType(file));
    });
  }
};

ServicesServer::ServicesServer(fs::path root) : m_impl(std::make_unique<Impl>()) {
  m_impl->root = std::move(root);
  m_impl->http.set_payload_max_length(kMaxReportBytes + 1);
  m_impl->routes();
}

ServicesServer::~ServicesServer() = default;

int ServicesServer::bind(int port) {
  if (port == 0) return m_impl->http.bind_to_any_port("127.0.0.1");
  return m_impl->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

void ServicesServer::serve() { m_impl->http.listen_after_bind(); }

void ServicesServer::stop() {
  {
    std::lock_guard lock(m_impl->mutex);
    m_impl->stopping = true;
  }
  m_impl->stopped.notify_all();
  m_impl->http.stop();
}

}  // namespace busdrive_services

// SPDX-License-Identifier: Apache-2.0
#include "platform/services/push_service.h"

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "platform/services/services_address.h"

#include <curl/curl.h>
#include <fstream>
#include <random>

namespace bd {
namespace {

using Json = nlohmann::json;
constexpr const char* kSender = "PushService";
constexpr std::size_t kMaxPollBytes = 256u << 10;

std::string stringMember(const Json& j, const char* key) {
  const auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::string randomToken() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) t += hex[rd() % 16];
  return t;
}

bool plainToken(const std::string& t) {
  if (t.size() < 16 || t.size() > 128) return false;
  for (char c : t)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string urlEncode(const std::string& s) {
  std::string out;
  char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
  if (e) {
    out = e;
    curl_free(e);
  }
  return out;
}

}  // namespace

PushMessage pushMessageFromJson(const Json& j) {
  PushMessage m;
  if (!j.is_object()) return m;
  m.from = stringMember(j, "from");
  m.link = stringMember(j, "link");
  if (const auto n = j.find("notification"); n != j.end() && n->is_object()) {
    PushNotification note{stringMember(*n, "title"), stringMember(*n, "body"), std::nullopt};
    if (const auto a = n->find("android"); a != n->end() && a->is_object())
      note.android = AndroidNotificationParams{stringMember(*a, "channel_id")};
    m.notification = std::move(note);
  }
  if (const auto d = j.find("data"); d != j.end() && d->is_object())
    for (auto it = d->begin(); it != d->end(); ++it)
      if (it.value().is_string()) m.data.emplace_back(it.key(), it.value().get<std::string>());
  return m;
}

PushService& PushService::get() {
  static PushService s;
  return s;
}

std::string PushService::token() {
  if (!m_token.empty()) return m_token;
  const auto file = Device::dataDirectory() / "push_token";
  std::ifstream in(file);
  std::string kept;
  if (in >> kept && plainToken(kept)) return m_token = kept;
  m_token = randomToken();
  std::ofstream out(file, std::ios::trunc);
  out << m_token << "\n";
  return m_token;
}

void PushService::addTokenHandler(detail::HandlerKey key, std::shared_ptr<LifeToken> owner,
                                  std::function<void(std::string, std::string)> fn) {
  m_tokenHandlers->add({std::move(key), std::move(owner), std::move(fn), false}, m_tokenHandlers);
  const int generation = m_generation;
  main_thread::post([generation] {
    PushService& s = PushService::get();
    if (s.m_generation == generation) s.announceToken();
  });
}

void PushService::removeTokenHandler(const detail::HandlerKey& key) {
  m_tokenHandlers->removeOne(key);
}

void PushService::announceToken() {
  const std::string t = token();
  // A handler may subscribe or unsubscribe others: walk a copy, mark the originals by key.
  std::vector<TokenHandler> due;
  for (TokenHandler& h : m_tokenHandlers->handlers)
    if (!h.heard) {
      h.heard = true;
      due.push_back(h);
    }
  for (const TokenHandler& h : due)
    if (!h.owner || h.owner->alive) h.fn(kSender, t);
}

void PushService::subscribeToTopic(const std::string& topic) {
  ++m_topicRequests;
  if (!m_topics.insert(topic).second) return;
  // What the server already holds for the new topic is news to this device: ask again from the
  // server's first message, at once (messages already handed over are not handed over twice).
  ++m_topicsVersion;
  m_lastId = 0;
  m_lastPoll = kNeverPolled;
}

void PushService::deliver(PushMessage message) {
  const int generation = m_generation;
  main_thread::post([message = std::move(message), generation] {
    PushService& s = PushService::get();
    if (s.m_generation == generation) s.messageReceived.fire(kSender, message);
  });
}

void PushService::startPolling() {
  if (m_polling) return;
  m_polling = true;
  scheduleTick();
}

void PushService::scheduleTick() {
  const int generation = m_generation;
  main_thread::post([generation] {
    PushService& s = PushService::get();
    if (s.m_generation == generation) s.tick();
  });
}

void PushService::tick() {
  // Paced by the runtime's real-time clock, which counts frames in a headless run: a run stepped
  // faster than the wall clock polls as often per frame as a played one.
  const double now = Time::realtimeSinceStartup();
  const bool due = now - m_lastPoll >= pollSeconds || now < m_lastPoll;
  if (!m_requestOut && due && ServicesAddress::reachable()) {
    m_lastPoll = now;
    const std::string server = ServicesAddress::base();
    if (server != m_pollServer) {  // another server numbers its messages afresh
      m_pollServer = server;
      m_lastId = 0;
      m_delivered.clear();
    }
    std::string topics;
    for (const std::string& t : m_topics) topics += (topics.empty() ? "" : ",") + t;
    const std::string url = ServicesAddress::resolve("push/poll?token=" + urlEncode(token()) +
                                                     "&after=" + std::to_string(m_lastId) + "&topics=" + urlEncode(topics));
    m_requestOut = true;
    auto r = WebRequest::get(url, WebLimits{kMaxPollBytes, 10.0, 5.0});
    const int generation = m_generation;
    const int topicsVersion = m_topicsVersion;
    r->whenDone = [generation, topicsVersion, server](WebResult& done) {
      PushService& s = PushService::get();
      if (s.m_generation != generation) return;
      s.m_requestOut = false;
      if (done.networkError || done.serverError || server != s.m_pollServer) return;
      // An answer for fewer topics than the device now has must not move the cursor past the
      // messages of the new ones.
      s.readPoll(done.text(), topicsVersion == s.m_topicsVersion);
    };
  }
  scheduleTick();
}

void PushService::readPoll(const std::string& text, bool moveCursor) {
  const Json doc = Json::parse(text, nullptr, false);
  const auto list = doc.is_object() ? doc.find("messages") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    log::warn("Push messages: the server's answer is not a message list");
    return;
  }
  for (const Json& m : *list) {
    const auto id = m.is_object() ? m.find("id") : m.end();
    if (id == m.end() || !id->is_number_integer()) continue;
    const long long n = id->get<long long>();
    if (moveCursor) m_lastId = std::max(m_lastId, n);
    if (!m_delivered.insert(n).second) continue;
    ++m_fromServer;
    messageReceived.fire(kSender, pushMessageFromJson(m));
  }
}

void PushService::resetForTests() {
  ++m_generation;
  m_tokenHandlers->handlers.clear();
  messageReceived.clear();
  m_token.clear();
  m_topics.clear();
  m_topicRequests = 0;
  m_polling = false;
  m_requestOut = false;
  m_lastPoll = kNeverPolled;
  m_lastId = 0;
  m_delivered.clear();
  m_pollServer.clear();
  m_topicsVersion = 0;
  m_fromServer = 0;
  pollSeconds = 1.0;
}

}  // namespace bd

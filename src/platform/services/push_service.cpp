// SPDX-License-Identifier: Apache-2.0
#include "platform/services/push_service.h"

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "platform/services/atomic_file.h"
#include "platform/services/push_feed.h"
#include "platform/services/services_address.h"

#include <fstream>
#include <random>
#include <sstream>

namespace bd {
namespace {

using Json = nlohmann::json;
// Keeps the device's push token, announces it to handlers, and polls the feeds of the subscribed
// topics for messages. startPolling() starts a tick that reposts itself; when a poll is due, the
// tick begins a cycle in which requestFeed() reads one topic after another, each answer's callback
// starting the next request, until endCycle() sets the time of the next poll. The cursors say how
// far each feed has been read and are kept in a file with the server they belong to. Posted work
// and callbacks compare generations, so those from before a reset do nothing.
constexpr const char* kSender = "PushService";
constexpr const char* kCursorFile = "push_cursor.json";
constexpr double kFirstPollSeconds = 0.5;  // the load simulation's players start polling the same way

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

// Decides whether a token read from the file can be used. The 32 hex digits of randomToken() pass.
bool plainToken(const std::string& t) {
  if (t.size() < 16 || t.size() > 128) return false;
  for (char c : t)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Members that are missing or not strings become empty strings, and "data" entries that are not
// strings are left out, so a malformed message still gives a PushMessage.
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

// Looks in memory, then in the file, and makes a new token only when neither has a usable one. The
// new one replaces the file's content, so later runs find the same token.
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

// The announcement is posted instead of being made here. When several handlers are added before it
// runs, the first announcement reaches them all and the later ones find nobody left to tell.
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
      // Marked before the handler is called, so a nested or later announcement does not tell it
      // again.
      h.heard = true;
      due.push_back(h);
    }
  // The owner is checked just before each call, because an earlier handler in this walk may have
  // ended its life. A handler without an owner is called regardless.
  for (const TokenHandler& h : due)
    if (!h.owner || h.owner->alive) h.fn(kSender, t);
}

// Repeated subscriptions are counted but change nothing else. A topic that names no feed stays in
// the set, and requestFeed() steps over it.
void PushService::subscribeToTopic(const std::string& topic) {
  ++m_topicRequests;
  if (!m_topics.insert(topic).second) return;
  if (feedName(topic).empty()) log::warn("Push messages: '" + log::printable(topic, 120) + "' names no feed; nothing is read for it");
  // What the server holds for the new topic is news to this device: ask soon (spread like a start).
  if (m_timer) m_nextPoll = std::min(m_nextPoll, Time::realtimeSinceStartup() + m_timer->first(kFirstPollSeconds));
}

// Fires the same event as messages from the server, but leaves the cursors and m_fromServer alone.
void PushService::deliver(PushMessage message) {
  const int generation = m_generation;
  main_thread::post([message = std::move(message), generation] {
    PushService& s = PushService::get();
    if (s.m_generation == generation) s.messageReceived.fire(kSender, message);
  });
}

// Later calls do nothing. The timer copies pollTiming here, so changes to it must be made before
// the first call.
void PushService::startPolling() {
  if (m_polling) return;
  m_polling = true;
  m_timer = std::make_unique<PollTimer>(pollTiming, freshSeed());
  m_nextPoll = Time::realtimeSinceStartup() + m_timer->first(kFirstPollSeconds);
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
  if (!m_requestOut && now >= m_nextPoll && !m_topics.empty() && ServicesAddress::reachable()) {
    const std::string server = ServicesAddress::base();
    // On the first poll loadCursors() sets m_pollServer from the file, so the second comparison
    // tells whether the kept cursors belong to this server. On a later change of server the load
    // does nothing, the names still differ, and the cursors are cleared.
    if (server != m_pollServer) {  // another server's feeds are others: their cursors start afresh
      loadCursors();
      if (server != m_pollServer) m_cursors.clear();
      m_pollServer = server;
    }
    // Collects the longest max-age of the cycle's answers; -1 means that none gave one.
    m_cycleMaxAge = -1;
    requestFeed(0, kPagesPerPoll);
  }
  scheduleTick();
}

// Reads topic `index` from its cursor; then the rest of it (up to `rangesLeft` ranges), then the
// next topic; the cycle ends after the last.
void PushService::requestFeed(std::size_t index, int rangesLeft) {
  auto topic = m_topics.begin();
  // Topics can be added while a request is out, so the position is looked up anew and held within
  // the set.
  std::advance(topic, static_cast<std::ptrdiff_t>(std::min(index, m_topics.size())));
  while (topic != m_topics.end() && feedName(*topic).empty()) ++topic, ++index;
  if (topic == m_topics.end()) return endCycle(false, -1, m_cycleMaxAge);
  const std::string feed = feedName(*topic);
  m_requestOut = true;
  ++m_pollRequests;
  // Cursors are keyed by feed name, so "/topics/all" and "all" share one. A feed not seen before
  // starts with a new cursor.
  auto r = WebRequest::send(feedRequest(m_pollServer, feed, m_cursors[feed]));
  const int generation = m_generation;
  const std::string server = m_pollServer;
  r->whenDone = [generation, server, feed, index, rangesLeft](WebResult& done) {
    PushService& s = PushService::get();
    if (s.m_generation != generation) return;
    s.m_requestOut = false;
    if (server != s.m_pollServer) return;
    FeedCursor& cursor = s.m_cursors[feed];
    // readFeedAnswer() changes the cursor in place; the copy shows afterwards whether there is
    // anything to write.
    const FeedCursor before = cursor;
    const FeedRead read = readFeedAnswer(feed, cursor, done);
    for (const std::string& line : read.logLines) log::warn(line);
    if (read.failed) {
      log::warn("Push messages: polling feed " + feed + " failed (" + log::printable(read.error, 200) + ")");
      // One failed feed ends the whole cycle; the next one starts again from the first topic,
      // after the backoff.
      return s.endCycle(true, done.retryAfterSeconds, -1);
    }
    s.m_cycleMaxAge = std::max(s.m_cycleMaxAge, done.cacheControl.maxAge);
    // lastSeq and skipping change only along with the page or the offset, so they need no
    // comparison. The file is written before the handlers run: if one of them ends the program,
    // the next start does not deliver these messages again.
    if (cursor.page != before.page || cursor.offset != before.offset || cursor.etag != before.etag) s.keepCursors();
    for (const PushMessage& m : read.messages) {
      ++s.m_fromServer;
      s.messageReceived.fire(kSender, m);
    }
    // The reset has destroyed m_timer, which endCycle() would use, so the cycle must not go on.
    if (s.m_generation != generation) return;  // a handler reset the service
    // The budget of ranges keeps a long feed from holding up the other topics; what is left of it
    // is read in the next cycle.
    if (read.more && rangesLeft > 1) return s.requestFeed(index, rangesLeft - 1);
    s.requestFeed(index + 1, kPagesPerPoll);
  };
}

// With an interval of 30 s and a jitter of 0.2, a max-age of 60 gives a wait of 48 to 72 s, and
// one of 10 is ignored in favour of the interval.
void PushService::endCycle(bool failed, long retryAfter, long maxAge) {
  const double wait = failed ? m_timer->afterFailure(retryAfter) : m_timer->afterSuccess(maxAge);
  m_nextPoll = Time::realtimeSinceStartup() + wait;
}

// Reads the file once until a reset. When it is absent or not valid JSON, there are no cursors and
// m_pollServer stays as it was.
void PushService::loadCursors() {
  if (m_cursorsLoaded) return;
  m_cursorsLoaded = true;
  std::ifstream in(Device::dataDirectory() / kCursorFile);
  std::stringstream text;
  text << in.rdbuf();
  const Json doc = Json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("topics") || !doc["topics"].is_object()) return;
  m_pollServer = doc.value("server", std::string());
  for (auto it = doc["topics"].begin(); it != doc["topics"].end(); ++it) {
    const Json& c = it.value();
    // Only keys that are feed names themselves are taken: "all" is, "/topics/all" is not, as no
    // request would look it up.
    if (!c.is_object() || feedName(it.key()) != it.key()) continue;
    FeedCursor cursor;
    cursor.page = std::max(0, c.value("page", 0));
    cursor.offset = std::max<std::int64_t>(0, c.value("offset", std::int64_t{0}));
    cursor.lastSeq = c.value("lastSeq", 0LL);
    cursor.skipping = c.value("skipping", false);
    cursor.etag = c.value("etag", std::string());
    m_cursors[it.key()] = cursor;
  }
}

void PushService::keepCursors() const {
  Json topics = Json::object();
  for (const auto& [feed, c] : m_cursors)
    topics[feed] = {{"page", c.page}, {"offset", c.offset}, {"lastSeq", c.lastSeq}, {"skipping", c.skipping}, {"etag", c.etag}};
  const Json doc = {{"server", m_pollServer}, {"topics", topics}};
  // Text that is not valid UTF-8, as an ETag might hold, is written with replacement characters;
  // by default dump() would throw.
  writeFileAtomically(Device::dataDirectory() / kCursorFile, doc.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Raising the generation ends the running tick chain and silences an answer still to come. The
// files stay, so token() reads the kept token again and the next poll reloads the cursors.
void PushService::resetForTests() {
  ++m_generation;
  m_tokenHandlers->handlers.clear();
  messageReceived.clear();
  m_token.clear();
  m_topics.clear();
  m_topicRequests = 0;
  m_polling = false;
  m_requestOut = false;
  m_nextPoll = 0;
  m_timer.reset();
  m_pollServer.clear();
  m_cursors.clear();
  m_cursorsLoaded = false;
  m_fromServer = 0;
  m_pollRequests = 0;
  pollTiming = PollTiming{30.0, 30.0, 900.0, 0.2};
}

}  // namespace bd

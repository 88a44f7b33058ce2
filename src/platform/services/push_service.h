#pragma once
// SPDX-License-Identifier: Apache-2.0
// The push-message service. A desktop has no push service of its own, so messages come from the
// services server and from the driver; each reaches the handlers on the main thread. The device's
// registration token is made once and kept in the data folder (push_token); every token-received
// subscription hears it once it is known. Topic subscriptions decide which of the server's feeds
// this device reads: each topic is a feed of files (push_feed.h) read from a cursor that is kept in
// the data folder (push_cursor.json), so a message read once is never fetched again, in this run
// or a later one; a new topic brings the messages the server already holds for it.
//
// Polls are paced by one PollTimer (poll_timer.h) in the runtime's real time: every `pollTiming`
// interval (or the feed's max-age when longer), spread by ±20 %, backing off after failures and
// waiting out a server's Retry-After. One request is out at a time; a cycle reads every topic, and
// at most kPagesPerPoll ranges of each.
#include "platform/core/event.h"
#include "platform/services/poll_timer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bd {

struct AndroidNotificationParams {
  std::string channelId;
};

struct PushNotification {
  std::string title;
  std::string body;
  std::optional<AndroidNotificationParams> android;
};

struct PushMessage {
  std::string from;
  std::optional<PushNotification> notification;
  std::string link;  // empty when it has none
  std::vector<std::pair<std::string, std::string>> data;  // in the message's order
};

// Where a device is in one topic's feed (push_feed.h).
struct FeedCursor {
  int page = 0;
  std::int64_t offset = 0;  // bytes of the page read
  long long lastSeq = 0;    // the last message handed over
  bool skipping = false;    // inside a line too long to read, until its end
  std::string etag;         // the page's, when everything of it up to the offset is read
};

// A message from JSON: {"from": ..., "notification": {"title": ..., "body": ..., "android":
// {"channel_id": ...}}, "link": ..., "data": {"k": "v"}}; members of the wrong kind are left out.
PushMessage pushMessageFromJson(const nlohmann::json& j);

class PushService {
 public:
  static PushService& get();

  // Message handlers: (sender, message); sender is the service's name.
  Event<std::string, PushMessage> messageReceived;

  // Token handlers: (sender, token). Each subscription hears the token once, on the main thread
  // at the next frame (the token is known from the start); subscribing twice hears it twice.
  template <class T>
  void subscribeToken(T* owner, void (T::*method)(std::string, std::string)) {
    addTokenHandler(detail::keyOf(owner, method), lifeTokenOf(owner),
                    [owner, method](std::string s, std::string t) { (owner->*method)(s, t); });
  }
  template <class T>
  void unsubscribeToken(T* owner, void (T::*method)(std::string, std::string)) {
    removeTokenHandler(detail::keyOf(owner, method));
  }

  std::size_t tokenHandlerCount() const { return m_tokenHandlers->handlers.size(); }

  void subscribeToTopic(const std::string& topic);
  int topicRequests() const { return m_topicRequests; }

  // The device's registration token (made and kept on first use).
  std::string token();
  // Hands a message to the handlers at the next frame (the driver's `push`).
  void deliver(PushMessage message);

  // Starts polling the services server's feeds (idempotent).
  void startPolling();
  PollTiming pollTiming{30.0, 30.0, 900.0, 0.2};
  static constexpr int kPagesPerPoll = 4;
  int messagesFromServer() const { return m_fromServer; }
  // Requests made to the feeds (tests).
  int pollRequests() const { return m_pollRequests; }

  void resetForTests();

 private:
  PushService() = default;
  struct TokenHandler {
    detail::HandlerKey key;
    std::shared_ptr<LifeToken> owner;
    std::function<void(std::string, std::string)> fn;
    bool heard = false;
  };
  void addTokenHandler(detail::HandlerKey key, std::shared_ptr<LifeToken> owner,
                       std::function<void(std::string, std::string)> fn);
  void removeTokenHandler(const detail::HandlerKey& key);
  void announceToken();

  // Dropped from here when their owner goes, as an event's handlers are.
  std::shared_ptr<detail::HandlerStore<TokenHandler>> m_tokenHandlers =
      std::make_shared<detail::HandlerStore<TokenHandler>>();
  void scheduleTick();
  void tick();
  void requestFeed(std::size_t topicIndex, int rangesLeft);
  void endCycle(bool failed, long retryAfter, long maxAge);
  void loadCursors();
  void keepCursors() const;

  std::string m_token;
  std::set<std::string> m_topics;
  int m_topicRequests = 0;
  bool m_polling = false;
  bool m_requestOut = false;
  double m_nextPoll = 0;                    // seconds of the runtime's real time
  std::unique_ptr<PollTimer> m_timer;
  std::string m_pollServer;                 // the server the cursors belong to
  std::map<std::string, FeedCursor> m_cursors;  // by feed name
  bool m_cursorsLoaded = false;
  long m_cycleMaxAge = -1;
  int m_fromServer = 0;
  int m_pollRequests = 0;
  int m_generation = 0;
};

}  // namespace bd

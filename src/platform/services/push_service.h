#pragma once
// SPDX-License-Identifier: Apache-2.0
// The push-message service. A desktop has no push service of its own, so messages come from the
// services server (polled once a second of the runtime's real time while a server is set: the
// request runs on a net worker, its answer is read on the main thread) and from the driver; each
// reaches the handlers on the main thread. The device's registration token is made once and kept
// in the data folder (push_token); every token-received subscription hears it once it is known.
// Topic subscriptions decide which of the server's topic messages this device receives; a new
// topic brings the messages the server already holds for it.
//
// The server answers GET /push/poll?token=T&after=N&topics=A,B with
//   { "messages": [ { "id": 1, "from": "/topics/all", "notification": { "title": "...",
//     "body": "...", "android": { "channel_id": "..." } }, "link": "...", "data": { "k": "v" } } ] }
#include "platform/core/event.h"

#include <nlohmann/json.hpp>

#include <functional>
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

// A message from JSON of the form above; members of the wrong kind are left out.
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

  // Starts polling the services server (idempotent): one request at a time, `pollSeconds` of
  // the runtime's real time apart.
  void startPolling();
  double pollSeconds = 1.0;
  int messagesFromServer() const { return m_fromServer; }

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
  void readPoll(const std::string& text, bool moveCursor);

  std::string m_token;
  std::set<std::string> m_topics;
  int m_topicRequests = 0;
  bool m_polling = false;
  bool m_requestOut = false;
  static constexpr double kNeverPolled = -1e9;
  double m_lastPoll = kNeverPolled;  // seconds of the runtime's real time
  std::string m_pollServer;          // the server the cursor and the ids below belong to
  long long m_lastId = 0;            // the server's messages up to this one have been seen
  std::set<long long> m_delivered;   // ids handed to the handlers
  int m_topicsVersion = 0;           // changes with every new topic
  int m_fromServer = 0;
  int m_generation = 0;
};

}  // namespace bd

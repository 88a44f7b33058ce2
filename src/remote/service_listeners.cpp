// SPDX-License-Identifier: Apache-2.0
#include "remote/service_listeners.h"

#include "platform/ads/mediation_network.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace bd {

// ---- push messages --------------------------------------------------------------------------------

// Every text of a message comes from outside: it reaches the log in its printable form, so a
// newline in it cannot make a line of its own.
std::vector<std::string> pushMessageLines(const PushMessage& m) {
  const auto outside = [](const std::string& s) { return log::printable(s); };
  std::vector<std::string> lines{"Received a new message"};
  // Title, body and channel come from an optional notification, and the channel from a further
  // optional part inside it, so each level is tested before it is read. A message that carries
  // only data skips all three lines.
  if (m.notification) {
    lines.push_back("title: " + outside(m.notification->title));
    lines.push_back("body: " + outside(m.notification->body));
    if (m.notification->android) lines.push_back("android channel_id: " + outside(m.notification->android->channelId));
  }
  if (!m.from.empty()) lines.push_back("from: " + outside(m.from));
  if (!m.link.empty()) lines.push_back("link: " + outside(m.link));
  // The heading appears only when there are pairs to follow it. A message with no notification and
  // no link, from "a" and with the pair k = v, gives four lines: "Received a new message", "from:
  // a", "data:" and "  k: v".
  if (!m.data.empty()) {
    lines.push_back("data:");
    for (const auto& [key, value] : m.data) lines.push_back("  " + outside(key) + ": " + outside(value));
  }
  return lines;
}

// Hands this object to the push service twice, once for tokens and once for messages. isReady
// records that this was done, and onDestroy reads it to know whether there is anything to undo.
void PushNotifications::Init() {
  PushService::get().subscribeToken(this, &PushNotifications::OnTokenReceived);
  PushService::get().messageReceived.subscribe(this, &PushNotifications::OnMessageReceived);
  isReady = true;
}

void PushNotifications::OnTokenReceived(std::string, std::string token) {
  DebugLog("Received Registration Token: " + token);
}

void PushNotifications::OnMessageReceived(std::string, PushMessage message) {
  for (const std::string& line : pushMessageLines(message)) DebugLog(line);
}

void PushNotifications::DebugLog(std::string text) { log::info(text); }

// Undoes both subscriptions of Init with the same object and method pairs, so the service is not
// left holding a pointer to a destroyed behaviour. If Init never ran there is nothing to remove.
void PushNotifications::onDestroy() {
  if (!isReady) return;
  PushService::get().messageReceived.unsubscribe(this, &PushNotifications::OnMessageReceived);
  PushService::get().unsubscribeToken(this, &PushNotifications::OnTokenReceived);
}

void PushNotifications::describe(TypeBuilder<PushNotifications>& t) {
  t.field("isReady", &PushNotifications::isReady)
      .op("Init", &PushNotifications::Init)
      .op("DebugLog", &PushNotifications::DebugLog);
}

// ---- crash reporting ------------------------------------------------------------------------------

void CrashReportingInit::onFirstActive() {
  // The dependency check may finish after this behaviour is gone. The callback holds its own copy
  // of the token and reads it before it touches any member, since `this` may no longer be valid by
  // then.
  auto life = lifeToken();
  ServicesApp::checkAndFixDependenciesAsync()->then([this, life](ServiceTask& task) {
    if (!life->alive) return;
    // On any status but Available app stays null, and appName() then reads as an empty string.
    if (task.result == static_cast<int>(DependencyStatus::Available)) app = &ServicesApp::defaultInstance();
    else log::error("Could not resolve all crash reporting dependencies: " + std::to_string(task.result));
  });
  // Runs 0.1 s later whether or not the dependency check has answered, so sgo must not count on
  // app being set. The compiler does not check the string: a rename of sgo has to change it here
  // and in describe.
  invokeByName("sgo", 0.1f);
}

void CrashReportingInit::sgo() {
  log::info("init");
  PushService::get().subscribeToken(this, &CrashReportingInit::OnTokenReceived);
  PushService::get().messageReceived.subscribe(this, &CrashReportingInit::OnMessageReceived);
}

void CrashReportingInit::OnTokenReceived(std::string, std::string token) {
  log::info("Received Registration Token: " + token);
  // The token is kept in the field even when no text widget is set. The topic subscription waits
  // until here, so it is made only once a token has arrived.
  deviceToken = token;
  if (Text* t = device_token_text.get()) t->text = token;
  PushService::get().subscribeToTopic("/topics/all");
}

void CrashReportingInit::OnMessageReceived(std::string, PushMessage message) {
  // Only the sender is logged, in printable form because it comes from outside; PushNotifications
  // logs the full content.
  log::info("Received a new message from: " + log::printable(message.from));
}

void CrashReportingInit::describe(TypeBuilder<CrashReportingInit>& t) {
  t.field("device_token_text", &CrashReportingInit::device_token_text)
      .field("data_text", &CrashReportingInit::data_text)
      .field("deviceToken", &CrashReportingInit::deviceToken)
      .property("app", &CrashReportingInit::appName)
      .op("sgo", &CrashReportingInit::sgo);
}

// ---- mediation impressions ------------------------------------------------------------------------

void MediationEventManager::onCreate() { instance.claimOrLeave(*this); }

void MediationEventManager::onDestroy() { instance.release(*this); }

// Relies on the claim made in onCreate: only the registered object subscribes, so a second copy
// adds no second hook.
void MediationEventManager::onActivate() {
  if (!instance.isRegistered(*this)) return;  // a copy on its way out
  MediationNetwork::get().onImpressionSuccessEvent.subscribe(this, &MediationEventManager::ImpressionSuccessEvent);
  log::info("MediationEventManager --> impression success hook added, app key " + AppKey);
}

void MediationEventManager::ImpressionSuccessEvent(AdImpression) {}

void MediationEventManager::describe(TypeBuilder<MediationEventManager>& t) {
  t.staticField("instance", instance.asRef()).field("AppKey", &MediationEventManager::AppKey);
}

}  // namespace bd

// SPDX-License-Identifier: Apache-2.0
#include "remote/remote_config.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/services/services_app.h"
#include "remote/xpromotion.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace bd {
namespace {

// Starts the remote services, fetches the remote configuration and hands its values to the game.
// Control runs through callbacks: onFirstActive asks for the dependencies, onDependencies sets the
// defaults and starts the fetch through iniliaze, and FetchComplete logs the outcome and calls
// applyValues. That last step fills the static fields, passes the campaign texts to XPromotion and
// may arm the low-quality switch. The object can be gone before a callback comes, so both
// continuations check a life token before they touch it.
const char* trueFalse(bool v) { return v ? "True" : "False"; }

// Local date-time text of a time in ms since the epoch.
std::string dateTimeText(std::int64_t ms) {
  // Whole seconds only: the division drops the milliseconds, so 1500 gives 1.
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// The low-quality switch belongs to the menus; it is reached by its registered name and operation,
// as an action list would reach it.
void armLowQuality() {
  const TypeInfo* type = Registry::get().find("LowMemory");
  Behaviour* lowMemory = type ? findBehaviourOfType(*type, true) : nullptr;
  const OpInfo* op = type ? type->findOp("initilize", 0) : nullptr;
  // lowMemory is null whenever type is, so this test also covers the use of type in the call
  // below.
  if (!lowMemory || !op) {
    log::warn("RemoteConfig: no low-memory object to arm the low-quality switch");
    return;
  }
  op->call(type->fromBehaviour(lowMemory), {});
}

}  // namespace

int truncateToInt(double v) {
  // Values that have no whole part to take: infinity goes to the limit on its side, and NaN, which
  // is neither above nor below 0, gives 0.
  if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int>::max() : (v < 0 ? std::numeric_limits<int>::min() : 0);
  const double t = std::trunc(v);
  // The limits are tested before the cast, because converting a double outside int's range is
  // undefined. 3e9 gives 2147483647, while 2.9 gives 2 and -2.9 gives -2.
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

void RemoteConfig::onCreate() { instance.claimOrLeave(*this); }

void RemoteConfig::onDestroy() { instance.release(*this); }

void RemoteConfig::onFirstActive() {
  if (!instance.isRegistered(*this)) return;  // a copy on its way out
  log::info("RemoteConfig: initializing the remote configuration service");
  // The token is captured by value and outlives this object, so the callback can ask it whether
  // `this` may still be used.
  auto life = lifeToken();
  ServicesApp::checkAndFixDependenciesAsync()->then([this, life](ServiceTask& task) {
    if (life->alive) onDependencies(task.result);
  });
}

void RemoteConfig::onDependencies(int status) {
  // With any other status the start ends here: no defaults, no fetch, no analytics and no push
  // subscriptions.
  if (status != static_cast<int>(DependencyStatus::Available)) {
    log::error("Could not resolve all remote service dependencies: " + std::to_string(status));
    return;
  }
  log::info("dependencyStatus ");
  iniliaze();
  ServicesApp::defaultInstance();
  Analytics::setAnalyticsCollectionEnabled(true);
  PushService::get().subscribeToken(this, &RemoteConfig::OnTokenReceived);
  PushService::get().messageReceived.subscribe(this, &RemoteConfig::OnMessageReceived);
}

void RemoteConfig::iniliaze() {
  log::info("iHere am i");
  // The flag is static, so defaults and fetch happen once per run, even if another RemoteConfig
  // takes over later.
  if (is_initialized) return;
  defaults = Json::object();
  log::info("Here am i");
  // The keys come from the same fields applyValues reads; a default under another key would not be
  // found there. They stand for no interstitials, a countdown of 60, no campaigns and normal
  // quality.
  defaults[play_interstitialRemoteString] = false;
  defaults[_interstitial_countdownRemoteString] = 60;
  defaults[current_campaignRemoteString] = "";
  defaults[xpromo_campaignsRemoteString] = "";
  defaults[LowQualtyKey] = false;
  RemoteConfigService::get().setDefaultsAsync(defaults);
  log::info("Here am __oooo");
  FetchDataAsync();
  log::info("Here am __{:p:P");
  is_initialized = true;
}

std::shared_ptr<ServiceTask> RemoteConfig::FetchDataAsync() {
  log::info("Fetching data...");
  auto fetch = RemoteConfigService::get().fetchAsync(std::chrono::milliseconds(1));
  auto life = lifeToken();
  // What is returned is the continuation, not the fetch itself, so whoever waits on it also waits
  // for FetchComplete.
  return fetch->then([this, life](ServiceTask& done) {
    if (life->alive) FetchComplete(done);
  });
}

void RemoteConfig::FetchComplete(ServiceTask& fetchTask) {
  // The task's state is only logged. What happens next goes by the service's own record of the
  // last fetch.
  if (fetchTask.isCanceled()) log::info("Fetch canceled.");
  else if (fetchTask.isFaulted()) log::info("Fetch encountered an error.");
  else if (fetchTask.isCompleted()) log::info("Fetch completed successfully!");

  RemoteConfigService& service = RemoteConfigService::get();
  const ConfigInfo& info = service.info();
  switch (info.lastFetchStatus) {
    case LastFetchStatus::Pending: log::info("Latest Fetch call still pending."); break;
    case LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
        log::info("Fetch throttled until " + dateTimeText(info.throttledEndTime));
      else if (info.lastFetchFailureReason == FetchFailureReason::Error)
        log::info("Fetch failed for unknown reason");
      break;
    case LastFetchStatus::Success:
      service.activateAsync();
      log::info("Remote data loaded and ready (last fetch time " + dateTimeText(info.fetchTime) + ").");
      break;
  }
  // Reached for every status, a failed or pending fetch included, so the game's fields and the
  // panel are filled from whatever values the service holds by then.
  applyValues();
}

void RemoteConfig::applyValues() {
  log::info(std::string("getremoteintertial") + trueFalse(getRemoteValue(AppopenRemoteString).booleanValue()));
  play_interstitial = getRemoteValue(play_interstitialRemoteString).booleanValue();
  // The value arrives as a double and loses its fraction: 45.9 becomes 45.
  interstitial_countdown = truncateToInt(getRemoteValue(_interstitial_countdownRemoteString).doubleValue());
  XPromotion* promo = XPromotion::instance;
  const std::string campaign = getRemoteValue(current_campaignRemoteString).stringValue;
  const std::string campaigns = getRemoteValue(xpromo_campaignsRemoteString).stringValue;
  // Both texts have to be in place before InitlizeXpromo runs below, as it is given no arguments.
  // Without a panel they are dropped with a warning, and the static fields above are still set.
  if (promo) {
    promo->currentCompaing = campaign;
    promo->jsonstring = campaigns;
  }
  if (getRemoteValue(LowQualtyKey).booleanValue()) armLowQuality();
  if (promo) promo->InitlizeXpromo();
  else log::warn("RemoteConfig: no cross-promotion panel to hand the campaigns to");
  log::info(std::string("interstitialAD: ") + trueFalse(AppOpen));
}

ConfigValue RemoteConfig::getRemoteValue(const std::string& key) {
  const ConfigValue first = RemoteConfigService::get().getValue(key);
  log::info("Getting Remote Value for Key: " + log::printable(key) + " Value:" + log::printable(first.stringValue));
  return RemoteConfigService::get().getValue(key);
}

void RemoteConfig::OnTokenReceived(std::string, std::string token) {
  log::info("Received Registration Token: " + token);
  // The topic is joined when a token arrives and not at start-up, so each new token leads to a new
  // subscription.
  PushService::get().subscribeToTopic("/topics/all");
}

void RemoteConfig::OnMessageReceived(std::string, PushMessage message) {
  log::info("Received a new message from: " + log::printable(message.from));
}

void RemoteConfig::describe(TypeBuilder<RemoteConfig>& t) {
  // Static members are registered apart from the fields of each object; getRemoteValue is an
  // operation too, so it can be called by name with a key.
  t.staticField("instance", instance.asRef())
      .staticField("is_initialized", &RemoteConfig::is_initialized)
      .staticField("AppOpen", &RemoteConfig::AppOpen)
      .staticField("play_interstitial", &RemoteConfig::play_interstitial)
      .staticField("interstitial_countdown", &RemoteConfig::interstitial_countdown)
      .field("AppopenRemoteString", &RemoteConfig::AppopenRemoteString)
      .field("_interstitial_countdownRemoteString", &RemoteConfig::_interstitial_countdownRemoteString)
      .field("play_interstitialRemoteString", &RemoteConfig::play_interstitialRemoteString)
      .field("current_campaignRemoteString", &RemoteConfig::current_campaignRemoteString)
      .field("xpromo_campaignsRemoteString", &RemoteConfig::xpromo_campaignsRemoteString)
      .field("LowQualtyKey", &RemoteConfig::LowQualtyKey)
      .field("defaults", &RemoteConfig::defaults)
      .op("iniliaze", &RemoteConfig::iniliaze)
      .op("getRemoteValue", &RemoteConfig::getRemoteValue);
}

}  // namespace bd

// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/mediation_network.h"

#include "platform/core/installed.h"

#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_scheduler.h"
#include "platform/core/log.h"

#include <algorithm>

namespace bd {
namespace {

// Simulates an ad-mediation network in process. A load sets a loading flag and asks AdScheduler
// for a callback after the configured latency; that callback decides the outcome, updates the
// ready state and fires the event. Showing a full-screen advert uses up the ready flag, opens a
// FullScreenAdvert and keeps its kind in m_showing until the close callback clears it. init has to
// supply the app key and ad units before a load answers, because both are checked at that moment
// and not at the request. The banner is an AdStrip owned here from a filled load until
// destroyBanner or reset.
const AdError kNoFill{509, "No fill"};
const AdError kNotServed{510, "Ad unit was not initialised"};
const AdError kNoKey{508, "Missing app key"};
const AdError kNothingReady{520, "No advert ready to show"};
const AdError kBusy{521, "Another advert is on screen"};

// The placement the simulated network rewards with.
AdPlacement rewardedPlacement() { return AdPlacement{"DefaultRewardedVideo", "Reward", 1}; }

}  // namespace

namespace {
// enginePart() hands the new instance to this holder and get() dereferences it, so the part must
// be in place before the first get().
Installed<MediationNetwork> g_mediation;  // made by the engine
}  // namespace

MediationNetwork& MediationNetwork::get() { return *g_mediation; }

// The constructor is private, so std::make_unique could not reach it; the object is created with
// new inside a member instead.
EnginePart MediationNetwork::enginePart() { return g_mediation.adopt(std::unique_ptr<MediationNetwork>(new MediationNetwork())); }

// Constructor and destructor are defined here because the header only forward-declares AdStrip,
// and destroying the unique_ptr<AdStrip> member needs the complete type.
MediationNetwork::MediationNetwork() = default;
MediationNetwork::~MediationNetwork() = default;

void MediationNetwork::setMetaData(const std::string& key, const std::string& value) { m_meta[key] = value; }

std::string MediationNetwork::metaData(const std::string& key) const {
  // Uses find rather than operator[], so asking for an unknown key adds no entry; the answer is
  // then an empty string.
  auto it = m_meta.find(key);
  return it == m_meta.end() ? std::string() : it->second;
}

// Every call is counted and replaces the key and the unit list, even when the network has already
// started. Calling with an empty key and then with a real one gives a count of 2 and one
// completion event.
void MediationNetwork::init(const std::string& appKey, const std::vector<MediationAdUnit>& adUnits) {
  ++m_initCount;
  m_appKey = appKey;
  m_units = adUnits;
  if (appKey.empty()) {
    log::warn("Mediation network: no app key, the network does not start");
    return;
  }
  if (m_initStarted) return;
  // Set at the request, not at completion, so a second init during the latency cannot queue a
  // second completion event.
  m_initStarted = true;
  AdScheduler::get().after(AdNetworkSettings::latency(), [this] {
    // Set before the event fires, so a handler that asks initialized() gets true.
    m_initialized = true;
    log::info("Mediation network: initialised");
    onSdkInitializationCompletedEvent.fire();
  });
}

void MediationNetwork::initAdQuality(const std::string& appKey) { m_adQualityKey = appKey; }

void MediationNetwork::launchTestSuite() {
  ++m_testSuiteLaunches;
  log::info("Mediation network: test suite launched");
}

// Only records the state; loads and adverts here do not consult it.
void MediationNetwork::onApplicationPause(bool paused) { m_paused = paused; }

bool MediationNetwork::serves(MediationAdUnit unit) const {
  return !m_appKey.empty() && std::find(m_units.begin(), m_units.end(), unit) != m_units.end();
}

// ---- interstitial ----------------------------------------------------------------------------

void MediationNetwork::loadInterstitial() {
  // Counts requests, including those the next line drops because an advert is ready or on its way.
  // Dropped requests fire no event.
  ++m_interstitialLoads;
  if (m_interstitialReady || m_interstitialLoading) return;
  m_interstitialLoading = true;
  AdScheduler::get().after(AdNetworkSettings::latency(), [this] {
    // Cleared before any event, so a failure handler can ask for another load straight away.
    m_interstitialLoading = false;
    // The key is tested first because serves() is also false without a key, and the failure would
    // then be reported as kNotServed.
    if (m_appKey.empty()) return onInterstitialAdLoadFailedEvent.fire(kNoKey);
    if (!serves(MediationAdUnit::Interstitial)) return onInterstitialAdLoadFailedEvent.fire(kNotServed);
    if (!AdNetworkSettings::nextLoadFills()) return onInterstitialAdLoadFailedEvent.fire(kNoFill);
    // Set before the event, so a handler can call showInterstitial at once.
    m_interstitialReady = true;
    onInterstitialAdReadyEvent.fire();
  });
}

void MediationNetwork::showInterstitial() {
  if (!m_interstitialReady) return onInterstitialAdShowFailedEvent.fire(kNothingReady);
  // This refusal comes before the ready flag is cleared, so the loaded advert stays available for
  // a later try.
  if (FullScreenAdvert::showing()) return onInterstitialAdShowFailedEvent.fire(kBusy);
  m_interstitialReady = false;
  const FullScreenAdvertLook look{"Advert", AdNetworkSettings::interstitialSeconds(), "Advert ends in ",
                                  "Tap X to close the advert", AdvertKind::Interstitial};
  FullScreenAdvert::open(look, nullptr, [this](bool) {
    // Cleared before the closed event, so handlers already see that nothing is on screen.
    m_showing.clear();
    onInterstitialAdClosedEvent.fire();
  });
  m_showing = "interstitial";
  ++m_shown["interstitial"];
  log::info("Ad network: showing interstitial advert");
  onInterstitialAdOpenedEvent.fire();
  onInterstitialAdShowSucceededEvent.fire();
  onImpressionSuccessEvent.fire(AdImpression{"interstitial", "DefaultInterstitial"});
}

// ---- rewarded video ---------------------------------------------------------------------------

void MediationNetwork::loadRewardedVideo() {
  ++m_rewardedLoads;
  startRewardedLoad(false);
}

// The game asks once; the network keeps trying on its own after a load that did not fill, as a
// real one does, and tells the game only when a video becomes available.
void MediationNetwork::startRewardedLoad(bool retry) {
  if (m_rewardedAvailable || m_rewardedLoading) return;
  // A request from the game during the wait replaces the pending retry, so the two do not both
  // start a load.
  if (m_rewardedRetryTask) AdScheduler::get().cancel(m_rewardedRetryTask);
  m_rewardedRetryTask = 0;
  m_rewardedLoading = true;
  AdScheduler::get().after(AdNetworkSettings::latency(), [this, retry] {
    m_rewardedLoading = false;
    const bool served = serves(MediationAdUnit::RewardedVideo);
    m_rewardedAvailable = served && AdNetworkSettings::nextLoadFills();
    // A load the game asked for reports either outcome; a retry reports only success. With a
    // latency of 1 second, unfilled answers come at about 1, 32 and 63 seconds, and only the first
    // fires false.
    if (!retry || m_rewardedAvailable) onRewardedVideoAvailabilityChangedEvent.fire(m_rewardedAvailable);
    // An ad unit the game never set up stays unserved: nothing to try again.
    if (!m_rewardedAvailable && served)
      m_rewardedRetryTask = AdScheduler::get().after(kRewardedRetrySeconds, [this] {
        // This task is already running, so its id is forgotten before startRewardedLoad, which
        // would otherwise try to cancel it.
        m_rewardedRetryTask = 0;
        startRewardedLoad(true);
      });
  });
}

void MediationNetwork::showRewardedVideo() {
  if (!m_rewardedAvailable) return onRewardedVideoAdShowFailedEvent.fire(kNothingReady);
  if (FullScreenAdvert::showing()) return onRewardedVideoAdShowFailedEvent.fire(kBusy);
  // One load pays for one showing, so availability drops before the overlay opens; listeners are
  // told further down, after the opened event.
  m_rewardedAvailable = false;
  const FullScreenAdvertLook look{"Rewarded video", AdNetworkSettings::rewardedSeconds(), "Reward in ",
                                  "Reward earned: tap X to close", AdvertKind::Rewarded};
  FullScreenAdvert::open(
      look, [this] { onRewardedVideoAdEndedEvent.fire(); }, [this](bool finished) { closeRewarded(finished); });
  m_showing = "rewarded";
  ++m_shown["rewarded"];
  log::info("Ad network: showing rewarded video");
  onRewardedVideoAdOpenedEvent.fire();
  onRewardedVideoAvailabilityChangedEvent.fire(false);
  onRewardedVideoAdStartedEvent.fire();
  onImpressionSuccessEvent.fire(AdImpression{"rewarded", "DefaultRewardedVideo"});
}

void MediationNetwork::closeRewarded(bool finished) {
  m_showing.clear();
  // Closed before the end: no reward, whatever the configured order.
  const RewardEventOrder order = finished ? AdNetworkSettings::rewardOrder() : RewardEventOrder::CloseOnly;
  // The order is configurable so that listeners can be exercised with the reward arriving before
  // or after the close.
  switch (order) {
    case RewardEventOrder::RewardThenClose:
      onRewardedVideoAdRewardedEvent.fire(rewardedPlacement());
      onRewardedVideoAdClosedEvent.fire();
      break;
    case RewardEventOrder::CloseThenReward:
      onRewardedVideoAdClosedEvent.fire();
      onRewardedVideoAdRewardedEvent.fire(rewardedPlacement());
      break;
    // Reached by an early close, and also by a fully watched video when the configured order is
    // CloseOnly.
    case RewardEventOrder::CloseOnly:
      onRewardedVideoAdClosedEvent.fire();
      break;
  }
}

int MediationNetwork::shownCount(const std::string& kind) const {
  // Only "interstitial" and "rewarded" are ever counted, so other kinds, "banner" included, give
  // 0.
  auto it = m_shown.find(kind);
  return it == m_shown.end() ? 0 : it->second;
}

// ---- bottom banner ----------------------------------------------------------------------------

void MediationNetwork::loadBanner(AdSize size, AdPosition position) {
  // A request while a banner exists or is loading is dropped even if its size or position differs;
  // call destroyBanner first to change them.
  if (m_banner || m_bannerLoading) return;
  m_bannerLoading = true;
  // The task id is kept so that destroyBanner can cancel a load that has not answered yet.
  m_bannerTask = AdScheduler::get().after(AdNetworkSettings::latency(), [this, size, position] {
    m_bannerLoading = false;
    m_bannerTask = 0;
    // There is no separate key check here, so a missing app key is also reported as kNotServed.
    if (!serves(MediationAdUnit::Banner)) return onBannerAdLoadFailedEvent.fire(kNotServed);
    if (!AdNetworkSettings::nextLoadFills()) return onBannerAdLoadFailedEvent.fire(kNoFill);
    // Sizes without a positive height fall back to 50: a height of 0 becomes 50, while 90 stays
    // 90.
    const int height = size.height > 0 ? size.height : 50;
    m_banner = std::make_unique<AdStrip>(position == AdPosition::Top ? "Mediation Banner Top" : "Mediation Banner",
                                         position, height, "Ad", [this] {
                                           // A tap opens nothing real, so clicked, presented and
                                           // dismissed follow one another immediately.
                                           onBannerAdClickedEvent.fire();
                                           onBannerAdScreenPresentedEvent.fire();
                                           onBannerAdScreenDismissedEvent.fire();
                                         });
    log::info("Ad network: showing mediation banner");
    onBannerAdLoadedEvent.fire();
    onImpressionSuccessEvent.fire(AdImpression{"banner", "DefaultBanner"});
  });
}

void MediationNetwork::displayBanner() {
  // Acts only on an existing strip; a call made while the banner is loading is not remembered. The
  // same goes for hideBanner.
  if (m_banner) m_banner->setVisible(true);
}

void MediationNetwork::hideBanner() {
  if (m_banner) m_banner->setVisible(false);
}

void MediationNetwork::destroyBanner() {
  if (m_bannerTask) AdScheduler::get().cancel(m_bannerTask);
  m_bannerTask = 0;
  // The cancelled callback will not clear this flag, and while it is set loadBanner ignores
  // requests.
  m_bannerLoading = false;
  m_banner.reset();
}

bool MediationNetwork::bannerShown() const { return m_banner && m_banner->visible(); }

void MediationNetwork::reset() {
  m_meta.clear();
  m_appKey.clear();
  m_units.clear();
  m_initStarted = m_initialized = false;
  m_initCount = 0;
  m_adQualityKey.clear();
  m_testSuiteLaunches = 0;
  m_paused = false;
  m_interstitialReady = m_interstitialLoading = false;
  m_interstitialLoads = 0;
  m_rewardedAvailable = m_rewardedLoading = false;
  m_rewardedLoads = 0;
  m_rewardedRetryTask = 0;
  m_banner.reset();
  m_bannerLoading = false;
  m_bannerTask = 0;
  m_showing.clear();
  m_shown.clear();
  // Events without arguments share one type and can be cleared in a loop; those with a payload are
  // cleared one by one below. A new event has to be added to one of the two groups.
  for (auto* e : {&onSdkInitializationCompletedEvent, &onBannerAdLoadedEvent, &onBannerAdClickedEvent,
                  &onBannerAdScreenPresentedEvent, &onBannerAdScreenDismissedEvent, &onBannerAdLeftApplicationEvent,
                  &onInterstitialAdReadyEvent, &onInterstitialAdShowSucceededEvent, &onInterstitialAdClickedEvent,
                  &onInterstitialAdOpenedEvent, &onInterstitialAdClosedEvent, &onRewardedVideoAdOpenedEvent,
                  &onRewardedVideoAdClosedEvent, &onRewardedVideoAdStartedEvent, &onRewardedVideoAdEndedEvent})
    e->clear();
  onBannerAdLoadFailedEvent.clear();
  onInterstitialAdLoadFailedEvent.clear();
  onInterstitialAdShowFailedEvent.clear();
  onRewardedVideoAdShowFailedEvent.clear();
  onRewardedVideoAvailabilityChangedEvent.clear();
  onRewardedVideoAdRewardedEvent.clear();
  onImpressionSuccessEvent.clear();
}

}  // namespace bd

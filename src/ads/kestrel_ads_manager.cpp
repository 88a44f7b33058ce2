// SPDX-License-Identifier: Apache-2.0
#include "ads/kestrel_ads_manager.h"

#include "platform/ads/mediation_network.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace bd {
namespace {
// Drives the mediation network for interstitials, rewarded videos and a bottom banner. Creation
// copies the scene's key to the shared appKey; on first activation the registered manager starts
// the network with it, subscribes its handlers and requests an interstitial. Show requests ask the
// network or a stored flag what is ready, and the closed events load the next advert, which keeps
// the cycle going. An earned reward travels on through OnRewardedAdCompletedEvent, which lives in
// the game state and so does not depend on one manager object.
const char* boolText(bool b) { return b ? "True" : "False"; }
}  // namespace

void KestrelAdsManager::onCreate() {
  // Every created manager hands on its key, also one that goes at once.
  appKey = AdsKey;
  instance.claimOrLeave(*this);
}

void KestrelAdsManager::onDestroy() { instance.release(*this); }

// Just the registered manager gets past the first check, so a copy neither initialises the network
// again nor handles each event a second time.
void KestrelAdsManager::onFirstActive() {
  if (instance != this) return;  // a copy waiting to be destroyed
  MediationNetwork& net = MediationNetwork::get();
  log::info("Kestrel Technnologu --> Start() init with key " + appKey);
  // Set ahead of init; the suite itself is launched from SdkInitializationCompletedEvent.
  net.setMetaData("is_test_suite", "enable");
  // The key comes from the static appKey, not from this object's AdsKey. If managers with keys A
  // and B were created in that order before this point, the network starts with B, even when the
  // manager with A is the registered one.
  net.init(appKey, {MediationAdUnit::Banner, MediationAdUnit::Interstitial, MediationAdUnit::RewardedVideo});
  net.initAdQuality(appKey);

  net.onBannerAdLoadedEvent.subscribe(this, &KestrelAdsManager::BannerAdLoadedEvent);
  net.onBannerAdLoadFailedEvent.subscribe(this, &KestrelAdsManager::BannerAdLoadFailedEvent);
  net.onBannerAdClickedEvent.subscribe(this, &KestrelAdsManager::BannerAdClickedEvent);
  net.onBannerAdScreenPresentedEvent.subscribe(this, &KestrelAdsManager::BannerAdScreenPresentedEvent);
  net.onBannerAdScreenDismissedEvent.subscribe(this, &KestrelAdsManager::BannerAdScreenDismissedEvent);
  net.onBannerAdLeftApplicationEvent.subscribe(this, &KestrelAdsManager::BannerAdLeftApplicationEvent);
  net.onInterstitialAdReadyEvent.subscribe(this, &KestrelAdsManager::InterstitialAdReadyEvent);
  net.onInterstitialAdLoadFailedEvent.subscribe(this, &KestrelAdsManager::InterstitialAdLoadFailedEvent);
  net.onInterstitialAdShowSucceededEvent.subscribe(this, &KestrelAdsManager::InterstitialAdShowSucceededEvent);
  net.onInterstitialAdShowFailedEvent.subscribe(this, &KestrelAdsManager::InterstitialAdShowFailedEvent);
  net.onInterstitialAdClickedEvent.subscribe(this, &KestrelAdsManager::InterstitialAdClickedEvent);
  net.onInterstitialAdOpenedEvent.subscribe(this, &KestrelAdsManager::InterstitialAdOpenedEvent);
  net.onInterstitialAdClosedEvent.subscribe(this, &KestrelAdsManager::InterstitialAdClosedEvent);
  net.onRewardedVideoAdOpenedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdOpenedEvent);
  net.onRewardedVideoAdClosedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdClosedEvent);
  net.onRewardedVideoAvailabilityChangedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAvailabilityChangedEvent);
  net.onRewardedVideoAdStartedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdStartedEvent);
  net.onRewardedVideoAdEndedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdEndedEvent);
  net.onRewardedVideoAdRewardedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdRewardedEvent);
  net.onRewardedVideoAdShowFailedEvent.subscribe(this, &KestrelAdsManager::RewardedVideoAdShowFailedEvent);
  net.onSdkInitializationCompletedEvent.subscribe(this, &KestrelAdsManager::SdkInitializationCompletedEvent);

  // This request does not wait for the network to report that it has started;
  // SdkInitializationCompletedEvent asks again at that point.
  net.loadInterstitial();
}

// The flag is passed on for both directions, so the network hears of the pause and of the return.
void KestrelAdsManager::onAppPause(bool paused) { MediationNetwork::get().onApplicationPause(paused); }

// ---- requests ---------------------------------------------------------------------------------

void KestrelAdsManager::showInterstitialAd() {
  MediationNetwork& net = MediationNetwork::get();
  // When none is ready, this request displays nothing and only starts a load.
  // InterstitialAdReadyEvent just logs, so the loaded advert waits for the next request.
  if (net.isInterstitialReady())
    net.showInterstitial();
  else
    net.loadInterstitial();
}

void KestrelAdsManager::showRewardedVideoAd() {
  MediationNetwork& net = MediationNetwork::get();
  // Unlike for interstitials, a miss starts no load here; rewarded videos are requested after
  // initialisation and after each close.
  if (net.isRewardedVideoAvailable())
    net.showRewardedVideo();
  else
    log::info("KestrelAdsManager --> showRewardedVideoAdBrisk() no rewarded available");
}

void KestrelAdsManager::showBannerAd() {
  MediationNetwork& net = MediationNetwork::get();
  // The first call only loads. Once BannerAdLoadedEvent has set the flag, later calls take the
  // display branch.
  if (_isBannerAvailable)
    net.displayBanner();
  else
    net.loadBanner(AdSize{AdSize::kFullWidth, 0, true}, AdPosition::Bottom);
}

// Hiding keeps _isBannerAvailable, so the next showBannerAd displays the same banner without a new
// load.
void KestrelAdsManager::hideBannerAd() { MediationNetwork::get().hideBanner(); }

void KestrelAdsManager::destroyBannerAd() {
  MediationNetwork::get().destroyBanner();
  // The destroyed banner can no longer be displayed; clearing the flag sends the next showBannerAd
  // to the load branch.
  _isBannerAvailable = false;
}

// ---- network events ---------------------------------------------------------------------------

void KestrelAdsManager::SdkInitializationCompletedEvent() {
  MediationNetwork& net = MediationNetwork::get();
  net.launchTestSuite();
  net.loadInterstitial();
  // The first rewarded video is requested here; RewardedVideoAdClosedEvent requests the ones after
  // it.
  net.loadRewardedVideo();
}

void KestrelAdsManager::BannerAdLoadedEvent() {
  _isBannerAvailable = true;
  log::info("KestrelAdsManager --> Callback: BannerAdLoadedEvent()");
}
// The flag stays as it was, so after a failed first load the next showBannerAd loads again.
void KestrelAdsManager::BannerAdLoadFailedEvent(AdError error) {
  log::info("BriskAdsManager --> Callback: BannerAdLoadFailedEvent() error: " + error.text());
}
void KestrelAdsManager::BannerAdClickedEvent() { log::info("BriskAdsManager --> Callback: BannerAdClickedEvent()"); }
void KestrelAdsManager::BannerAdScreenPresentedEvent() {
  log::info("BriskAdsManager --> Callback: BannerAdScreenPresentedEvent()");
}
void KestrelAdsManager::BannerAdScreenDismissedEvent() {
  log::info("BriskAdsManager --> Callback: BannerAdScreenDismissedEvent()");
}
void KestrelAdsManager::BannerAdLeftApplicationEvent() {
  log::info("BriskAdsManager --> Callback: BannerAdLeftApplicationEvent()");
}

void KestrelAdsManager::InterstitialAdReadyEvent() {
  log::info("KestrelAdsManager --> Callback: InterstitialAdReadyEvent()");
}
// Nothing is retried here. The next attempt comes from a later showInterstitialAd that finds none
// ready.
void KestrelAdsManager::InterstitialAdLoadFailedEvent(AdError) {
  log::info("KestrelAdsManager --> Callback: InterstitialAdLoadFailedEvent()");
}
void KestrelAdsManager::InterstitialAdShowSucceededEvent() {
  log::info("KestrelAdsManager --> Callback: InterstitialAdShowSucceededEvent()");
}
void KestrelAdsManager::InterstitialAdShowFailedEvent(AdError error) {
  log::info("KestrelAdsManager --> Callback: InterstitialAdShowFailedEvent() error: " + error.text());
}
void KestrelAdsManager::InterstitialAdClickedEvent() {
  log::info("KestrelAdsManager --> Callback: InterstitialAdClickedEvent()");
}
void KestrelAdsManager::InterstitialAdOpenedEvent() {
  log::info("KestrelAdsManager --> Callback: InterstitialAdOpenedEvent()");
}
void KestrelAdsManager::InterstitialAdClosedEvent() {
  log::info("KestrelAdsManager --> Callback: InterstitialAdClosedEvent()");
  // Loading as soon as one closes gives the next advert the time between two triggers to arrive,
  // so that the next request can find it ready.
  MediationNetwork::get().loadInterstitial();
}

void KestrelAdsManager::RewardedVideoAdOpenedEvent() {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdOpenedEvent()");
}
void KestrelAdsManager::RewardedVideoAdClosedEvent() {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdClosedEvent()");
  // Showing a video uses it up, and showRewardedVideoAd never loads, so the next one has to be
  // requested here.
  MediationNetwork::get().loadRewardedVideo();
}
void KestrelAdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
  // Kept as a record of the last report and published through describe; showRewardedVideoAd asks
  // the network directly instead.
  _isRewardedAvailable = available;
  log::info(std::string("KestrelAdsManager --> Callback: RewardedVideoAvailabilityChangedEvent() available:") +
            boolText(available));
}
void KestrelAdsManager::RewardedVideoAdStartedEvent() {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdStartedEvent()");
}
void KestrelAdsManager::RewardedVideoAdEndedEvent() {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdEndedEvent()");
}
// The reward is announced from this event alone, not from the ended or closed ones, so a video
// that closes without it grants nothing. The placement is logged but not handed on: subscribers
// have to know themselves which reward they were waiting for.
void KestrelAdsManager::RewardedVideoAdRewardedEvent(AdPlacement placement) {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdRewardedEvent() placement: " + placement.text());
  if (!OnRewardedAdCompletedEvent.empty()) OnRewardedAdCompletedEvent.fire();
}
// Subscribers of OnRewardedAdCompletedEvent hear nothing of a failed show; it ends in this log
// line.
void KestrelAdsManager::RewardedVideoAdShowFailedEvent(AdError error) {
  log::info("KestrelAdsManager --> Callback: RewardedVideoAdShowFailedEvent() error: " + error.text());
}

int KestrelAdsManager::completedHandlerCount() { return static_cast<int>(OnRewardedAdCompletedEvent.count()); }

// The handler count is published as a static property with a null setter; the cast gives that null
// a function-pointer type.
void KestrelAdsManager::describe(TypeBuilder<KestrelAdsManager>& t) {
  t.field("AdsKey", &KestrelAdsManager::AdsKey)
      .staticField("appKey", &KestrelAdsManager::appKey)
      .field("_isRewardedAvailable", &KestrelAdsManager::_isRewardedAvailable)
      .field("_isBannerAvailable", &KestrelAdsManager::_isBannerAvailable)
      .staticProperty<int>("OnRewardedAdCompletedEventCount", &KestrelAdsManager::completedHandlerCount, static_cast<void (*)(int)>(nullptr))
      .op("showInterstitialAd", &KestrelAdsManager::showInterstitialAd)
      .op("showRewardedVideoAd", &KestrelAdsManager::showRewardedVideoAd)
      .op("showBannerAd", &KestrelAdsManager::showBannerAd)
      .op("hideBannerAd", &KestrelAdsManager::hideBannerAd)
      .op("destroyBannerAd", &KestrelAdsManager::destroyBannerAd);
}

}  // namespace bd

#pragma once
// SPDX-License-Identifier: Apache-2.0
// The simulated ad-mediation network: interstitials, rewarded videos and a bottom banner, with the
// operations and events the game's mediation manager uses. Everything runs and reports on the
// main thread. Loads answer after the configured latency and fill as configured (a rewarded video
// that did not fill is loaded again by the network itself); a shown advert
// is a full-screen overlay with a countdown and a close control.
#include "platform/ads/ad_records.h"
#include "platform/core/event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bd {

class EnginePart;

class AdStrip;

class MediationNetwork {
 public:
  static MediationNetwork& get();
  static EnginePart enginePart();
  ~MediationNetwork();

  // ---- set-up ----
  void setMetaData(const std::string& key, const std::string& value);
  std::string metaData(const std::string& key) const;
  // Starts the network; it reports initialisation completed after the latency. An empty app key
  // never completes.
  void init(const std::string& appKey, const std::vector<MediationAdUnit>& adUnits);
  bool initialized() const { return m_initialized; }
  const std::string& appKey() const { return m_appKey; }
  int initCount() const { return m_initCount; }
  void initAdQuality(const std::string& appKey);
  const std::string& adQualityKey() const { return m_adQualityKey; }
  void launchTestSuite();
  int testSuiteLaunches() const { return m_testSuiteLaunches; }
  // The application's pause state (true while in the background).
  void onApplicationPause(bool paused);
  bool applicationPaused() const { return m_paused; }

  // ---- interstitial ----
  void loadInterstitial();
  bool isInterstitialReady() const { return m_interstitialReady; }
  void showInterstitial();
  int interstitialLoadRequests() const { return m_interstitialLoads; }

  // ---- rewarded video ----
  // Seconds of real time between the network's own loads while none fills.
  static constexpr double kRewardedRetrySeconds = 30.0;
  // A load the game asks for. One that does not fill reports the video unavailable; the network
  // then loads again on its own every kRewardedRetrySeconds and reports once one is available.
  void loadRewardedVideo();
  bool isRewardedVideoAvailable() const { return m_rewardedAvailable; }
  void showRewardedVideo();
  int rewardedLoadRequests() const { return m_rewardedLoads; }  // the game's requests only

  // ---- bottom banner ----
  void loadBanner(AdSize size, AdPosition position);
  void displayBanner();
  void hideBanner();
  void destroyBanner();
  bool bannerShown() const;

  // What is on screen now: "", "interstitial" or "rewarded".
  const std::string& showingKind() const { return m_showing; }
  int shownCount(const std::string& kind) const;

  // ---- events (process-wide lists; handlers are bound to an owner) ----
  Event<> onSdkInitializationCompletedEvent;
  Event<> onBannerAdLoadedEvent;
  Event<AdError> onBannerAdLoadFailedEvent;
  Event<> onBannerAdClickedEvent;
  Event<> onBannerAdScreenPresentedEvent;
  Event<> onBannerAdScreenDismissedEvent;
  Event<> onBannerAdLeftApplicationEvent;
  Event<> onInterstitialAdReadyEvent;
  Event<AdError> onInterstitialAdLoadFailedEvent;
  Event<> onInterstitialAdShowSucceededEvent;
  Event<AdError> onInterstitialAdShowFailedEvent;
  Event<> onInterstitialAdClickedEvent;
  Event<> onInterstitialAdOpenedEvent;
  Event<> onInterstitialAdClosedEvent;
  Event<> onRewardedVideoAdOpenedEvent;
  Event<> onRewardedVideoAdClosedEvent;
  Event<bool> onRewardedVideoAvailabilityChangedEvent;
  Event<> onRewardedVideoAdStartedEvent;
  Event<> onRewardedVideoAdEndedEvent;
  Event<AdPlacement> onRewardedVideoAdRewardedEvent;
  Event<AdError> onRewardedVideoAdShowFailedEvent;
  Event<AdImpression> onImpressionSuccessEvent;

  // Forgets all state, subscriptions and pending answers (tests).
  void reset();

 private:
  MediationNetwork();
  bool serves(MediationAdUnit unit) const;
  void closeRewarded(bool finished);
  void startRewardedLoad(bool retry);

  std::map<std::string, std::string> m_meta;
  std::string m_appKey;
  std::vector<MediationAdUnit> m_units;
  bool m_initStarted = false;
  bool m_initialized = false;
  int m_initCount = 0;
  std::string m_adQualityKey;
  int m_testSuiteLaunches = 0;
  bool m_paused = false;

  bool m_interstitialReady = false;
  bool m_interstitialLoading = false;
  int m_interstitialLoads = 0;
  bool m_rewardedAvailable = false;
  bool m_rewardedLoading = false;
  int m_rewardedLoads = 0;
  std::uint64_t m_rewardedRetryTask = 0;

  std::unique_ptr<AdStrip> m_banner;
  bool m_bannerLoading = false;
  std::uint64_t m_bannerTask = 0;

  std::string m_showing;
  std::map<std::string, int> m_shown;
};

}  // namespace bd

#pragma once
// SPDX-License-Identifier: Apache-2.0
// The mediation manager: the game's one link to the ad-mediation network. It starts the network
// with the scene's app key, listens to every banner, interstitial and rewarded-video event (one
// log line each), keeps an interstitial and a rewarded video loading, shows them on request and
// re-announces an earned rewarded video through OnRewardedAdCompletedEvent.
#include "platform/ads/ad_records.h"
#include "platform/core/event.h"
#include "platform/core/registry.h"
#include "progress/game_state.h"
#include "platform/core/instance_ref.h"

#include <string>

namespace bd {

class KestrelAdsManager : public Behaviour {
 public:
  std::string AdsKey;  // the game's app key on the mediation network, set in the scene

  static inline InstanceRef<KestrelAdsManager> instance;
  // Kept in the game state (see game_state.h).
  static inline std::string& appKey = gameState.adverts.appKey;
  // Raised when the network reports a rewarded video earned. Subscribers remove themselves; the
  // list is swapped atomically, so (un)subscribing is safe from any thread.
  static inline AtomicEvent<>& OnRewardedAdCompletedEvent = GameState::rewardedAdCompleted;

  bool _isRewardedAvailable = false;  // the availability the network reported last
  bool _isBannerAvailable = false;    // a bottom banner was reported loaded

  void showInterstitialAd();
  void showRewardedVideoAd();
  void showBannerAd();
  void hideBannerAd();
  void destroyBannerAd();

  // Network event handlers.
  void SdkInitializationCompletedEvent();
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(AdError error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(AdError error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(AdError error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(AdPlacement placement);
  void RewardedVideoAdShowFailedEvent(AdError error);

  void onCreate() override;
  void onFirstActive() override;
  void onAppPause(bool paused) override;
  void onDestroy() override;
  static void describe(TypeBuilder<KestrelAdsManager>& t);

 private:
  static int completedHandlerCount();
};

}  // namespace bd

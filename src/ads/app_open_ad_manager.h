#pragma once
// SPDX-License-Identifier: Apache-2.0
// The app-open and banner manager: shows an app-open advert when the game starts and when it
// comes back to the foreground (while the loaded advert is younger than 4 hours and none is
// showing), and owns the one top banner that screens show and hide through the advert facade.
// The app-open network reports on its own thread; every handler carries its work to the main
// thread before touching the manager.
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/app_open_network.h"
#include "platform/core/main_thread.h"
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"

#include <chrono>
#include <memory>
#include <string>

namespace bd {

class AppOpenAdManager : public Behaviour {
 public:
  // Ad-unit identifiers of the advert account, set in the scene.
  std::string bannerAdUnitId;          // the top banner
  std::string firstTimeAdUnitId;       // the app-open advert loaded at start
  std::string fromBackgroundAdUnitId;  // the one loaded after an advert was shown or failed to show

  static inline InstanceRef<AppOpenAdManager> instance;
  static AppOpenAdManager* Instance() { return instance; }

  // How long a loaded app-open advert stays usable.
  static constexpr std::chrono::hours kAdLife{4};

  std::shared_ptr<AppOpenAd> ad;
  std::shared_ptr<BannerView> bannerView;
  bool isShowingAd = false;
  AdClock::TimePoint _expireTime{};  // local clock
  std::string lastLoadedAd;
  bool isFirstTime = true;  // nothing clears it

  bool IsAdAvailable() const;
  bool IsFirstTimeOpening() const { return isFirstTime; }
  void RequestBanner();
  void showBannerAd() { RequestBanner(); }
  void hideBannerAd();
  void LoadAd(std::string adId);
  void ShowAdIfAvailable();
  void OnAppStateChanged(AppState state);

  // App-open advert handlers.
  void HandleAdDismissed();
  void HandleAdFailedToPresent(AdError error);
  void HandleAdPresented();
  void HandleAdImpressionRecorded();
  void HandleAdPaid(AdValue value);
  // Banner handlers.
  void HandleAdLoaded();
  void HandleFailedToReceiveAd(AdError error);
  void HandleAdOpened();
  void HandleAdClosed();

  void onCreate() override;
  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<AppOpenAdManager>& t);

 private:
  Routine Start();
  void HandleLoadResult(std::string adId, std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error);
  // Off the main thread: posts the call to the main thread (dropped if the manager is gone by
  // then) and answers true.
  template <class... A>
  bool carryToMainThread(void (AppOpenAdManager::*fn)(A...), A... args) {
    if (main_thread::isMainThread()) return false;
    Ref<AppOpenAdManager> self(this);
    main_thread::post([self, fn, args...] {
      if (AppOpenAdManager* m = self.get()) (m->*fn)(args...);
    });
    return true;
  }
  double secondsOfLifeLeft() const;
};

}  // namespace bd
